#include "clinical/imaging/ui/ImagingWindows.h"

#include "clinical/imaging/DiaryValues.h"
#include "clinical/imaging/XrayValues.h"
#include "clinical/imaging/ui/frmDiario.h"
#include "clinical/imaging/ui/frmLastra.h"
#include "ui/WindowManager.h"

namespace clinical {

void registerImagingWindows(WindowManager &windows)
{
    windows.registerOpener(QStringLiteral("frmDiario"), [](QWidget *owner, const QVariant &argument) {
        frmDiario dialog(owner);
        dialog.fnLetRiga(argument.value<DiaryValues>());
        dialog.fnInit();
        return dialog.exec() == QDialog::Accepted ? QVariant::fromValue(dialog.riga()) : QVariant();
    });
    windows.registerOpener(QStringLiteral("frmLastra"), [](QWidget *owner, const QVariant &argument) {
        frmLastra dialog(owner);
        dialog.fnLetRiga(argument.value<XrayValues>());
        dialog.fnInit();
        return dialog.exec() == QDialog::Accepted ? QVariant::fromValue(dialog.riga()) : QVariant();
    });
}

} // namespace clinical
