/*
 * Holds the single account record and joins trimmed surname and first name for display.
 */
#include "app/login/CurrentUser.h"

CurrentUserRecord CurrentUser;

namespace app {
QString displayName(const QString &cognomeRS, const QString &nome)
{
    const QString first = nome.trimmed();
    return first.isEmpty() ? cognomeRS.trimmed() : cognomeRS.trimmed() + QLatin1Char(' ') + first;
}
}
