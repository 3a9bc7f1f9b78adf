#pragma once

#include "archive/EngineConnection.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>

typedef struct pg_conn PGconn;
typedef struct pg_result PGresult;

// The server engine: an archive in a PostgreSQL database, reached through libpq. The settings name the
// server (host, port, database, user); the password comes from the settings only when the caller holds
// one, otherwise libpq reads its own password file or service file. TLS follows the settings' sslMode.
//
// The archive's statements behave as on the embedded engine: a statement that fails inside a
// transaction leaves the transaction usable (each runs under a savepoint of its own), text compares
// and orders without letter case and accents (PostgresDialect), and values come back typed the same.
//
// Every statement, the commit included, is bounded in time: the server cancels one that runs longer than
// the settings' statementTimeoutMs, and the workstation stops waiting for a server that gives no answer
// within responseTimeoutMs (the wait goes through archive::ServerWait, so the windows keep being painted
// and the user may give up). A connection given up or lost inside a transaction is not made again until
// the transaction has been rolled back (or its commit refused): the server undoes it, and nothing of it
// runs on a new connection outside it.
class PgConnection final : public EngineConnection
{
public:
    static constexpr int ConnectTimeoutSeconds = 10;
    // The archive's write lock: a transaction-level advisory lock every transaction takes at its start.
    static constexpr qint64 WriteLockKey = 0x436C696E6F7261; // "Clinora"
    static constexpr int LockTimeoutMs = 5000;
    // While the server is away, the change watch tries to connect again this often.
    static constexpr int ReconnectIntervalMs = 3000;

    PgConnection();
    ~PgConnection() override;

    // A server archive is opened by its settings; a file is refused.
    bool open(const QString &file, const QString &password, OpenMode mode) override;
    bool open(const archive::ConnectionSettings &settings, OpenMode mode) override;
    void close() override;
    bool isOpen() const override { return m_conn != nullptr; }
    QString fileName() const override { return m_location; }
    bool isReadOnly() const override { return m_readOnly; }

    bool execute(const QString &sql, const QVariantList &params = {}) override;
    int changedRows() const override { return m_changed; }
    bool query(const QString &sql, ResultSet &out, const QVariantList &params = {}) override;
    bool queryRows(const QString &sql, QVector<ColumnInfo> &columns, CompactRows &rows, const QVariantList &params = {}) override;

    bool beginTransaction() override;
    bool commit() override;
    bool rollback() override;
    bool inTransaction() const override;

    QStringList tableNames() override;
    bool tableExists(const QString &table) override;
    bool indexExists(const QString &table, const QString &index) override;

    // The libpq handle (benchmarks, the copy to a server).
    PGconn *handle() const { return m_conn; }
    // The statement as the server runs it: translated, text compared through the folding functions.
    QString serverSql(const QString &jetSql);

protected:
    void releaseStatement(void *statement) override;

private:
    struct Prepared;
    // Runs server SQL with its values; the result on success (the caller frees it), null on error.
    // `cacheable` statements are prepared once and kept.
    PGresult *run(const QString &sql, const QVariantList &params, bool cacheable, const QString &namesFrom);
    // A statement inside a transaction, under a savepoint of its own, in one round trip; `prepared`
    // null runs `sql` unprepared.
    PGresult *runGuarded(const QString &sql, const QVariantList &params, Prepared *prepared);
    PGresult *runStatement(const QString &sql, const QVariantList &params, bool cacheable);
    // Back to the statement's own savepoint after it failed, keeping its error.
    void undoStatement();
    // `result` of a statement that succeeded, its count of changed rows kept; returned.
    PGresult *succeeded(PGresult *result);
    PGresult *runOnce(const QString &sql, const QVariantList &params, bool cacheable, Prepared **used);
    // The results of what was just sent, waited for within the response limit: the last one, or the
    // first failure (as PQexec gives them); null when nothing was sent or the wait was given up.
    PGresult *collect(bool sent);
    PGresult *exec(const char *sql);
    // Waits until the next result can be read without blocking; false when the wait was given up (the
    // connection is then closed and the error set).
    bool awaitResult();
    void giveUp(const QString &why);
    // A statement asked for while this connection waits for the server (from inside ServerWait): refused.
    bool refuseNested();
    // Whether the server holds a transaction of ours, kept as last known while the connection is lost.
    void noteTransaction();
    bool transactionLost() const;
    bool runControl(const char *sql);
    void listen();
    // Makes a lost connection again; false when the server cannot be reached.
    bool reconnect();
    // The same without waiting for the server, one step a call (the change watch).
    void reconnectInBackground();
    void dropLostSession();
    bool resumeSession();
    void setServerError(PGresult *result);
    // The column names as the archive's SQL wrote them (the server gives them in lower case).
    QString columnName(const char *serverName, const QString &jetSql) const;
    bool fillColumns(PGresult *result, const QString &jetSql, QVector<ColumnInfo> &columns);
    // Gives every table of the archive its change notification (tables made since the last look).
    bool installNotifications();
    // The changes other connections committed, heard so far.
    qint64 changesHeard();

    PGconn *m_conn = nullptr;
    QString m_location;
    bool m_readOnly = false;
    int m_changed = -1;
    quint64 m_statementSerial = 0;
    qint64 m_changesHeard = 0;
    bool m_statementsLost = false; // the prepared statements went with a lost connection
    QElapsedTimer m_lastReconnect; // the change watch's last try
    QElapsedTimer m_resetStarted;
    bool m_resetting = false; // a background reconnection under way
    int m_responseTimeoutMs = 0;
    bool m_transactionOpen = false; // the server holds a transaction of this connection
    bool m_waiting = false;         // inside ServerWait::waiting()
    QString m_waitError;            // why the last wait was given up
    QElapsedTimer m_begun;          // since the transaction took the write lock
    QByteArray m_lastState;         // the SQLSTATE of the last failure the server reported
    QHash<QString, QString> m_serverSql; // Jet SQL -> server SQL
};
