#include "backup/ui/BackupWindows.h"

#include "backup/ui/frmCopieDiSicurezza.h"
#include "ui/WindowManager.h"

namespace backup {

void registerWindows(WindowManager &windows)
{
    windows.registerForm(QStringLiteral("frmCopieDiSicurezza"), WindowManager::Kind::Dialog,
                         [](QWidget *parent) -> QWidget * { return new frmCopieDiSicurezza(parent); });
}

} // namespace backup
