/*
 * Translates one row of the person record set into the column names used by the prints. Both the
 * single-person print and the list print of the registry window start from it; the first then
 * overwrites some entries with the texts on screen.
 */
#include "registry/people/PersonPrint.h"

#include "archive/DataSource.h"

namespace registry {

QVariantHash personPrintColumns(const DataSource &dc, int row)
{
    // The row is addressed by number, so the current position of the record set stays where it is
    // and a caller can loop over the rows.
    auto v = [&](const char *field) { return dc.rowValue(row, QString::fromLatin1(field)); };
    const QVariant key = v("IDAnagrafica");
    // The key fills both ID and Codice. The two empty texts keep their columns present in the row,
    // and a later insert under the same name replaces them.
    return {{QStringLiteral("ID"), key},
            {QStringLiteral("Codice"), key},
            {QStringLiteral("CodiceInterno"), v("sCodiceInterno")},
            {QStringLiteral("Titolo"), QString()},
            {QStringLiteral("Categoria"), QString()},
            {QStringLiteral("CognomeRS"), v("sCognomeRS")},
            {QStringLiteral("Nome"), v("sNome")},
            {QStringLiteral("Indirizzo"), v("sIndirizzo")},
            {QStringLiteral("Citta"), v("sCitta")},
            {QStringLiteral("Cap"), v("sCap")},
            {QStringLiteral("Provincia"), v("sProvincia")},
            {QStringLiteral("Regione"), v("sRegione")},
            {QStringLiteral("Telefono"), v("sTelefono")},
            {QStringLiteral("Telefax"), v("sTelefax")},
            {QStringLiteral("Cellulare"), v("sCellulare")},
            {QStringLiteral("EMail"), v("sEMail")},
            {QStringLiteral("SitoWeb"), v("sSitoWeb")},
            {QStringLiteral("Sesso"), v("sSesso")},
            {QStringLiteral("DataDiNascita"), v("dtDataDiNascita")},
            {QStringLiteral("LuogoDiNascita"), v("sLuogoDiNascita")},
            {QStringLiteral("CodiceFiscale"), v("sCodiceFiscale")},
            {QStringLiteral("PartitaIVA"), v("sPartitaIVA")},
            {QStringLiteral("CCIAA"), v("sCCIAA")},
            {QStringLiteral("RegistroIVA"), v("sRegistroIVA")},
            {QStringLiteral("Note"), v("sNote")}};
}

} // namespace registry
