#include "recalls/ui/RecallWindows.h"

#include "recalls/ui/frmTipiRichiamo.h"
#include <QMdiArea> // before WindowManager.h, which holds a QPointer<QMdiArea>
#include "ui/WindowManager.h"

namespace recalls {

void registerWindows(WindowManager &windows)
{
    windows.registerForm(QStringLiteral("frmTipiRichiamo"), WindowManager::Kind::Document,
                         [](QWidget *parent) -> QWidget * { return new frmTipiRichiamo(parent); });
}

} // namespace recalls
