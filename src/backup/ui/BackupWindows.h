#pragma once

class WindowManager;

namespace backup {
void registerWindows(WindowManager &windows);
}
