#include "mail/SmtpSession.h"

#include "base/Log.h"

#include <QRegularExpression>
#include <QSslConfiguration>
#include <QSslSocket>

namespace mail {

namespace {

const QString PasswordMask = QStringLiteral("********");

QString localPart(const QString &address)
{
    return address.left(address.indexOf(QLatin1Char('@')));
}

} // namespace

SmtpSession::SmtpSession(QObject *parent)
    : QObject(parent)
{
    // Restarted by every sign of traffic, so it measures silence and not the length of the whole
    // dialogue.
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &SmtpSession::onTimeout);
}

SmtpSession::~SmtpSession()
{
    // Disconnected before the abort, so that the closing socket can't call back into an object
    // being destroyed. No outcome is announced here.
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
        delete m_socket;
    }
}

bool SmtpSession::start(const SmtpJob &job)
{
    if (isRunning())
        return false;
    m_job = job;
    m_log.clear();
    m_buffer.clear();
    m_message = MessageText();
    m_replyLines.clear();
    m_replyBytes = 0;
    m_extensions.clear();
    m_authMechanisms.clear();
    m_extended = false;
    m_encrypted = false;
    m_delivered = false;
    m_recipient = 0;
    m_step = Step::Greeting;
    m_outcome = SmtpOutcome::Running;

    // The addresses go into commands: nothing is sent for one that could end or change the command.
    if (!fnIsMailAddress(m_job.sender.address) || m_job.host.trimmed().isEmpty()) {
        fail(SmtpOutcome::InvalidSender, m_texts.invalidSender.arg(m_job.sender.address));
        return false;
    }
    if (m_job.recipients.isEmpty()) {
        fail(SmtpOutcome::InvalidRecipient, m_texts.noRecipients);
        return false;
    }
    for (const MailAddress &r : std::as_const(m_job.recipients)) {
        if (!fnIsMailAddress(r.address)) {
            fail(SmtpOutcome::InvalidRecipient,
                 m_texts.invalidRecipient.arg(fnHeaderText(r.name), fnHeaderText(r.address)));
            return false;
        }
    }

    m_socket = new QSslSocket(this);
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    if (!m_job.trustedCertificates.isEmpty())
        tls.addCaCertificates(m_job.trustedCertificates);
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    m_socket->setSslConfiguration(tls);
    m_socket->setReadBufferSize(MaxReplyBytes);
    connect(m_socket, &QSslSocket::readyRead, this, &SmtpSession::onReadyRead);
    connect(m_socket, &QSslSocket::encrypted, this, &SmtpSession::onEncrypted);
    connect(m_socket, &QSslSocket::errorOccurred, this, &SmtpSession::onSocketError);
    connect(m_socket, &QSslSocket::sslErrors, this, &SmtpSession::onSslErrors);
    connect(m_socket, &QSslSocket::bytesWritten, this, &SmtpSession::onBytesWritten);
    connect(m_socket, &QSslSocket::encryptedBytesWritten, this, &SmtpSession::onBytesWritten);
    connect(m_socket, &QSslSocket::disconnected, this, [this] {
        if (!isRunning())
            return;
        if (m_delivered)
            succeed();
        else
            fail(SmtpOutcome::ConnectionError, m_texts.closed);
    });
    m_timer.setInterval(qMax(1, m_job.timeoutMs));
    startStepTimer();
    m_socket->connectToHost(m_job.host.trimmed(), m_job.port);
    return true;
}

void SmtpSession::abort()
{
    if (isRunning())
        fail(SmtpOutcome::ConnectionError, m_texts.aborted);
}

void SmtpSession::startStepTimer()
{
    if (isRunning())
        m_timer.start();
}

void SmtpSession::onBytesWritten()
{
    // A message of several megabytes takes its time to go out over a slow line: while it moves, the
    // step's time starts again; once it is all out, the server has the step's whole time to answer.
    if (m_step == Step::Message)
        startStepTimer();
}

void SmtpSession::addLog(const QString &line)
{
    m_log << line;
    if (m_log.size() > MaxLogLines)
        m_log.removeFirst();
    emit logged(line);
}

void SmtpSession::send(const QByteArray &command, const QString &logText)
{
    if (!m_socket)
        return;
    m_socket->write(command + "\r\n");
    addLog(logText.isNull() ? QString::fromUtf8(command) : logText);
    startStepTimer();
}

void SmtpSession::onReadyRead()
{
    if (!m_socket || !isRunning())
        return;
    // Read no more than a reply may hold: a server that never stops sending is stopped at the limit.
    const auto tooLong = [this] {
        fail(SmtpOutcome::Refused, m_texts.longReply.arg(MaxReplyLines).arg(MaxReplyBytes / 1024));
    };
    m_buffer.append(m_socket->readAll()); // at most the socket's read buffer
    if (m_buffer.size() > MaxReplyBytes - m_replyBytes && m_buffer.indexOf('\n') < 0)
        return tooLong();
    qsizetype end;
    while (isRunning() && (end = m_buffer.indexOf('\n')) >= 0) {
        QByteArray line = m_buffer.left(end);
        m_buffer.remove(0, end + 1);
        m_replyBytes += end + 1;
        if (line.endsWith('\r'))
            line.chop(1);
        const QString text = QString::fromUtf8(line);
        addLog(text);
        m_replyLines << text;
        // "250-..." continues the reply; "250 ..." (or the bare code) ends it.
        if (line.size() > 3 && line.at(3) == '-') {
            if (m_replyLines.size() >= MaxReplyLines || m_replyBytes > MaxReplyBytes)
                return tooLong();
            continue;
        }
        bool numeric = false;
        const int code = line.left(3).toInt(&numeric);
        const QStringList lines = m_replyLines;
        m_replyLines.clear();
        m_replyBytes = 0;
        onReply(numeric && line.size() >= 3 ? code : 0, lines);
        if (m_step == Step::Handshake) {
            // Nothing the server sent before the encryption may be read as if it came after it.
            m_buffer.clear();
            break;
        }
    }
}

void SmtpSession::onReply(int code, const QStringList &lines)
{
    const QString reply = lines.join(QLatin1Char(' '));
    auto refuse = [&] { fail(SmtpOutcome::Refused, reply); };
    switch (m_step) {
    case Step::Greeting:
        if (code != 220)
            return refuse();
        sendHello(m_job.startTls || !m_job.user.isEmpty());
        return;
    case Step::Hello:
    case Step::HelloAgain:
        if (code != 250) {
            // A server that does not know EHLO is greeted as the oldest ones are, when nothing needs it.
            if (m_step == Step::Hello && m_extended && m_job.user.isEmpty() && code >= 500) {
                m_step = Step::HeloFallback;
                send("HELO " + localPart(m_job.sender.address).toLatin1());
                return;
            }
            return refuse();
        }
        readExtensions(lines);
        afterHello();
        return;
    case Step::HeloFallback:
        if (code != 250)
            return refuse();
        sendMailFrom();
        return;
    case Step::StartTls:
        if (code != 220)
            return refuse();
        m_step = Step::Handshake;
        m_socket->startClientEncryption();
        return;
    case Step::Handshake:
        return refuse(); // nothing is expected before the encryption is set up
    case Step::Auth:
        if (code != 235)
            return refuse();
        sendMailFrom();
        return;
    case Step::AuthLoginUser:
        if (code != 334)
            return refuse();
        m_step = Step::AuthLoginPassword;
        send(m_job.user.toUtf8().toBase64());
        return;
    case Step::AuthLoginPassword:
        if (code != 334)
            return refuse();
        m_step = Step::Auth;
        send(m_job.password.toUtf8().toBase64(), PasswordMask);
        return;
    case Step::MailFrom:
        if (code != 250)
            return refuse();
        m_step = Step::RcptTo;
        sendRecipient();
        return;
    case Step::RcptTo:
        if (code != 250 && code != 251)
            return refuse();
        if (m_recipient < m_job.recipients.size()) {
            sendRecipient();
        } else {
            m_step = Step::Data;
            send("DATA");
        }
        return;
    case Step::Data: {
        if (code != 354)
            return refuse();
        m_step = Step::Message;
        m_socket->write(m_message.data);
        for (const QString &line : std::as_const(m_message.logLines))
            addLog(line);
        m_message = MessageText();
        startStepTimer();
        return;
    }
    case Step::Message:
        if (code != 250)
            return refuse();
        m_delivered = true;
        m_step = Step::Quit;
        send("QUIT");
        return;
    case Step::Quit:
        // The message was taken already; whatever the server says to QUIT ends the dialogue well.
        succeed();
        return;
    }
}

void SmtpSession::sendHello(bool extended)
{
    m_extended = extended;
    m_step = Step::Hello;
    send((extended ? "EHLO " : "HELO ") + localPart(m_job.sender.address).toLatin1());
}

void SmtpSession::readExtensions(const QStringList &lines)
{
    m_extensions.clear();
    m_authMechanisms.clear();
    // The first line greets; each further one names an extension and its parameters.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // mid(4) drops the code and its separator. Splitting at "=" as well reads both spellings:
        // "250-AUTH PLAIN LOGIN" and "250-AUTH=PLAIN LOGIN" give AUTH, PLAIN, LOGIN.
        const QStringList words = lines[i].mid(4).toUpper().split(QRegularExpression(QStringLiteral("[ =]")), Qt::SkipEmptyParts);
        if (words.isEmpty())
            continue;
        m_extensions.insert(words.first());
        if (words.first() == QLatin1String("AUTH"))
            m_authMechanisms << words.mid(1);
    }
}

void SmtpSession::afterHello()
{
    // This runs after both greetings; m_encrypted keeps the second one from asking for STARTTLS
    // again.
    if (!m_encrypted && m_job.startTls && m_extensions.contains(QStringLiteral("STARTTLS"))) {
        m_step = Step::StartTls;
        send("STARTTLS");
        return;
    }
    if (m_job.user.isEmpty()) {
        sendMailFrom();
        return;
    }
    // Reached only with a login to send. It also stops a job that has TLS switched off, before any
    // credentials are written.
    if (!m_encrypted) {
        fail(SmtpOutcome::Insecure, m_texts.insecure);
        return;
    }
    if (m_authMechanisms.contains(QStringLiteral("PLAIN"))) {
        m_step = Step::Auth;
        // PLAIN takes one text: an empty authorization identity, a zero byte, the user, a zero
        // byte and the password. Base64 then carries the zero bytes within the command line.
        const QByteArray credentials = '\0' + m_job.user.toUtf8() + '\0' + m_job.password.toUtf8();
        send("AUTH PLAIN " + credentials.toBase64(), QStringLiteral("AUTH PLAIN ") + PasswordMask);
    } else if (m_authMechanisms.contains(QStringLiteral("LOGIN"))) {
        m_step = Step::AuthLoginUser;
        send("AUTH LOGIN");
    } else {
        fail(SmtpOutcome::Refused, m_texts.noLogin);
    }
}

void SmtpSession::sendMailFrom()
{
    // The message is made now that the server's extensions are known (8-bit text or quoted-printable).
    m_message = fnComposeMessage(m_job.sender, m_job.subject, m_job.body, m_job.attachment,
                                 m_extensions.contains(QStringLiteral("8BITMIME")), QDateTime::currentDateTime(),
                                 m_job.parts);
    m_step = Step::MailFrom;
    send("MAIL FROM:<" + m_job.sender.address.toLatin1() + ">" + (m_message.eightBit ? " BODY=8BITMIME" : ""));
}

void SmtpSession::sendRecipient()
{
    // The index moves on with each command; callers make sure that a recipient is left.
    const MailAddress &r = m_job.recipients.at(m_recipient++);
    send("RCPT TO:<" + r.address.toLatin1() + ">");
}

void SmtpSession::onEncrypted()
{
    if (!isRunning() || m_step != Step::Handshake)
        return;
    // What the server offered before TLS no longer counts: the reply to this second EHLO replaces
    // the extensions and login mechanisms.
    m_encrypted = true;
    addLog(QStringLiteral("[ TLS ]-> ") + m_texts.encrypted);
    m_step = Step::HelloAgain;
    m_extended = true;
    send("EHLO " + localPart(m_job.sender.address).toLatin1());
}

void SmtpSession::onSslErrors(const QList<QSslError> &errors)
{
    // The handshake is not continued over these errors: the socket reports the failure next.
    for (const QSslError &e : errors)
        addLog(QStringLiteral("[! TLS ]-> ") + e.errorString());
}

void SmtpSession::onSocketError()
{
    if (!isRunning() || !m_socket)
        return;
    const QAbstractSocket::SocketError error = m_socket->error();
    // Checked before anything is logged, so a server that hangs up without answering QUIT leaves
    // no error line.
    if (m_delivered) {
        succeed(); // the server closed after taking the message
        return;
    }
    const QString description = m_socket->errorString();
    addLog(QStringLiteral("[! %1 ]-> %2").arg(int(error)).arg(description));
    fail(error == QAbstractSocket::HostNotFoundError ? SmtpOutcome::HostNotFound : SmtpOutcome::ConnectionError,
         error == QAbstractSocket::RemoteHostClosedError ? m_texts.closed : description);
}

void SmtpSession::onTimeout()
{
    if (!isRunning())
        return;
    // Milliseconds shown as seconds with up to three digits: 60000 gives "60", 1500 gives "1.5".
    fail(SmtpOutcome::Timeout, m_texts.noAnswer.arg(QString::number(m_job.timeoutMs / 1000.0, 'g', 3)));
}

void SmtpSession::succeed()
{
    // Set first, so that isRunning() is already false while the socket closes. finished() comes
    // last, when the log is complete and its slots find no open socket.
    m_outcome = SmtpOutcome::Sent;
    closeSocket();
    addLog(m_texts.success);
    emit finished(m_outcome);
}

void SmtpSession::fail(SmtpOutcome outcome, const QString &reason)
{
    m_outcome = outcome;
    closeSocket();
    addLog(m_texts.failure + QLatin1Char(':') + reason);
    qCInfo(lcMail) << "sending failed:" << int(outcome);
    emit finished(m_outcome);
}

void SmtpSession::closeSocket()
{
    m_timer.stop();
    if (!m_socket)
        return;
    // The member is cleared before the abort, so nothing can reach the old socket through it. This
    // may run inside one of the socket's own signals, where deleting it at once would be unsafe;
    // deleteLater() waits for the event loop.
    QSslSocket *socket = m_socket;
    m_socket = nullptr;
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

} // namespace mail
