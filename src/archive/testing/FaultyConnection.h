#pragma once

#include "archive/Connection.h"

// A connection over another one that fails one chosen statement, for tests that break a save at every
// step. Every statement counts: execute(), query() (so scalar() too), beginTransaction(), commit(),
// tableNames(), tableExists(), indexExists(), quickCheck(), rekey() and migrateStorage(); rollback()
// never fails, as recovery must not. The failed
// statement does not reach the engine and is reported as the engine reports a failure: false (an empty
// result), lastError() and lastErrorText().
//
//     fc.disarm(); save(); const int count = fc.statementCount();
//     for (int n = 1; n <= count; ++n) { fc.arm(n); QVERIFY(!save()); compare with the copy; }
class FaultyConnection final : public Connection
{
public:
    explicit FaultyConnection(ConnectionPtr inner);

    // Fails the n-th statement from now (1 = the next one), once; the count starts again from 0.
    void arm(int n, ArchiveError error = ArchiveError::Statement);
    // Fails every statement from now on (an archive that stays busy, a disk that stays full), until
    // disarm(); the count starts again from 0.
    void armEvery(ArchiveError error);
    // Fails nothing; the count starts again from 0.
    void disarm();
    // Statements since the last arm() or disarm().
    int statementCount() const { return m_count; }
    // True once the armed statement has failed.
    bool fired() const { return m_fired; }
    Connection &inner() const { return *m_inner; }

    bool open(const QString &file, const QString &password, OpenMode mode) override;
    bool open(const archive::ConnectionSettings &settings, OpenMode mode) override;
    void close() override;
    bool isOpen() const override;
    QString fileName() const override;
    bool isReadOnly() const override;

    bool execute(const QString &sql, const QVariantList &params = {}) override;
    int changedRows() const override { return m_inner->changedRows(); }
    bool query(const QString &sql, ResultSet &out, const QVariantList &params = {}) override;
    bool queryRows(const QString &sql, QVector<ColumnInfo> &columns, CompactRows &rows, const QVariantList &params = {}) override;

    bool beginTransaction() override;
    bool commit() override;
    bool rollback() override;
    bool inTransaction() const override;

    QStringList tableNames() override;
    bool tableExists(const QString &table) override;
    bool indexExists(const QString &table, const QString &index) override;

    ArchiveError lastError() const override;
    QString lastErrorText() const override;
    const SqlDialect &dialect() const override;

    QString quickCheck() override;
    bool rekey(const QString &newPassword) override;
    bool migrateStorage() override;

private:
    // Counts a statement; true when it is the one to fail (the error is then set).
    bool fails(const QString &what);

    ConnectionPtr m_inner;
    int m_count = 0;
    int m_failAt = 0; // 0: disarmed
    bool m_failEvery = false;
    bool m_fired = false;
    ArchiveError m_failError = ArchiveError::Statement;
    bool m_ownError = false; // the last statement was the failed one
    QString m_errorText;
};
