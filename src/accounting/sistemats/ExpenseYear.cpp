#include "accounting/sistemats/ExpenseYear.h"

#include "accounting/documents/DocumentTypes.h"
#include "archive/Connection.h"
#include "registry/taxcode/CodiceFiscale.h"

#include <QMap>
#include <QRegularExpression>

#include <algorithm>

namespace sistemats {

namespace {

constexpr Cents MaxAmount = 9999999; // 7 digits in all: 99999.99
const QString StampDutyNature = QStringLiteral("N1");

bool isCompanyCode(const QString &code)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]{11}$"));
    return digits.match(code).hasMatch();
}

// Takes `deduction` off the amounts in proportion to each, exactly to the cent: the cents left by the
// rounding down go to the largest remainders.
void deductInProportion(QList<Cents> &amounts, Cents deduction)
{
    Cents base = 0;
    for (Cents a : amounts)
        base += std::max<Cents>(a, 0);
    if (deduction == 0 || base <= 0)
        return;
    struct Share
    {
        int index;
        Cents cents;
        __int128 remainder;
    };
    QList<Share> shares;
    Cents given = 0;
    for (int i = 0; i < amounts.size(); ++i) {
        if (amounts[i] <= 0)
            continue;
        const __int128 exact = __int128(amounts[i]) * deduction;
        Share s{i, Cents(exact / base), exact % base};
        if (s.remainder < 0) { // round toward minus infinity for a negative deduction
            s.cents -= 1;
            s.remainder += base;
        }
        given += s.cents;
        shares.append(s);
    }
    std::stable_sort(shares.begin(), shares.end(), [](const Share &a, const Share &b) { return a.remainder > b.remainder; });
    for (int i = 0; given < deduction && i < shares.size(); ++i, ++given)
        shares[i].cents += 1;
    for (const Share &s : std::as_const(shares))
        amounts[s.index] -= s.cents;
}

QString rateText(double percent)
{
    return QString::number(percent, 'f', 2);
}

} // namespace

QString expenseNumber(qint32 type, qint32 number)
{
    const QString n = QString::number(number);
    if (type == accounting::doctype::Receipt)
        return n + QStringLiteral("/R");
    if (type == accounting::doctype::CreditNote)
        return n + QStringLiteral("/NC");
    return n;
}

ExpenseDocument buildExpense(const StoredDocument &d, const QList<StoredLine> &lines,
                             const QList<StoredDownPayment> &downPayments, const QHash<qint32, VatRate> &rates,
                             const TransmissionSettings &settings)
{
    ExpenseDocument e;
    e.key = d.key;
    e.type = d.type;
    e.number = d.number;
    e.id.vatNumber = settings.vatNumber;
    e.id.issued = d.date;
    e.id.device = settings.device;
    e.id.number = expenseNumber(d.type, d.number);
    e.refund = d.type == accounting::doctype::CreditNote;
    const qint32 kindType = e.refund ? d.originalType : d.type;
    e.kind = kindType == accounting::doctype::Invoice ? QLatin1Char('F') : QLatin1Char('D');
    if (e.refund)
        e.refundOf = {settings.vatNumber, d.originalDate, settings.device, expenseNumber(d.originalType, d.originalNumber)};
    e.traced = settings.traceable(d.paymentType);
    e.holderKey = d.hasHolder ? d.holderKey : 0;
    e.holderName = (d.surname.trimmed() + QLatin1Char(' ') + d.name.trimmed()).trimmed();
    e.taxCode = d.taxCode.trimmed().toUpper();
    e.opposes = d.opposes;

    // Paid when issued, unless down payments received before settled all of it.
    e.paid = d.date;
    if (d.due <= 0 && !downPayments.isEmpty()) {
        QDate last;
        for (const StoredDownPayment &p : downPayments)
            if (p.date.isValid() && (!last.isValid() || p.date > last))
                last = p.date;
        if (last.isValid())
            e.paid = last;
    }
    e.paidInAdvance = e.paid < d.date;

    static const QRegularExpression numberForm(QStringLiteral("^[A-Za-z0-9_./\\\\-]{1,20}$"));
    if (!numberForm.match(e.id.number).hasMatch())
        e.refusals.append({Refusal::InvalidNumber, e.id.number});
    if (e.refund && (!d.hasOriginal || !d.originalFinal || !accounting::doctype::canBeReversed(d.originalType)))
        e.refusals.append({Refusal::NoOriginal, {}});
    if (!d.hasHolder) {
        e.refusals.append({Refusal::NoHolder, {}});
    } else if (isCompanyCode(e.taxCode) || (d.name.trimmed().isEmpty() && !d.holderVatNumber.trimmed().isEmpty())) {
        e.refusals.append({Refusal::Company, {}});
    } else if (!e.opposes) { // the code of a patient who opposes is not sent
        if (e.taxCode.isEmpty())
            e.refusals.append({Refusal::NoTaxCode, {}});
        else if (!taxcode::isValid(e.taxCode))
            e.refusals.append({Refusal::InvalidTaxCode, e.taxCode});
    }

    // One item per expense type and VAT rate or nature, in a fixed order.
    QMap<QString, ExpenseItem> groups;
    QStringList missingNature;
    auto add = [&groups](const ExpenseItem &item) {
        const QString key = item.expenseType + QLatin1Char('|') + item.vatRate + QLatin1Char('|') + item.vatNature;
        auto it = groups.find(key);
        if (it == groups.end())
            groups.insert(key, item);
        else
            it->amount += item.amount;
    };
    // A credit note's lines may be written as negative amounts: the refund is sent positive.
    Cents linesTotal = 0;
    for (const StoredLine &l : lines)
        linesTotal += l.total;
    const int sign = e.refund && linesTotal < 0 ? -1 : 1;
    for (const StoredLine &l : lines) {
        ExpenseItem item;
        item.expenseType = settings.expenseType(l.classKey);
        item.amount = sign * l.total;
        const auto rate = rates.constFind(l.vatKey);
        if (l.vatKey != 0 && rate != rates.constEnd()) {
            if (rate->percent > 0) {
                item.vatRate = rateText(rate->percent);
            } else {
                item.vatNature = settings.vatNature(l.vatKey);
                if (item.vatNature.isEmpty() && !missingNature.contains(rate->name))
                    missingNature << rate->name;
            }
        }
        add(item);
    }
    for (const QString &name : std::as_const(missingNature))
        e.refusals.append({Refusal::VatWithoutNature, name});

    QList<ExpenseItem> items = groups.values();
    Cents deduction = sign * d.discount;
    for (const StoredDownPayment &p : downPayments)
        if (p.acknowledgedBy != 0 && p.acknowledgedBy != d.key)
            deduction += p.amount;
    QList<Cents> amounts;
    for (const ExpenseItem &i : std::as_const(items))
        amounts << i.amount;
    deductInProportion(amounts, deduction);
    for (int i = 0; i < items.size(); ++i)
        items[i].amount = amounts[i];
    e.items = items;
    if (d.stampDuty != 0 && !e.refund) {
        const QString type = e.mainExpenseType();
        bool merged = false;
        for (ExpenseItem &i : e.items)
            if (i.expenseType == type && i.vatRate.isEmpty() && i.vatNature == StampDutyNature) {
                i.amount += d.stampDuty;
                merged = true;
            }
        if (!merged)
            e.items.append({type, d.stampDuty, {}, StampDutyNature});
    }

    bool notPositive = e.items.isEmpty(), tooLarge = false;
    for (const ExpenseItem &i : std::as_const(e.items)) {
        notPositive = notPositive || i.amount < 1;
        tooLarge = tooLarge || i.amount > MaxAmount;
    }
    if (notPositive)
        e.refusals.append({Refusal::AmountNotPositive, {}});
    if (tooLarge)
        e.refusals.append({Refusal::AmountTooLarge, {}});
    return e;
}

bool readExpenseYear(Connection &c, int year, const TransmissionSettings &settings, QList<ExpenseDocument> &out,
                     QString *errorText, const Progress &progress)
{
    out.clear();
    auto failed = [&c, errorText] {
        if (errorText)
            *errorText = c.lastErrorText();
        return false;
    };
    // A document's payment is never after it is issued, so the documents of the year and of the next
    // hold every payment of the year.
    const QString where = QStringLiteral(" WHERE [d].[bDefinitivo] = True AND [d].[IDTipoDocumento] IN (%1, %2, %3) "
                                         "AND [d].[dtData] >= ? AND [d].[dtData] <= ?")
                              .arg(accounting::doctype::Invoice)
                              .arg(accounting::doctype::Receipt)
                              .arg(accounting::doctype::CreditNote);
    const QVariantList period = {QDate(year, 1, 1), QDate(year + 1, 12, 31)};

    QHash<qint32, VatRate> rates;
    ResultSet rs;
    if (!c.query(QStringLiteral("SELECT [IDAliquotaIVA], [dPercentuale], [sDescrizione] FROM [tblAliquoteIVA]"), rs))
        return failed();
    for (const auto &row : std::as_const(rs.rows))
        rates.insert(row.value(0).toInt(), {row.value(1).toDouble(), row.value(2).toString()});

    QHash<qint32, QList<StoredLine>> lines;
    if (!c.query(QStringLiteral("SELECT [r].[IDDocumentoFiscale], [r].[dTotale], [r].[IDAliquotaIVA], [v].[IDClasse] "
                                "FROM ([tblRighe] AS [r] INNER JOIN [tblDocumentiFiscali] AS [d] "
                                "ON [d].[IDDocumentoFiscale] = [r].[IDDocumentoFiscale]) "
                                "LEFT JOIN [tblVociDiListino] AS [v] ON [v].[IDVoceDiListino] = [r].[IDVoceDiListino]")
                     + where + QStringLiteral(" ORDER BY [r].[IDRiga]"),
                 rs, period))
        return failed();
    for (const auto &row : std::as_const(rs.rows))
        lines[row.value(0).toInt()].append(
            {accounting::toCents(row.value(1).toDouble()), row.value(2).toInt(), row.value(3).toInt()});

    QHash<qint32, QList<StoredDownPayment>> downPayments;
    if (!c.query(QStringLiteral("SELECT [p].[IDDocumentoFiscale], [p].[dtData], [p].[dImporto], [p].[IDPerAcconto] "
                                "FROM [tblAcconti] AS [p] INNER JOIN [tblDocumentiFiscali] AS [d] "
                                "ON [d].[IDDocumentoFiscale] = [p].[IDDocumentoFiscale]")
                     + where,
                 rs, period))
        return failed();
    for (const auto &row : std::as_const(rs.rows))
        downPayments[row.value(0).toInt()].append(
            {row.value(1).toDate(), accounting::toCents(row.value(2).toDouble()), row.value(3).toInt()});

    if (!c.query(QStringLiteral("SELECT [d].[IDDocumentoFiscale], [d].[IDTipoDocumento], [d].[lNumero], [d].[dtData], "
                                "[d].[IDTipoPagamento], [d].[dSconto], [d].[dBollo], [d].[dImportoDovuto], "
                                "[a].[IDAnagrafica], [a].[sCognomeRS], [a].[sNome], [a].[sCodiceFiscale], [a].[sPartitaIVA], "
                                "[a].[bOpposizione730], [o].[IDDocumentoFiscale], [o].[IDTipoDocumento], [o].[lNumero], "
                                "[o].[dtData], [o].[bDefinitivo], [h].[IDAnagrafica], [h].[sCognomeRS], [h].[sNome], "
                                "[h].[sCodiceFiscale], [h].[sPartitaIVA], [h].[bOpposizione730] "
                                "FROM (([tblDocumentiFiscali] AS [d] LEFT JOIN [tblAnagrafiche] AS [a] "
                                "ON [a].[IDAnagrafica] = [d].[IDIntestatario]) "
                                "LEFT JOIN [tblDocumentiFiscali] AS [o] ON [o].[IDDocumentoFiscale] = [d].[IDDocumentoStornato]) "
                                "LEFT JOIN [tblAnagrafiche] AS [h] ON [h].[IDAnagrafica] = [o].[IDIntestatario]")
                     + where + QStringLiteral(" ORDER BY [d].[dtData], [d].[IDTipoDocumento], [d].[lNumero]"),
                 rs, period))
        return failed();
    const int total = int(rs.rows.size());
    out.reserve(total);
    for (int n = 0; n < total; ++n) {
        const auto &row = rs.rows.at(n);
        StoredDocument d;
        d.key = row.value(0).toInt();
        d.type = row.value(1).toInt();
        d.number = row.value(2).toInt();
        d.date = row.value(3).toDate();
        d.paymentType = row.value(4).toInt();
        d.discount = accounting::toCents(row.value(5).toDouble());
        d.stampDuty = accounting::toCents(row.value(6).toDouble());
        d.due = accounting::toCents(row.value(7).toDouble());
        d.hasHolder = !row.value(8).isNull();
        d.holderKey = row.value(8).toInt();
        d.surname = row.value(9).toString();
        d.name = row.value(10).toString();
        d.taxCode = row.value(11).toString();
        d.holderVatNumber = row.value(12).toString();
        d.opposes = row.value(13).toBool();
        if (d.type == accounting::doctype::CreditNote) {
            d.hasOriginal = !row.value(14).isNull();
            d.originalType = row.value(15).toInt();
            d.originalNumber = row.value(16).toInt();
            d.originalDate = row.value(17).toDate();
            d.originalFinal = row.value(18).toBool();
            // The credit note of a receipt may have no holder: the original's is the patient refunded.
            if (!d.hasHolder && !row.value(19).isNull()) {
                d.hasHolder = true;
                d.holderKey = row.value(19).toInt();
                d.surname = row.value(20).toString();
                d.name = row.value(21).toString();
                d.taxCode = row.value(22).toString();
                d.holderVatNumber = row.value(23).toString();
                d.opposes = row.value(24).toBool();
            }
        }
        ExpenseDocument e = buildExpense(d, lines.value(d.key), downPayments.value(d.key), rates, settings);
        if (e.paid.year() == year)
            out.append(std::move(e));
        if (progress && (n % 500 == 0 || n + 1 == total))
            progress(n + 1, total);
    }
    return true;
}

} // namespace sistemats
