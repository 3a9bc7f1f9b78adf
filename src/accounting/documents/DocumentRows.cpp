#include "accounting/documents/DocumentRows.h"

#include <QDate>

#include "accounting/PersonDownPayments.h"
#include "archive/Connection.h"

namespace accounting {

namespace {

// The line fields of tblRighe and tblPrestazioni, in LineValues order from value 0 to 9.
const QString LineFields = QStringLiteral("[IDVoceDiListino], [sCodiceInterno], [sDescrizione], [dPrezzo], [dQuantita], "
                                          "[dTotale], [sCodiceABarre], [IDUnitaDiMisura], [IDAliquotaIVA], [sNote]");

// The indexes follow LineFields, so a field added or moved there must be changed here too. A NULL
// column becomes 0 or an empty string.
LineValues lineFrom(const QVector<QVariant> &row)
{
    LineValues l;
    l.itemKey = row.value(0).toInt();
    l.internalCode = row.value(1).toString();
    l.description = row.value(2).toString();
    l.price = row.value(3).toDouble();
    l.quantity = row.value(4).toDouble();
    l.total = row.value(5).toDouble();
    l.barcode = row.value(6).toString();
    l.unitKey = row.value(7).toInt();
    l.vatKey = row.value(8).toInt();
    l.notes = row.value(9).toString();
    return l;
}

} // namespace

QList<DocumentLine> readDocumentLines(Connection &c, qint32 document)
{
    QList<DocumentLine> out;
    ResultSet rs;
    if (document <= 0
        || !c.query(QStringLiteral("SELECT ") + LineFields + QStringLiteral(" FROM [tblRighe] WHERE [IDDocumentoFiscale] = ? "
                                                                          "ORDER BY [IDRiga]"),
                    rs, {document}))
        return out;
    for (const QVector<QVariant> &row : std::as_const(rs.rows))
        out << DocumentLine{lineFrom(row), 0};
    return out;
}

QList<DownPaymentValues> readDocumentDownPayments(Connection &c, qint32 document)
{
    if (document <= 0)
        return {};
    return readDownPayments(c, QStringLiteral("[IDDocumentoFiscale] = ?"), {document}, QStringLiteral("[IDAcconto]"));
}

qint32 proposedCollaborator(Connection &c, qint32 holder, const QDate &day)
{
    if (holder <= 0 || !day.isValid())
        return 0;
    ResultSet rs;
    if (!c.query(QStringLiteral("SELECT [a].[IDUtente] FROM [tblAppuntamenti] AS [a] INNER JOIN [tblAnagrafiche] AS [p] "
                                "ON [p].[IDAnagrafica] = [a].[IDUtente] WHERE [a].[IDPaziente] = ? AND [a].[dtData] <= ? "
                                "AND [p].[IDCategoria] = 4 ORDER BY [a].[dtData] DESC, [a].[sOra] DESC, [a].[IDAppuntamento] DESC"),
                 rs, {holder, day})
        || rs.rows.isEmpty())
        return 0;
    return rs.rows.first().value(0).toInt();
}

QList<DocumentLine> readOpenTreatments(Connection &c, qint32 holder)
{
    QList<DocumentLine> out;
    ResultSet rs;
    if (holder <= 0
        || !c.query(QStringLiteral("SELECT ") + LineFields + QStringLiteral(", [IDPrestazione] FROM [tblPrestazioni] "
                                                                          "WHERE [IDPaziente] = ? AND [bFatturato] = False "
                                                                          "ORDER BY [IDPrestazione]"),
                    rs, {holder}))
        return out;
    // The treatment's key is selected after the ten shared fields, hence index 10. A save uses
    // this link to mark the treatment as invoiced.
    for (const QVector<QVariant> &row : std::as_const(rs.rows))
        out << DocumentLine{lineFrom(row), row.value(10).toInt()};
    return out;
}

QList<DownPaymentValues> readOpenDownPayments(Connection &c, qint32 holder, bool forDownPaymentDocument)
{
    if (holder <= 0)
        return {};
    QString where = QStringLiteral("[IDAnagrafica] = ? AND [bFatturato] = False");
    if (forDownPaymentDocument)
        where += QStringLiteral(" AND ([IDPerAcconto] = 0 OR [IDPerAcconto] IS NULL)");
    return readDownPayments(c, where, {holder}, QStringLiteral("[IDAcconto]"));
}

QHash<qint32, double> readVatRates(Connection &c, bool *ok)
{
    QHash<qint32, double> rates;
    ResultSet rs;
    const bool read = c.query(QStringLiteral("SELECT [IDAliquotaIVA], [dPercentuale] FROM [tblAliquoteIVA]"), rs);
    // An empty hash can mean an empty table or a failed read; only `ok` tells them apart, and a
    // save stops on the second.
    if (ok)
        *ok = read;
    if (read)
        for (const QVector<QVariant> &row : std::as_const(rs.rows))
            rates.insert(row.value(0).toInt(), row.value(1).toDouble());
    return rates;
}

// Each part is trimmed before it is tested, so one made of spaces counts as empty. Postcode
// "00100", city "Roma" and province "RM" give the line "00100 Roma (RM)"; without the city it is
// "00100 (RM)", with no double space.
QString addressBlock(const QString &address, const QString &postcode, const QString &city, const QString &province,
                     const QString &vatNumber, const QString &taxCode)
{
    QStringList place;
    for (const QString &part : {postcode.trimmed(), city.trimmed()})
        if (!part.isEmpty())
            place << part;
    // Tested apart from the other two, since the brackets would make an empty province look
    // filled.
    if (!province.trimmed().isEmpty())
        place << QLatin1Char('(') + province.trimmed() + QLatin1Char(')');
    QStringList fiscal;
    for (const QString &part : {vatNumber.trimmed(), taxCode.trimmed()})
        if (!part.isEmpty())
            fiscal << part;
    QStringList lines;
    for (const QString &line : {address.trimmed(), place.join(QLatin1Char(' ')), fiscal.join(QStringLiteral(" - "))})
        if (!line.isEmpty())
            lines << line;
    return lines.join(QStringLiteral("\r\n"));
}

QString holderAddress(Connection &c, qint32 holder)
{
    ResultSet rs;
    if (holder <= 0
        || !c.query(QStringLiteral("SELECT [sIndirizzo], [sCap], [sCitta], [sProvincia], [sPartitaIVA], [sCodiceFiscale] "
                                   "FROM [tblAnagrafiche] WHERE [IDAnagrafica] = ?"),
                    rs, {holder})
        || rs.rows.isEmpty())
        return QString();
    // The checks above end with the test for no rows, so first() has a row to return.
    const QVector<QVariant> &r = rs.rows.first();
    return addressBlock(r.value(0).toString(), r.value(1).toString(), r.value(2).toString(), r.value(3).toString(),
                        r.value(4).toString(), r.value(5).toString());
}

QString holderNamesSource()
{
    return QStringLiteral("SELECT [IDAnagrafica], [sCognomeRS], [sNome] FROM [tblAnagrafiche]");
}

bool releaseDocumentChildren(Connection &connection, qint32 document)
{
    const QVariant final = connection.scalar(QStringLiteral("SELECT [bDefinitivo] FROM [tblDocumentiFiscali] WHERE [IDDocumentoFiscale] = ?"),
                                             {document});
    if (connection.lastError() != ArchiveError::None || final.toBool())
        return false;
    return connection.execute(QStringLiteral("UPDATE [tblAcconti] SET [IDDocumentoFiscale] = 0, [bFatturato] = False "
                                             "WHERE [IDDocumentoFiscale] = ?"),
                              {document})
           && connection.execute(QStringLiteral("UPDATE [tblPrestazioni] SET [IDDocumentoFiscale] = 0, [bFatturato] = False "
                                                "WHERE [IDDocumentoFiscale] = ?"),
                                 {document})
           && connection.execute(QStringLiteral("DELETE FROM [tblRighe] WHERE [IDDocumentoFiscale] = ?"), {document});
}

} // namespace accounting
