#include "accounting/ui/AccountingWindows.h"

#include "accounting/DownPaymentValues.h"
#include "accounting/ui/frmAcconto.h"
#include "ui/WindowManager.h"

namespace accounting {

void registerWindows(WindowManager &windows)
{
    windows.registerOpener(QStringLiteral("frmAcconto"), [](QWidget *owner, const QVariant &argument) {
        fnEditRow<frmAcconto>(owner, argument.value<DownPaymentValues>());
        return QVariant();
    });
}

} // namespace accounting
