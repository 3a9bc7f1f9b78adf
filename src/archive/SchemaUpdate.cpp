#include "archive/SchemaUpdate.h"

#include "archive/Connection.h"
#include "archive/SqlDialect.h"
#include "archive/Transaction.h"

namespace archive {

SchemaUpdateResult updateSchema(Connection &c, const QList<TableDef> &tables)
{
    SchemaUpdateResult result;
    auto fail = [&] {
        result.ok = false;
        result.errorText = c.lastErrorText();
        result.tablesCreated.clear();
        result.columnsAdded.clear();
        result.indexesCreated.clear();
        return result;
    };
    if (!c.migrateStorage())
        return fail();
    Transaction tx(c);
    if (!tx.isActive())
        return fail();
    const SqlDialect &d = c.dialect();
    // A look-up that fails is not taken for "missing": the update stops.
    const auto checked = [&c](bool answer, bool &failed) {
        failed = c.lastError() != ArchiveError::None;
        return answer;
    };
    bool failed = false;
    for (const TableDef &t : tables) {
        const bool exists = checked(c.tableExists(t.name), failed);
        if (failed)
            return fail();
        if (!exists) {
            if (!c.execute(d.createTable(t)))
                return fail();
            result.tablesCreated << t.name;
        } else {
            const QStringList stored = c.columnNames(t.name);
            if (stored.isEmpty())
                return fail();
            for (const FieldDef &f : t.fields) {
                if (f.kind == FieldKind::Key || stored.contains(f.name, Qt::CaseInsensitive))
                    continue;
                if (!c.execute(d.addColumn(t, f)))
                    return fail();
                result.columnsAdded << t.name + QLatin1Char('.') + f.name;
            }
        }
        QList<IndexDef> indexes = t.indexes;
        if (!t.keyField.isEmpty())
            indexes.prepend(d.primaryKeyIndex(t));
        for (const IndexDef &i : std::as_const(indexes)) {
            const bool exists = checked(c.indexExists(t.name, i.name), failed);
            if (failed)
                return fail();
            if (exists)
                continue;
            if (!c.execute(d.createIndex(t, i)))
                return fail();
            result.indexesCreated << d.indexName(t, i);
        }
        if (t.appendOnly) {
            for (const QString &guard : d.appendOnlyGuards(t))
                if (!c.execute(guard))
                    return fail();
        }
    }
    if (!tx.commit())
        return fail();
    return result;
}

int addMissingRows(Connection &c, const QList<SeedRows> &rows)
{
    Transaction tx(c);
    if (!tx.isActive())
        return -1;
    int added = 0;
    for (const SeedRows &s : rows) {
        if (s.fields.isEmpty())
            continue;
        QStringList fields, marks;
        for (const QString &f : s.fields) {
            fields << QLatin1Char('[') + f + QLatin1Char(']');
            marks << QStringLiteral("?");
        }
        const QString insert = QStringLiteral("INSERT INTO [") + s.table + QStringLiteral("] (") + fields.join(QStringLiteral(", "))
                               + QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
        const QString find = QStringLiteral("SELECT COUNT(*) FROM [") + s.table + QStringLiteral("] WHERE ") + fields.first()
                             + QStringLiteral(" = ?");
        for (const QVariantList &row : s.rows) {
            const QVariant found = c.scalar(find, {row.value(0)});
            if (c.lastError() != ArchiveError::None)
                return -1;
            if (found.toLongLong() > 0)
                continue;
            if (!c.execute(insert, row))
                return -1;
            ++added;
        }
    }
    if (!tx.commit())
        return -1;
    return added;
}

} // namespace archive
