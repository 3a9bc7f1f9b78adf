#include "pricelist/ui/PriceListWindows.h"

#include "ui/WindowManager.h"

namespace pricelist {

void registerWindows(WindowManager &windows)
{
    Q_UNUSED(windows);
}

} // namespace pricelist
