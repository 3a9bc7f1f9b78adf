#pragma once

class WindowManager;

namespace pricelist {

// Registers the price-list windows opened by name (menu commands and other windows).
void registerWindows(WindowManager &windows);

} // namespace pricelist
