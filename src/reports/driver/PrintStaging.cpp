#include "reports/driver/PrintStaging.h"

#include "base/AppSettings.h"
#include "base/Values.h"
#include "archive/Archive.h"
#include "archive/Schema.h"
#include "archive/SqlDialect.h"
#include "reports/engine/ReportValue.h"
#include "core/Clock.h"

#include <QDateTime>
#include <QSet>

namespace reports {

namespace {

// The practice fields copied from the archive's first tblAzienda row into the print header.
const char *const kPracticeFields[][2] = {
    {"IDAzienda", "ID"},         {"sCognomeRS", "CognomeRS"},   {"sNome", "Nome"},
    {"sIndirizzo", "Indirizzo"}, {"sCitta", "Citta"},           {"sCap", "Cap"},
    {"sProvincia", "Provincia"}, {"sTelefono", "Telefono"},     {"sTelefax", "Telefax"},
    {"sCellulare", "Cellulare"}, {"sEMail", "EMail"},           {"sSitoWeb", "SitoWeb"},
    {"sCodiceFiscale", "CodiceFiscale"}, {"sPartitaIVA", "PartitaIVA"}, {"sCCIAA", "CCIAA"},
    {"sRegistroIVA", "RegistroIVA"},
};

QString quoted(const QString &name) { return QLatin1Char('[') + name + QLatin1Char(']'); }


// Blank text counts as empty, so "  " is stored as null. The number 0 and the value false are not
// empty and are stored.
bool isEmptyValue(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return true;
    if (v.typeId() == QMetaType::QString)
        return v.toString().trimmed().isEmpty();
    return false;
}

QDate dateOf(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::QDate: return v.toDate();
    case QMetaType::QDateTime: return v.toDateTime().date();
    case QMetaType::QString: {
        const QString s = v.toString().trimmed();
        if (const QDate d = values::parseDate(s); d.isValid())
            return d;
        bool read = false;
        const double day = values::readNumber(s, &read);
        if (read)
            return dateTimeFromDayNumber(day).date();
        return {};
    }
    default: {
        bool ok = false;
        const double day = v.toDouble(&ok);
        return ok ? dateTimeFromDayNumber(day).date() : QDate();
    }
    }
}

// `value` as the field of kind `kind` stores it; a null QVariant for an empty or unusable value.
QVariant storedValue(const QVariant &value, FieldKind kind)
{
    if (isEmptyValue(value))
        return {};
    switch (kind) {
    case FieldKind::Key:
    case FieldKind::Long: {
        if (value.typeId() == QMetaType::Bool)
            return value.toBool() ? 1 : 0;
        bool ok = false;
        const qlonglong n = value.toLongLong(&ok);
        if (ok)
            return n;
        bool read = false;
        const double d = values::readNumber(value.toString(), &read);
        return read ? QVariant(qlonglong(qRound64(d))) : QVariant();
    }
    case FieldKind::Double: {
        if (value.typeId() == QMetaType::QString) {
            bool read = false;
            const double d = values::readNumber(value.toString(), &read);
            return read ? QVariant(d) : QVariant();
        }
        bool ok = false;
        const double d = value.toDouble(&ok);
        return ok ? QVariant(d) : QVariant();
    }
    case FieldKind::Date: {
        const QDate d = dateOf(value);
        return d.isValid() ? QVariant(d) : QVariant();
    }
    case FieldKind::Time: {
        if (value.typeId() == QMetaType::QTime)
            return value;
        if (value.typeId() == QMetaType::QDateTime)
            return value.toDateTime().time();
        const QTime t = values::parseTime(value.toString());
        return t.isValid() ? QVariant(t) : QVariant();
    }
    case FieldKind::Bool:
        return value.toBool();
    case FieldKind::Text:
    case FieldKind::Memo:
        if (value.typeId() == QMetaType::QDate)
            return values::formatDate(value.toDate());
        return value.toString();
    }
    return value;
}

// A header date slot: the date value 1 stands for today.
QVariant headerDate(const QVariant &value)
{
    if (isEmptyValue(value))
        return {};
    const int type = value.typeId();
    if (type != QMetaType::QDate && type != QMetaType::QDateTime && type != QMetaType::QString) {
        bool ok = false;
        const double day = value.toDouble(&ok);
        if (ok && day == 1.0)
            return core::Clock::today();
    } else if (type == QMetaType::QString && value.toString().trimmed() == QLatin1String("1")) {
        return core::Clock::today();
    }
    return storedValue(value, FieldKind::Date);
}

// Gives null for a table that is not in the print schema. The staging methods check this before
// they build SQL and then use the name from the definition, not the caller's text.
const TableDef *printTable(const QString &table)
{
    return schema::findTable(schema::printTables(), table);
}

// Values are bound by position, so `fields` and `values` must have the same length and order.
bool insertRow(Connection &c, const TableDef &def, const QStringList &fields, const QVariantList &values)
{
    QStringList names, marks;
    for (const QString &f : fields) {
        names << quoted(f);
        marks << QStringLiteral("?");
    }
    return c.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                         .arg(quoted(def.name), names.join(QLatin1String(", ")), marks.join(QLatin1String(", "))),
                     values);
}

} // namespace

QString fnAppCopyright(const QDate &printDay)
{
    return QStringLiteral("\u00a9 %1 Clinora 5 \u2014 software gestionale per studi odontoiatrici").arg(printDay.year());
}

QString fnPrintTableSource(const QString &table)
{
    return QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(quoted(table));
}

// ---- PrintStaging ----------------------------------------------------------------------------------

PrintStaging::PrintStaging() : PrintStaging(archive::openPrintArchive()) {}

// The delegated constructor has no error text to keep when there is no connection, so the reason
// the archive did not open is taken over here.
PrintStaging::PrintStaging(const archive::OpenResult &open) : PrintStaging(open.connection)
{
    if (!open.connection)
        m_error = open.errorText;
}

PrintStaging::PrintStaging(ConnectionPtr connection) : m_connection(std::move(connection))
{
    if (!m_connection)
        return;
    m_tx = std::make_unique<Transaction>(*m_connection);
    // Without an active transaction m_tx is dropped, which makes isOpen() false; the staging
    // methods and commit() then return false without touching the archive.
    if (!m_tx->isActive()) {
        m_error = m_connection->lastErrorText();
        m_tx.reset();
    }
}

// Defined here, where Transaction is a complete type, as the unique_ptr needs. m_tx is declared
// after m_connection and so is destroyed first, while the connection is still held.
PrintStaging::~PrintStaging() = default;

// Keeps the text of the first failure, since later ones are often only its consequence. The
// constant false lets callers write "ok || failedWith(c)".
bool PrintStaging::failedWith(Connection &c)
{
    if (!m_failed)
        m_error = c.lastErrorText();
    m_failed = true;
    return false;
}

// Can succeed once: the transaction is dropped on every path, after which isOpen() is false and a
// second call returns false.
bool PrintStaging::commit()
{
    if (!m_tx)
        return false;
    if (m_failed) {
        // Half a print is no print: everything staged goes.
        m_tx.reset();
        return false;
    }
    const bool ok = m_tx->commit();
    if (!ok)
        m_error = m_connection->lastErrorText();
    m_tx.reset();
    return ok;
}

bool PrintStaging::stageHeader(bool clear, const std::array<double, 6> &numbers, const std::array<QString, 6> &texts,
                               const std::array<QVariant, 6> &dates, int pageCount)
{
    const TableDef *def = printTable(QString::fromLatin1(printtable::Azienda));
    if (!def || !isOpen())
        return false;

    // The practice: the first account of the archive, whoever is logged in.
    archive::OpenResult source = archive::openArchive(OpenMode::ReadOnly);
    if (!source.connection)
        return false;
    ResultSet practice;
    if (!source.connection->query(QStringLiteral("SELECT * FROM [tblAzienda] ORDER BY [IDAzienda]"), practice))
        return false;

    QVariantHash row;
    for (const auto &pair : kPracticeFields) {
        const QString from = QString::fromLatin1(pair[0]);
        row.insert(QString::fromLatin1(pair[1]), practice.rows.isEmpty() ? QVariant() : practice.value(0, from));
    }
    if (row.value(QStringLiteral("ID")).isNull())
        row.insert(QStringLiteral("ID"), 0);
    row.insert(QStringLiteral("AppTitle"), QString::fromLatin1(settings::AppTitle));
    row.insert(QStringLiteral("AppCopyright"), fnAppCopyright(core::Clock::today()));
    row.insert(QStringLiteral("nPagine"), pageCount);
    if (clear) {
        for (int i = 0; i < 6; ++i) {
            const QString n = QString::number(i + 1);
            row.insert(QLatin1String("numField") + n, numbers[i]);
            row.insert(QLatin1String("strField") + n, texts[i]);
            row.insert(QLatin1String("dtField") + n, headerDate(dates[i]));
        }
    }

    QStringList fields;
    QVariantList values;
    for (auto it = row.cbegin(); it != row.cend(); ++it) {
        const FieldDef *f = def->field(it.key());
        if (!f)
            return false;
        fields << f->name;
        values << (f->name.startsWith(QLatin1String("dtField")) ? it.value() : storedValue(it.value(), f->kind));
    }

    Connection &c = *m_connection;
    bool ok = false;
    if (clear) {
        ok = c.execute(QStringLiteral("DELETE FROM [tblAzienda]")) && insertRow(c, *def, fields, values);
    } else {
        ResultSet current;
        if (!c.query(QStringLiteral("SELECT rowid FROM [tblAzienda] ORDER BY rowid"), current))
            return failedWith(c);
        if (current.rows.isEmpty()) {
            ok = insertRow(c, *def, fields, values);
        } else {
            QStringList sets;
            for (const QString &f : fields)
                sets << quoted(f) + QStringLiteral(" = ?");
            values << current.rows.first().value(0);
            ok = c.execute(QStringLiteral("UPDATE [tblAzienda] SET %1 WHERE rowid = ?").arg(sets.join(QLatin1String(", "))),
                           values);
        }
    }
    return ok || failedWith(c);
}

bool PrintStaging::stageHeader(bool clear, const HeaderValues &values, int pageCount)
{
    return stageHeader(clear, values.numbers, values.texts, values.dates, pageCount);
}

bool PrintStaging::stageRow(const QString &table, bool clear, const QVariantList &values)
{
    const TableDef *def = printTable(table);
    // The header table is refused here because its single row is written by stageHeader().
    if (!def || def->name.compare(QLatin1String(printtable::Azienda), Qt::CaseInsensitive) == 0
        || values.size() > def->fields.size() || !isOpen())
        return false;
    QVariantList stored;
    stored.reserve(def->fields.size());
    // value(i) gives an empty QVariant past the end of the list, so three values for a table of
    // five fields store null in the last two.
    for (int i = 0; i < def->fields.size(); ++i)
        stored << storedValue(values.value(i), def->fields[i].kind);
    // Both the given and the converted ID are checked: blank text fails the first test, and text
    // that is no number fails the second when the field is a Key. An ID of 0 passes.
    const bool hasId = !values.isEmpty() && !isEmptyValue(values.first()) && !stored.first().isNull();

    Connection &c = *m_connection;
    // Emptying comes before the ID check, so a refused first row still removes the rows of an
    // earlier print.
    if (clear && !clearTable(def->name))
        return false;
    if (!hasId)
        return false;
    // The statement names every field of the table, so its text is the same for each row and is
    // built only once per table.
    QString &sql = m_insertSql[def->name];
    if (sql.isEmpty()) {
        QStringList names, marks;
        for (const FieldDef &f : def->fields) {
            names << quoted(f.name);
            marks << QStringLiteral("?");
        }
        sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(quoted(def->name), names.join(QLatin1String(", ")), marks.join(QLatin1String(", ")));
    }
    // A row the engine refuses (a key staged twice) fails the whole staging.
    return c.execute(sql, stored) || failedWith(c);
}

bool PrintStaging::stageRow(const QString &table, bool clear, const QVariantHash &values)
{
    const TableDef *def = printTable(table);
    if (!def)
        return false;
    // One null for each field, so that a name left out ends up as null. If ID is left out, the
    // list version refuses the row.
    QVariantList ordered;
    for (int i = 0; i < def->fields.size(); ++i)
        ordered << QVariant();
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const int i = def->fieldIndex(it.key());
        // An unknown name returns before the list version is called, so the table is not emptied
        // even with `clear`, and m_failed stays unset.
        if (i < 0) {
            qWarning("fnStageRow: %s has no field %s", qPrintable(def->name), qPrintable(it.key()));
            return false;
        }
        ordered[i] = it.value();
    }
    return stageRow(table, clear, ordered);
}

bool PrintStaging::clearTable(const QString &table)
{
    const TableDef *def = printTable(table);
    if (!def || !isOpen())
        return false;
    // A refused DELETE marks the whole staging as failed, so rows are not committed beside those
    // of an earlier print.
    return m_connection->execute(QStringLiteral("DELETE FROM %1").arg(quoted(def->name))) || failedWith(*m_connection);
}

// Needs a connection without an open transaction, since it starts its own. After the first refused
// DELETE the remaining tables are skipped and the commit is not reached, so the transaction ends
// uncommitted.
bool PrintStaging::clearAll(Connection &connection)
{
    Transaction tx(connection);
    bool ok = tx.isActive();
    for (const TableDef &t : schema::printTables())
        ok = ok && connection.execute(QStringLiteral("DELETE FROM %1").arg(quoted(t.name)));
    return ok && tx.commit();
}

// ---- one step, one transaction ----------------------------------------------------------------------

bool fnStageHeader(bool clear, const std::array<double, 6> &numbers, const std::array<QString, 6> &texts,
                   const std::array<QVariant, 6> &dates, int pageCount)
{
    PrintStaging staging;
    // When staging fails commit() is not called, and the staging rolls back as it is destroyed.
    return staging.stageHeader(clear, numbers, texts, dates, pageCount) && staging.commit();
}

bool fnStageHeader(bool clear, const HeaderValues &values, int pageCount)
{
    return fnStageHeader(clear, values.numbers, values.texts, values.dates, pageCount);
}

bool fnStageRow(const QString &table, bool clear, const QVariantList &values)
{
    PrintStaging staging;
    const bool staged = staging.stageRow(table, clear, values);
    // With `clear` the table is emptied even when the row is refused.
    return staging.commit() && staged;
}

bool fnStageRow(const QString &table, bool clear, const QVariantHash &values)
{
    PrintStaging staging;
    const bool staged = staging.stageRow(table, clear, values);
    // commit() is called first, whatever the row's answer, so that emptying the table is kept when
    // the ID is refused.
    return staging.commit() && staged;
}

bool fnClearPrintTable(const QString &table)
{
    PrintStaging staging;
    return staging.clearTable(table) && staging.commit();
}

} // namespace reports
