#include "clinical/chart/ui/ClinicalWindows.h"

#include "clinical/chart/ui/frmCartellaClinica.h"
#include "clinical/chart/ui/frmCercaCartelleCliniche.h"
#include "ui/WindowManager.h"

namespace clinical {

void registerWindows(WindowManager &windows)
{
    windows.registerForm(QStringLiteral("frmCartellaClinica"), WindowManager::Kind::Document,
                         [](QWidget *parent) -> QWidget * { return new frmCartellaClinica(parent); });
    windows.registerForm(QStringLiteral("frmCercaCartelleCliniche"), WindowManager::Kind::Dialog,
                         [](QWidget *parent) -> QWidget * { return new frmCercaCartelleCliniche(parent); });
}

} // namespace clinical
