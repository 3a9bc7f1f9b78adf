#include "base/Values.h"

#include <QRegularExpression>

#include <cmath>

namespace values {

namespace {

void report(bool *ok, bool value)
{
    if (ok)
        *ok = value;
}

// Changes its own copy, adding the flag to the number options already set.
QLocale withoutGroups(QLocale l)
{
    l.setNumberOptions(l.numberOptions() | QLocale::OmitGroupSeparator);
    return l;
}

// The text with the decimals it needs: trailing zeros (and a lone decimal separator) dropped.
QString trimDecimals(QString text, const QLocale &l)
{
    // Without this test the zeros of a whole number would go too, and "100" would become "1". With
    // a separator, "12,5000" becomes "12,5" and "3,000" becomes first "3," and then "3".
    const QString point = l.decimalPoint();
    if (!text.contains(point))
        return text;
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(point))
        text.chop(point.size());
    return text;
}

// No "-0": a value that shows as zero is zero.
double noNegativeZero(double value, int decimals)
{
    // Scaling moves the last shown decimal to the units place, so anything under 0.5 would print
    // as zero. With two decimals, -0.004 gives 0.4 and becomes 0, while -0.006 gives 0.6 and
    // stays, to print as -0.01.
    const double scale = std::pow(10.0, decimals);
    return std::abs(value) * scale < 0.5 ? 0.0 : value;
}

double readLocaleNumber(QString text, bool *ok)
{
    text = text.trimmed();
    // "1250.00": a point before the last two digits, the text's only separator, is the decimal point.
    static const QRegularExpression pointDecimals(QStringLiteral("^[-+]?\\d+\\.\\d{2}$"));
    const QLocale l = locale();
    if (l.decimalPoint() != QLatin1String(".") && pointDecimals.match(text).hasMatch())
        text.replace(QLatin1Char('.'), l.decimalPoint());
    bool read = false;
    double number = text.isEmpty() ? 0.0 : l.toDouble(text, &read);
    read = read && std::isfinite(number);
    report(ok, read);
    return read ? number : 0.0;
}

} // namespace

QLocale locale()
{
    const QLocale current;
    if (current.language() == QLocale::C)
        return QLocale(QLocale::Italian, QLocale::Italy);
    return current;
}

QString formatDate(QDate date)
{
    if (!date.isValid())
        return QString();
    // dd/MM/yyyy written digit by digit: lists and prints format a date per row.
    int year, month, day;
    date.getDate(&year, &month, &day);
    if (year < 0 || year > 9999)
        return date.toString(QStringLiteral("dd/MM/yyyy"));
    const char16_t text[10] = {char16_t(u'0' + day / 10), char16_t(u'0' + day % 10), u'/',
                               char16_t(u'0' + month / 10), char16_t(u'0' + month % 10), u'/',
                               char16_t(u'0' + year / 1000), char16_t(u'0' + year / 100 % 10),
                               char16_t(u'0' + year / 10 % 10), char16_t(u'0' + year % 10)};
    return QString(reinterpret_cast<const QChar *>(text), 10);
}

QDate parseDate(const QString &text, bool *ok)
{
    // The \2 makes the second separator repeat the first, so "18/12-2026" is refused.
    static const QRegularExpression dayFirst(
        QStringLiteral("^(\\d{1,2})([/.-])(\\d{1,2})\\2(\\d{4}|\\d{2})$"));
    static const QRegularExpression stored(
        QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})(?:[T ]\\d{2}:\\d{2}(?::\\d{2}(?:\\.\\d+)?)?)?$"));
    const QString t = text.trimmed();
    QDate date;
    if (const auto m = dayFirst.match(t); m.hasMatch()) {
        int year = m.captured(4).toInt();
        // The century is added by the number of digits typed, not by the value: "29" becomes 2029,
        // but "0029" stays year 29.
        if (m.capturedLength(4) == 2)
            year += year < 30 ? 2000 : 1900;
        date = QDate(year, m.captured(3).toInt(), m.captured(1).toInt());
    } else if (const auto m = stored.match(t); m.hasMatch()) {
        // The pattern admits a time after the day, but only the three date groups are used.
        date = QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    }
    report(ok, date.isValid());
    return date;
}

QString formatTime(QTime time)
{
    return time.isValid() ? time.toString(QStringLiteral("hh.mm")) : QString();
}

QTime parseTime(const QString &text, bool *ok)
{
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,2})[.:](\\d{2})(?::(\\d{2}))?$"));
    // The pattern is anchored at the start, so the length of the hour group is also the index of
    // the separator after it. In "09.30:15" index 2 holds a point and the text is refused;
    // "09:30:15" passes. Without seconds the third group is empty and converts to 0.
    const auto m = pattern.match(text.trimmed());
    QTime time;
    // Seconds only in the stored form hh:mm:ss.
    if (m.hasMatch() && (m.capturedLength(3) == 0 || text.trimmed().at(m.capturedLength(1)) == QLatin1Char(':')))
        time = QTime(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    report(ok, time.isValid());
    return time;
}

QString formatDateTime(const QDateTime &dateTime, bool dateOnlyAtMidnight)
{
    if (!dateTime.isValid())
        return QString();
    if (dateOnlyAtMidnight && dateTime.time() == QTime(0, 0))
        return formatDate(dateTime.date());
    return formatDate(dateTime.date()) + QLatin1Char(' ') + formatTime(dateTime.time());
}

QString formatAmount(double amount, int decimals)
{
    if (!std::isfinite(amount))
        return QString();
    decimals = qBound(0, decimals, 10);
    return locale().toString(noNegativeZero(amount, decimals), 'f', decimals);
}

double parseAmount(const QString &text, bool *ok)
{
    QString t = text.trimmed();
    if (t.startsWith(QChar(0x20AC)))
        t.remove(0, 1);
    else if (t.endsWith(QChar(0x20AC)))
        t.chop(1);
    bool read = false;
    const double amount = readLocaleNumber(t, &read);
    read = read && std::abs(amount) <= MaxAmount;
    report(ok, read);
    return read ? amount : 0.0;
}

QString formatNumber(double number, int decimals)
{
    if (!std::isfinite(number))
        return QString();
    const QLocale l = withoutGroups(locale());
    // Fixed decimals keep their zeros, so 3 with two decimals gives "3,00" in Italian; only the
    // negative setting goes on to trim them.
    if (decimals >= 0) {
        decimals = qMin(decimals, 10);
        return l.toString(noNegativeZero(number, decimals), 'f', decimals);
    }
    // Rounding to ten places hides binary noise: 0.1 + 0.2 is written as "0,3000000000" and
    // trimmed to "0,3".
    return trimDecimals(l.toString(noNegativeZero(number, 10), 'f', 10), l);
}

double parseNumber(const QString &text, bool *ok)
{
    return readLocaleNumber(text, ok);
}

double readNumber(const QString &text, bool *ok)
{
    const QString t = text.trimmed();
    bool read = false;
    double number = t.isEmpty() ? 0.0 : QLocale::c().toDouble(t, &read);
    if (!read && !t.isEmpty()) {
        static const QLocale italian(QLocale::Italian, QLocale::Italy);
        number = italian.toDouble(t, &read);
    }
    report(ok, read);
    return read ? number : 0.0;
}

QString formatPercent(double rate, int maxDecimals)
{
    if (!std::isfinite(rate))
        return QString();
    const QLocale l = withoutGroups(locale());
    maxDecimals = qBound(0, maxDecimals, 10);
    return trimDecimals(l.toString(noNegativeZero(rate, maxDecimals), 'f', maxDecimals), l)
        + l.percent();
}

double parsePercent(const QString &text, bool *ok)
{
    QString t = text.trimmed();
    if (t.endsWith(locale().percent()))
        t.chop(locale().percent().size());
    else if (t.endsWith(QLatin1Char('%')))
        t.chop(1);
    bool read = false;
    const double amount = readLocaleNumber(t, &read);
    read = read && std::abs(amount) <= MaxAmount;
    report(ok, read);
    return read ? amount : 0.0;
}

QString display(const QVariant &value, FieldKind kind)
{
    if (value.isNull() || !value.isValid())
        return QString();
    const int type = value.typeId();
    switch (kind) {
    case FieldKind::Date:
        if (type == QMetaType::QDate)
            return formatDate(value.toDate());
        if (type == QMetaType::QDateTime)
            return formatDate(value.toDateTime().date());
        // Text that is not a date is shown unchanged rather than blanked, so the user still sees
        // what is stored.
        if (const QDate d = parseDate(value.toString()); d.isValid())
            return formatDate(d);
        return value.toString();
    case FieldKind::Time:
        if (type == QMetaType::QTime)
            return formatTime(value.toTime());
        if (type == QMetaType::QDateTime)
            return formatTime(value.toDateTime().time());
        if (const QTime t = parseTime(value.toString()); t.isValid())
            return formatTime(t);
        return value.toString();
    case FieldKind::Double: {
        // Text is read with the locale's separators, which QVariant's own conversion does not use.
        // In Italian "1.234,50" shows as "1234,5", while "12.50" is not read and shows as it is.
        if (type == QMetaType::QString) {
            bool ok = false;
            const double d = parseNumber(value.toString(), &ok);
            return ok ? formatNumber(d) : value.toString();
        }
        bool ok = false;
        const double d = value.toDouble(&ok);
        return ok ? formatNumber(d) : value.toString();
    }
    case FieldKind::Key:
    case FieldKind::Long: {
        bool ok = false;
        const qlonglong n = value.toLongLong(&ok);
        return ok ? QString::number(n) : value.toString();
    }
    case FieldKind::Bool:
        return value.toBool() ? QStringLiteral("Sì") : QStringLiteral("No");
    case FieldKind::Text:
    case FieldKind::Memo:
        break;
    }
    return value.toString();
}

} // namespace values
