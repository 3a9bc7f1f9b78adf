#pragma once

class WindowManager;

namespace warehouse {

// The warehouse dialogs the main menu opens: frmCaricoScarico and frmSottoscorta, modal.
void registerWindows(WindowManager &windows);

} // namespace warehouse
