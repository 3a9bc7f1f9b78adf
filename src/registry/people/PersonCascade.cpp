/*
 * Clears the rows that hang on a person with a chain of DELETE statements that stops at the first
 * one to fail. It neither opens nor ends a transaction.
 */
#include "registry/people/PersonCascade.h"

#include "archive/Connection.h"

namespace registry {

bool deletePersonRows(Connection &c, qint32 person, bool collaborator)
{
    if (collaborator && !c.execute(QStringLiteral("DELETE FROM [tblAppuntamenti] WHERE [IDUtente] = ?"), {person}))
        return false;
    // X-ray rows name a chart, not a person, so they go first: with the charts already deleted,
    // the subquery would find none and the X-ray rows would stay.
    return c.execute(QStringLiteral("DELETE FROM [tblAcconti] WHERE [IDAnagrafica] = ?"), {person})
           && c.execute(QStringLiteral("DELETE FROM [tblLastre] WHERE [IDCartellaClinica] IN "
                                       "(SELECT [IDCartellaClinica] FROM [tblCartelleCliniche] WHERE [IDPaziente] = ?)"),
                        {person})
           && c.execute(QStringLiteral("DELETE FROM [tblCartelleCliniche] WHERE [IDPaziente] = ?"), {person})
           && c.execute(QStringLiteral("DELETE FROM [tblDiario] WHERE [IDPaziente] = ?"), {person})
           && c.execute(QStringLiteral("DELETE FROM [tblPrescrizioniMediche] WHERE [IDPaziente] = ?"), {person})
           && c.execute(QStringLiteral("DELETE FROM [tblPrestazioni] WHERE [IDPaziente] = ?"), {person});
}

} // namespace registry
