#include "accounting/sistemats/ui/SistemaTsWindows.h"

#include "accounting/sistemats/ui/frmInvioSpeseSanitarie.h"
#include "accounting/sistemats/ui/frmPrfSistemaTS.h"
#include "ui/WindowManager.h"

namespace sistemats {

void registerWindows(WindowManager &windows)
{
    windows.registerForm(QStringLiteral("frmInvioSpeseSanitarie"), WindowManager::Kind::Document,
                         [](QWidget *parent) -> QWidget * { return new frmInvioSpeseSanitarie(parent); });
    windows.registerForm(QStringLiteral("frmPrfSistemaTS"), WindowManager::Kind::Dialog,
                         [](QWidget *parent) -> QWidget * { return new frmPrfSistemaTS(parent); });
}

} // namespace sistemats
