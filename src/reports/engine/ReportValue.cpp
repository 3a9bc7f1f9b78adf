#include "reports/engine/ReportValue.h"

#include "base/Values.h"

#include <cmath>

namespace reports {

namespace {
// Day 0 of the day numbers: 2.75 is 1 January 1900 at 18:00. Both directions of the conversion use
// it.
const QDate kDayZero(1899, 12, 30);

QString patternAfterColon(const QString &format, const QString &fallback)
{
    const int colon = format.indexOf(QLatin1Char(':'));
    if (colon < 0 || colon == format.size() - 1)
        return fallback;
    return format.mid(colon + 1);
}

// Reads the digits after the letter: "N3" gives 3, "N12" is held to 10, and a bare "N" takes the
// fallback.
int decimalsOf(const QString &format, int fallback)
{
    bool ok = false;
    const int d = QStringView(format).mid(1).toInt(&ok);
    return ok ? qBound(0, d, 10) : fallback;
}
}  // namespace

ValueKind kindOfType(quint32 type)
{
    switch (type) {
    case LL_NUMERIC: return ValueKind::Number;
    case LL_DATE: return ValueKind::Date;
    case LL_BOOLEAN: return ValueKind::YesNo;
    default: return ValueKind::Text;
    }
}

QDateTime dateTimeFromDayNumber(double dayNumber)
{
    const double days = std::floor(dayNumber);
    const qint64 seconds = qRound64((dayNumber - days) * 86400.0);
    // In UTC: a day number names a calendar day and a time of day, with no time zone to look up for
    // every value printed (nor a local clock change to shift it).
    return QDateTime(kDayZero.addDays(qint64(days) + seconds / 86400), QTime::fromMSecsSinceStartOfDay(int(seconds % 86400) * 1000),
                     Qt::UTC);
}

double dayNumberFromDateTime(const QDateTime &dt)
{
    return double(kDayZero.daysTo(dt.date())) + dt.time().msecsSinceStartOfDay() / 86400000.0;
}

double dayNumberFromDate(QDate date) { return double(kDayZero.daysTo(date)); }

bool parseYesNo(const QString &text)
{
    const QString t = text.trimmed().toLower();
    return t == QLatin1String("true") || t == QLatin1String("-1") || t == QLatin1String("1")
        || t == QLatin1String("vero") || t == QStringLiteral("sì") || t == QLatin1String("si")
        || t == QLatin1String("yes");
}

double ReportValue::toNumber() const
{
    if (kind() == ValueKind::YesNo)
        return parseYesNo(contents) ? 1.0 : 0.0;
    return values::readNumber(contents);
}

QString formatNumber(double number, const QString &format, const QLocale &locale)
{
    if (format.startsWith(QLatin1Char('N'))) {
        return locale.toString(number, 'f', decimalsOf(format, 2));
    }
    if (format.startsWith(QLatin1Char('F'))) {
        QLocale plain = locale;
        plain.setNumberOptions(QLocale::OmitGroupSeparator);
        return plain.toString(number, 'f', decimalsOf(format, 2));
    }
    // By type: as many decimals as the number has (up to 6), no thousands separator.
    QLocale plain = locale;
    plain.setNumberOptions(QLocale::OmitGroupSeparator);
    // The limit keeps the cast to qint64 in range.
    if (number == std::floor(number) && std::fabs(number) < 1e15)
        return plain.toString(qint64(number));
    QString s = plain.toString(number, 'f', 6);
    const QChar dec = plain.decimalPoint().at(0);
    // The text has six decimals at this point, so the loop stops at the separator at the latest
    // and can't eat zeros of the whole part: 10.0000001 goes through "10.000000" to "10".
    while (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    if (s.endsWith(dec))
        s.chop(1);
    return s;
}

QString formatValue(const ReportValue &value, const QString &format, const QLocale &locale)
{
    if (value.isEmpty())
        return QString();
    if (format == QLatin1String("X"))
        return value.contents;

    const ValueKind kind = value.kind();
    const QChar f = format.isEmpty() ? QChar() : format.at(0);

    if (f == QLatin1Char('N') || f == QLatin1Char('F')) {
        bool number = false;
        values::readNumber(value.contents, &number);
        if (kind == ValueKind::Text && !number)
            return value.contents;
        return formatNumber(value.toNumber(), format, locale);
    }
    if (f == QLatin1Char('B')) {
        const QString texts = patternAfterColon(format, QStringLiteral("Sì/No"));
        const int slash = texts.indexOf(QLatin1Char('/'));
        const QString yes = slash < 0 ? texts : texts.left(slash);
        const QString no = slash < 0 ? QString() : texts.mid(slash + 1);
        const bool b = kind == ValueKind::YesNo ? parseYesNo(value.contents) : value.toNumber() != 0.0;
        return b ? yes : no;
    }
    if (f == QLatin1Char('D') || f == QLatin1Char('T')) {
        bool read = false;
        const double day = values::readNumber(value.contents, &read);
        if (!read)
            return value.contents;
        const QDateTime dt = dateTimeFromDayNumber(day);
        if (format.startsWith(QLatin1String("DT")))
            return locale.toString(dt, QStringLiteral("dd/MM/yyyy HH.mm"));
        if (f == QLatin1Char('T'))
            return locale.toString(dt.time(), patternAfterColon(format, QStringLiteral("HH.mm")));
        return locale.toString(dt, patternAfterColon(format, QStringLiteral("dd/MM/yyyy")));
    }

    switch (kind) {
    case ValueKind::Number: {
        bool read = false;
        const double v = values::readNumber(value.contents, &read);
        return read ? formatNumber(v, QString(), locale) : value.contents;
    }
    case ValueKind::Date: {
        bool read = false;
        const double day = values::readNumber(value.contents, &read);
        if (!read)
            return value.contents;
        const QDateTime dt = dateTimeFromDayNumber(day);
        if (dt.time() == QTime(0, 0))
            return locale.toString(dt.date(), QStringLiteral("dd/MM/yyyy"));
        return locale.toString(dt, QStringLiteral("dd/MM/yyyy HH.mm"));
    }
    case ValueKind::YesNo:
        return parseYesNo(value.contents) ? QStringLiteral("Sì") : QStringLiteral("No");
    case ValueKind::Text:
        break;
    }
    return value.contents;
}

}  // namespace reports
