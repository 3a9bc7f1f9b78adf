#include "archive/DataSource.h"

#include <QDate>
#include <QSet>
#include <QLocale>
#include <QRegularExpression>
#include <QTime>

DataSource::DataSource(QObject *parent) : QObject(parent) {}

DataSource::~DataSource() = default;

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
    ResultSet rs;
    bool ok = false;
    if (m_connection && !m_source.isEmpty()) {
        const bool isTable = !m_source.contains(QLatin1Char(' '));
        const QString sql = isTable ? QStringLiteral("SELECT * FROM [%1]").arg(m_table) : m_source;
        ok = m_connection->query(sql, rs);
        if (!ok)
            m_error = m_connection->lastErrorText();
    }
    m_columns = std::move(rs.columns);
    m_rows = std::move(rs.rows);
    m_columnIndex.clear();
    for (int i = 0; i < m_columns.size(); ++i)
        m_columnIndex.insert(m_columns[i].name.toLower(), i);
    if (m_keyField.isEmpty() && !m_columns.isEmpty() && m_columns.first().name.startsWith(QLatin1String("ID"), Qt::CaseInsensitive))
        m_keyField = m_columns.first().name; // a table the schema does not declare: its first ID column
    m_position = m_rows.isEmpty() ? -1 : 0;
    m_deletedRow = -1;
    emit rowsReset();
    emit currentChanged(m_position);
    return ok;
}

bool DataSource::bof() const
{
    return m_rows.isEmpty() || m_position < 0;
}

bool DataSource::eof() const
{
    return m_rows.isEmpty() || m_position >= m_rows.size();
}

void DataSource::setPosition(int position)
{
    m_deletedRow = -1;
    m_position = qBound(-1, position, int(m_rows.size()));
    if (m_rows.isEmpty())
        m_position = -1;
    emit currentChanged(m_position);
}

void DataSource::moveFirst()
{
    setPosition(m_rows.isEmpty() ? -1 : 0);
}

void DataSource::movePrevious()
{
    // After a delete the position stands between the rows around the deleted one.
    setPosition(m_deletedRow >= 0 ? m_deletedRow - 1 : m_position - 1);
}

void DataSource::moveNext()
{
    setPosition(m_deletedRow >= 0 ? m_deletedRow : m_position + 1);
}

void DataSource::moveLast()
{
    setPosition(m_rows.size() - 1);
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
    if (m_editMode != EditMode::None)
        return m_buffer.value(i);
    if (!hasCurrent() || m_deletedRow >= 0)
        return {};
    return m_rows[m_position].value(i);
}

QVariant DataSource::rowValue(int row, const QString &field) const
{
    const int i = fieldIndex(field);
    if (i < 0 || row < 0 || row >= m_rows.size())
        return {};
    return m_rows[row].value(i);
}

void DataSource::addNew()
{
    m_buffer = QVector<QVariant>(m_columns.size());
    m_assigned = QVector<bool>(m_columns.size(), false);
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
    m_buffer = m_rows[m_position];
    m_assigned = QVector<bool>(m_columns.size(), true);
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
        double d = QLocale().toDouble(text.trimmed(), &ok);
        if (!ok)
            d = text.trimmed().toDouble(&ok);
        return ok ? QVariant(d) : QVariant();
    }
    case FieldKind::Date: {
        if (v.typeId() == QMetaType::QDate)
            return v;
        if (v.typeId() == QMetaType::QDateTime)
            return QVariant(v.toDateTime().date());
        QDate d = QDate::fromString(text.trimmed(), QStringLiteral("dd/MM/yyyy"));
        if (!d.isValid())
            d = QDate::fromString(text.trimmed(), QStringLiteral("d/M/yyyy"));
        if (!d.isValid())
            d = QDate::fromString(text.trimmed(), Qt::ISODate);
        return d.isValid() ? QVariant(d) : QVariant();
    }
    case FieldKind::Time: {
        if (v.typeId() == QMetaType::QTime)
            return v;
        QString t = text.trimmed();
        t.replace(QLatin1Char('.'), QLatin1Char(':'));
        QTime time = QTime::fromString(t, QStringLiteral("H:mm"));
        if (!time.isValid())
            time = QTime::fromString(t, QStringLiteral("H:mm:ss"));
        return time.isValid() ? QVariant(time) : QVariant();
    }
    default:
        return isText ? QVariant(text) : QVariant(v.toString());
    }
}

bool DataSource::update()
{
    m_error.clear();
    if (m_editMode == EditMode::None || !m_connection || m_table.isEmpty()) {
        m_error = QStringLiteral("nothing to write");
        return false;
    }
    const int keyColumn = fieldIndex(m_keyField);
    if (keyColumn < 0) {
        m_error = QStringLiteral("the record source has no key");
        return false;
    }
    QStringList names;
    QVariantList values;
    QVector<QVariant> stored(m_columns.size());
    for (int i = 0; i < m_columns.size(); ++i) {
        const FieldDef *def = m_tableDef ? m_tableDef->field(m_columns[i].name) : nullptr;
        if (m_tableDef && !def)
            continue; // a computed column of the SELECT
        stored[i] = storedValue(def, m_buffer.value(i));
        names << m_columns[i].name;
        values << stored[i];
    }
    if (stored[keyColumn].isNull()) {
        m_error = QStringLiteral("the key is empty");
        return false;
    }

    bool ok = false;
    if (m_editMode == EditMode::Adding) {
        // Fields the window never assigned are not written, so they take the table's defaults (0 for
        // numbers); a field assigned empty is stored empty.
        QStringList quoted, marks;
        QVariantList written;
        for (int i = 0; i < names.size(); ++i) {
            if (values[i].isNull() && !m_assigned.value(fieldIndex(names[i])))
                continue;
            quoted << QLatin1Char('[') + names[i] + QLatin1Char(']');
            marks << QStringLiteral("?");
            written << values[i];
        }
        values = written;
        ok = m_connection->execute(QStringLiteral("INSERT INTO [%1] (%2) VALUES (%3)")
                                       .arg(m_table, quoted.join(QLatin1String(", ")), marks.join(QLatin1String(", "))),
                                   values);
    } else {
        QStringList sets;
        for (const QString &n : std::as_const(names))
            sets << QLatin1Char('[') + n + QLatin1String("] = ?");
        values << m_rows[m_position].value(keyColumn);
        ok = m_connection->execute(QStringLiteral("UPDATE [%1] SET %2 WHERE [%3] = ?")
                                       .arg(m_table, sets.join(QLatin1String(", ")), m_keyField),
                                   values);
    }
    if (!ok) {
        m_error = m_connection->lastErrorText();
        return false;
    }

    // The row as it would be read back.
    QVector<QVariant> row(m_columns.size());
    for (int i = 0; i < m_columns.size(); ++i) {
        QVariant v = stored[i];
        if (m_editMode == EditMode::Adding && v.isNull() && !m_assigned.value(i)) {
            const FieldKind k = fieldKind(m_columns[i].name);
            if (k == FieldKind::Long)
                v = QVariant(0);
            else if (k == FieldKind::Double)
                v = QVariant(0.0);
        }
        if (v.typeId() == QMetaType::LongLong && v.toLongLong() >= INT_MIN && v.toLongLong() <= INT_MAX)
            v = QVariant(int(v.toLongLong()));
        row[i] = (m_tableDef && !m_tableDef->field(m_columns[i].name)) ? m_buffer.value(i) : v;
    }
    if (m_editMode == EditMode::Adding) {
        m_rows.append(row);
        m_position = m_rows.size() - 1;
        emit rowsReset();
    } else {
        m_rows[m_position] = row;
        emit rowsReset();
    }
    m_deletedRow = -1;
    m_editMode = EditMode::None;
    m_buffer.clear();
    emit editModeChanged(m_editMode);
    emit currentChanged(m_position);
    return true;
}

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
    if (!hasCurrent() || m_deletedRow >= 0 || !m_connection) {
        m_error = QStringLiteral("no current row");
        return false;
    }
    const int keyColumn = fieldIndex(m_keyField);
    if (keyColumn < 0) {
        m_error = QStringLiteral("the record source has no key");
        return false;
    }
    if (!m_connection->execute(QStringLiteral("DELETE FROM [%1] WHERE [%2] = ?").arg(m_table, m_keyField),
                               {m_rows[m_position].value(keyColumn)})) {
        m_error = m_connection->lastErrorText();
        return false;
    }
    const int row = m_position;
    m_rows.removeAt(row);
    emit rowsReset();
    m_deletedRow = row;
    m_position = row;
    emit currentChanged(-1);
    return true;
}

bool DataSource::findLast(const QString &criterion)
{
    if (m_rows.isEmpty() || !m_connection)
        return false;
    const int keyColumn = fieldIndex(m_keyField);
    if (keyColumn < 0 || m_table.isEmpty())
        return false;

    // A plain "[key] = n" is answered from the rows in hand; anything else asks the archive which keys
    // match, and the last row holding one of them becomes current.
    static const QRegularExpression keyEquals(QStringLiteral("^\\s*\\[?(\\w+)\\]?\\s*=\\s*(-?\\d+)\\s*$"));
    QSet<qlonglong> keys;
    if (const auto m = keyEquals.match(criterion); m.hasMatch() && m.captured(1).compare(m_keyField, Qt::CaseInsensitive) == 0) {
        keys.insert(m.captured(2).toLongLong());
    } else {
        ResultSet rs;
        if (!m_connection->query(QStringLiteral("SELECT [%1] FROM [%2] WHERE %3").arg(m_keyField, m_table, criterion), rs))
            return false;
        for (const auto &r : std::as_const(rs.rows))
            keys.insert(r.value(0).toLongLong());
    }
    for (int i = m_rows.size() - 1; i >= 0; --i) {
        if (keys.contains(m_rows[i].value(keyColumn).toLongLong())) {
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
    connect(source, &DataSource::rowsReset, this, &DataSourceModel::reset);
    reset();
}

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
        for (const QString &f : std::as_const(m_fields))
            m_map << m_source->fieldIndex(f);
    }
    endResetModel();
}

int DataSourceModel::rowCount(const QModelIndex &parent) const
{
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
    const QVariant v = m_source->rows()[index.row()].value(col);
    const FieldKind kind = m_source->columns()[col].kind;
    if (role == Qt::CheckStateRole && kind == FieldKind::Bool)
        return v.toBool() ? Qt::Checked : Qt::Unchecked;
    if (role == Qt::TextAlignmentRole)
        return (kind == FieldKind::Double || kind == FieldKind::Long || kind == FieldKind::Key)
                   ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                   : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    if (role == Qt::EditRole)
        return v;
    if (role != Qt::DisplayRole || v.isNull())
        return {};
    switch (kind) {
    case FieldKind::Bool:
        return {};
    case FieldKind::Date:
        return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case FieldKind::Time:
        return v.toTime().toString(QStringLiteral("HH.mm"));
    case FieldKind::Double:
        return QLocale().toString(v.toDouble(), 'f', 2);
    default:
        return v;
    }
}

QVariant DataSourceModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    if (section < m_headers.size())
        return m_headers[section];
    const int col = m_map.value(section, -1);
    return col >= 0 ? QVariant(m_source->columns()[col].name) : QVariant();
}
