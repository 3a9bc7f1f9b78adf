#pragma once

class WindowManager;

namespace pricelist {

// Registers the price-list windows opened by name (menu commands and other windows) and the openers of
// the line dialog "frmRiga" and the macro selection "frmSelezioneMacro".
void registerWindows(WindowManager &windows);

} // namespace pricelist
