/*
 * Hands the window manager a name, a kind and a factory for both warehouse dialogs, so that a
 * dialog is built with the parent the manager passes when it calls the factory.
 */
#include "warehouse/ui/WarehouseWindows.h"

#include "ui/WindowManager.h"
#include "warehouse/ui/frmCaricoScarico.h"
#include "warehouse/ui/frmSottoscorta.h"

namespace warehouse {

void registerWindows(WindowManager &windows)
{
    windows.registerForm(QStringLiteral("frmCaricoScarico"), WindowManager::Kind::Dialog,
                         [](QWidget *parent) -> QWidget * { return new frmCaricoScarico(parent); });
    windows.registerForm(QStringLiteral("frmSottoscorta"), WindowManager::Kind::Dialog,
                         [](QWidget *parent) -> QWidget * { return new frmSottoscorta(parent); });
}

} // namespace warehouse
