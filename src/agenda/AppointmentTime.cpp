#include "agenda/AppointmentTime.h"

namespace agenda::AppointmentTime {

namespace {

// The number of two characters, both digits; -1 otherwise.
int twoDigits(QStringView text)
{
    if (text.size() != 2 || !text[0].isDigit() || !text[1].isDigit())
        return -1;
    return text[0].digitValue() * 10 + text[1].digitValue();
}

} // namespace

bool isValid(const QString &text)
{
    return !normalized(text).isEmpty();
}

QString normalized(const QString &text)
{
    QString t = text.trimmed();
    // A one-digit hour ("9.30") is the hour written with two.
    if (t.size() == 4 && t.at(0).isDigit())
        t.prepend(QLatin1Char('0'));
    if (t.size() < 5)
        return {};
    const QChar separator = t.at(2);
    if (separator != QLatin1Char('.') && separator != QLatin1Char(':'))
        return {};
    const int hour = twoDigits(QStringView(t).left(2));
    const int minute = twoDigits(QStringView(t).right(2));
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59)
        return {};
    // Anything between the separator and the minutes (a longer pasted text) is not part of a time.
    if (t.size() > 5)
        return {};
    return t.left(2) + QLatin1Char('.') + t.right(2);
}

QString comparable(const QString &stored)
{
    const QString n = normalized(stored);
    return n.isEmpty() ? stored.trimmed() : n;
}

} // namespace agenda::AppointmentTime
