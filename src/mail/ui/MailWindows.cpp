/*
 * Takes the mail settings early if the settings file is already known, then hands the window
 * manager one factory per mail window; no window is built here, and each call of a factory creates
 * a new one with the given parent.
 */
#include "mail/ui/MailWindows.h"

#include "base/AppSettings.h"
#include "mail/MailSettings.h"
#include "mail/ui/frmEMailer.h"
#include "mail/ui/frmPrfEMail.h"
#include "ui/WindowManager.h"

namespace mail {

void registerWindows(WindowManager &windows)
{
    if (!AppSettings.IniFile.isEmpty()) // otherwise taken at the first use, once the settings are read
        MailSettings::remember(AppSettings.IniFile);
    windows.registerForm(QStringLiteral("frmEMailer"), WindowManager::Kind::Document,
                         [](QWidget *parent) -> QWidget * { return new frmEMailer(parent); });
    windows.registerForm(QStringLiteral("frmPrfEMail"), WindowManager::Kind::Dialog,
                         [](QWidget *parent) -> QWidget * { return new frmPrfEMail(parent); });
}

} // namespace mail
