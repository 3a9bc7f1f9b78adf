#include "recalls/RecallDates.h"

#include <QDateTime>
#include <QVariant>

namespace recalls::RecallDates {

QDate nextDue(const QDate &last, int months)
{
    if (!last.isValid() || months <= 0)
        return {};
    return last.addMonths(months); // QDate keeps the day or takes the month's last one
}

QDate nextWorkingDay(const QDate &day)
{
    QDate next = day.addDays(1);
    while (next.dayOfWeek() > 5)
        next = next.addDays(1);
    return next;
}

QDate fromStored(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    if (value.typeId() == QMetaType::QDate)
        return value.toDate();
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().date();
    return QDate::fromString(value.toString().left(10), Qt::ISODate);
}

} // namespace recalls::RecallDates
