#include "accounting/ui/AccountingWindows.h"

#include "accounting/DownPaymentValues.h"
#include "accounting/ui/frmAcconto.h"
#include "ui/WindowManager.h"

namespace accounting {

void registerWindows(WindowManager &windows)
{
    windows.registerOpener(QStringLiteral("frmAcconto"), [](QWidget *owner, const QVariant &argument) {
        frmAcconto dialog(owner);
        dialog.fnLetRiga(argument.value<DownPaymentValues>());
        dialog.fnInit();
        return dialog.exec() == QDialog::Accepted ? QVariant::fromValue(dialog.riga()) : QVariant();
    });
}

} // namespace accounting
