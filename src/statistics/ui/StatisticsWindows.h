#pragma once

class WindowManager;

namespace statistics {

// Registers the statistics window frmStatistiche (a document window) with the window manager.
void registerWindows(WindowManager &windows);

} // namespace statistics
