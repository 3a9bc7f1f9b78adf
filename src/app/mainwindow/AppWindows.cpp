#include "app/mainwindow/AppWindows.h"

#include "app/login/ui/frmAzienda.h"
#include "app/mainwindow/frmAboutBox.h"
#include "app/preferences/frmPrfPercorsi.h"
#include "app/preferences/frmRegistroAttivita.h"
#include "app/login/Accounts.h"
#include "app/login/CurrentUser.h"
#include <QMdiArea> // before WindowManager.h, which holds a QPointer<QMdiArea>
#include "ui/WindowManager.h"

#if defined(CLINORA_HAS_REGISTRY)
#include "registry/ui/RegistryWindows.h"
#endif
#if defined(CLINORA_HAS_ACCOUNTING)
#include "accounting/ui/AccountingWindows.h"
#endif
#if defined(CLINORA_HAS_IMAGING)
#include "clinical/imaging/ui/ImagingWindows.h"
#endif
#if defined(CLINORA_HAS_WAREHOUSE)
#include "warehouse/ui/WarehouseWindows.h"
#endif
#if defined(CLINORA_HAS_PRICELIST)
#include "pricelist/ui/PriceListWindows.h"
#endif
#if defined(CLINORA_HAS_CLINICAL)
#include "clinical/chart/ui/ClinicalWindows.h"
#endif
#if defined(CLINORA_HAS_PRESCRIPTIONS)
#include "clinical/prescriptions/ui/PrescriptionWindows.h"
#endif
#if defined(CLINORA_HAS_AGENDA)
#include "agenda/ui/AgendaWindows.h"
#endif
#if defined(CLINORA_HAS_MAIL)
#include "mail/ui/MailWindows.h"
#endif
#if defined(CLINORA_HAS_DOCUMENTS)
#include "accounting/documents/ui/DocumentWindows.h"
#endif
#if defined(CLINORA_HAS_CASHBOOK)
#include "accounting/cashbook/ui/CashBookWindows.h"
#endif
#if defined(CLINORA_HAS_SISTEMATS)
#include "accounting/sistemats/ui/SistemaTsWindows.h"
#endif
#if defined(CLINORA_HAS_STATISTICS)
#include "statistics/ui/StatisticsWindows.h"
#endif
#if defined(CLINORA_HAS_BACKUPS)
#include "backup/ui/BackupWindows.h"
#endif
#if defined(CLINORA_HAS_RECALLS)
#include "recalls/ui/RecallWindows.h"
#endif

namespace app {

void registerWindows(WindowManager &windows)
{
    // The windows of the accounts, the settings and the activity register are the administrators'.
    windows.setOpenGuard([](const QString &name) {
        return !CurrentUser.LoggedIn || CurrentUser.Administrator || !isAdministratorWindow(name);
    });
    windows.registerForm(QStringLiteral("frmAzienda"), WindowManager::Kind::Document,
                         [](QWidget *parent) { return new frmAzienda(parent); });
    windows.registerForm(QStringLiteral("frmPrfPercorsi"), WindowManager::Kind::Dialog,
                         [](QWidget *parent) { return new frmPrfPercorsi(parent); });
    windows.registerForm(QStringLiteral("frmRegistroAttivita"), WindowManager::Kind::Dialog,
                         [](QWidget *parent) { return new frmRegistroAttivita(parent); });
    windows.registerForm(QStringLiteral("frmAboutBox"), WindowManager::Kind::Dialog,
                         [](QWidget *parent) { return new frmAboutBox(parent); });
#if defined(CLINORA_HAS_REGISTRY)
    registry::registerWindows(windows);
#endif
#if defined(CLINORA_HAS_ACCOUNTING)
    accounting::registerWindows(windows);
#endif
#if defined(CLINORA_HAS_IMAGING)
    clinical::registerImagingWindows(windows);
#endif
#if defined(CLINORA_HAS_WAREHOUSE)
    warehouse::registerWindows(windows);
#endif
#if defined(CLINORA_HAS_PRICELIST)
    pricelist::registerWindows(windows);
#endif
#if defined(CLINORA_HAS_CLINICAL)
    clinical::registerWindows(windows);
#endif
#if defined(CLINORA_HAS_PRESCRIPTIONS)
    clinical::registerPrescriptionWindows(windows);
#endif
#if defined(CLINORA_HAS_AGENDA)
    agenda::registerWindows(windows);
#endif
#if defined(CLINORA_HAS_MAIL)
    mail::registerWindows(windows);
#endif
#if defined(CLINORA_HAS_DOCUMENTS)
    accounting::registerDocumentWindows(windows);
#endif
#if defined(CLINORA_HAS_CASHBOOK)
    accounting::registerCashBookWindows(windows);
#endif
#if defined(CLINORA_HAS_SISTEMATS)
    sistemats::registerWindows(windows);
#endif
#if defined(CLINORA_HAS_STATISTICS)
    statistics::registerWindows(windows);
#endif
#if defined(CLINORA_HAS_BACKUPS)
    backup::registerWindows(windows);
#endif
#if defined(CLINORA_HAS_RECALLS)
    recalls::registerWindows(windows);
#endif
}

} // namespace app
