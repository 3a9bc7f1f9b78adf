#include "core/FieldText.h"

#include "base/Values.h"

#include <QDate>
#include <QTime>

namespace forms {

QString fnFieldText(FieldKind kind, const QVariant &value, int decimals)
{
    if (value.isNull())
        return QString();
    switch (kind) {
    case FieldKind::Key:
    case FieldKind::Long:
        return QString::number(value.toLongLong());
    case FieldKind::Double:
        return values::formatNumber(value.toDouble(), decimals);
    case FieldKind::Date:
    case FieldKind::Time:
        return values::display(value, kind);
    default:
        return value.toString();
    }
}

QVariant fnFieldValue(FieldKind kind, const QString &typed, bool *ok)
{
    const QString text = typed.trimmed();
    bool read = true;
    QVariant value;
    if (!text.isEmpty()) {
        switch (kind) {
        case FieldKind::Double:
            value = values::parseNumber(text, &read);
            break;
        case FieldKind::Key:
        case FieldKind::Long: {
            const double number = values::parseNumber(text, &read);
            read = read && number == qint64(number);
            value = qint64(number) >= INT_MIN && qint64(number) <= INT_MAX ? QVariant(int(number)) : QVariant(qint64(number));
            break;
        }
        case FieldKind::Date:
            value = values::parseDate(text, &read);
            break;
        case FieldKind::Time:
            value = values::parseTime(text, &read);
            break;
        default:
            value = text;
        }
        if (!read)
            value = QVariant();
    }
    if (ok)
        *ok = read;
    return value;
}

} // namespace forms
