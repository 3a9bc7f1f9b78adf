#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSslCertificate>
#include <QStringList>
#include <QTcpServer>
#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// A real SMTP server for one test: tests/mail/smtp_server.py (aiosmtpd) started on a free port of
// 127.0.0.1 and stopped when the object goes. Messages it took are read back from its spool folder.
class SmtpTestServer
{
public:
    struct Options
    {
        QString mode = QStringLiteral("store"); // "store", "silent", "drop", "endless", "trickle"
        bool tls = false;                       // STARTTLS with a certificate made for 127.0.0.1
        QString auth;                           // "user:password": the server checks the login
        QString excludeMechanism;               // "PLAIN": the server offers LOGIN only
        QString reject;                         // an address answered with 550
        bool rawOnly = false;                   // keep the bytes received only (no decoding: benchmarks)
    };

    struct Message
    {
        QJsonObject info; // from, rcpt, subject, fromHeader, headers, contentType, charset, attachmentName
        QByteArray raw;   // the bytes received
        QString body;     // the text before the attachment, decoded
        QByteArray attachment;
        bool hasAttachment = false;
    };

    SmtpTestServer() : SmtpTestServer(Options{}) {}
    explicit SmtpTestServer(const Options &options)
    {
        QStringList args{QStringLiteral(CLINORA_SOURCE_DIR "/tests/mail/smtp_server.py"), QStringLiteral("--mode"),
                         options.mode, QStringLiteral("--spool"), m_dir.path()};
        if (options.tls) {
            m_cert = m_dir.filePath(QStringLiteral("cert.pem"));
            const QString key = m_dir.filePath(QStringLiteral("key.pem"));
            QProcess openssl;
            openssl.setProcessChannelMode(QProcess::MergedChannels); // its progress dots stay out of the test's output
            openssl.start(QStringLiteral("openssl"),
                                             {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                                              QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"), key,
                                              QStringLiteral("-out"), m_cert, QStringLiteral("-days"), QStringLiteral("1"),
                                              QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                                              QStringLiteral("subjectAltName=IP:127.0.0.1,DNS:localhost")});
            if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0)
                qWarning() << "openssl req failed" << openssl.readAll();
            args << QStringLiteral("--cert") << m_cert << QStringLiteral("--key") << key;
        }
        if (!options.auth.isEmpty())
            args << QStringLiteral("--auth") << options.auth;
        if (!options.excludeMechanism.isEmpty())
            args << QStringLiteral("--exclude") << options.excludeMechanism;
        if (!options.reject.isEmpty())
            args << QStringLiteral("--reject") << options.reject;
        if (options.rawOnly)
            args << QStringLiteral("--raw");
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral("/usr/bin/python3"), args);
        if (!m_process.waitForStarted(10000))
            return;
        QDeadlineTimer deadline(20000);
        while (!deadline.hasExpired() && m_port == 0) {
            if (!m_process.canReadLine() && !m_process.waitForReadyRead(500))
                continue;
            const QByteArray line = m_process.readLine().trimmed();
            if (line.startsWith("PORT "))
                m_port = quint16(line.mid(5).toInt());
        }
    }

    ~SmtpTestServer()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.closeWriteChannel();
            if (!m_process.waitForFinished(5000)) {
                m_process.kill();
                m_process.waitForFinished(5000);
            }
        }
    }

    bool ok() const { return m_port != 0; }
    quint16 port() const { return m_port; }
    QString certificateFile() const { return m_cert; }
    QList<QSslCertificate> certificates() const { return QSslCertificate::fromPath(m_cert); }

    QString spoolFolder() const { return m_dir.path(); }

    // The messages taken so far, in order.
    QList<Message> messages() const
    {
        QList<Message> list;
        for (int n = 1;; ++n) {
            const QString base = m_dir.filePath(QString::number(n));
            QFile json(base + QStringLiteral(".json"));
            if (!json.open(QIODevice::ReadOnly))
                break;
            Message m;
            m.info = QJsonDocument::fromJson(json.readAll()).object();
            m.raw = readAll(base + QStringLiteral(".eml"));
            m.body = QString::fromUtf8(readAll(base + QStringLiteral(".body")));
            m.hasAttachment = QFile::exists(base + QStringLiteral(".attachment"));
            m.attachment = readAll(base + QStringLiteral(".attachment"));
            list << m;
        }
        return list;
    }

    // A free port of 127.0.0.1 nobody listens on.
    static quint16 unusedPort()
    {
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost, 0))
            return 0;
        return probe.serverPort();
    }

private:
    static QByteArray readAll(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_port = 0;
    QString m_cert;
};
