#pragma once

class WindowManager;

namespace sistemats {

// Registers the transmission's windows: frmInvioSpeseSanitarie and frmPrfSistemaTS.
void registerWindows(WindowManager &windows);

} // namespace sistemats
