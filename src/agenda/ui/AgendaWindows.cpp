/*
 * Ties a window name to a factory that builds the agenda form under the parent it is handed; no
 * window is created here.
 */
#include "agenda/ui/AgendaWindows.h"

#include "agenda/ui/frmAgendaAppuntamenti.h"
#include <QMdiArea> // before WindowManager.h, which holds a QPointer<QMdiArea>
#include "ui/WindowManager.h"

namespace agenda {

void registerWindows(WindowManager &windows)
{
    windows.registerForm(QStringLiteral("frmAgendaAppuntamenti"), WindowManager::Kind::Document,
                         [](QWidget *parent) -> QWidget * { return new frmAgendaAppuntamenti(parent); });
}

} // namespace agenda
