#pragma once

#include "archive/Connection.h"
#include "mail/SmtpSession.h"
#include "recalls/Reminders.h"

#include <QObject>

#include <functional>
#include <memory>

namespace recalls {

// Sends reminders one after the other, one message (one SMTP dialogue) per patient, and records each
// outcome on its appointment as soon as the server has answered, so that a stop halfway loses nothing
// and a second run sends only what did not go.
class ReminderRun : public QObject
{
    Q_OBJECT
public:
    // `server` holds the server, the sender and the login; its recipients and texts are each message's.
    ReminderRun(ConnectionPtr connection, const mail::SmtpJob &server, QObject *parent = nullptr);
    ~ReminderRun() override;

    // How an outcome is recorded: by default on the appointment (ReminderStore::recordSend with the
    // message's `appointment`); the recall e-mails record it as the plan's contact.
    using Recorder = std::function<bool(Connection &, const Reminders::Outgoing &, bool sent, const QDateTime &when,
                                        const QString &result)>;
    void setRecorder(Recorder recorder) { m_recorder = std::move(recorder); }

    void start(const QList<Reminders::Outgoing> &messages);
    void abort(); // the message under way fails; the others are not sent
    bool isRunning() const { return m_running; }

    int sentCount() const { return m_sent; }
    int failedCount() const { return m_failed; }

    // The server, sender and login of the practice's mail settings (as the program started with them)
    // and the password kept in the archive.
    static mail::SmtpJob practiceServer(Connection &connection);

    // The text recorded for a reminder the server took.
    static QString sentText() { return QStringLiteral("Inviato"); }

signals:
    // Message `index` of the run is done: taken by the server or not, with the text recorded.
    void messageDone(int index, qint32 appointment, bool sent, const QString &result);
    void finished();

private:
    void next();
    void onFinished(mail::SmtpOutcome outcome);

    ConnectionPtr m_connection;
    mail::SmtpJob m_server;
    QList<Reminders::Outgoing> m_messages;
    std::unique_ptr<mail::SmtpSession> m_session;
    Recorder m_recorder;
    int m_index = -1;
    int m_sent = 0;
    int m_failed = 0;
    bool m_running = false;
    bool m_aborted = false;
};

} // namespace recalls
