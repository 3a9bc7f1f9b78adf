#pragma once

#include "archive/ConnectionSettings.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

// A throwaway PostgreSQL cluster for the tests of one executable: made with initdb in a temporary folder
// at the first use, started on a free port of 127.0.0.1 with a socket folder of its own, stopped when the
// executable ends (and by a watchdog if it dies first). The server refuses to run as root: under root the
// cluster belongs to the "postgres" user and its programs run through runuser.
class PgCluster
{
public:
    static PgCluster &instance();
    ~PgCluster();

    bool isRunning() const { return m_running; }
    QString errorText() const { return m_error; }
    int port() const { return m_port; }

    // A new empty database and the settings that reach it.
    archive::ConnectionSettings createDatabase(const QString &name);
    archive::ConnectionSettings settings(const QString &database) const;
    // The same through the cluster's local socket.
    archive::ConnectionSettings socketSettings(const QString &database) const;
    // A new empty database owned by the role `owner` (made when missing, a login without the rights of an
    // administrator), as a practice's server administrator makes it, and the settings that reach it as
    // that role.
    archive::ConnectionSettings createOwnedDatabase(const QString &name, const QString &owner);
    // Runs `sql` with the psql client on `database` as `role`; its exit code, its output in `output`.
    int psql(const QString &database, const QString &role, const QString &sql, QString *output = nullptr) const;
    // Runs one statement on the cluster's maintenance database; false on error.
    bool run(const QString &sql);
    // The end of the server's log, for the message of a failed test.
    QString logTail(int lines = 20) const;

    PgCluster(const PgCluster &) = delete;
    PgCluster &operator=(const PgCluster &) = delete;

private:
    PgCluster();
    bool start();
    void stop();
    // Runs a server program (as the cluster's owner); its output goes to `output`.
    bool runTool(const QString &tool, const QStringList &arguments, QString *output = nullptr) const;

    QTemporaryDir m_dir;
    QString m_data;
    int m_port = 0;
    bool m_running = false;
    QString m_error;
};
