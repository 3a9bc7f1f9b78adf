#pragma once

#include "archive/ArchiveError.h"
#include "archive/ConnectionSettings.h"
#include "archive/Schema.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>
#include <memory>
#include <vector>

class CompactRows;
class SqlDialect;

enum class OpenMode {
    ReadWrite, // the file must exist
    ReadOnly,  // the file must exist; nothing is written
    Create,    // the file is created when missing
};

// The values of one column of a result: its name and the kind read from its declared type.
struct ColumnInfo
{
    QString name;
    FieldKind kind = FieldKind::Text;
};

// A materialised result: the columns and the rows, each value typed by its column's kind (QDate for
// dates, QTime for times, bool for yes/no, int/qlonglong for whole numbers, double, QString; null stays
// a null QVariant).
struct ResultSet
{
    QVector<ColumnInfo> columns;
    QVector<QVector<QVariant>> rows;

    int columnIndex(const QString &name) const; // without letter case; -1 when absent
    QVariant value(int row, const QString &column) const;
};

// One open archive. Statements are written in the archive's SQL (the Jet dialect the windows compose:
// square brackets, #mm/dd/yyyy# dates, LIKE with * ? # and [A-Z], YEAR(), True/False); the connection
// translates them for its engine. Values typed by users travel only as bound parameters ("?") or
// through fnSqlText.
class Connection
{
public:
    virtual ~Connection() = default;

    virtual bool open(const QString &file, const QString &password, OpenMode mode) = 0;
    // Opens the archive the settings name (a file engine: the file with the password). Engines with a
    // server override it.
    virtual bool open(const archive::ConnectionSettings &settings, OpenMode mode);
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    virtual QString fileName() const = 0;
    virtual bool isReadOnly() const = 0;

    virtual bool execute(const QString &sql, const QVariantList &params = {}) = 0;
    // The rows the last successful execute() inserted, changed or deleted; -1 when the engine cannot tell.
    virtual int changedRows() const { return -1; }
    virtual bool query(const QString &sql, ResultSet &out, const QVariantList &params = {}) = 0;
    // The same result kept compactly (record sets): `rows` is emptied first, then filled; the values
    // read back as query() gives them.
    virtual bool queryRows(const QString &sql, QVector<ColumnInfo> &columns, CompactRows &rows, const QVariantList &params = {});
    // The first column of the first row, or a null QVariant.
    QVariant scalar(const QString &sql, const QVariantList &params = {});

    virtual bool beginTransaction() = 0;
    virtual bool commit() = 0;
    virtual bool rollback() = 0;
    virtual bool inTransaction() const = 0;

    virtual QStringList tableNames() = 0;
    virtual bool tableExists(const QString &table) = 0;
    virtual bool indexExists(const QString &table, const QString &index) = 0;

    virtual ArchiveError lastError() const = 0;
    virtual QString lastErrorText() const = 0;
    virtual const SqlDialect &dialect() const = 0;

    // The engine's quick integrity check: "ok", or the engine's account of what is wrong.
    virtual QString quickCheck();
    // A check that reads only the start of the archive, for the program's start: the file's schema and the
    // first pages of every table. "ok", or what is wrong. By default the quick check.
    virtual QString startCheck() { return quickCheck(); }
    // Encrypts the archive with a new password (outside any transaction). False when the engine cannot.
    virtual bool rekey(const QString &newPassword);
    // Brings the engine's own storage of an older archive up to date (run by the schema update, before
    // anything is read through indexes). True when nothing was left to do.
    virtual bool migrateStorage();
    // The columns the stored table has (empty when it cannot be read).
    QStringList columnNames(const QString &table);

    // The declared tables of this archive (the practice archive's or the print archive's), from which
    // record sets take keys and field kinds.
    void setSchema(const QList<TableDef> *tables) { m_schema = tables; }
    const QList<TableDef> *schemaTables() const { return m_schema; }
    const TableDef *tableDef(const QString &table) const;

    // Hooks of the levels opened with Transaction (archive/Transaction.h), registered on the innermost
    // open level. afterCommit: runs once the outer transaction has committed (at once when no level is
    // open). onRollback: runs when that level is rolled back, savepoint or outer (dropped when no level is
    // open or once the outer transaction commits).
    void afterCommit(std::function<void()> hook);
    void onRollback(std::function<void()> hook);
    // The open Transaction levels: 0 none, 1 the outer transaction, 2.. savepoints inside it.
    int transactionDepth() const { return int(m_levels.size()); }

private:
    friend class Transaction;
    struct TransactionLevel
    {
        QString savepoint; // empty for the outer transaction
        unsigned long long serial = 0;
        std::vector<std::function<void()>> afterCommit;
        std::vector<std::function<void()>> onRollback;
    };

    const QList<TableDef> *m_schema = nullptr;
    std::vector<TransactionLevel> m_levels;
    unsigned long long m_levelSerial = 0;
    bool m_doomed = false; // a savepoint could not be rolled back: the outer commit is refused
};

using ConnectionPtr = std::shared_ptr<Connection>;

#include "archive/Transaction.h"
