#include "core/ValueHelpers.h"

#include "base/Values.h"
#include "core/Clock.h"

#include <QTime>

#include <cmath>

double fnToNumber(const QString &value)
{
    return values::parseNumber(value);
}

double fnRoundHalfEven(double value, int decimals)
{
    if (!std::isfinite(value))
        return 0.0;
    // Through the shortest decimal text of the value, so that 100.125 is seen as written and not as
    // the binary neighbour just below or above it.
    const double scale = std::pow(10.0, decimals);
    const double scaled = QString::number(value * scale, 'g', 15).toDouble();
    const double whole = std::floor(scaled);
    const double fraction = scaled - whole;
    double result;
    if (std::abs(fraction - 0.5) < 1e-9)
        result = std::fmod(whole, 2.0) == 0.0 ? whole : whole + 1.0;
    else
        result = std::round(scaled);
    return result / scale;
}

double fnNetOfVat(double grossAmount, double vatRate)
{
    const double divisor = 1.0 + vatRate / 100.0;
    if (!std::isfinite(grossAmount) || !std::isfinite(vatRate) || divisor == 0.0)
        return grossAmount;
    return fnRoundHalfEven(grossAmount / divisor, 2);
}

double fnNetOfVat(const QString &grossAmount, const QString &vatRate)
{
    const double gross = fnToNumber(grossAmount);
    if (gross == 0.0)
        return 0.0;
    bool ok = false;
    const double rate = values::parsePercent(vatRate, &ok);
    if (!ok)
        return gross;
    return fnNetOfVat(gross, rate);
}

namespace {

bool twoDigits(const QString &text, int from, int max, int &value)
{
    const QChar a = text.at(from), b = text.at(from + 1);
    if (a < QLatin1Char('0') || a > QLatin1Char('9') || b < QLatin1Char('0') || b > QLatin1Char('9'))
        return false;
    value = (a.unicode() - '0') * 10 + (b.unicode() - '0');
    return value <= max;
}

// A time of one or two digits of hour, "." or ":", and two digits of minute ("9.30", "09:30"); with
// `hourDigits` the number of digits of its hour.
bool readTime(const QString &text, int &hour, int &minute, int *hourDigits = nullptr)
{
    const int digits = int(text.size()) - 3;
    if (digits != 1 && digits != 2)
        return false;
    if (text.at(digits) != QLatin1Char('.') && text.at(digits) != QLatin1Char(':'))
        return false;
    const QString padded = digits == 1 ? QLatin1Char('0') + text : text;
    if (hourDigits)
        *hourDigits = digits;
    return twoDigits(padded, 0, 23, hour) && twoDigits(padded, 3, 59, minute);
}

QString timeText(int hour, int minute)
{
    return QStringLiteral("%1.%2").arg(hour, 2, 10, QLatin1Char('0')).arg(minute, 2, 10, QLatin1Char('0'));
}

} // namespace

bool fnIsTime(const QString &text)
{
    int hour = 0, minute = 0;
    return readTime(text, hour, minute);
}

QString fnNormalTime(const QString &text)
{
    int hour = 0, minute = 0;
    return readTime(text.trimmed(), hour, minute) ? timeText(hour, minute) : QString();
}

std::optional<TimeSpin> fnSpinTime(const QString &text, int caret, int step)
{
    int hour = 0, minute = 0, hourDigits = 2;
    if (!readTime(text, hour, minute, &hourDigits)) {
        const QTime now = core::Clock::now();
        return TimeSpin{timeText(now.hour(), now.minute()), -1};
    }
    // A one-digit hour ("9.30") counts as written with two.
    if (hourDigits == 1 && caret >= 1)
        ++caret;
    int start;
    if (caret >= 0 && caret <= 2) {
        hour = (hour + step + 24) % 24;
        start = 0;
    } else if (caret >= 3 && caret <= 5) {
        minute = (minute + step + 60) % 60;
        start = 3;
    } else {
        return std::nullopt;
    }
    return TimeSpin{timeText(hour, minute), start};
}
