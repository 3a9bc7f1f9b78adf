#include "accounting/documents/ui/DocumentWindows.h"

#include "accounting/documents/ui/frmCercaDocumenti.h"
#include "accounting/documents/ui/frmDocumentiFiscali.h"
#include "accounting/documents/ui/frmPrfProgressivi.h"
#include "ui/WindowManager.h"

namespace accounting {

void registerDocumentWindows(WindowManager &windows)
{
    windows.registerForm(QStringLiteral("frmDocumentiFiscali"), WindowManager::Kind::Document,
                         [](QWidget *parent) { return new frmDocumentiFiscali(parent); });
    windows.registerForm(QStringLiteral("frmCercaDocumenti"), WindowManager::Kind::Dialog,
                         [](QWidget *parent) { return new frmCercaDocumenti(parent); });
    windows.registerForm(QStringLiteral("frmPrfProgressivi"), WindowManager::Kind::Dialog,
                         [](QWidget *parent) { return new frmPrfProgressivi(parent); });
}

} // namespace accounting
