#include "archive/VatRates.h"

#include "archive/Connection.h"
#include "base/Values.h"

#include <algorithm>

namespace vatrates {

QList<VatRate> readAll(Connection &connection, bool *ok)
{
    QList<VatRate> rates;
    ResultSet rs;
    const bool read = connection.query(
        QStringLiteral("SELECT [IDAliquotaIVA], [dPercentuale], [sDescrizione], [sNote] FROM [tblAliquoteIVA]"), rs);
    if (ok)
        *ok = read;
    if (!read)
        return rates;
    for (const auto &row : std::as_const(rs.rows))
        rates.append({row.value(0).toInt(), row.value(1).toDouble(), row.value(2).toString().trimmed(),
                      row.value(3).toString().trimmed()});
    std::stable_sort(rates.begin(), rates.end(), [](const VatRate &a, const VatRate &b) {
        return a.percent != b.percent ? a.percent > b.percent : a.key < b.key;
    });
    return rates;
}

QString label(const VatRate &rate, const QList<VatRate> &all)
{
    const QString percent = values::formatNumber(rate.percent, -1) + QStringLiteral(" %");
    bool shared = rate.percent == 0;
    for (const VatRate &other : all)
        shared = shared || (other.key != rate.key && other.percent == rate.percent);
    return shared && !rate.description.isEmpty() ? percent + QLatin1Char(' ') + rate.description : percent;
}

QHash<qint32, QString> labels(const QList<VatRate> &all)
{
    QHash<qint32, QString> out;
    for (const VatRate &rate : all)
        out.insert(rate.key, label(rate, all));
    return out;
}

} // namespace vatrates
