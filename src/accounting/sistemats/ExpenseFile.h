#pragma once

#include "accounting/sistemats/TransmissionPlan.h"
#include "accounting/sistemats/TransmissionSettings.h"

#include <QByteArray>
#include <QString>

#include <functional>

class TaxCodeCipher;

namespace sistemats {

// The amount as the format writes it: a point and exactly two decimals ("1234.50").
QString amountText(Cents cents);

// The XML of the entries that carry an operation (the others are left out), UTF-8, root "precompilata":
// the owner's tax code and each patient's encrypted with `cipher`. Empty, with errorText, when an
// encryption fails. `progress` is called now and then with the entries written.
QByteArray expenseXml(const QList<ExpenseEntry> &entries, const TransmissionSettings &settings, TaxCodeCipher &cipher,
                      QString *errorText = nullptr, const std::function<void(int, int)> &progress = {});

// Writes `zipFile` holding the one file `entryName` with `content`, under a temporary name renamed to
// the final one once complete: an interrupted write leaves no zip (an earlier one of the name stays as
// it was until the new one replaces it). False with errorText on failure.
bool writeZip(const QString &zipFile, const QString &entryName, const QByteArray &content, QString *errorText = nullptr);

} // namespace sistemats
