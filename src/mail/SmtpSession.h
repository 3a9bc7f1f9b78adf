#pragma once

#include "mail/MailMessage.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QSslCertificate>
#include <QSslError>
#include <QString>
#include <QStringList>
#include <QTimer>

class QSslSocket;

namespace mail {

// One sending: what goes out, to which server, with which login.
struct SmtpJob
{
    QString host;
    quint16 port = 25;
    MailAddress sender;
    QList<MailAddress> recipients;
    QString subject;
    QString body;
    QByteArray attachment; // the prepared (uuencoded) attachment text, or empty
    QList<MailPart> parts; // sent beside the text as MIME parts (a calendar entry), or none
    bool startTls = true;  // switch to TLS when the server offers STARTTLS
    QString user;          // empty: no login
    QString password;      // never logged
    // A step the server does not complete in this time ends the dialogue: the time runs from the command
    // (or the connection) to the end of the reply, whatever arrives meanwhile; only the upload of the
    // message itself, while it moves, starts it again.
    int timeoutMs = 60000;
    // Certificate authorities trusted besides the system's (a private server's own authority).
    QList<QSslCertificate> trustedCertificates;
};

// The texts the dialogue writes into the log; "%1" and "%2" stand for the values named.
struct SmtpTexts
{
    QString success = QStringLiteral("Operazione effettuata con successo!");
    QString failure = QStringLiteral("Operazione non riuscita!"); // followed by ":" and the reason
    QString invalidSender = QStringLiteral("indirizzo del mittente o server non validi (%1)");     // the address
    QString noRecipients = QStringLiteral("nessun destinatario");
    QString invalidRecipient = QStringLiteral("indirizzo di posta non valido per %1: \"%2\""); // name, address
    QString closed = QStringLiteral("il server ha chiuso la connessione");
    QString aborted = QStringLiteral("invio interrotto");
    QString badReply = QStringLiteral("risposta del server non valida");
    QString longReply = QStringLiteral("la risposta del server supera %1 righe o %2 KB"); // lines, kilobytes
    QString insecure = QStringLiteral("il server non offre una connessione cifrata (STARTTLS): "
                                      "utente e password non vengono inviati in chiaro");
    QString noLogin = QStringLiteral("il server non offre l'autenticazione PLAIN o LOGIN");
    QString encrypted = QStringLiteral("connessione cifrata");
    QString noAnswer = QStringLiteral("il server non ha risposto entro %1 secondi"); // the seconds
};

enum class SmtpOutcome {
    Idle,             // not started yet
    Running,
    Sent,             // the server took the message
    InvalidSender,    // the sender's address cannot be used: nothing was sent
    InvalidRecipient, // a recipient without a usable address: nothing was sent
    HostNotFound,     // the server's name does not resolve
    Refused,          // the server answered a step with a negative or unexpected reply
    ConnectionError,  // the connection failed or was closed during the dialogue
    Timeout,          // the server did not answer in time
    Insecure,         // a login was asked for, but the server offers no encrypted connection
};

// The dialogue with an SMTP server for one message, driven by the socket's events on the caller's thread
// (nothing waits). Each reply of the server (all its lines) moves the dialogue one step:
//
//     greeting 220 -> EHLO (or HELO) -> [STARTTLS 220 -> TLS -> EHLO] -> [AUTH PLAIN | AUTH LOGIN]
//     -> MAIL FROM:<sender> -> RCPT TO:<address> for each recipient -> DATA 354 -> the message and "."
//     -> QUIT
//
// Without a login and without STARTTLS the greeting is answered with HELO and the part of the sender's
// address before its at sign; otherwise with EHLO and the same name, to learn what the server offers.
// Credentials are sent only over TLS. A reply other than the one a step expects ends the dialogue with
// the failure text, ":" and the server's reply. Every line sent and received goes to the log, the
// password never (written as asterisks), and the log's last line tells the outcome.
//
// What a server sends is bounded: a reply of more lines or bytes than the limits below (a server that
// streams "220-..." without end) ends the dialogue as a fault of the protocol, and the log keeps its last
// MaxLogLines lines.
class SmtpSession : public QObject
{
    Q_OBJECT
public:
    static constexpr int MaxReplyLines = 300;
    static constexpr int MaxReplyBytes = 64 * 1024;
    static constexpr int MaxLogLines = 1000;

    explicit SmtpSession(QObject *parent = nullptr);
    ~SmtpSession() override;

    // The texts of the log (the built-in Italian ones until set).
    void setTexts(const SmtpTexts &texts) { m_texts = texts; }

    // Checks the addresses and opens the connection. False when the sending was refused before
    // connecting (outcome() tells why, the log says it) or a dialogue is already running.
    bool start(const SmtpJob &job);
    // Ends a running dialogue at once (logged as a failure).
    void abort();

    bool isRunning() const { return m_outcome == SmtpOutcome::Running; }
    SmtpOutcome outcome() const { return m_outcome; }
    const QStringList &log() const { return m_log; }

signals:
    void logged(const QString &line);
    void finished(mail::SmtpOutcome outcome);

private:
    enum class Step {
        Greeting, Hello, HeloFallback, StartTls, Handshake, HelloAgain, Auth, AuthLoginUser, AuthLoginPassword,
        MailFrom, RcptTo, Data, Message, Quit
    };

    void onReadyRead();
    void onReply(int code, const QStringList &lines);
    void onEncrypted();
    void onSocketError();
    void onSslErrors(const QList<QSslError> &errors);
    void onTimeout();
    void send(const QByteArray &command, const QString &logText = QString());
    void sendHello(bool extended);
    void afterHello();
    void sendMailFrom();
    void sendRecipient();
    void readExtensions(const QStringList &lines);
    void addLog(const QString &line);
    void succeed();
    void fail(SmtpOutcome outcome, const QString &reason);
    void closeSocket();
    void onBytesWritten();
    void startStepTimer();

    SmtpJob m_job;
    SmtpTexts m_texts;
    QPointer<QSslSocket> m_socket;
    QTimer m_timer;
    Step m_step = Step::Greeting;
    SmtpOutcome m_outcome = SmtpOutcome::Idle;
    QByteArray m_buffer;
    MessageText m_message;        // made with MAIL FROM, sent after DATA
    QStringList m_replyLines;
    qsizetype m_replyBytes = 0;   // the bytes of the reply so far (its lines and what waits for a line end)
    QStringList m_log;
    QSet<QString> m_extensions;   // EHLO keywords in capitals ("STARTTLS", "AUTH")
    QStringList m_authMechanisms; // in capitals
    bool m_extended = false;      // EHLO was sent
    bool m_encrypted = false;
    bool m_delivered = false;     // the server accepted the message
    int m_recipient = 0;          // the next RCPT TO
};

} // namespace mail
