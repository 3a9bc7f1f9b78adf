#pragma once

class WindowManager;

namespace clinical {

// Registers the clinical windows by name with the window manager: the chart frmCartellaClinica (a
// document window) and its search frmCercaCartelleCliniche (a dialog).
void registerWindows(WindowManager &windows);

} // namespace clinical
