#include "accounting/cashbook/ui/CashBookWindows.h"

#include "accounting/cashbook/ui/frmMovimentiCassa.h"
#include "ui/WindowManager.h"

namespace accounting {

void registerCashBookWindows(WindowManager &windows)
{
    windows.registerForm(QStringLiteral("frmMovimentiCassa"), WindowManager::Kind::Document,
                         [](QWidget *parent) -> QWidget * { return new frmMovimentiCassa(parent); });
}

} // namespace accounting
