#include "mail/ui/frmPrfEMail.h"

#include "archive/Archive.h"
#include "base/AppSettings.h"
#include "mail/MailSettings.h"
#include "core/LanguageSection.h"
#include "core/Messages.h"
#include "ui/MessageService.h"
#include "ui/frame/FormFrame.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>

frmPrfEMail::frmPrfEMail(QWidget *parent)
    : DialogForm(QStringLiteral("frmPrfEMail"), parent)
{
    setDefaultTitle(QStringLiteral("Preferenze Posta Elettronica"));
    setIconFile(QStringLiteral("gifEMailer.gif"));

    lblIntestazione = newLabel("lblIntestazione");
    txtIntestazione = newField("txtIntestazione", "Standard", 100);
    lblEMail = newLabel("lblEMail");
    txtEMail = newField("txtEMail", "Http", 100);
    lblSMTPServer = newLabel("lblSMTPServer");
    txtSMTPServer = newField("txtSMTPServer", "Http", 100);
    lblPorta = newLabel("lblPorta");
    // Five characters are enough for the highest port, 65535.
    txtPorta = newField("txtPorta", "Integer", 5);
    txtPorta->setMaximumWidth(80);
    chkSTARTTLS = new QCheckBox(this);
    chkSTARTTLS->setObjectName(QStringLiteral("chkSTARTTLS"));
    lblUtente = newLabel("lblUtente");
    txtUtente = newField("txtUtente", "Http", 100);
    lblPassword = newLabel("lblPassword");
    // Any character may be part of a password: no key filter; never shown.
    txtPassword = new QLineEdit(this);
    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    txtPassword->setMaxLength(100);
    txtPassword->setEchoMode(QLineEdit::Password);

    ui::setTextKey(lblIntestazione, QStringLiteral("Intestazione"), QStringLiteral("Intestazione"));
    ui::setTextKey(lblEMail, QStringLiteral("EMail"), QStringLiteral("Indirizzo di posta elettronica"));
    ui::setTextKey(lblSMTPServer, QStringLiteral("SMTP Server"), QStringLiteral("Server SMTP"));
    ui::setTextKey(lblPorta, QStringLiteral("Porta"), QStringLiteral("Porta"));
    ui::setTextKey(chkSTARTTLS, QStringLiteral("STARTTLS when offered"), QStringLiteral("STARTTLS quando offerto dal server"));
    ui::setTextKey(lblUtente, QStringLiteral("Utente"), QStringLiteral("Nome utente"));
    ui::setTextKey(lblPassword, QStringLiteral("Password"), QStringLiteral("Password"));

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    int row = 0;
    // The first pair spells out its type because the element type of the list is deduced from it;
    // the bare braces after it are converted to that type. The row number goes up with the field,
    // so a label and its field share a row.
    for (auto [label, field] : {std::pair<QLabel *, QLineEdit *>{lblIntestazione, txtIntestazione},
                                {lblEMail, txtEMail},
                                {lblSMTPServer, txtSMTPServer},
                                {lblPorta, txtPorta}}) {
        label->setBuddy(field);
        grid->addWidget(label, row, 0);
        grid->addWidget(field, row++, 1);
    }
    grid->addWidget(chkSTARTTLS, row++, 1);
    for (auto [label, field] : {std::pair<QLabel *, QLineEdit *>{lblUtente, txtUtente}, {lblPassword, txtPassword}}) {
        label->setBuddy(field);
        grid->addWidget(label, row, 0);
        grid->addWidget(field, row++, 1);
    }
    grid->setColumnStretch(1, 1);
    setBodyLayout(grid, QStringLiteral("gifEMailer.gif"));
    setFixedSize(480, 330);
}

void frmPrfEMail::fnInit(const QVariant &)
{
    fnApplyLanguage(AppSettings.LanguageFile);
    fnLoadGraphics(AppSettings.ThemeFolder);
    const mail::MailSettings s = mail::MailSettings::read(AppSettings.IniFile);
    txtIntestazione->setText(s.header);
    txtEMail->setText(s.address);
    txtSMTPServer->setText(s.server);
    txtPorta->setText(QString::number(s.port));
    chkSTARTTLS->setChecked(s.startTls);
    txtUtente->setText(s.user);
    const archive::OpenResult db = archive::openArchive(OpenMode::ReadOnly);
    txtPassword->setText(db.connection ? mail::fnReadMailPassword(*db.connection) : QString());
    // Centred on the screen of the window it belongs to.
    if (const QScreen *screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen())
        centreIn(screen->availableGeometry());
}

void frmPrfEMail::fnApplyLanguage(const QString &languageFile)
{
    DialogForm::fnApplyLanguage(languageFile);
}

// Each check that fails shows a message and returns with the dialog still open and nothing
// written.
void frmPrfEMail::onOk()
{
    // The password is missing from this list on purpose: blanks at its ends may belong to it.
    for (QLineEdit *field : {txtIntestazione, txtEMail, txtSMTPServer, txtPorta, txtUtente})
        field->setText(field->text().trimmed());
    for (auto [label, field] : {std::pair<QLabel *, QLineEdit *>{lblIntestazione, txtIntestazione},
                                {lblEMail, txtEMail},
                                {lblSMTPServer, txtSMTPServer}}) {
        if (field->text().isEmpty()) {
            fnMessage(QLatin1String(msg::CampoOmesso), label->text(), this);
            field->setFocus();
            return;
        }
    }
    // An empty port means 25, the standard SMTP port, and the field shows it before the
    // confirmation.
    if (txtPorta->text().isEmpty())
        txtPorta->setText(QStringLiteral("25"));
    bool ok = false;
    // The number is checked as well as the format: 0 and 70000 are refused, 1 and 65535 pass.
    const int port = txtPorta->text().toInt(&ok);
    if (!ok || port < 1 || port > 65535) {
        fnMessage(QLatin1String(msg::FormatoDati), lblPorta->text(), this);
        txtPorta->setFocus();
        return;
    }
    // An answer other than 6 goes back to the dialog without saving.
    if (fnMessage(QLatin1String(msg::Confermi), fnButtonText(QStringLiteral("Salva")), this) != 6)
        return;

    // The password goes to the archive only; without a user name none is kept.
    const QString password = txtUtente->text().isEmpty() ? QString() : txtPassword->text();
    const archive::OpenResult db = archive::openArchive(OpenMode::ReadWrite);
    if (!db.connection || !mail::fnWriteMailPassword(*db.connection, password)) {
        fnMessage(QLatin1String(msg::NonRiuscita), lblPassword->text(), this);
        return;
    }
    // The start values are taken at their first use. Asking for them before write() makes sure
    // they come from the old file; afterwards the first use would pick up the new one.
    mail::MailSettings::atStart(); // the running program keeps the values it started with
    mail::MailSettings s;
    s.header = txtIntestazione->text();
    s.address = txtEMail->text();
    s.server = txtSMTPServer->text();
    s.port = port;
    s.startTls = chkSTARTTLS->isChecked();
    s.user = txtUtente->text();
    s.write(AppSettings.IniFile);
    fnMessage(QLatin1String(msg::Riavviare), QString(), this);
    fnCallUnload();
}
