#pragma once

#include "mail/MailStore.h"
#include "mail/SmtpSession.h"
#include "ui/forms/RecordForm.h"
#include "ui/pickers/frmInserisci.h"

#include <QList>
#include <QSslCertificate>

class ImageButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;

// The mailer (tblEMail): messages to people of the registry, each with a subject, a date, an attachment
// and a text, kept with their recipients (tblDestinatari, written with the message in one transaction).
// The section "E-Mail" shows the recipients, the attachment and the text, "Lista" all the messages.
// Invia sends the message shown through the SMTP server of the mail preferences (as they were at the
// start), the attachment uuencoded into the text; the log list above the sections shows the whole
// dialogue of the last sending, which runs while the window stays usable.
class frmEMailer : public RecordForm, public InsertReceiver
{
    Q_OBJECT
public:
    enum Section { SectionEMail = 0, SectionLista = 1 };

    explicit frmEMailer(QWidget *parent = nullptr);
    ~frmEMailer() override;
    static FormSpec spec();

    void fnSetButtons() override;
    void fnLockFields() override;
    bool fnValidate() override;

    // Appends person `key` as a recipient; false when there is no such person.
    bool fnAddRecipient(qint32 key);
    // The multiple-choice picker's answer.
    void fnAddItem(int key) override { fnAddRecipient(key); }
    // The recipients button: the picker of the registry's people by category.
    void fnDestinatari();
    // Invia.
    void fnInvia();

    const QList<mail::Recipient> &recipients() const { return m_recipients; }
    QComboBox *recipientList() const { return cmbTo; }
    QLineEdit *recipientBox() const { return txtDestinatari; }
    QListWidget *logList() const { return lstLog; }
    mail::SmtpSession &session() { return m_session; }

    // For a test's own server: the time a silent server is given, and an authority its certificate is
    // signed by.
    void setTimeoutMs(int ms) { m_timeoutMs = ms; }
    void setTrustedCertificates(const QList<QSslCertificate> &certificates) { m_trusted = certificates; }

protected:
    void languageApplied(const core::LanguageSection &lang) override;
    void currentRowShown() override;
    void fnFieldButton(const QString &name) override;
    void onToolButton(const QString &name) override;
    QWidget *firstField() const override;
    bool writeDetails(forms::RecordSave &save, Connection &connection, qint32 key) override;
    bool deleteDetails(Connection &connection, qint32 key) override;

private:
    void buildMessagePanel();
    void showRecipients();
    void loadRecipients();
    void onSessionFinished(mail::SmtpOutcome outcome);
    void showOptionsMessage();
    // The log's texts: the global messages for the outcome, the window's language section for the rest.
    mail::SmtpTexts logTexts() const;
    QString fieldText(const char *control) const;

    QLabel *lblDestinatari = nullptr;
    QLineEdit *txtDestinatari = nullptr;
    ImageButton *imgBtnDestinatari = nullptr;
    QComboBox *cmbTo = nullptr;
    QListWidget *lstLog = nullptr;
    QList<mail::Recipient> m_recipients; // in the order of cmbTo
    mail::SmtpSession m_session;
    int m_timeoutMs = 60000;
    QList<QSslCertificate> m_trusted;
};
