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
        fnEditRow<frmDiario>(owner, argument.value<DiaryValues>());
        return QVariant();
    });
    windows.registerOpener(QStringLiteral("frmLastra"), [](QWidget *owner, const QVariant &argument) {
        fnEditRow<frmLastra>(owner, argument.value<XrayValues>());
        return QVariant();
    });
}

} // namespace clinical
