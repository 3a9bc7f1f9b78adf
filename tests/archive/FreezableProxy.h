#pragma once

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <signal.h>

// tests/archive/tcp_proxy.py in front of the cluster; frozen and thawed by signals.
class FreezableProxy
{
public:
    explicit FreezableProxy(int targetPort)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral("/usr/bin/python3"),
                        {QStringLiteral(CLINORA_SOURCE_DIR "/tests/archive/tcp_proxy.py"), QString::number(targetPort)});
        if (!m_process.waitForStarted(10000))
            return;
        QDeadlineTimer deadline(10000);
        while (!deadline.hasExpired() && m_port == 0) {
            if (!m_process.canReadLine() && !m_process.waitForReadyRead(500))
                continue;
            const QByteArray line = m_process.readLine().trimmed();
            if (line.startsWith("PORT "))
                m_port = line.mid(5).toInt();
        }
    }
    ~FreezableProxy()
    {
        thaw();
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    int port() const { return m_port; }
    // Returns once every thread of the proxy has stopped (a signal is delivered some time after kill()).
    void freeze()
    {
        const qint64 pid = m_process.processId();
        ::kill(pid_t(pid), SIGSTOP);
        QDeadlineTimer deadline(5000);
        while (!deadline.hasExpired() && !stopped(pid))
            QThread::msleep(1);
    }
    void thaw() { ::kill(pid_t(m_process.processId()), SIGCONT); }

private:
    static bool stopped(qint64 pid)
    {
        const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
        for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile stat(tasks.filePath(task + QStringLiteral("/stat")));
            if (!stat.open(QIODevice::ReadOnly))
                continue;
            const QByteArray line = stat.readAll();
            const qsizetype close = line.lastIndexOf(')');
            if (close < 0 || line.mid(close + 2, 1) != "T")
                return false;
        }
        return true;
    }

    QProcess m_process;
    int m_port = 0;
};
