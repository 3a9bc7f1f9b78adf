#include "clinical/chart/ChartCard.h"

namespace clinical {

QString toothName(const char *prefix, int index)
{
    if (index < 0 || index >= kTeeth)
        return QString();
    // Eight teeth to a half-arch: index 10 gives 10 / 8 = 1 and 10 % 8 + 1 = 3, hence "SupSX3"
    // after the prefix.
    return QLatin1String(prefix) + QLatin1String(kHalfArches[index / 8]) + QString::number(index % 8 + 1);
}

QVariantHash ChartCard::printRow() const
{
    const QString blank = QStringLiteral(" ");
    const QString mark = QStringLiteral("X");
    QVariantHash row;
    row.insert(QStringLiteral("ID"), key);
    row.insert(QStringLiteral("CodiceInterno"), internalCode);
    // A chart without a valid date gets no Data key at all, so readers of the row must allow for
    // its absence.
    if (date.isValid())
        row.insert(QStringLiteral("Data"), date);
    row.insert(QStringLiteral("Paziente"), patient);
    row.insert(QStringLiteral("Telefono"), telephone);
    row.insert(QStringLiteral("Cellulare"), mobile);
    row.insert(QStringLiteral("EMail"), email);
    row.insert(QStringLiteral("Indicazioni"), indications);
    for (int i = 0; i < kTeeth; ++i) {
        row.insert(toothName("Arcata", i), teeth[i].isEmpty() ? blank : teeth[i]);
        row.insert(toothName("Schema", i), marks[i] ? mark : blank);
    }
    row.insert(QStringLiteral("Protesi"), prosthesis);
    // Field names count from 1 and the array from 0: answers[0] goes to Questionario1.
    for (int q = 0; q < kQuestions; ++q)
        row.insert(QStringLiteral("Questionario") + QString::number(q + 1), answers[q] ? mark : blank);
    return row;
}

QVariantHash treatmentPrintRow(const LineValues &line, const QString &unitAbbreviation, double vatPercent,
                               const QString &vatName)
{
    QVariantHash row;
    row.insert(QStringLiteral("ID"), line.itemKey);
    row.insert(QStringLiteral("Codice"), line.itemKey);
    row.insert(QStringLiteral("CodiceInterno"), line.internalCode);
    row.insert(QStringLiteral("CodiceABarre"), line.barcode);
    row.insert(QStringLiteral("Descrizione"), line.description);
    row.insert(QStringLiteral("Classe"), QString());
    row.insert(QStringLiteral("UnitaDiMisura"), unitAbbreviation);
    row.insert(QStringLiteral("AliquotaIVA"), vatPercent);
    row.insert(QStringLiteral("DescrizioneIVA"), vatName);
    row.insert(QStringLiteral("Prezzo"), line.price);
    for (const char *zero : {"Scorta1", "Scorta2", "Scorta3", "Minima", "Situazione"})
        row.insert(QLatin1String(zero), 0);
    row.insert(QStringLiteral("Immagine"), QString());
    row.insert(QStringLiteral("Quantita"), line.quantity);
    row.insert(QStringLiteral("Totale"), line.total);
    row.insert(QStringLiteral("Note"), QString());
    return row;
}

} // namespace clinical
