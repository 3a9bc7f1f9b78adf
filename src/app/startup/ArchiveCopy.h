#pragma once

#include "archive/Connection.h"
#include "archive/Schema.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

// Copying a whole practice archive from one connection to another of any engine (the embedded file to a
// server database): the target is given the schema, then every row of every table, in one transaction on
// the target, the rows read a window of keys at a time and written several to a statement with bound
// values. Before the commit both sides are tallied table by table (rows, and the sum of every numeric
// column); any difference rolls the copy back. The source is only read.
namespace app {

// One table's tally on both sides.
struct TableTally
{
    QString table;
    qint64 sourceRows = 0;
    qint64 targetRows = 0;
    QStringList columns;            // the numeric columns summed
    QVector<FieldKind> kinds;       // their kinds: whole numbers agree exactly, decimals to rounding
    QVector<QVariant> sourceSums;   // one per column; null for a table without rows
    QVector<QVariant> targetSums;

    bool matches() const;
};

struct CopyResult
{
    bool ok = false;
    bool refused = false;       // the target was not empty: nothing was written
    QString errorText;          // for the user; empty when ok
    QVector<TableTally> tables; // filled once the rows are written (also when they do not match)

    // The tally as lines for the user, one a table.
    QStringList reportLines() const;
};

class ArchiveCopy
{
public:
    // Bound values in one statement: within what every engine takes (the embedded engine takes 999).
    static constexpr int MaxParameters = 999;
    // Keys read from the source at a time.
    static constexpr qint64 KeyWindow = 5000;

    ArchiveCopy(Connection &source, Connection &target, const QList<TableDef> &tables = schema::archiveTables());

    // The copy; the target is refused (and left as it is) when it holds any table.
    CopyResult run();

private:
    bool checkSource(QString &error);
    bool copyTable(const TableDef &table, QString &error);
    bool writeRows(const TableDef &table, const QStringList &columns, const QVector<QVector<QVariant>> &rows, QString &error);
    bool tally(Connection &c, const TableDef &table, bool inSource, qint64 &rows, QVector<QVariant> &sums,
               const QStringList &columns, QString &error);

    Connection &m_source;
    Connection &m_target;
    const QList<TableDef> &m_tables;
    QHash<QString, QStringList> m_sourceColumns; // table -> its columns of the schema the source holds
};

} // namespace app
