#include "pricelist/ItemPrint.h"

#include "archive/DataSource.h"

namespace pricelist {

QVariantHash itemPrintColumns(const DataSource &items, int row, bool withStock, const ItemPrintNames &names)
{
    auto value = [&items, row](const char *field) { return items.rowValue(row, QString::fromLatin1(field)); };
    const QVariant key = value("IDVoceDiListino");
    const qint32 vatKey = value("IDAliquotaIVA").toInt();
    QVariantHash out{{QStringLiteral("ID"), key},
                     {QStringLiteral("Codice"), key},
                     {QStringLiteral("CodiceInterno"), value("sCodiceInterno")},
                     {QStringLiteral("CodiceABarre"), value("sCodiceABarre")},
                     {QStringLiteral("Descrizione"), value("sDescrizione")},
                     {QStringLiteral("Classe"), names.classes.value(value("IDClasse").toInt())},
                     {QStringLiteral("UnitaDiMisura"), names.units.value(value("IDUnitaDiMisura").toInt())},
                     {QStringLiteral("AliquotaIVA"), names.vatPercents.value(vatKey, 0.0)},
                     {QStringLiteral("DescrizioneIVA"), names.vatRates.value(vatKey)},
                     {QStringLiteral("Prezzo"), value("dPrezzo").toDouble()},
                     {QStringLiteral("Immagine"), value("sImmagine")},
                     {QStringLiteral("Data"), QVariant()},
                     {QStringLiteral("Quantita"), 0},
                     {QStringLiteral("Totale"), 0},
                     {QStringLiteral("Note"), 0}};
    double held = 0;
    for (int n = 1; n <= 3; ++n) {
        const double stock = withStock ? items.rowValue(row, QStringLiteral("dScorta%1").arg(n)).toDouble() : 0;
        out.insert(QStringLiteral("Scorta%1").arg(n), stock);
        held += stock;
    }
    out.insert(QStringLiteral("Minima"), withStock ? value("dMinima").toDouble() : 0.0);
    out.insert(QStringLiteral("Situazione"), held);
    return out;
}

} // namespace pricelist
