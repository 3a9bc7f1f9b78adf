/*
 * Builds the settings of a file archive and tells file engines from server engines, with a
 * printable location for either.
 */
#include "archive/ConnectionSettings.h"

namespace archive {

ConnectionSettings ConnectionSettings::forFile(const QString &file, const QString &password)
{
    ConnectionSettings s;
    s.file = file;
    s.password = password;
    return s;
}

bool ConnectionSettings::isFileEngine() const
{
    return engine.isEmpty() || engine.compare(QLatin1String(SqlCipher), Qt::CaseInsensitive) == 0;
}

QString ConnectionSettings::location() const
{
    if (isFileEngine())
        return file;
    // With user "u", no host, port 5433 and database "d" this gives "u@localhost:5433/d"; port 0
    // is left out.
    QString where = host.isEmpty() ? QStringLiteral("localhost") : host;
    if (port > 0)
        where += QLatin1Char(':') + QString::number(port);
    return (user.isEmpty() ? QString() : user + QLatin1Char('@')) + where + QLatin1Char('/') + database;
}

} // namespace archive
