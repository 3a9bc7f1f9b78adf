/*
 * Sums a year of cash movements by month and side, and makes the month labels and the title that
 * go with them. read() runs the statement from sql(), turns the amounts of the rows into cents and
 * stores them with setCents(). Whole units are rounded from the cents when asked for, so the
 * stored sums keep their precision. Months count from 1 for callers and from 0 in the arrays.
 */
#include "statistics/YearTotals.h"

#include "archive/ArchiveHelpers.h"
#include "archive/Connection.h"

#include <QDate>

#include <cmath>

namespace statistics {

qint64 YearTotals::creditCents(int month) const
{
    return month >= 1 && month <= 12 ? m_credit[month - 1] : 0;
}

qint64 YearTotals::debitCents(int month) const
{
    return month >= 1 && month <= 12 ? m_debit[month - 1] : 0;
}

void YearTotals::setCents(int month, qint64 credit, qint64 debit)
{
    if (month < 1 || month > 12)
        return;
    m_credit[month - 1] = credit;
    m_debit[month - 1] = debit;
}

qint64 YearTotals::roundHalfEven(qint64 cents)
{
    qint64 units = cents / 100; // towards zero
    const qint64 rest = cents % 100; // same sign as cents
    const qint64 half = rest < 0 ? -rest : rest;
    const qint64 away = cents < 0 ? -1 : 1;
    // -250 gives units -2 and a half: even, so it stays. -350 gives -3, odd, so it moves away from
    // zero to -4. The test is against 0 because -3 % 2 is -1, not 1.
    if (half > 50 || (half == 50 && units % 2 != 0))
        units += away;
    return units;
}

qint64 YearTotals::toCents(double amount)
{
    return std::isfinite(amount) ? qint64(std::llround(amount * 100.0)) : 0;
}

QString YearTotals::sql(int year, qint32 collaborator)
{
    // One aggregate per month over the month's range of dates, joined into one statement: each reads
    // its range of the covering index and nothing else (no month function of one engine, no sort).
    QStringList months;
    for (int m = 1; m <= 12; ++m) {
        const QDate first(year, m, 1);
        QString part = QStringLiteral("SELECT %1 AS [nMese], SUM([dAvere]) AS [nAvere], SUM([dDare]) AS [nDare] "
                                      "FROM [tblMovimentiCassa] WHERE [dtData] >= %2 AND ")
                           .arg(m)
                           .arg(fnSqlDate(first));
        // The upper end is the first day of the next month, itself left out, so a time of day on
        // the last day still counts. December 9999 ends on its own last day, as the next one would
        // need a fifth year digit.
        part += m < 12 || year < 9999 ? QStringLiteral("[dtData] < ") + fnSqlDate(first.addMonths(1))
                                      : QStringLiteral("[dtData] <= ") + fnSqlDate(QDate(year, 12, 31));
        if (collaborator != 0)
            part += QStringLiteral(" AND [IDUtente] = %1").arg(collaborator);
        months << part;
    }
    return months.join(QStringLiteral(" UNION ALL "));
}

YearTotals YearTotals::read(Connection &c, int year, qint32 collaborator, bool *ok)
{
    YearTotals t;
    t.m_year = year;
    ResultSet rs;
    const bool read = year >= 1 && year <= 9999 && c.query(sql(year, collaborator), rs);
    if (ok)
        *ok = read;
    if (!read)
        return t;
    // Rows are placed by their month number, since UNION ALL promises no order. A month without
    // movements has a null sum, which becomes 0.
    for (const QVector<QVariant> &row : std::as_const(rs.rows))
        t.setCents(row.value(0).toInt(), toCents(row.value(1).toDouble()), toCents(row.value(2).toDouble()));
    return t;
}

QStringList monthLabels(const QLocale &locale)
{
    QStringList labels;
    for (int m = 1; m <= 12; ++m) {
        QString name = locale.standaloneMonthName(m, QLocale::ShortFormat);
        // Some languages end the short name with a dot; "gen." gives "GEN".
        name.remove(QLatin1Char('.'));
        labels << locale.toUpper(name.left(3));
    }
    return labels;
}

QString chartTitle(const QString &prospetto, int year, const QString &utente, const QString &collaborator)
{
    QString title = prospetto + QLatin1Char(' ') + QString::number(year);
    if (!collaborator.isEmpty())
        title += QStringLiteral(" - [") + utente + QStringLiteral(" : ") + collaborator + QLatin1Char(']');
    return title;
}

} // namespace statistics
