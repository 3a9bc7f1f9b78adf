#include "archive/ArchiveHelpers.h"

#include "base/IniFile.h"
#include "archive/Archive.h"
#include "archive/DataSource.h"
#include "archive/ForeignStates.h"
#include "archive/FreeKeys.h"
#include "archive/SchemaUpdate.h"
#include "archive/SqlDialect.h"

#include <QRegularExpression>

bool fnSetRecordSource(DataSource &dataSource, const QString &source, const QString &order)
{
    const archive::OpenResult r = archive::openArchive();
    if (!r.connection)
        return false;
    dataSource.setConnection(r.connection);
    dataSource.setRecordSource(order.isEmpty() ? source : source + QLatin1String(" ORDER BY ") + order);
    return dataSource.refresh();
}

namespace {

// Counts the keys in [lo, hi]; -1 on error.
qint64 countKeys(Connection &c, const QString &table, const QString &key, qint64 lo, qint64 hi)
{
    const QVariant v = c.scalar(QStringLiteral("SELECT COUNT(*) FROM [%1] WHERE [%2] >= ? AND [%2] <= ?").arg(table, key),
                                {lo, hi});
    return v.isValid() ? v.toLongLong() : -1;
}

// The smallest free positive key computed from the table alone: a few seeks, a count of the table's key
// index and, when there is a gap, a halving search. For tables whose free keys are not kept.
qint64 searchFreeKey(Connection &c, const TableDef *def)
{
    const QString key = def->keyField;

    // MIN and MAX asked one at a time, so each is a single seek on the key index.
    const QVariant minKey = c.scalar(QStringLiteral("SELECT MIN([%2]) FROM [%1] WHERE [%2] >= 1").arg(def->name, key));
    if (c.lastError() != ArchiveError::None)
        return 0;
    if (minKey.isNull() || minKey.toLongLong() > 1)
        return 1; // no positive key yet, or 1 is free
    const qint64 maxKey = c.scalar(QStringLiteral("SELECT MAX([%2]) FROM [%1]").arg(def->name, key)).toLongLong();
    if (c.lastError() != ArchiveError::None)
        return 0;

    // Keys are unique, so the keys 1..max leave no gap exactly when there are max of them. The count of
    // the whole table walks the key index once; keys below 1 (never written by the program) are
    // subtracted.
    const QVariant all = c.scalar(QStringLiteral("SELECT COUNT(*) FROM [%1]").arg(def->name));
    const QVariant low = c.scalar(QStringLiteral("SELECT COUNT(*) FROM [%1] WHERE [%2] < 1").arg(def->name, key));
    if (!all.isValid() || !low.isValid() || c.lastError() != ArchiveError::None)
        return 0;
    const qint64 positives = all.toLongLong() - low.toLongLong();
    if (positives == maxKey)
        return maxKey + 1;

    // There is a gap: halve the range that holds it until one key is left.
    qint64 lo = 1, hi = maxKey; // [lo, hi] holds fewer keys than numbers
    while (lo < hi) {
        const qint64 mid = lo + (hi - lo) / 2;
        const qint64 n = countKeys(c, def->name, key, lo, mid);
        if (n < 0)
            return 0;
        if (n < mid - lo + 1)
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

} // namespace

qint32 fnNextKey(Connection &c, const QString &table, const QString &index)
{
    Q_UNUSED(index); // every keyed table has its unique "PrimaryKey" index on the key
    const TableDef *def = c.tableDef(table);
    if (!def || def->keyField.isEmpty() || !c.isOpen())
        return 0;
    // Engines that do not serialise writers with the transaction's lock take the key lock here.
    if (const QString lock = c.dialect().lockKeys(def->name); !lock.isEmpty() && !c.execute(lock))
        return 0;
    qint64 key = freekeys::next(c, *def);
    if (key < 0)
        key = searchFreeKey(c, def);
    return key > 0 && key <= INT32_MAX ? qint32(key) : 0;
}

qint32 fnNextKey(const QString &table, const QString &index)
{
    const archive::OpenResult r = archive::openArchive();
    return r.connection ? fnNextKey(*r.connection, table, index) : 0;
}

QString fnFindRecord(DataSource &dataSource, const QString &criterion)
{
    if (dataSource.recordCount() > 0)
        dataSource.moveFirst();
    return dataSource.findLast(criterion) ? QStringLiteral("True") : QString();
}

void fnMoveRecord(DataSource &dataSource, int direction)
{
    if (dataSource.recordCount() == 0)
        return;
    switch (direction) {
    case -2:
        dataSource.moveFirst();
        break;
    case -1:
        dataSource.movePrevious();
        break;
    case 1:
        dataSource.moveNext();
        break;
    case 2:
        dataSource.moveLast();
        break;
    default:
        return;
    }
    if (dataSource.bof())
        dataSource.moveFirst();
    else if (dataSource.eof())
        dataSource.moveLast();
}

QString fnSqlText(const QString &text)
{
    QString s = text;
    s.replace(QLatin1Char('\''), QLatin1String("''"));
    return s;
}

QString fnSqlLike(const QString &text)
{
    QString out;
    out.reserve(text.size() + 8);
    for (const QChar c : text) {
        if (c == QLatin1Char('*') || c == QLatin1Char('?') || c == QLatin1Char('#') || c == QLatin1Char('['))
            out += QLatin1Char('[') + c + QLatin1Char(']');
        else if (c == QLatin1Char('\''))
            out += QLatin1String("''");
        else
            out += c;
    }
    return out;
}

QString fnSqlDate(const QDate &date)
{
    return QLatin1Char('#') + date.toString(QStringLiteral("MM/dd/yyyy")) + QLatin1Char('#');
}

void fnUpdateSchema()
{
    const archive::OpenResult r = archive::openArchive();
    if (!r.connection)
        return; // a missing or unreadable archive is reported by the cleaning step
    if (archive::updateSchema(*r.connection, schema::archiveTables()).ok) {
        freekeys::install(*r.connection, schema::archiveTables()); // after tables made anew, too
        foreignstates::addIfMissing(*r.connection); // once, into an archive made before they were shipped
        archive::addMissingRows(*r.connection, schema::rowsAddedByUpdate()); // the document types added later
    }
}

CleanResult fnCleanArchive(QString *errorText)
{
    if (archive::practiceSettings().isFileEngine() && !fnFileExists(archive::practiceSettings().file))
        return CleanResult::ArchiveMissing;
    const archive::OpenResult r = archive::openArchive();
    if (!r.connection) {
        if (errorText)
            *errorText = r.errorText;
        return CleanResult::OpenFailed;
    }
    r.connection->execute(QStringLiteral("DELETE FROM [tblAnagrafiche] WHERE [sCognomeRS] IS NULL"));
    r.connection->execute(QStringLiteral("DELETE FROM [tblVociDiListino] WHERE [sDescrizione] IS NULL"));
    return CleanResult::Cleaned;
}

QString fnListColumnsSource(const QString &source, const QString &keyField, const QString &displayFields,
                            const QString &filterField)
{
    static const QRegularExpression bareName(QStringLiteral("^\\[?([A-Za-z_][A-Za-z0-9_]*)\\]?$"));
    static const QRegularExpression selectAll(QStringLiteral("^SELECT\\s+\\*\\s+(?=FROM\\s)"),
                                              QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression fieldName(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    const QString trimmed = source.trimmed();
    QStringList columns;
    for (const QString &field : QStringList{keyField} + displayFields.split(QLatin1Char('&')) + QStringList{filterField}) {
        const QString name = field.trimmed();
        if (name.isEmpty())
            continue;
        if (!fieldName.match(name).hasMatch())
            return trimmed; // not a plain column: read them all
        if (!columns.contains(name, Qt::CaseInsensitive))
            columns << name;
    }
    if (columns.isEmpty())
        return trimmed;
    const QString list = QLatin1Char('[') + columns.join(QStringLiteral("], [")) + QLatin1Char(']');
    if (const auto m = bareName.match(trimmed); m.hasMatch())
        return QStringLiteral("SELECT %1 FROM [%2]").arg(list, m.captured(1));
    if (const auto m = selectAll.match(trimmed); m.hasMatch())
        return QStringLiteral("SELECT ") + list + QLatin1Char(' ') + trimmed.mid(m.capturedEnd());
    return trimmed;
}
