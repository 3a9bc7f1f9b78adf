#include "accounting/documents/DocumentPrint.h"

#include "archive/Connection.h"
#include "archive/Schema.h"

#include <QHash>

namespace accounting {

QList<VatSummaryRow> vatSummary(const QList<DocumentLine> &lines, const QList<vatrates::VatRate> &rates,
                                const QString &noRateLabel)
{
    QHash<qint32, int> place; // rate key -> its place among the rates; lines at no rate after them all
    for (int i = 0; i < rates.size(); ++i)
        place.insert(rates[i].key, i);
    QList<VatSummaryRow> rows;
    QHash<int, int> rowOfPlace;
    for (const DocumentLine &line : lines) {
        const qint32 key = line.values.vatKey;
        const auto found = key != 0 ? place.constFind(key) : place.constEnd();
        const int at = found != place.constEnd() ? *found : int(rates.size());
        auto row = rowOfPlace.constFind(at);
        if (row == rowOfPlace.constEnd()) {
            VatSummaryRow r;
            if (at < rates.size()) {
                const vatrates::VatRate &rate = rates[at];
                r.vatKey = rate.key;
                r.label = vatrates::label(rate, rates);
                r.reference = rate.percent == 0 ? rate.notes : QString();
            } else {
                r.label = noRateLabel;
            }
            rows.append(r);
            row = rowOfPlace.insert(at, int(rows.size()) - 1);
        }
        VatSummaryRow &r = rows[*row];
        const Cents gross = toCents(line.values.total);
        const Cents net = at < rates.size() ? netOfVat(gross, rates[at].percent) : gross;
        r.gross += gross;
        r.net += net;
        r.vat += gross - net;
    }
    // In the order of the rates.
    QList<VatSummaryRow> ordered;
    QList<int> places = rowOfPlace.keys();
    std::sort(places.begin(), places.end());
    for (int at : std::as_const(places))
        ordered.append(rows[rowOfPlace.value(at)]);
    return ordered;
}

DocumentPrintRows documentPrintRows(Connection &c, const DocumentPrintData &d, const DocumentPrintTexts &texts)
{
    DocumentPrintRows out;
    out.headerTexts = {QLatin1Char(' ') + QString::number(d.lines.size()), QLatin1Char(' ') + QString::number(d.downPaymentCount),
                       texts.perAccontoLabel};

    ResultSet person;
    c.query(QStringLiteral("SELECT [IDAnagrafica], [sCodiceInterno], [sCognomeRS], [sNome], [sIndirizzo], [sCitta], [sCap], "
                           "[sProvincia], [sCodiceFiscale], [sPartitaIVA] FROM [tblAnagrafiche] WHERE [IDAnagrafica] = ?"),
            person, {d.holder});
    const QVector<QVariant> p = person.rows.isEmpty() ? QVector<QVariant>(10) : person.rows.first();
    QString code = p.value(0).isNull() ? QString() : p.value(0).toString();
    if (!p.value(1).toString().isEmpty())
        code += QStringLiteral(" - ") + p.value(1).toString();

    const QList<vatrates::VatRate> rates = vatrates::readAll(c);
    const QHash<qint32, QString> labels = vatrates::labels(rates);
    QHash<qint32, double> percents;
    for (const vatrates::VatRate &rate : rates)
        percents.insert(rate.key, rate.percent);

    Cents gross = 0;
    for (const DocumentLine &l : d.lines)
        gross += toCents(l.values.total);

    QVariantHash &doc = out.document;
    doc = QVariantHash{{QStringLiteral("ID"), d.key},
                       {QStringLiteral("Codice"), d.key},
                       {QStringLiteral("TipoDocumento"), d.typeName},
                       {QStringLiteral("Numero"), d.number},
                       {QStringLiteral("Data"), d.date},
                       {QStringLiteral("TotaleRighe"), fromCents(d.net)},
                       {QStringLiteral("TotaleIVA"), fromCents(d.vat)},
                       {QStringLiteral("Acconti"), fromCents(d.downPayments)},
                       {QStringLiteral("Sconto"), fromCents(d.discount)},
                       {QStringLiteral("ImportoDovuto"), fromCents(d.due)},
                       {QStringLiteral("TipoPagamento"), d.paymentTypeName},
                       {QStringLiteral("CodiceIntestatario"), code},
                       {QStringLiteral("CognomeRS"), p.value(2).toString()},
                       {QStringLiteral("Nome"), p.value(3).toString()},
                       {QStringLiteral("Indirizzo"), p.value(4).toString()},
                       {QStringLiteral("Citta"), p.value(5).toString()},
                       {QStringLiteral("Cap"), p.value(6).toString()},
                       {QStringLiteral("Provincia"), p.value(7).toString()},
                       {QStringLiteral("CodiceFiscale"), p.value(8).toString()},
                       {QStringLiteral("PartitaIVA"), p.value(9).toString()},
                       {QStringLiteral("Bollo"), fromCents(d.stampDuty)},
                       {QStringLiteral("PerAcconto"), d.forDownPayments ? 1 : 0},
                       {QStringLiteral("TotaleLordo"), fromCents(gross)}};

    // The VAT per rate in the slots; rates beyond them share the last one.
    QList<VatSummaryRow> summary = vatSummary(d.lines, rates, texts.noRate);
    QStringList wordings;
    for (const VatSummaryRow &r : std::as_const(summary))
        if (!r.reference.isEmpty())
            wordings << r.label + QStringLiteral(": ") + r.reference;
    if (summary.size() > schema::DocumentVatSlots) {
        VatSummaryRow others;
        others.label = texts.otherRates;
        for (int i = schema::DocumentVatSlots - 1; i < summary.size(); ++i) {
            others.gross += summary[i].gross;
            others.net += summary[i].net;
            others.vat += summary[i].vat;
        }
        summary = summary.mid(0, schema::DocumentVatSlots - 1) << others;
    }
    for (int n = 1; n <= schema::DocumentVatSlots; ++n) {
        const QString slot = QStringLiteral("IVA") + QString::number(n);
        const bool used = n <= summary.size();
        const VatSummaryRow r = used ? summary[n - 1] : VatSummaryRow{};
        doc.insert(slot + QStringLiteral("Aliquota"), used ? r.label : QString());
        doc.insert(slot + QStringLiteral("Imponibile"), used ? QVariant(fromCents(r.net)) : QVariant());
        doc.insert(slot + QStringLiteral("Imposta"), used ? QVariant(fromCents(r.vat)) : QVariant());
        doc.insert(slot + QStringLiteral("Riferimento"), used ? r.reference : QString());
    }
    const QString stampDuty = d.stampDuty != 0 ? texts.stampDutyWording : QString();
    doc.insert(QStringLiteral("DicituraBollo"), stampDuty);
    if (!stampDuty.isEmpty())
        wordings << stampDuty;
    for (int n = 1; n <= schema::DocumentWordingSlots; ++n)
        doc.insert(QStringLiteral("Dicitura") + QString::number(n), wordings.value(n - 1));

    QHash<qint32, QString> units;
    ResultSet rs;
    if (c.query(QStringLiteral("SELECT [IDUnitaDiMisura], [sAbbreviazione] FROM [tblUnitaDiMisura]"), rs))
        for (const auto &row : std::as_const(rs.rows))
            units.insert(row.value(0).toInt(), row.value(1).toString());
    for (const DocumentLine &l : d.lines) {
        const LineValues &v = l.values;
        out.lines << QVariantHash{{QStringLiteral("ID"), v.itemKey},
                                  {QStringLiteral("Codice"), v.itemKey},
                                  {QStringLiteral("CodiceInterno"), v.internalCode},
                                  {QStringLiteral("CodiceABarre"), v.barcode},
                                  {QStringLiteral("Descrizione"), v.description},
                                  {QStringLiteral("Classe"), QString()},
                                  {QStringLiteral("UnitaDiMisura"), units.value(v.unitKey)},
                                  {QStringLiteral("AliquotaIVA"), percents.value(v.vatKey, 0.0)},
                                  {QStringLiteral("Prezzo"), v.price},
                                  {QStringLiteral("Scorta1"), 0},
                                  {QStringLiteral("Scorta2"), 0},
                                  {QStringLiteral("Scorta3"), 0},
                                  {QStringLiteral("Minima"), 0},
                                  {QStringLiteral("Situazione"), 0},
                                  {QStringLiteral("Immagine"), QString()},
                                  {QStringLiteral("Data"), QVariant()},
                                  {QStringLiteral("Quantita"), v.quantity},
                                  {QStringLiteral("Totale"), v.total},
                                  {QStringLiteral("Note"), QString()},
                                  {QStringLiteral("DescrizioneIVA"), labels.value(v.vatKey)}};
    }
    return out;
}

} // namespace accounting
