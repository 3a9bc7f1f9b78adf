#include "app/mainwindow/AppWindows.h"

#include "app/login/frmAzienda.h"
#include "app/mainwindow/frmAboutBox.h"
#include "app/preferences/frmPrfPercorsi.h"
#include <QMdiArea> // before WindowManager.h, which holds a QPointer<QMdiArea>
#include "ui/WindowManager.h"

#if defined(CLINORA_HAS_REGISTRY)
#include "registry/RegistryWindows.h"
#endif
#if defined(CLINORA_HAS_WAREHOUSE)
#include "warehouse/ui/WarehouseWindows.h"
#endif

namespace app {

void registerWindows(WindowManager &windows)
{
    windows.registerForm(QStringLiteral("frmAzienda"), WindowManager::Kind::Document,
                         [](QWidget *parent) { return new frmAzienda(parent); });
    windows.registerForm(QStringLiteral("frmPrfPercorsi"), WindowManager::Kind::Dialog,
                         [](QWidget *parent) { return new frmPrfPercorsi(parent); });
    windows.registerForm(QStringLiteral("frmAboutBox"), WindowManager::Kind::Dialog,
                         [](QWidget *parent) { return new frmAboutBox(parent); });
#if defined(CLINORA_HAS_REGISTRY)
    registry::registerWindows(windows);
#endif
#if defined(CLINORA_HAS_WAREHOUSE)
    warehouse::registerWindows(windows);
#endif
}

} // namespace app
