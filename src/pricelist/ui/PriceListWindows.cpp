#include "pricelist/ui/PriceListWindows.h"

#include "core/LineValues.h"
#include "pricelist/ui/frmMacro.h"
#include "pricelist/ui/frmRiga.h"
#include "pricelist/ui/frmSelezioneMacro.h"
#include "pricelist/ui/frmVociDiListino.h"
#include "ui/WindowManager.h"

namespace pricelist {

void registerWindows(WindowManager &windows)
{
    windows.registerForm(QStringLiteral("frmVociDiListino"), WindowManager::Kind::Document,
                         [](QWidget *parent) -> QWidget * { return new frmVociDiListino(parent); });
    windows.registerForm(QStringLiteral("frmMacro"), WindowManager::Kind::Document,
                         [](QWidget *parent) -> QWidget * { return new frmMacro(parent); });
    windows.registerForm(QStringLiteral("frmSelezioneMacro"), WindowManager::Kind::Dialog,
                         [](QWidget *parent) -> QWidget * { return new frmSelezioneMacro(parent); });

    // The line dialog on a LineValues (empty for a new line): the line confirmed by OK, invalid when
    // cancelled. The macro selection hands its lines to the owner (a LineReceiver) and answers nothing.
    windows.registerOpener(QStringLiteral("frmRiga"), [](QWidget *owner, const QVariant &argument) {
        frmRiga dialog(owner);
        dialog.fnLetRiga(argument.value<LineValues>());
        dialog.fnInit();
        return dialog.exec() == QDialog::Accepted ? QVariant::fromValue(dialog.riga()) : QVariant();
    });
    windows.registerOpener(QStringLiteral("frmSelezioneMacro"), [](QWidget *owner, const QVariant &) {
        frmSelezioneMacro dialog(owner);
        dialog.prForm = owner;
        dialog.fnInit();
        dialog.exec();
        return QVariant();
    });
}

} // namespace pricelist
