#include "recalls/ui/RecallWindows.h"

#include "recalls/ui/frmModelliMessaggio.h"
#include "recalls/ui/frmPromemoria.h"
#include "recalls/ui/frmRichiami.h"
#include "recalls/ui/frmTipiRichiamo.h"
#include <QMdiArea> // before WindowManager.h, which holds a QPointer<QMdiArea>
#include "ui/WindowManager.h"

namespace recalls {

void registerWindows(WindowManager &windows)
{
    windows.registerForm(QStringLiteral("frmTipiRichiamo"), WindowManager::Kind::Document,
                         [](QWidget *parent) -> QWidget * { return new frmTipiRichiamo(parent); });
    windows.registerForm(QStringLiteral("frmModelliMessaggio"), WindowManager::Kind::Document,
                         [](QWidget *parent) -> QWidget * { return new frmModelliMessaggio(parent); });
    windows.registerForm(QStringLiteral("frmRichiami"), WindowManager::Kind::Dialog,
                         [](QWidget *parent) -> QWidget * { return new frmRichiami(parent); });
    windows.registerForm(QStringLiteral("frmPromemoria"), WindowManager::Kind::Dialog,
                         [](QWidget *parent) -> QWidget * { return new frmPromemoria(parent); });
}

} // namespace recalls
