/*
 * Two look-ups on the archive, both by equality with bound parameters. Rows are ordered by key, so
 * among duplicates the one with the lowest key is returned. A failed query and an empty result
 * give the same answer, none.
 */
#include "registry/people/PersonLookups.h"

#include "archive/Connection.h"

namespace registry {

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
    if (!c.query(QStringLiteral("SELECT [sCodiceInterno], [sCognomeRS], [sNome], [sIndirizzo], [sCap], [sCitta] "
                                "FROM [tblAnagrafiche] WHERE [sCognomeRS] = ? AND [sNome] = ? ORDER BY [IDAnagrafica]"),
                 rs, {surname, name})
        || rs.rows.isEmpty())
        return std::nullopt;
    // The members are filled by position, so the SELECT list must keep the order in which Namesake
    // declares them.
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

} // namespace registry
