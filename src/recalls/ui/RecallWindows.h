#pragma once

class WindowManager;

namespace recalls {

// Registers the windows of recalls and reminders with the window manager.
void registerWindows(WindowManager &windows);

} // namespace recalls
