#include "archive/DataSource.h"
#include "archive/AuditTrail.h"

#include "base/Log.h"
#include "base/Values.h"

#include <QDate>
#include <QPointer>
#include <QSet>
#include <QLocale>
#include <QRegularExpression>
#include <QTime>

DataSource::DataSource(QObject *parent) : QObject(parent) {}

DataSource::~DataSource() = default;

// The table's definition and key come from the connection's schema, so they are looked up again.
// The rows in hand stay until refresh().
void DataSource::setConnection(ConnectionPtr connection)
{
    m_connection = std::move(connection);
    resolveTable();
}

void DataSource::setRecordSource(const QString &source)
{
    m_source = source.trimmed();
    resolveTable();
}

// Works out the one table that writes go to. A bare name, with or without brackets, is the table
// itself; in a query it is the first name after FROM, so "SELECT * FROM [Old Visits] AS v" gives
// Old Visits. If neither pattern matches, the table stays empty and update() refuses to write.
void DataSource::resolveTable()
{
    static const QRegularExpression fromTable(
        QStringLiteral("\\bFROM\\s+(?:\\[([^\\]]+)\\]|([A-Za-z_][A-Za-z0-9_]*))"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression bareName(QStringLiteral("^\\[?([A-Za-z_][A-Za-z0-9_]*)\\]?$"));
    m_table.clear();
    if (const auto m = bareName.match(m_source); m.hasMatch()) {
        m_table = m.captured(1);
    } else if (const auto f = fromTable.match(m_source); f.hasMatch()) {
        m_table = f.captured(1).isEmpty() ? f.captured(2) : f.captured(1);
    }
    m_tableDef = m_connection ? m_connection->tableDef(m_table) : nullptr;
    m_keyField = m_tableDef ? m_tableDef->keyField : QString();
}

bool DataSource::refresh()
{
    m_error.clear();
    m_editMode = EditMode::None;
    m_buffer.clear();
    // The rows in hand go before the new ones are read.
    m_rows.release();
    m_columns.clear();
    bool ok = false;
    if (m_connection && !m_source.isEmpty()) {
        const bool isTable = !m_source.contains(QLatin1Char(' '));
        const QString sql = isTable ? QStringLiteral("SELECT * FROM [%1]").arg(m_table) : m_source;
        ok = m_connection->queryRows(sql, m_columns, m_rows);
        if (!ok) {
            m_error = m_connection->lastErrorText();
            qCWarning(lcArchive).noquote() << "read of" << (m_table.isEmpty() ? QStringLiteral("a query") : m_table)
                                           << "failed (engine error" << int(m_connection->lastError()) << ")";
            m_rows.release();
        } else {
            m_rows.squeeze(); // the rows are kept for as long as the record set lives
        }
    }
    m_columnIndex.clear();
    m_tableColumn = QVector<bool>(m_columns.size(), false);
    for (int i = 0; i < m_columns.size(); ++i) {
        m_columnIndex.insert(m_columns[i].name.toLower(), i);
        m_tableColumn[i] = !m_tableDef || m_tableDef->field(m_columns[i].name);
    }
    if (m_keyField.isEmpty() && !m_columns.isEmpty() && m_columns.first().name.startsWith(QLatin1String("ID"), Qt::CaseInsensitive))
        m_keyField = m_columns.first().name; // a table the schema does not declare: its first ID column
    ++m_generation;
    m_position = (m_rows.rowCount() == 0) ? -1 : 0;
    m_deletedRow = -1;
    emit rowsReset();
    emit currentChanged(m_position);
    return ok;
}

bool DataSource::mergeStored()
{
    const int keyColumn = fieldIndex(m_keyField);
    if (!m_connection || m_source.isEmpty() || m_source.contains(QLatin1Char(' ')) || m_editMode != EditMode::None
        || keyColumn < 0)
        return false;
    ResultSet stored;
    if (!m_connection->query(QStringLiteral("SELECT [%1] FROM [%2]").arg(m_keyField, m_table), stored)) {
        m_error = m_connection->lastErrorText();
        return false;
    }
    QSet<qint64> storedKeys;
    storedKeys.reserve(stored.rows.size());
    for (const QVector<QVariant> &row : std::as_const(stored.rows))
        storedKeys.insert(row.value(0).toLongLong());
    QSet<qint64> held;
    QList<int> gone;
    for (int i = 0; i < m_rows.rowCount(); ++i) {
        const qint64 key = m_rows.value(i, keyColumn).toLongLong();
        held.insert(key);
        if (!storedKeys.contains(key))
            gone << i;
    }
    QList<qint64> added;
    for (const qint64 key : std::as_const(storedKeys))
        if (!held.contains(key))
            added << key;
    if (added.isEmpty() && gone.isEmpty())
        return true;
    std::sort(added.begin(), added.end());
    // The added rows, a few hundred keys per statement.
    QList<QVector<QVariant>> fresh;
    for (int from = 0; from < added.size(); from += 500) {
        QStringList keys;
        for (int i = from; i < qMin(added.size(), from + 500); ++i)
            keys << QString::number(added.at(i));
        QVector<ColumnInfo> columns;
        CompactRows rows;
        if (!m_connection->queryRows(QStringLiteral("SELECT * FROM [%1] WHERE [%2] IN (%3) ORDER BY [%2]")
                                         .arg(m_table, m_keyField, keys.join(QLatin1Char(','))),
                                     columns, rows)) {
            m_error = m_connection->lastErrorText();
            return false;
        }
        if (columns.size() != m_columns.size())
            return false; // the table changed its columns: only a refresh reads it
        for (int r = 0; r < rows.rowCount(); ++r)
            fresh << rows.row(r);
    }
    const QVariant current = hasCurrent() ? m_rows.value(m_position, keyColumn) : QVariant();
    int position = m_position;
    for (auto it = gone.crbegin(); it != gone.crend(); ++it) {
        m_rows.removeRow(*it);
        if (*it < position)
            --position;
    }
    for (const QVector<QVariant> &row : std::as_const(fresh))
        m_rows.appendRow(row);
    ++m_generation; // an undo of rows held before does nothing
    m_deletedRow = -1;
    const int found = current.isValid() ? rowOfKey(current, position) : -1;
    m_position = found >= 0 ? found : (m_rows.rowCount() == 0 ? -1 : qBound(0, position, m_rows.rowCount() - 1));
    emit rowsReset();
    emit currentChanged(m_position);
    return true;
}

bool DataSource::bof() const
{
    return m_rows.rowCount() == 0 || m_position < 0;
}

bool DataSource::eof() const
{
    return m_rows.rowCount() == 0 || m_position >= m_rows.rowCount();
}

void DataSource::setAuditWindow(const QString &window)
{
    if (m_auditWindow.isEmpty() && !window.isEmpty())
        connect(this, &DataSource::currentChanged, this, &DataSource::noteCurrentRead);
    m_auditWindow = window;
}

void DataSource::noteCurrentRead()
{
    if (m_auditWindow.isEmpty() || !m_connection || m_editMode != EditMode::None || !hasCurrent() || m_deletedRow >= 0
        || !audit::isReadRecorded(m_table))
        return;
    const int keyColumn = fieldIndex(m_keyField);
    if (keyColumn < 0)
        return;
    const QVector<QVariant> row = m_rows.row(m_position);
    const qint64 key = row.value(keyColumn).toLongLong();
    QStringList fields;
    for (const ColumnInfo &column : std::as_const(m_columns))
        fields << column.name;
    audit::noteRead(m_connection, m_auditWindow, m_table, key, qMax(0, audit::personOfRow(*m_connection, m_table, key, fields, row)));
}

bool DataSource::recordWrite(int action, const QVariant &key, const QVector<QVariant> &before, const QVector<QVariant> &after,
                             const QVector<int> &changed)
{
    if (!m_tableDef || !audit::isRecorded(*m_connection, m_table))
        return true;
    QStringList fields;
    QVector<QVariant> was, now;
    for (int i = 0; i < m_columns.size(); ++i) {
        if (!m_tableColumn.value(i) || (!changed.isEmpty() && !changed.contains(i)))
            continue;
        const FieldDef *def = m_tableDef->field(m_columns[i].name);
        fields << (def ? def->name : m_columns[i].name);
        if (!before.isEmpty())
            was << before.value(i);
        if (!after.isEmpty())
            now << after.value(i);
    }
    // The person from the whole row (its patient may be a field that did not change).
    const QVector<QVariant> &whole = after.isEmpty() ? before : after;
    QStringList allFields;
    QVector<QVariant> allValues;
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_tableColumn.value(i)) {
            allFields << m_columns[i].name;
            allValues << whole.value(i);
        }
    }
    const qint32 person = audit::personOfRow(*m_connection, m_tableDef->name, key.toLongLong(), allFields, allValues);
    if (person < 0)
        return false;
    return audit::recordRow(*m_connection, m_auditWindow, m_tableDef->name, key.toLongLong(), audit::Action(action), person,
                            audit::changesBetween(fields, was, now));
}

// Positions run from -1, before the first row, to the row count, past the last: with 3 rows a
// request for 7 gives 3. An empty set has only -1. Every move also ends the state left by a
// delete.
void DataSource::setPosition(int position)
{
    m_deletedRow = -1;
    m_position = qBound(-1, position, m_rows.rowCount());
    if (m_rows.rowCount() == 0)
        m_position = -1;
    emit currentChanged(m_position);
}

void DataSource::moveFirst()
{
    setPosition((m_rows.rowCount() == 0) ? -1 : 0);
}

void DataSource::movePrevious()
{
    // After a delete the position stands between the rows around the deleted one.
    setPosition(m_deletedRow >= 0 ? m_deletedRow - 1 : m_position - 1);
}

void DataSource::moveNext()
{
    // Once row 2 is deleted, the old row 3 stands at index 2, so that index is the next row and
    // index 1 the previous one.
    setPosition(m_deletedRow >= 0 ? m_deletedRow : m_position + 1);
}

void DataSource::moveLast()
{
    setPosition(m_rows.rowCount() - 1);
}

void DataSource::moveTo(int row)
{
    setPosition(row);
}

QStringList DataSource::fieldNames() const
{
    QStringList names;
    names.reserve(m_columns.size());
    for (const ColumnInfo &c : m_columns)
        names << c.name;
    return names;
}

int DataSource::fieldIndex(const QString &field) const
{
    return m_columnIndex.value(field.toLower(), -1);
}

// The schema's kind wins over the one read from the result; the latter serves computed columns and
// undeclared tables. An unknown field counts as text.
FieldKind DataSource::fieldKind(const QString &field) const
{
    if (m_tableDef)
        if (const FieldDef *f = m_tableDef->field(field))
            return f->kind;
    const int i = fieldIndex(field);
    return i >= 0 ? m_columns[i].kind : FieldKind::Text;
}

QVariant DataSource::value(const QString &field) const
{
    const int i = fieldIndex(field);
    if (i < 0)
        return {};
    // While a row is edited the buffer answers, so callers see values not yet written; rowValue()
    // still gives the row as last read.
    if (m_editMode != EditMode::None)
        return m_buffer.value(i);
    if (!hasCurrent() || m_deletedRow >= 0)
        return {};
    return m_rows.value(m_position, i);
}

// Decodes every cell into a new copy, so the cost grows with the whole set; rowValue() is cheaper
// for single cells.
QVector<QVector<QVariant>> DataSource::rows() const
{
    QVector<QVector<QVariant>> all;
    all.reserve(m_rows.rowCount());
    for (int r = 0; r < m_rows.rowCount(); ++r)
        all.append(m_rows.row(r));
    return all;
}

QVariant DataSource::rowValue(int row, const QString &field) const
{
    const int i = fieldIndex(field);
    if (i < 0 || row < 0 || row >= m_rows.rowCount())
        return {};
    return m_rows.value(row, i);
}

// Opens a blank buffer; no row joins m_rows until update() has written it. m_assigned lets
// update() tell a field left alone from one cleared on purpose. Yes/no fields start as false, not
// null, and so are written even when nobody assigns them.
void DataSource::addNew()
{
    m_buffer = QVector<QVariant>(m_columns.size());
    m_assigned = QVector<bool>(m_columns.size(), false);
    m_unknownFields.clear();
    // Yes/no fields are never null.
    for (int i = 0; i < m_columns.size(); ++i)
        if (fieldKind(m_columns[i].name) == FieldKind::Bool)
            m_buffer[i] = false;
    m_editMode = EditMode::Adding;
    emit editModeChanged(m_editMode);
}

void DataSource::edit()
{
    if (!hasCurrent() || m_deletedRow >= 0)
        return;
    // The buffer is a copy, so the row in m_rows keeps its values as read, and update() can
    // compare against them.
    m_buffer = m_rows.row(m_position);
    m_assigned = QVector<bool>(m_columns.size(), true);
    m_unknownFields.clear();
    m_editMode = EditMode::Editing;
    emit editModeChanged(m_editMode);
}

void DataSource::setValue(const QString &field, const QVariant &value)
{
    if (m_editMode == EditMode::None)
        return;
    const int i = fieldIndex(field);
    if (i >= 0) {
        m_buffer[i] = value;
        if (i < m_assigned.size())
            m_assigned[i] = true;
    } else if (!m_unknownFields.contains(field, Qt::CaseInsensitive)) {
        m_unknownFields << field; // never dropped silently: the write refuses
    }
}

QVariant DataSource::storedValue(const FieldDef *def, const QVariant &v) const
{
    const FieldKind kind = def ? def->kind : FieldKind::Text;
    const bool isText = v.typeId() == QMetaType::QString;
    const QString text = isText ? v.toString() : QString();
    if (kind == FieldKind::Bool)
        return QVariant(isText ? (text == QLatin1String("1") || text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
                               : v.toBool());
    if (!v.isValid() || v.isNull() || (isText && text.trimmed().isEmpty()))
        return QVariant(); // an empty field is stored as null
    switch (kind) {
    case FieldKind::Key:
    case FieldKind::Long: {
        if (!isText)
            return QVariant(v.toLongLong());
        bool ok = false;
        const qlonglong n = QLocale().toLongLong(text.trimmed(), &ok);
        return ok ? QVariant(n) : QVariant(text.trimmed().toLongLong());
    }
    case FieldKind::Double: {
        if (!isText)
            return QVariant(v.toDouble());
        bool ok = false;
        double d = values::parseNumber(text, &ok); // as typed
        if (!ok)
            d = values::readNumber(text, &ok); // as a text carries it ("12.5")
        return ok ? QVariant(d) : QVariant();
    }
    case FieldKind::Date: {
        if (v.typeId() == QMetaType::QDate)
            return v;
        if (v.typeId() == QMetaType::QDateTime)
            return QVariant(v.toDateTime().date());
        const QDate d = values::parseDate(text);
        return d.isValid() ? QVariant(d) : QVariant();
    }
    case FieldKind::Time: {
        if (v.typeId() == QMetaType::QTime)
            return v;
        const QTime time = values::parseTime(text);
        return time.isValid() ? QVariant(time) : QVariant();
    }
    default:
        return isText ? QVariant(text) : QVariant(v.toString());
    }
}

namespace {

// Two values of one field, read or about to be stored, mean the same.
bool sameValue(const QVariant &a, const QVariant &b)
{
    // Null matches only null, so a field going from 0 to empty counts as a change.
    const bool nullA = !a.isValid() || a.isNull();
    const bool nullB = !b.isValid() || b.isNull();
    if (nullA || nullB)
        return nullA == nullB;
    const auto isNumber = [](const QVariant &v) {
        switch (v.typeId()) {
        case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
        case QMetaType::Double: case QMetaType::Float: case QMetaType::Bool:
            return true;
        default:
            return false;
        }
    };
    if (isNumber(a) && isNumber(b)) {
        // Whole numbers are compared as 64-bit integers, because a double cannot tell all of them
        // apart above 2^53. The exact type does not matter: an int 5 matches a qlonglong 5, and
        // true matches 1. With a floating value on either side both are compared as doubles.
        const bool whole = a.typeId() != QMetaType::Double && a.typeId() != QMetaType::Float
                           && b.typeId() != QMetaType::Double && b.typeId() != QMetaType::Float;
        return whole ? a.toLongLong() == b.toLongLong() : a.toDouble() == b.toDouble();
    }
    // One side with the type is enough; the other is converted, so a date matches its text form if
    // Qt can read it.
    if (a.typeId() == QMetaType::QDate || b.typeId() == QMetaType::QDate)
        return a.toDate() == b.toDate();
    if (a.typeId() == QMetaType::QTime || b.typeId() == QMetaType::QTime)
        return a.toTime() == b.toTime();
    if (a.typeId() == QMetaType::QByteArray || b.typeId() == QMetaType::QByteArray)
        return a.toByteArray() == b.toByteArray();
    return a.toString() == b.toString();
}

} // namespace

bool DataSource::fail(WriteError error, const QString &text)
{
    m_writeError = error;
    m_error = text;
    // Taken before the caller's savepoint rolls back and sets the connection's error again.
    m_engineError = error == WriteError::Failed && m_connection ? m_connection->lastError() : ArchiveError::None;
    // The kind of refusal and the table only: the engine's text may quote the values written.
    static const char *const kinds[] = {"none", "failed", "changed by another workstation", "deleted meanwhile",
                                        "duplicate value"};
    qCWarning(lcArchive).noquote() << "write to" << m_table << "refused:" << kinds[int(error)] << "(engine error"
                                   << int(m_engineError) << ")";
    return false;
}

// Finds the row in memory that holds the key, or -1. The hint is where the row is expected;
// testing it first usually saves decoding the key of every row.
int DataSource::rowOfKey(const QVariant &key, int hint) const
{
    const int keyColumn = fieldIndex(m_keyField);
    if (keyColumn < 0)
        return -1;
    if (hint >= 0 && hint < m_rows.rowCount() && sameValue(m_rows.value(hint, keyColumn), key))
        return hint;
    for (int i = 0; i < m_rows.rowCount(); ++i)
        if (sameValue(m_rows.value(i, keyColumn), key))
            return i;
    return -1;
}

// Reads the row as the archive holds it now. False means that the query failed; a row that is gone
// gives true with `found` false. Columns that are not the table's own keep whatever the caller had
// in `row`, so pass the known row to preserve computed values.
bool DataSource::readStored(const QVariant &key, QVector<QVariant> &row, bool &found)
{
    found = false;
    QStringList names;
    QVector<int> at;
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_tableColumn.value(i)) {
            names << QLatin1Char('[') + m_columns[i].name + QLatin1Char(']');
            at << i;
        }
    }
    ResultSet rs;
    if (!m_connection->query(QStringLiteral("SELECT %1 FROM [%2] WHERE [%3] = ?")
                                 .arg(names.join(QLatin1String(", ")), m_table, m_keyField),
                             rs, {key}))
        return false;
    if (rs.rows.isEmpty())
        return true;
    found = true;
    row.resize(m_columns.size());
    // `at` leads from a position in the reduced SELECT list back to the full column. With columns
    // 0 and 2 read, the second result value goes to column 2.
    for (int j = 0; j < at.size(); ++j)
        row[at[j]] = rs.rows.first().value(j);
    return true;
}

// Registers how to take back a change made to the rows in memory. It must be called after the
// write's own Transaction has committed: that level is then closed, and the hook lands on the
// caller's level, whose rollback would undo the write.
void DataSource::undoOnRollback(std::function<void(DataSource &)> undo)
{
    if (m_connection->transactionDepth() == 0)
        return; // committed already
    // The hook may run after this object is destroyed, so it holds a guarded pointer and does
    // nothing once that is null.
    QPointer<DataSource> self(this);
    const quint64 generation = m_generation;
    m_connection->onRollback([self, generation, undo = std::move(undo)] {
        if (!self)
            return;
        if (self->m_generation != generation) {
            // Read again inside the transaction, so the rows hold what was undone: read them once more.
            const int keyColumn = self->fieldIndex(self->m_keyField);
            // The key has to be saved before refresh(), which replaces the rows and goes back to
            // the first one.
            const QVariant key = self->hasCurrent() && keyColumn >= 0 ? self->m_rows.value(self->m_position, keyColumn) : QVariant();
            self->refresh();
            const int row = key.isValid() ? self->rowOfKey(key, -1) : -1;
            // Row 0 is current already after refresh(), and -1 means the row is gone, so only a
            // later row needs a move.
            if (row > 0)
                self->setPosition(row);
            return;
        }
        // The undo may move or remove the row under an open edit, so the edit is dropped first.
        if (self->m_editMode != EditMode::None) {
            self->m_editMode = EditMode::None;
            self->m_buffer.clear();
            emit self->editModeChanged(EditMode::None);
        }
        undo(*self);
        emit self->rowsReset();
        emit self->currentChanged(self->m_position);
    });
}

bool DataSource::update()
{
    m_error.clear();
    m_writeError = WriteError::None;
    if (m_editMode == EditMode::None || !m_connection || m_table.isEmpty())
        return fail(WriteError::Failed, QStringLiteral("nothing to write"));
    if (!m_unknownFields.isEmpty())
        return fail(WriteError::Failed, QStringLiteral("%1 has no field %2").arg(m_table, m_unknownFields.join(QLatin1String(", "))));
    const int keyColumn = fieldIndex(m_keyField);
    if (keyColumn < 0)
        return fail(WriteError::Failed, QStringLiteral("the record source has no key"));
    const bool adding = m_editMode == EditMode::Adding;
    if (!adding && (!hasCurrent() || m_deletedRow >= 0))
        return fail(WriteError::Failed, QStringLiteral("no current row"));

    QVector<QVariant> stored(m_columns.size());
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_tableColumn.value(i))
            stored[i] = storedValue(m_tableDef ? m_tableDef->field(m_columns[i].name) : nullptr, m_buffer.value(i));
    if (stored[keyColumn].isNull())
        return fail(WriteError::Failed, QStringLiteral("the key is empty"));

    // The check and the writes as one step under the archive's write lock: the transaction, or a
    // savepoint inside the caller's, so a refusal leaves nothing behind.
    Transaction tx(*m_connection);
    if (!tx.isActive())
        return fail(WriteError::Failed, m_connection->lastErrorText());
    const auto engineFailure = [this] {
        return fail(m_connection->lastError() == ArchiveError::Duplicate ? WriteError::Duplicate : WriteError::Failed,
                    m_connection->lastErrorText());
    };

    QVariant key = stored[keyColumn];
    const QVector<QVariant> before = adding ? QVector<QVariant>() : m_rows.row(m_position);
    QVector<int> changedColumns; // of an edited row
    if (adding) {
        // Fields the window never assigned are not written, so they take the table's defaults; a field
        // assigned empty is stored empty.
        QStringList quoted, marks;
        QVariantList written;
        for (int i = 0; i < m_columns.size(); ++i) {
            if (!m_tableColumn.value(i) || (stored[i].isNull() && !m_assigned.value(i)))
                continue;
            quoted << QLatin1Char('[') + m_columns[i].name + QLatin1Char(']');
            marks << QStringLiteral("?");
            written << stored[i];
        }
        if (!m_connection->execute(QStringLiteral("INSERT INTO [%1] (%2) VALUES (%3)")
                                       .arg(m_table, quoted.join(QLatin1String(", ")), marks.join(QLatin1String(", "))),
                                   written))
            return engineFailure();
    } else {
        key = before.value(keyColumn);
        QVector<QVariant> current;
        bool found = false;
        if (!readStored(key, current, found))
            return fail(WriteError::Failed, m_connection->lastErrorText());
        if (!found)
            return fail(WriteError::Deleted, QStringLiteral("the row is no longer in the archive"));
        for (int i = 0; i < m_columns.size(); ++i)
            if (m_tableColumn.value(i) && !sameValue(current.value(i), before.value(i)))
                return fail(WriteError::Changed, QStringLiteral("the row was changed since it was read"));
        QStringList sets;
        QVariantList values;
        for (int i = 0; i < m_columns.size(); ++i) {
            if (m_tableColumn.value(i) && !sameValue(stored[i], before.value(i))) {
                sets << QLatin1Char('[') + m_columns[i].name + QLatin1String("] = ?");
                values << stored[i];
                changedColumns << i;
            }
        }
        if (!sets.isEmpty()) {
            values << key;
            if (!m_connection->execute(QStringLiteral("UPDATE [%1] SET %2 WHERE [%3] = ?")
                                           .arg(m_table, sets.join(QLatin1String(", ")), m_keyField),
                                       values))
                return engineFailure();
            if (m_connection->changedRows() == 0)
                return fail(WriteError::Deleted, QStringLiteral("the row is no longer in the archive"));
            key = stored[keyColumn];
        }
    }

    // The row as the archive holds it now (defaults and conversions included); computed columns keep
    // what the window had.
    QVector<QVariant> row = adding ? m_buffer : before;
    bool found = false;
    if (!readStored(key, row, found) || !found)
        return fail(WriteError::Failed, found ? m_connection->lastErrorText() : QStringLiteral("the written row cannot be read"));
    if ((adding || !changedColumns.isEmpty())
        && !recordWrite(int(adding ? audit::Action::New : audit::Action::Change), key, before, row, changedColumns))
        return engineFailure();
    if (!tx.commit())
        return fail(WriteError::Failed, m_connection->lastErrorText());

    if (adding) {
        const int previous = m_position;
        m_rows.appendRow(row);
        m_position = m_rows.rowCount() - 1;
        undoOnRollback([key, previous](DataSource &ds) {
            const int at = ds.rowOfKey(key, ds.m_rows.rowCount() - 1);
            if (at >= 0)
                ds.m_rows.removeRow(at);
            ds.m_deletedRow = -1;
            ds.m_position = (ds.m_rows.rowCount() == 0) ? -1 : qBound(0, previous, ds.m_rows.rowCount() - 1);
        });
    } else {
        m_rows.setRow(m_position, row);
        undoOnRollback([key, before, hint = m_position](DataSource &ds) {
            const int at = ds.rowOfKey(key, hint);
            if (at >= 0)
                ds.m_rows.setRow(at, before);
        });
    }
    emit rowsReset();
    m_deletedRow = -1;
    m_editMode = EditMode::None;
    m_buffer.clear();
    emit editModeChanged(m_editMode);
    emit currentChanged(m_position);
    return true;
}

// The rows were never touched by the edit, so dropping the buffer is enough. The second signal
// lets listeners show the stored values again.
void DataSource::cancelUpdate()
{
    if (m_editMode == EditMode::None)
        return;
    m_editMode = EditMode::None;
    m_buffer.clear();
    emit editModeChanged(m_editMode);
    emit currentChanged(m_position);
}

bool DataSource::deleteCurrent()
{
    m_error.clear();
    m_writeError = WriteError::None;
    if (!hasCurrent() || m_deletedRow >= 0 || !m_connection)
        return fail(WriteError::Failed, QStringLiteral("no current row"));
    const int keyColumn = fieldIndex(m_keyField);
    if (keyColumn < 0)
        return fail(WriteError::Failed, QStringLiteral("the record source has no key"));

    Transaction tx(*m_connection);
    if (!tx.isActive())
        return fail(WriteError::Failed, m_connection->lastErrorText());
    const QVector<QVariant> before = m_rows.row(m_position);
    const QVariant key = before.value(keyColumn);
    QVector<QVariant> current;
    bool found = false;
    if (!readStored(key, current, found))
        return fail(WriteError::Failed, m_connection->lastErrorText());
    if (!found)
        return fail(WriteError::Deleted, QStringLiteral("the row is no longer in the archive"));
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_tableColumn.value(i) && !sameValue(current.value(i), before.value(i)))
            return fail(WriteError::Changed, QStringLiteral("the row was changed since it was read"));
    // Recorded before the row goes, while the rows it refers to can still be read.
    if (!recordWrite(int(audit::Action::Delete), key, before, {}))
        return fail(WriteError::Failed, m_connection->lastErrorText());
    if (!m_connection->execute(QStringLiteral("DELETE FROM [%1] WHERE [%2] = ?").arg(m_table, m_keyField), {key}))
        return fail(WriteError::Failed, m_connection->lastErrorText());
    if (m_connection->changedRows() == 0)
        return fail(WriteError::Deleted, QStringLiteral("the row is no longer in the archive"));
    if (!tx.commit())
        return fail(WriteError::Failed, m_connection->lastErrorText());

    const int row = m_position;
    m_rows.removeRow(row);
    undoOnRollback([row, before](DataSource &ds) {
        const int at = qBound(0, row, ds.m_rows.rowCount());
        ds.m_rows.insertRow(at, before);
        ds.m_deletedRow = -1;
        ds.m_position = at;
    });
    emit rowsReset();
    m_deletedRow = row;
    m_position = row;
    emit currentChanged(-1);
    return true;
}

// Reads the current row again and gives up any open edit. The result is true only if the row still
// exists; one that is gone is also removed from memory.
bool DataSource::reloadCurrent()
{
    m_error.clear();
    if (!hasCurrent() || m_deletedRow >= 0 || !m_connection)
        return false;
    const int keyColumn = fieldIndex(m_keyField);
    if (keyColumn < 0)
        return false;
    if (m_editMode != EditMode::None) {
        m_editMode = EditMode::None;
        m_buffer.clear();
        emit editModeChanged(m_editMode);
    }
    // Starting from the row in hand keeps its computed columns, which readStored() does not fetch.
    QVector<QVariant> row = m_rows.row(m_position);
    bool found = false;
    if (!readStored(row.value(keyColumn), row, found)) {
        m_error = m_connection->lastErrorText();
        return false;
    }
    if (found)
        m_rows.setRow(m_position, row);
    else
        m_rows.removeRow(m_position);
    // If the last of 4 rows was removed, position 3 becomes 2; elsewhere the next row slides into
    // the same index.
    m_position = (m_rows.rowCount() == 0) ? -1 : qMin(m_position, m_rows.rowCount() - 1);
    emit rowsReset();
    emit currentChanged(m_position);
    return found;
}

// Makes the last row that meets the criterion current. The criterion is what would follow WHERE in
// the archive's SQL, without that word.
bool DataSource::findLast(const QString &criterion)
{
    if ((m_rows.rowCount() == 0) || !m_connection)
        return false;
    const int keyColumn = fieldIndex(m_keyField);
    if (keyColumn < 0 || m_table.isEmpty())
        return false;

    // A plain "[key] = n" is answered from the rows in hand; anything else asks the archive which keys
    // match, and the last row holding one of them becomes current.
    static const QRegularExpression keyEquals(QStringLiteral("^\\s*\\[?(\\w+)\\]?\\s*=\\s*(-?\\d+)\\s*$"));
    QSet<qlonglong> keys;
    // The shortcut holds only when the name is the key field itself: with the key ID, "[ID] = 12"
    // needs no query, while "[Age] = 12" goes to the archive.
    if (const auto m = keyEquals.match(criterion); m.hasMatch() && m.captured(1).compare(m_keyField, Qt::CaseInsensitive) == 0) {
        keys.insert(m.captured(2).toLongLong());
    } else {
        ResultSet rs;
        if (!m_connection->query(QStringLiteral("SELECT [%1] FROM [%2] WHERE %3").arg(m_keyField, m_table, criterion), rs))
            return false;
        for (const auto &r : std::as_const(rs.rows))
            keys.insert(r.value(0).toLongLong());
    }
    // Walking backwards finds the last match in the order of the rows in memory, which need not be
    // the highest key.
    for (int i = m_rows.rowCount() - 1; i >= 0; --i) {
        if (keys.contains(m_rows.value(i, keyColumn).toLongLong())) {
            setPosition(i);
            return true;
        }
    }
    m_position = -1;
    return false;
}

// ---- model -------------------------------------------------------------------------------------

DataSourceModel::DataSourceModel(DataSource *source, QObject *parent)
    : QAbstractTableModel(parent), m_source(source)
{
    // The model keeps no copy of the values, only a map of columns, so each new read or write in
    // the source must reset it. The source is not owned here and has to outlive the model.
    connect(source, &DataSource::rowsReset, this, &DataSourceModel::reset);
    reset();
}

// Chooses the fields to show and their titles, matched by position. An empty field list shows all
// columns of the source.
void DataSourceModel::setColumns(const QStringList &fields, const QStringList &headers)
{
    beginResetModel();
    m_fields = fields;
    m_headers = headers;
    m_map.clear();
    endResetModel();
    reset();
}

void DataSourceModel::reset()
{
    beginResetModel();
    m_map.clear();
    if (m_fields.isEmpty()) {
        for (int i = 0; i < m_source->columns().size(); ++i)
            m_map << i;
    } else {
        // A field the source does not have is kept as -1, so the columns after it stay in line
        // with their headers; data() leaves such a column blank.
        for (const QString &f : std::as_const(m_fields))
            m_map << m_source->fieldIndex(f);
    }
    endResetModel();
}

int DataSourceModel::rowCount(const QModelIndex &parent) const
{
    // A table has no child rows, so any valid parent gets 0, as Qt expects of table models.
    return parent.isValid() ? 0 : m_source->recordCount();
}

int DataSourceModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_map.size();
}

QVariant DataSourceModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_source->recordCount() || index.column() >= m_map.size())
        return {};
    const int col = m_map[index.column()];
    if (col < 0)
        return {};
    const QVariant v = m_source->cell(index.row(), col);
    const FieldKind kind = m_source->columns()[col].kind;
    // A null counts as unchecked, because this runs before the null test further down.
    if (role == Qt::CheckStateRole && kind == FieldKind::Bool)
        return v.toBool() ? Qt::Checked : Qt::Unchecked;
    if (role == Qt::TextAlignmentRole)
        return (kind == FieldKind::Double || kind == FieldKind::Long || kind == FieldKind::Key)
                   ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                   : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    // Editors get the value with its own type, not the formatted text made for display.
    if (role == Qt::EditRole)
        return v;
    if (role != Qt::DisplayRole || v.isNull())
        return {};
    switch (kind) {
    case FieldKind::Bool:
        // The check box already shows the value, so no text is put beside it.
        return {};
    case FieldKind::Date:
    case FieldKind::Time:
        return values::display(v, kind);
    case FieldKind::Double:
        return values::formatAmount(v.toDouble());
    default:
        return v;
    }
}

// Titles come from m_headers first and then from the source's column names. With three columns and
// two titles, the third shows its field name.
QVariant DataSourceModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    // Rows are numbered from 1 for the reader, while the model counts from 0.
    if (orientation == Qt::Vertical)
        return section + 1;
    if (section < m_headers.size())
        return m_headers[section];
    const int col = m_map.value(section, -1);
    return col >= 0 ? QVariant(m_source->columns()[col].name) : QVariant();
}
