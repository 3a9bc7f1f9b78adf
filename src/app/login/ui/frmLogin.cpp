#include "app/login/ui/frmLogin.h"

#include "app/login/CurrentUser.h"
#include "base/AppSettings.h"
#include "app/system/Pictures.h"
#include "archive/Archive.h"
#include "archive/ArchiveHelpers.h"
#include "archive/AuditTrail.h"
#include "archive/DataSource.h"
#include "archive/PasswordHash.h"
#include "ui/KeyValidator.h"
#include "core/LanguageSection.h"
#include "core/Messages.h"
#include "ui/MessageService.h"
#include "core/Clock.h"
#include "base/Log.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

namespace {
constexpr int FieldLength = 10;
constexpr int MaxFailureDelaySeconds = 3;
}

namespace app {

void setCurrentUser(const AccountRow &row)
{
    CurrentUser.IDAzienda = row.IDAzienda;
    CurrentUser.Username = row.Username;
    CurrentUser.DisplayName = displayName(row.CognomeRS, row.Nome);
    CurrentUser.Administrator = isAdministratorRole(row.Role);
    CurrentUser.LoggedIn = true;
    audit::setSession({row.IDAzienda, row.Username, QString()});
}

} // namespace app

frmLogin::frmLogin(QWidget *parent)
    : DialogForm(QStringLiteral("frmLogin"), parent)
{
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    setDefaultTitle(QStringLiteral("Login"));
    setBackgroundFill(BackgroundFill::Stretched);

    lblUsername = new QLabel(this);
    lblUsername->setObjectName(QStringLiteral("lblUsername"));
    lblPassword = new QLabel(this);
    lblPassword->setObjectName(QStringLiteral("lblPassword"));
    txtUsername = new QLineEdit(this);
    txtUsername->setObjectName(QStringLiteral("txtUsername"));
    txtPassword = new QLineEdit(this);
    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    txtPassword->setEchoMode(QLineEdit::Password);
    for (QLineEdit *field : {txtUsername, txtPassword}) {
        field->setMaxLength(FieldLength);
        cKeyValidator::setTag(field, QStringLiteral("CodFisc"));
    }
    lblUsername->setBuddy(txtUsername);
    lblPassword->setBuddy(txtPassword);
    cmdAnnulla->setAutoDefault(false); // Enter on a focused Annulla still means OK

    auto *fields = new QGridLayout;
    fields->setHorizontalSpacing(12);
    fields->addWidget(lblUsername, 0, 0);
    fields->addWidget(txtUsername, 0, 1);
    fields->addWidget(lblPassword, 1, 0);
    fields->addWidget(txtPassword, 1, 1);
    fields->setColumnStretch(1, 1);
    setBodyLayout(fields, QStringLiteral("gifAzienda.gif"));
    setFixedSize(340, 170);
}

void frmLogin::fnInit(const QVariant &)
{
    fnApplyLanguage(AppSettings.LanguageFile);
    fnLoadGraphics(AppSettings.ThemeFolder);
    app::applyLinkCursor(this);
    // Centred on the screen.
    if (const QScreen *screen = this->screen())
        centreIn(screen->geometry());
}

void frmLogin::fnApplyLanguage(const QString &languageFile)
{
    DialogForm::fnApplyLanguage(languageFile);
    const core::LanguageSection lang(objectName(), languageFile);
    lblUsername->setText(lang.text(QStringLiteral("Username"), QStringLiteral("Username")));
    lblPassword->setText(lang.text(QStringLiteral("Password"), QStringLiteral("Password")));
}

bool frmLogin::fnAutoLogin()
{
    DataSource dcMain;
    if (!fnSetRecordSource(dcMain, QStringLiteral("tblAzienda")) || !dcMain.hasCurrent())
        return false; // no account row (or none readable): the login window asks
    if (!dcMain.value(QStringLiteral("bAutoLogin")).toBool() || dcMain.value(QStringLiteral("bDisabilitato")).toBool())
        return false;
    app::AccountRow row;
    row.IDAzienda = dcMain.value(QStringLiteral("IDAzienda")).toInt();
    row.Username = dcMain.value(QStringLiteral("sUsername")).toString();
    row.CognomeRS = dcMain.value(QStringLiteral("sCognomeRS")).toString();
    row.Nome = dcMain.value(QStringLiteral("sNome")).toString();
    row.Role = dcMain.value(QStringLiteral("sRuolo")).toString();
    app::setCurrentUser(row);
    return true;
}

void frmLogin::onOk()
{
    if (fnCheckCredentials())
        accept();
}

bool frmLogin::fnCheckCredentials()
{
    for (QLineEdit *field : findChildren<QLineEdit *>())
        field->setText(field->text().trimmed());
    if (txtUsername->text().isEmpty()) {
        fnMessage(QLatin1String(msg::CampoOmesso), lblUsername->text(), this);
        txtUsername->setFocus();
        return false;
    }
    if (txtPassword->text().isEmpty()) {
        fnMessage(QLatin1String(msg::CampoOmesso), lblPassword->text(), this);
        txtPassword->setFocus();
        return false;
    }
    bool readable = false;
    const app::AccountRow account = app::findAccount(txtUsername->text(), txtPassword->text(), &readable);
    if (!readable) {
        const core::LanguageSection texts(objectName(), AppSettings.LanguageFile);
        ui::showMessageBox(QLatin1String(lang::ProductTitle),
                           texts.text(QStringLiteral("Archivio Illeggibile"),
                                      QStringLiteral("Impossibile leggere l'archivio %1: l'accesso non può essere "
                                                     "verificato. Chiudere il programma e controllare l'archivio."))
                               .arg(archive::practiceSettings().location()),
                           ui::MessageIcon::Critical, ui::MessageButtons::Ok, this);
        return false;
    }
    if (account.IDAzienda == 0) {
        // Each failure makes the next try wait a second longer, up to three seconds.
        m_failures = qMin(m_failures + 1, MaxFailureDelaySeconds);
        cmdOK->setEnabled(false);
        core::Clock::sleep(m_failures * 1000);
        cmdOK->setEnabled(true);
        fnMessage(QLatin1String(msg::NonTrovato), txtUsername->text(), this);
        txtPassword->selectAll();
        txtPassword->setFocus();
        return false;
    }
    app::setCurrentUser(account);
    return true;
}

bool fnLogin()
{
    CurrentUser.clear();
    frmLogin window;
    window.fnInit();
    if (!window.fnAutoLogin())
        window.exec();
    return CurrentUser.LoggedIn;
}
