#include "registry/people/PersonLookups.h"

#include "archive/ArchiveHelpers.h"
#include "archive/Connection.h"

#include <algorithm>

namespace registry {

namespace {

QString inCategory(qint32 category)
{
    return QLatin1String(" WHERE [IDCategoria] = ") + QString::number(category);
}

// Plain character arrays, so that a window's static initialisation may already compose with them.
constexpr char kByName[] = " ORDER BY [sCognomeRS], [sNome]";
constexpr char kByNameAndKey[] = " ORDER BY [sCognomeRS], [sNome], [IDAnagrafica]";
constexpr char kPeople[] = "SELECT * FROM [tblAnagrafiche]";
constexpr char kNames[] = "SELECT [IDAnagrafica], [sCognomeRS], [sNome] FROM [tblAnagrafiche]";

} // namespace

QString peopleSource()
{
    return QLatin1String(kPeople) + QLatin1String(kByName);
}

QString peopleSource(qint32 category)
{
    return QLatin1String(kPeople) + inCategory(category) + QLatin1String(kByName);
}

QString personNamesSource()
{
    return QLatin1String(kNames) + QLatin1String(kByNameAndKey);
}

QString personNamesSource(qint32 category)
{
    return QLatin1String(kNames) + inCategory(category) + QLatin1String(kByNameAndKey);
}

QString peopleWithSurnameSource(const QString &range)
{
    const bool plain = !range.isEmpty() && std::all_of(range.cbegin(), range.cend(), [](QChar c) {
        return c.isLetterOrNumber() || c == QLatin1Char('-');
    });
    const QString pattern = !plain ? QString()
                            : range.size() == 1 ? QLatin1Char('[') + range + QLatin1Char('-') + range + QLatin1Char(']')
                                                : QLatin1Char('[') + range + QLatin1Char(']');
    return QStringLiteral("SELECT * FROM [tblAnagrafiche] WHERE ") + (plain ? QStringLiteral("[sCognomeRS] LIKE '") + pattern + QStringLiteral("*'") : QStringLiteral("1 = 0"))
           + QStringLiteral(" ORDER BY [sCognomeRS]");
}

QString categoriesSource()
{
    return QStringLiteral("SELECT * FROM [tblCategorie] ORDER BY [sDescrizione]");
}

QString titlesSource()
{
    return QStringLiteral("SELECT * FROM [tblTitoli] ORDER BY [sDescrizione]");
}

QString Namesake::detail() const
{
    QString text;
    if (!internalCode.isEmpty())
        text += QLatin1Char('[') + internalCode + QLatin1String("]\n");
    // The separators are added even around empty values: without a postal code the last line
    // begins with a space.
    text += surname + QLatin1Char(' ') + name + QLatin1Char('\n') + address + QLatin1Char('\n') + postalCode
            + QLatin1Char(' ') + town;
    return text;
}

std::optional<Namesake> findNamesake(Connection &c, const QString &surname, const QString &name)
{
    ResultSet rs;
    // A company or a person without a first name stores none (NULL): the same as an empty one typed.
    const QString first = name.trimmed();
    if (!c.query(QStringLiteral("SELECT [sCodiceInterno], [sCognomeRS], [sNome], [sIndirizzo], [sCap], [sCitta] "
                                "FROM [tblAnagrafiche] WHERE [sCognomeRS] = ? AND ([sNome] = ? OR ([sNome] IS NULL AND ? = '')) "
                                "ORDER BY [IDAnagrafica]"),
                 rs, {surname, first, first})
        || rs.rows.isEmpty())
        return std::nullopt;
    const QVector<QVariant> &r = rs.rows.first();
    return Namesake{r.value(0).toString(), r.value(1).toString(), r.value(2).toString(),
                    r.value(3).toString(), r.value(4).toString(), r.value(5).toString()};
}

std::optional<Municipality> findMunicipality(Connection &c, const QString &name)
{
    ResultSet rs;
    if (!c.query(QStringLiteral("SELECT [sComune], [sCap], [sProvincia], [sRegione], [sNazione], [sCodiceCatastale] "
                                "FROM [tblComuni] WHERE [sComune] = ? ORDER BY [IDComune]"),
                 rs, {name})
        || rs.rows.isEmpty())
        return std::nullopt;
    const QVector<QVariant> &r = rs.rows.first();
    // Values stay variants instead of becoming strings, so that the town look-up can tell a
    // missing value from a stored one and skip it.
    return Municipality{r.value(0), r.value(1), r.value(2), r.value(3), r.value(4), r.value(5)};
}

qint32 findPersonKey(Connection &connection, const QString &field, const QVariant &value, bool exact, qint32 category)
{
    const QString text = value.toString().trimmed();
    const TableDef *people = connection.tableDef(QStringLiteral("tblAnagrafiche"));
    const auto declared = [&](const FieldDef &f) { return f.name.compare(field, Qt::CaseInsensitive) == 0; };
    if (text.isEmpty() || !people || std::none_of(people->fields.cbegin(), people->fields.cend(), declared))
        return 0;
    QString sql = QStringLiteral("SELECT [IDAnagrafica] FROM [tblAnagrafiche] WHERE ")
                  + (exact ? QStringLiteral("[%1] = ?").arg(field) : QStringLiteral("[%1] LIKE '%2*'").arg(field, fnSqlLike(text)));
    QVariantList params;
    if (exact)
        params << value;
    if (category != 0) {
        sql += QStringLiteral(" AND [IDCategoria] = ?");
        params << category;
    }
    return connection.scalar(sql + QStringLiteral(" ORDER BY [IDAnagrafica]"), params).toInt();
}

} // namespace registry
