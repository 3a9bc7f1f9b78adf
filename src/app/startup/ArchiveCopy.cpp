#include "app/startup/ArchiveCopy.h"

#include "archive/ArchiveCreator.h"
#include "archive/FreeKeys.h"

#include <algorithm>
#include <cmath>

namespace {

QString bracketed(const QString &name)
{
    return QLatin1Char('[') + name + QLatin1Char(']');
}

QString columnList(const QStringList &columns)
{
    QStringList quoted;
    quoted.reserve(columns.size());
    for (const QString &c : columns)
        quoted << bracketed(c);
    return quoted.join(QLatin1String(", "));
}

bool isSummed(FieldKind kind)
{
    return kind == FieldKind::Key || kind == FieldKind::Long || kind == FieldKind::Double;
}

// Two sums of one column agree: whole numbers exactly, decimals but for the rounding of a different
// order of addition.
bool sameSum(const QVariant &a, const QVariant &b, FieldKind kind)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    if (kind != FieldKind::Double) {
        bool okA = false, okB = false;
        const qlonglong x = a.toLongLong(&okA), y = b.toLongLong(&okB);
        if (okA && okB)
            return x == y;
    }
    const double x = a.toDouble(), y = b.toDouble();
    return std::fabs(x - y) <= 1e-9 * std::max({1.0, std::fabs(x), std::fabs(y)});
}

QString sumText(const QVariant &v)
{
    if (v.isNull())
        return QStringLiteral("-");
    const double d = v.toDouble();
    if (std::floor(d) == d && std::fabs(d) < 1e15)
        return QString::number(qlonglong(d));
    return QString::number(d, 'f', 4);
}

} // namespace

namespace app {

bool TableTally::matches() const
{
    if (sourceRows != targetRows || sourceSums.size() != columns.size() || targetSums.size() != columns.size()
        || kinds.size() != columns.size())
        return false;
    for (int i = 0; i < columns.size(); ++i) {
        if (!sameSum(sourceSums[i], targetSums[i], kinds[i]))
            return false;
    }
    return true;
}

QStringList CopyResult::reportLines() const
{
    QStringList lines;
    for (const TableTally &t : tables) {
        QString line = QStringLiteral("%1: righe %2/%3").arg(t.table).arg(t.sourceRows).arg(t.targetRows);
        for (int i = 0; i < t.columns.size(); ++i)
            line += QStringLiteral(", %1 %2/%3").arg(t.columns[i], sumText(t.sourceSums.value(i)), sumText(t.targetSums.value(i)));
        line += t.matches() ? QStringLiteral(" - uguali") : QStringLiteral(" - DIVERSI");
        lines << line;
    }
    return lines;
}

ArchiveCopy::ArchiveCopy(Connection &source, Connection &target, const QList<TableDef> &tables)
    : m_source(source)
    , m_target(target)
    , m_tables(tables)
{
}

bool ArchiveCopy::checkSource(QString &error)
{
    // Everything the source holds must have a place in the target: a table or a column the program
    // does not know would be left behind, so it stops the copy before anything is written.
    const QStringList names = m_source.tableNames();
    if (m_source.lastError() != ArchiveError::None) {
        error = m_source.lastErrorText();
        return false;
    }
    for (const QString &name : names) {
        if (name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive) || freekeys::isInternalTable(name))
            continue; // the engine's own bookkeeping
        const TableDef *def = schema::findTable(m_tables, name);
        if (!def) {
            error = QStringLiteral("L'archivio %1 contiene la tabella %2, che questa versione del programma non conosce: "
                                   "l'archivio non è stato copiato.").arg(m_source.fileName(), name);
            return false;
        }
        const QStringList stored = m_source.columnNames(name);
        if (stored.isEmpty()) {
            error = QStringLiteral("Impossibile leggere le colonne della tabella %1: %2").arg(name, m_source.lastErrorText());
            return false;
        }
        QStringList columns;
        for (const QString &column : stored) {
            const FieldDef *field = def->field(column);
            if (!field) {
                error = QStringLiteral("La tabella %1 dell'archivio %2 contiene la colonna %3, che questa versione del "
                                       "programma non conosce: l'archivio non è stato copiato.")
                            .arg(def->name, m_source.fileName(), column);
                return false;
            }
        }
        // In the schema's order, under the schema's names.
        for (const FieldDef &f : def->fields) {
            if (std::any_of(stored.cbegin(), stored.cend(), [&f](const QString &s) { return s.compare(f.name, Qt::CaseInsensitive) == 0; }))
                columns << f.name;
        }
        m_sourceColumns.insert(def->name, columns);
    }
    return true;
}

bool ArchiveCopy::writeRows(const TableDef &table, const QStringList &columns, const QVector<QVector<QVariant>> &rows,
                            QString &error)
{
    const int perStatement = std::max(1, MaxParameters / int(columns.size()));
    const QString head = QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(bracketed(table.name), columnList(columns));
    const QString marks = QLatin1Char('(') + QStringList(columns.size(), QStringLiteral("?")).join(QLatin1String(", ")) + QLatin1Char(')');
    QString fullStatement; // the statement of a full batch, built once
    for (int start = 0; start < rows.size(); start += perStatement) {
        const int count = std::min(perStatement, int(rows.size()) - start);
        QString sql;
        if (count == perStatement && !fullStatement.isEmpty()) {
            sql = fullStatement;
        } else {
            sql = head + QStringList(count, marks).join(QLatin1String(", "));
            if (count == perStatement)
                fullStatement = sql;
        }
        QVariantList values;
        values.reserve(count * columns.size());
        for (int r = start; r < start + count; ++r)
            for (const QVariant &v : rows[r])
                values << v;
        if (!m_target.execute(sql, values)) {
            error = QStringLiteral("Scrittura della tabella %1 non riuscita: %2").arg(table.name, m_target.lastErrorText());
            return false;
        }
    }
    return true;
}

bool ArchiveCopy::copyTable(const TableDef &table, QString &error)
{
    const auto it = m_sourceColumns.constFind(table.name);
    if (it == m_sourceColumns.constEnd() || it->isEmpty())
        return true; // the source has no such table: the target keeps it empty
    const QStringList &columns = *it;
    const QString select = QStringLiteral("SELECT %1 FROM %2").arg(columnList(columns), bracketed(table.name));
    auto readFailed = [&] {
        error = QStringLiteral("Lettura della tabella %1 non riuscita: %2").arg(table.name, m_source.lastErrorText());
        return false;
    };

    ResultSet rs;
    const bool windowed = !table.keyField.isEmpty()
                          && columns.contains(table.keyField, Qt::CaseInsensitive);
    if (!windowed) {
        if (!m_source.query(select, rs))
            return readFailed();
        return writeRows(table, columns, rs.rows, error);
    }
    // A window of keys at a time, from the lowest key present, so that a large table is never held
    // whole and gaps between keys cost one look-up.
    const QString key = bracketed(table.keyField);
    const QString firstKey = QStringLiteral("SELECT MIN(%1) FROM %2 WHERE %1 >= ?").arg(key, bracketed(table.name));
    const QString window = select + QStringLiteral(" WHERE %1 >= ? AND %1 < ? ORDER BY %1").arg(key);
    QVariant low = m_source.scalar(QStringLiteral("SELECT MIN(%1) FROM %2").arg(key, bracketed(table.name)));
    if (m_source.lastError() != ArchiveError::None)
        return readFailed();
    while (!low.isNull()) {
        const qint64 from = low.toLongLong();
        const qint64 to = from + KeyWindow;
        if (!m_source.query(window, rs, {from, to}))
            return readFailed();
        if (!writeRows(table, columns, rs.rows, error))
            return false;
        low = m_source.scalar(firstKey, {to});
        if (m_source.lastError() != ArchiveError::None)
            return readFailed();
    }
    return true;
}

bool ArchiveCopy::tally(Connection &c, const TableDef &table, bool inSource, qint64 &rows, QVector<QVariant> &sums,
                        const QStringList &columns, QString &error)
{
    rows = 0;
    sums = QVector<QVariant>(columns.size());
    if (inSource && !m_sourceColumns.contains(table.name))
        return true; // not in the source: nothing to count
    // A column an older source lacks is summed on neither side (the target fills it with its default).
    const bool inBoth = m_sourceColumns.contains(table.name);
    const QStringList present = m_sourceColumns.value(table.name);
    QStringList parts{QStringLiteral("COUNT(*)")};
    QVector<int> summed; // the position in `sums` of each SUM asked for
    for (int i = 0; i < columns.size(); ++i) {
        if (inBoth && !present.contains(columns[i], Qt::CaseInsensitive))
            continue;
        parts << QStringLiteral("SUM(%1)").arg(bracketed(columns[i]));
        summed << i;
    }
    ResultSet rs;
    if (!c.query(QStringLiteral("SELECT %1 FROM %2").arg(parts.join(QLatin1String(", ")), bracketed(table.name)), rs)
        || rs.rows.isEmpty()) {
        error = QStringLiteral("Conteggio della tabella %1 non riuscito: %2").arg(table.name, c.lastErrorText());
        return false;
    }
    const QVector<QVariant> &row = rs.rows.first();
    rows = row.value(0).toLongLong();
    for (int j = 0; j < summed.size(); ++j)
        sums[summed[j]] = row.value(j + 1);
    return true;
}

CopyResult ArchiveCopy::run()
{
    CopyResult result;
    auto fail = [&result](const QString &text) {
        result.ok = false;
        result.errorText = text;
        return result;
    };

    // What a practice made on the server is never mixed with the copy: only a database without any of
    // the practice's tables (nor any other) takes it.
    const QStringList present = m_target.tableNames();
    if (m_target.lastError() != ArchiveError::None)
        return fail(m_target.lastErrorText());
    if (!present.isEmpty()) {
        result.refused = true;
        return fail(QStringLiteral("Il database %1 non è vuoto (contiene %2 tabelle): l'archivio non è stato copiato "
                                   "e il database non è stato modificato.").arg(m_target.fileName()).arg(present.size()));
    }
    QString error;
    if (!checkSource(error))
        return fail(error);

    m_target.setSchema(&m_tables);
    Transaction tx(m_target);
    if (!tx.isActive())
        return fail(tx.errorText().isEmpty() ? m_target.lastErrorText() : tx.errorText());
    // The tables first with their keys only, the other indexes once the rows are in: an index built
    // over a whole table at once costs a fraction of one kept up to date row by row.
    QList<TableDef> keysOnly = m_tables;
    for (TableDef &t : keysOnly)
        t.indexes.clear();
    if (!archive::createSchema(m_target, keysOnly))
        return fail(QStringLiteral("Creazione delle tabelle non riuscita: %1").arg(m_target.lastErrorText()));
    for (const TableDef &table : m_tables) {
        if (!copyTable(table, error))
            return fail(error);
    }
    if (!archive::createSchema(m_target, m_tables))
        return fail(QStringLiteral("Creazione degli indici non riuscita: %1").arg(m_target.lastErrorText()));
    // The free keys of the target are read from the rows just written.
    if (!freekeys::install(m_target, m_tables))
        return fail(QStringLiteral("Preparazione delle chiavi non riuscita: %1").arg(m_target.lastErrorText()));

    bool same = true;
    for (const TableDef &table : m_tables) {
        TableTally t;
        t.table = table.name;
        for (const FieldDef &f : table.fields)
            if (isSummed(f.kind)) {
                t.columns << f.name;
                t.kinds << f.kind;
            }
        if (!tally(m_source, table, true, t.sourceRows, t.sourceSums, t.columns, error)
            || !tally(m_target, table, false, t.targetRows, t.targetSums, t.columns, error))
            return fail(error);
        same = same && t.matches();
        result.tables << t;
    }
    if (!same)
        return fail(QStringLiteral("I conteggi dell'archivio copiato non corrispondono a quelli dell'originale: "
                                   "la copia è stata annullata e il database non è stato modificato."));
    if (!tx.commit())
        return fail(QStringLiteral("Conferma della copia non riuscita: %1").arg(tx.errorText()));
    result.ok = true;
    return result;
}

} // namespace app
