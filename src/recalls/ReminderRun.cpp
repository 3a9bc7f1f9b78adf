#include "recalls/ReminderRun.h"

#include "core/Clock.h"
#include "mail/MailSettings.h"
#include "recalls/ReminderStore.h"

#include <QTimer>

namespace recalls {

ReminderRun::ReminderRun(ConnectionPtr connection, const mail::SmtpJob &server, QObject *parent)
    : QObject(parent)
    , m_connection(std::move(connection))
    , m_server(server)
    , m_recorder([](Connection &c, const Reminders::Outgoing &m, bool sent, const QDateTime &when, const QString &result) {
        return ReminderStore::recordSend(c, m.appointment, sent, when, result);
    })
{
}

ReminderRun::~ReminderRun() = default;

mail::SmtpJob ReminderRun::practiceServer(Connection &connection)
{
    const mail::MailSettings settings = mail::MailSettings::atStart();
    mail::SmtpJob job;
    job.host = settings.server;
    job.port = quint16(settings.port);
    job.sender = {settings.header, settings.address};
    job.startTls = settings.startTls;
    job.user = settings.user;
    if (!job.user.isEmpty())
        job.password = mail::fnReadMailPassword(connection);
    return job;
}

void ReminderRun::start(const QList<Reminders::Outgoing> &messages)
{
    if (m_running)
        return;
    m_messages = messages;
    m_index = -1;
    m_sent = m_failed = 0;
    m_aborted = false;
    m_running = true;
    next();
}

void ReminderRun::abort()
{
    m_aborted = true;
    if (m_session && m_session->isRunning())
        m_session->abort();
}

void ReminderRun::next()
{
    ++m_index;
    if (m_aborted || m_index >= m_messages.size()) {
        m_running = false;
        emit finished();
        return;
    }
    const Reminders::Outgoing &m = m_messages.at(m_index);
    mail::SmtpJob job = m_server;
    job.recipients = {m.to};
    job.subject = m.subject;
    job.body = m.body;
    job.attachment.clear();
    job.parts = m.parts;
    m_session = std::make_unique<mail::SmtpSession>();
    connect(m_session.get(), &mail::SmtpSession::finished, this, &ReminderRun::onFinished);
    if (!m_session->start(job)) {
        // Refused before connecting (an address it cannot carry): told like any other failure.
        const mail::SmtpOutcome outcome = m_session->outcome();
        QTimer::singleShot(0, this, [this, outcome] { onFinished(outcome); });
    }
}

void ReminderRun::onFinished(mail::SmtpOutcome outcome)
{
    const Reminders::Outgoing &m = m_messages.at(m_index);
    const bool sent = outcome == mail::SmtpOutcome::Sent;
    QString result = sent ? sentText() : (m_session && !m_session->log().isEmpty() ? m_session->log().last() : QString());
    if (result.isEmpty())
        result = QStringLiteral("Operazione non riuscita!");
    const QDateTime when(core::Clock::today(), core::Clock::now());
    if (m_connection && m_recorder && !m_recorder(*m_connection, m, sent, when, result))
        result += QStringLiteral(" (esito non registrato)");
    sent ? ++m_sent : ++m_failed;
    emit messageDone(m_index, m.appointment, sent, result);
    // The session is let go once its own signal has returned.
    QTimer::singleShot(0, this, [this] { next(); });
}

} // namespace recalls
