/*
 * Moves the mail settings between the settings file and memory, and the login's password between
 * the archive and its callers. Reading and writing use the same keys of one section, so a written
 * file reads back alike. A snapshot taken by remember() is shared by the whole process, and
 * atStart() lays the application's own sender and server over a copy of it.
 */
#include "mail/MailSettings.h"

#include "archive/Connection.h"
#include "base/AppSettings.h"
#include "base/IniFile.h"

#include <optional>

namespace mail {

namespace {

QString key(const char *name) { return QString::fromLatin1(name); }

// The values read at start and the settings file they were read from.
struct Started
{
    QString iniFile;
    MailSettings values;
};

// Empty until the first remember(); returned by reference so that remember() can replace path and
// values together.
std::optional<Started> &started()
{
    static std::optional<Started> values;
    return values;
}

// Blanks around the number are allowed: " 587 " gives 587, while "", "abc", "0" and "70000" all
// give 25.
int portValue(const QString &text)
{
    bool ok = false;
    const int port = text.trimmed().toInt(&ok);
    return ok && port > 0 && port <= 65535 ? port : 25;
}

} // namespace

MailSettings MailSettings::read(const QString &iniFile)
{
    const IniDocument doc = IniDocument::fromFile(iniFile);
    const QString section = key(ini::Section);
    MailSettings s;
    s.header = doc.value(section, key(ini::Header), QString());
    s.address = doc.value(section, key(ini::Address), QString());
    s.server = doc.value(section, key(ini::Server), QString());
    s.port = portValue(doc.value(section, key(ini::Port), QStringLiteral("25")));
    // Only a lone "0" switches it off; an empty value or "no" leaves it on.
    s.startTls = doc.value(section, key(ini::StartTls), QStringLiteral("1")).trimmed() != QLatin1String("0");
    s.user = doc.value(section, key(ini::User), QString());
    return s;
}

void MailSettings::write(const QString &iniFile) const
{
    const QString section = key(ini::Section);
    fnWriteIni(section, key(ini::Header), header, iniFile);
    fnWriteIni(section, key(ini::Address), address, iniFile);
    fnWriteIni(section, key(ini::Server), server, iniFile);
    fnWriteIni(section, key(ini::Port), QString::number(port), iniFile);
    fnWriteIni(section, key(ini::StartTls), startTls ? QStringLiteral("1") : QStringLiteral("0"), iniFile);
    fnWriteIni(section, key(ini::User), user, iniFile);
}

void MailSettings::remember(const QString &iniFile)
{
    started() = Started{iniFile, read(iniFile)};
}

MailSettings MailSettings::atStart()
{
    // Taken once from the settings file the program started with (the preferences ask for them before
    // they write, so a change made since is not seen).
    if (!started() || started()->iniFile != AppSettings.IniFile)
        remember(AppSettings.IniFile);
    // A copy, so the fields replaced below leave the remembered values as they were read.
    MailSettings s = started()->values;
    s.header = AppSettings.MailHeader;
    s.address = AppSettings.MailAddress;
    s.server = AppSettings.SmtpServer;
    return s;
}

QString fnReadMailPassword(Connection &connection)
{
    return connection.scalar(QStringLiteral("SELECT [sPasswordPosta] FROM [tblAzienda] ORDER BY [IDAzienda]")).toString();
}

bool fnWriteMailPassword(Connection &connection, const QString &password)
{
    // The smallest key names the same row that fnReadMailPassword reads first. MIN over an empty
    // table is null, and then there is no row to hold a password.
    const QVariant first = connection.scalar(QStringLiteral("SELECT MIN([IDAzienda]) FROM [tblAzienda]"));
    if (first.isNull())
        return false;
    // An empty password is stored as NULL, which reads back as an empty text.
    if (!connection.execute(QStringLiteral("UPDATE [tblAzienda] SET [sPasswordPosta] = ? WHERE [IDAzienda] = ?"),
                            {password.isEmpty() ? QVariant() : QVariant(password), first}))
        return false;
    return true;
}

} // namespace mail
