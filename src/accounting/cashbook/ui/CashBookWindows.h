#pragma once

class WindowManager;

namespace accounting {

// Registers the cash book frmMovimentiCassa (a document window) with the window manager.
void registerCashBookWindows(WindowManager &windows);

} // namespace accounting
