#pragma once
// What the print of a fiscal document shows, resolved into the print archive's rows: the document
// row under the prefix "DOC" with figures a reader can add up (the lines' total with VAT, its net and
// VAT, the VAT per rate, the down payments, the discount, the stamp duty and the amount due) and the
// wordings the law asks for, and one "RIG" row per line with its rate by name.

#include "accounting/documents/DocumentRows.h"
#include "accounting/documents/DocumentTotals.h"
#include "archive/VatRates.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantHash>

class Connection;

namespace accounting {

// The lines of one VAT rate.
struct VatSummaryRow
{
    qint32 vatKey = 0;  // 0: lines at no rate (a down payment's line, a rate no longer in the table)
    QString label;      // the rate's name ("22 %", "0 % Esente art. 10")
    QString reference;  // for a 0 % rate its notes: the law's reference for the exemption
    Cents gross = 0;    // the lines' totals, VAT included
    Cents net = 0;      // each line's net as the document's totals take it
    Cents vat = 0;      // gross - net

    bool operator==(const VatSummaryRow &) const = default;
};

// The lines by rate, in the order of the rates (highest percentage first), lines at no rate last
// under `noRateLabel`; only rates that lines use. The rows add up to the document's totals: the nets
// to its net, the VAT to its VAT.
QList<VatSummaryRow> vatSummary(const QList<DocumentLine> &lines, const QList<vatrates::VatRate> &rates,
                                const QString &noRateLabel);

struct DocumentPrintTexts
{
    QString noRate = QStringLiteral("Senza aliquota IVA");
    QString otherRates = QStringLiteral("Altre aliquote");  // the last VAT slot when the rates are more than the slots
    QString stampDutyWording = QStringLiteral("Imposta di bollo assolta sull'originale");
    QString perAccontoLabel = QStringLiteral("per Acconto");
};

// A saved document as the window shows it.
struct DocumentPrintData
{
    qint32 key = 0;
    QString typeName;
    QString paymentTypeName;
    qint32 holder = 0;
    QVariant number;
    QVariant date;
    // The stored figures.
    Cents net = 0;          // dTotaleRighe
    Cents vat = 0;          // dTotaleIVA
    Cents downPayments = 0; // dAcconti
    Cents discount = 0;     // dSconto
    Cents stampDuty = 0;    // dBollo
    Cents due = 0;          // dImportoDovuto
    bool forDownPayments = false;
    QList<DocumentLine> lines;
    int downPaymentCount = 0;
};

struct DocumentPrintRows
{
    QStringList headerTexts;    // the practice header's text slots 1 to 3
    QVariantHash document;      // the print archive's tblDocumentiFiscali row
    QList<QVariantHash> lines;  // its tblVociDiListino rows, in list order
};

// The rows of the print of `d`, the holder, units and rates read from `connection`.
DocumentPrintRows documentPrintRows(Connection &connection, const DocumentPrintData &d, const DocumentPrintTexts &texts);

} // namespace accounting
