#pragma once

class WindowManager;

namespace app {
// Registers the application core's windows (practice data, path preferences, about box) and those of
// every subsystem built into the program.
void registerWindows(WindowManager &windows);
}
