/*
 * Ties each window's name to a function that builds that window under the parent it is given, so
 * the window manager can create it by name. The name is the key a caller must use, and the kind
 * separates the document window from the dialogs.
 */
#include "accounting/documents/DocumentWindows.h"

#include "accounting/documents/frmCercaDocumenti.h"
#include "accounting/documents/frmDocumentiFiscali.h"
#include "accounting/documents/frmPrfProgressivi.h"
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
