/*
 * Reads and writes macros and their lines through one Connection, and repeats a macro's lines for
 * a receiver. The searches for a single macro end in first(), which turns the top row into a
 * Macro. save() writes the macro's row and then calls writeLines() inside its own transaction, so
 * both must succeed before anything is kept. The free functions work apart from the archive:
 * fnRepeatCount() reads a typed quantity, and fnDropLines() hands over what fnRepeatLines()
 * builds.
 */
#include "pricelist/MacroStore.h"

#include "archive/ArchiveHelpers.h"
#include "archive/Connection.h"
#include "base/Values.h"

#include <cmath>

namespace pricelist {

MacroStore::MacroStore(Connection &connection) : m_connection(connection) {}

namespace {

Macro macroOf(const ResultSet &rs, int row)
{
    Macro macro;
    macro.key = rs.value(row, QStringLiteral("IDMacro")).toInt();
    macro.internalCode = rs.value(row, QStringLiteral("sCodiceInterno")).toString();
    macro.barcode = rs.value(row, QStringLiteral("sCodiceABarre")).toString();
    macro.description = rs.value(row, QStringLiteral("sDescrizione")).toString();
    macro.notes = rs.value(row, QStringLiteral("sNote")).toString();
    return macro;
}

} // namespace

// A failed query and an empty result both come back as nothing; callers cannot tell them apart.
std::optional<Macro> MacroStore::first(const QString &sql, const QVariantList &params) const
{
    ResultSet rs;
    if (!m_connection.query(sql, rs, params) || rs.rows.isEmpty())
        return std::nullopt;
    return macroOf(rs, 0);
}

std::optional<Macro> MacroStore::find(qint32 key) const
{
    if (key <= 0)
        return std::nullopt;
    return first(QStringLiteral("SELECT * FROM [tblMacro] WHERE [IDMacro] = ?"), {key});
}

std::optional<Macro> MacroStore::findByInternalCode(const QString &text) const
{
    return findByCode(QStringLiteral("sCodiceInterno"), text);
}

std::optional<Macro> MacroStore::findByBarcode(const QString &text) const
{
    return findByCode(QStringLiteral("sCodiceABarre"), text);
}

// Two statements are tried: equality first, then a prefix search. With codes 12 and 123 stored, 12
// finds 12, while 1 has no equal and gives 12 as the first in code order.
std::optional<Macro> MacroStore::findByCode(const QString &field, const QString &text) const
{
    const QString code = text.trimmed();
    if (code.isEmpty())
        return std::nullopt;
    // The column name is joined into the SQL because a placeholder can stand only for a value; the
    // callers pass two fixed names.
    const QString column = QLatin1Char('[') + field + QLatin1Char(']');
    if (auto exact = first(QStringLiteral("SELECT * FROM [tblMacro] WHERE ") + column + QStringLiteral(" = ? ORDER BY [IDMacro] LIMIT 1"), {code}))
        return exact;
    // The text sits inside a quoted literal with the * wildcard after it, so it goes through
    // fnSqlLike() instead of being bound.
    return first(QStringLiteral("SELECT * FROM [tblMacro] WHERE ") + column + QStringLiteral(" LIKE '") + fnSqlLike(code)
                     + QStringLiteral("*' ORDER BY ") + column + QStringLiteral(", [IDMacro] LIMIT 1"),
                 {});
}

QVector<Macro> MacroStore::all(bool *ok) const
{
    QVector<Macro> out;
    ResultSet rs;
    const bool read = m_connection.query(QStringLiteral("SELECT * FROM [tblMacro] ORDER BY [sDescrizione], [IDMacro]"), rs);
    // An empty list alone does not tell an empty table from a failed read, so ok carries the
    // outcome.
    if (ok)
        *ok = read;
    for (int r = 0; read && r < rs.rows.size(); ++r)
        out << macroOf(rs, r);
    return out;
}

QVector<LineValues> MacroStore::lines(qint32 macroKey, bool *ok) const
{
    QVector<LineValues> out;
    ResultSet rs;
    const bool read = m_connection.query(QStringLiteral("SELECT * FROM [tblVociAssociate] WHERE [IDMacro] = ? ORDER BY [IDVoceAssociata]"), rs, {macroKey});
    if (ok)
        *ok = read;
    for (int r = 0; read && r < rs.rows.size(); ++r) {
        LineValues line;
        line.itemKey = rs.value(r, QStringLiteral("IDVoceDiListino")).toInt();
        line.internalCode = rs.value(r, QStringLiteral("sCodiceInterno")).toString();
        line.description = rs.value(r, QStringLiteral("sDescrizione")).toString();
        line.price = rs.value(r, QStringLiteral("dPrezzo")).toDouble();
        line.quantity = rs.value(r, QStringLiteral("dQuantita")).toDouble();
        // The total is taken as stored, not worked out again from price and quantity.
        line.total = rs.value(r, QStringLiteral("dTotale")).toDouble();
        line.barcode = rs.value(r, QStringLiteral("sCodiceABarre")).toString();
        line.unitKey = rs.value(r, QStringLiteral("IDUnitaDiMisura")).toInt();
        line.vatKey = rs.value(r, QStringLiteral("IDAliquotaIVA")).toInt();
        line.notes = rs.value(r, QStringLiteral("sNote")).toString();
        out << line;
    }
    return out;
}

bool MacroStore::writeLines(qint32 macroKey, const QVector<LineValues> &lines)
{
    if (macroKey <= 0)
        return false;
    // Nested in save()'s transaction when called from there. Each return false below leaves before
    // commit(), so the delete does not stand without all the new lines.
    Transaction tx(m_connection);
    if (!tx.isActive() || !m_connection.execute(QStringLiteral("DELETE FROM [tblVociAssociate] WHERE [IDMacro] = ?"), {macroKey}))
        return false;
    for (const LineValues &line : lines) {
        // Asked for again on each pass, after the line before was inserted, so that row is already
        // in the table.
        const qint32 key = fnNextKey(m_connection, QStringLiteral("tblVociAssociate"));
        if (key <= 0)
            return false;
        if (!m_connection.execute(QStringLiteral("INSERT INTO [tblVociAssociate] ([IDVoceAssociata], [IDMacro], [IDVoceDiListino], "
                                                 "[sCodiceInterno], [sDescrizione], [dPrezzo], [dQuantita], [dTotale], [sCodiceABarre], "
                                                 "[IDUnitaDiMisura], [IDAliquotaIVA], [sNote]) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                                  {key, macroKey, line.itemKey, line.internalCode, line.description, line.price, line.quantity,
                                   line.total, line.barcode, line.unitKey, line.vatKey, line.notes}))
            return false;
    }
    return tx.commit();
}

qint32 MacroStore::save(const Macro &macro, const QVector<LineValues> &lines)
{
    Transaction tx(m_connection);
    if (!tx.isActive())
        return 0;
    qint32 key = macro.key;
    // Shared by both statements: the insert puts the key in front, the update puts it last, where
    // its WHERE placeholder stands. Their column order must match this list.
    const QVariantList fields{macro.internalCode, macro.barcode, macro.description, macro.notes};
    if (key <= 0) {
        key = fnNextKey(m_connection, QStringLiteral("tblMacro"));
        if (key <= 0
            || !m_connection.execute(QStringLiteral("INSERT INTO [tblMacro] ([IDMacro], [sCodiceInterno], [sCodiceABarre], [sDescrizione], "
                                                    "[sNote]) VALUES (?, ?, ?, ?, ?)"),
                                     QVariantList{key} + fields))
            return 0;
    } else if (!m_connection.execute(QStringLiteral("UPDATE [tblMacro] SET [sCodiceInterno] = ?, [sCodiceABarre] = ?, [sDescrizione] = ?, "
                                                    "[sNote] = ? WHERE [IDMacro] = ?"),
                                     fields + QVariantList{key})
               || m_connection.changedRows() == 0) {
        return 0; // refused, or another workstation deleted the macro: its lines are not written alone
    }
    // writeLines() commits its own nested level first; the macro and its lines are kept only when
    // this outer commit succeeds too.
    if (!writeLines(key, lines) || !tx.commit())
        return 0;
    return key;
}

// The && chain stops at the first failure, so commit() is reached only after both deletes ran.
// Unlike save(), it does not look at the number of changed rows.
bool MacroStore::remove(qint32 macroKey)
{
    Transaction tx(m_connection);
    return tx.isActive() && m_connection.execute(QStringLiteral("DELETE FROM [tblMacro] WHERE [IDMacro] = ?"), {macroKey})
        && m_connection.execute(QStringLiteral("DELETE FROM [tblVociAssociate] WHERE [IDMacro] = ?"), {macroKey}) && tx.commit();
}

QVector<LineValues> fnRepeatLines(const QVector<LineValues> &lines, int times)
{
    QVector<LineValues> out;
    if (times < 1)
        return out;
    out.reserve(lines.size() * times);
    for (LineValues line : lines) {
        line.rowKey.clear();
        for (int i = 0; i < times; ++i)
            out << line;
    }
    return out;
}

int fnDropLines(const QVector<LineValues> &lines, int times, LineReceiver &owner)
{
    int taken = 0;
    for (const LineValues &line : fnRepeatLines(lines, times)) {
        // Lines taken before a refusal stay with the owner; nothing is taken back.
        if (!owner.fnAddItem(line))
            break;
        ++taken;
    }
    return taken;
}

int fnRepeatCount(const QString &quantity)
{
    bool ok = false;
    const double n = values::parseNumber(quantity, &ok);
    // A NaN is not below 1, so it needs its own test before the conversion to int.
    if (!ok || !std::isfinite(n) || n < 1)
        return 0;
    // The cap comes before the cast, since converting a double too large for int is undefined. 2.7
    // gives 2, and 5000000 gives 999999.
    return n >= 1e6 ? 999999 : int(n); // the field holds at most six digits
}

} // namespace pricelist
