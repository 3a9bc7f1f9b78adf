#include "pricelist/MacroPrint.h"

#include "archive/Connection.h"
#include "archive/VatRates.h"

namespace pricelist {

QList<QVariantHash> macroPrintRows(Connection &connection, const QVector<LineValues> &lines)
{
    QList<QVariantHash> rows;
    const QHash<qint32, QString> rateNames = vatrates::labels(vatrates::readAll(connection));
    for (const LineValues &line : lines) {
        const double rate = connection.scalar(QStringLiteral("SELECT [dPercentuale] FROM [tblAliquoteIVA] WHERE [IDAliquotaIVA] = ?"),
                                              {line.vatKey}).toDouble();
        const QString unit = connection.scalar(QStringLiteral("SELECT [sAbbreviazione] FROM [tblUnitaDiMisura] "
                                                              "WHERE [IDUnitaDiMisura] = ?"),
                                               {line.unitKey}).toString();
        QVariantHash row{{QStringLiteral("ID"), line.itemKey},
                         {QStringLiteral("Codice"), line.itemKey},
                         {QStringLiteral("CodiceInterno"), line.internalCode},
                         {QStringLiteral("CodiceABarre"), line.barcode},
                         {QStringLiteral("Descrizione"), line.description},
                         {QStringLiteral("Classe"), QString()},
                         {QStringLiteral("UnitaDiMisura"), unit},
                         {QStringLiteral("AliquotaIVA"), rate},
                         {QStringLiteral("DescrizioneIVA"), rateNames.value(line.vatKey)},
                         {QStringLiteral("Prezzo"), line.price},
                         {QStringLiteral("Immagine"), QString()},
                         {QStringLiteral("Data"), QVariant()},
                         {QStringLiteral("Quantita"), line.quantity},
                         {QStringLiteral("Totale"), line.total},
                         {QStringLiteral("Note"), QString()}};
        for (const char *stock : {"Scorta1", "Scorta2", "Scorta3", "Minima", "Situazione"})
            row.insert(QString::fromLatin1(stock), 0);
        rows.append(row);
    }
    return rows;
}

} // namespace pricelist
