#pragma once

class WindowManager;

namespace clinical {

// Registers the prescription window opened by name (the main menu's command).
void registerPrescriptionWindows(WindowManager &windows);

} // namespace clinical
