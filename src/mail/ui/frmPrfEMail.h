#pragma once

#include "ui/DialogForm.h"

class QCheckBox;
class QLabel;
class QLineEdit;

// Mail preferences: the sender's name and address and the SMTP server the mailer sends through, with
// the server's port, whether to switch to TLS when the server offers it, and the login (user name in
// the settings file, password in the archive). OK checks and writes them; they take effect at the next
// start.
class frmPrfEMail : public DialogForm
{
    Q_OBJECT
public:
    explicit frmPrfEMail(QWidget *parent = nullptr);

    void fnInit(const QVariant &argument = QVariant()) override;
    void fnApplyLanguage(const QString &languageFile) override;

protected:
    void onOk() override;

private:
    QLabel *lblIntestazione;
    QLineEdit *txtIntestazione;
    QLabel *lblEMail;
    QLineEdit *txtEMail;
    QLabel *lblSMTPServer;
    QLineEdit *txtSMTPServer;
    QLabel *lblPorta;
    QLineEdit *txtPorta;
    QCheckBox *chkSTARTTLS;
    QLabel *lblUtente;
    QLineEdit *txtUtente;
    QLabel *lblPassword;
    QLineEdit *txtPassword;
};
