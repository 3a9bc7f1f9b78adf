#include "base/AppSettings.h"

#include "base/IniFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

AppSettingsRecord AppSettings;

QString AppSettingsRecord::archivePassword() const
{
    // ";PWD=abc" gives "abc"; a string without the prefix, such as the empty one before loading,
    // gives an empty password.
    static const QLatin1String prefix(";PWD=");
    return ConnectString.startsWith(prefix) ? ConnectString.mid(prefix.size()) : QString();
}

QString settings::defaultProgramFolder()
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath());
}

namespace {
QString g_programFolder;
QString g_practiceFolder;
bool g_shared = false;
}

void settings::setPracticeFolder(const QString &programFolder, const QString &practiceFolder, bool shared)
{
    g_programFolder = QDir::cleanPath(programFolder.isEmpty() ? defaultProgramFolder() : programFolder);
    g_practiceFolder = practiceFolder.isEmpty() ? QString() : QDir::cleanPath(practiceFolder);
    g_shared = shared && !g_practiceFolder.isEmpty();
}

void settings::shareWithPractice(const QString &file)
{
    if (!g_shared || !QFileInfo(file).absoluteFilePath().startsWith(g_practiceFolder + QLatin1Char('/')))
        return;
    QFile::setPermissions(file, QFile::permissions(file) | QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                    | QFileDevice::ReadGroup | QFileDevice::WriteGroup);
}

QFileDevice::Permissions settings::privateFilePermissions(const QString &file)
{
    QFileDevice::Permissions p = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (g_shared && QFileInfo(file).absoluteFilePath().startsWith(g_practiceFolder + QLatin1Char('/')))
        p |= QFileDevice::ReadGroup | QFileDevice::WriteGroup;
    return p;
}

void fnLoadPreferences(const QString &programFolder)
{
    AppSettingsRecord s;
    s.ProgramFolder = programFolder.isEmpty() ? settings::defaultProgramFolder() : programFolder;
    while (s.ProgramFolder.size() > 1 && s.ProgramFolder.endsWith(QLatin1Char('/')))
        s.ProgramFolder.chop(1);
    const QString &p = s.ProgramFolder;
    s.PracticeFolder = p;
    if (!g_practiceFolder.isEmpty() && QDir::cleanPath(p) == g_programFolder)
        s.PracticeFolder = g_practiceFolder;
    const QString &practice = s.PracticeFolder;

    s.IniFile = practice + QLatin1Char('/') + QLatin1String(settings::IniFileName);
    s.DataFolder = practice + QLatin1String("/Data/");
    s.ShippedDataFolder = p + QLatin1String("/Data/");

    QString password = qEnvironmentVariable(settings::ArchivePasswordVariable);
    if (password.isEmpty())
        password = fnReadIni(QLatin1String(settings::ArchiveSection), QLatin1String(settings::ArchivePasswordKey),
                             QLatin1String(settings::DefaultArchivePassword), s.IniFile);
    s.ConnectString = QLatin1String(";PWD=") + password;

    const QLatin1String archiveSection(settings::ArchiveSection);
    s.ArchiveEngine = fnReadIni(archiveSection, QLatin1String(settings::ArchiveEngineKey), QStringLiteral("sqlcipher"), s.IniFile)
                          .trimmed().toLower();
    s.ServerHost = fnReadIni(archiveSection, QLatin1String(settings::ServerHostKey), QString(), s.IniFile).trimmed();
    s.ServerPort = fnReadIni(archiveSection, QLatin1String(settings::ServerPortKey), QString(), s.IniFile).trimmed().toInt();
    s.ServerDatabase = fnReadIni(archiveSection, QLatin1String(settings::ServerDatabaseKey), QString(), s.IniFile).trimmed();
    s.ServerUser = fnReadIni(archiveSection, QLatin1String(settings::ServerUserKey), QString(), s.IniFile).trimmed();
    s.ServerSslMode = fnReadIni(archiveSection, QLatin1String(settings::ServerSslModeKey), QString(), s.IniFile).trimmed();
    s.WorkstationName = fnReadIni(archiveSection, QLatin1String(settings::WorkstationNameKey), QString(), s.IniFile).trimmed();
    const auto seconds = [&](const char *key, int fallback) {
        bool ok = false;
        const int v = fnReadIni(archiveSection, QLatin1String(key), QString(), s.IniFile).trimmed().toInt(&ok);
        return ok && v >= 0 ? v : fallback;
    };
    s.ServerStatementTimeout = seconds(settings::ServerStatementTimeoutKey, s.ServerStatementTimeout);
    s.ServerResponseTimeout = seconds(settings::ServerResponseTimeoutKey, s.ServerResponseTimeout);

    const QString paths = QStringLiteral("PERCORSI");
    s.ImagesPath = fnReadIni(paths, QStringLiteral("Images Path"), p + QLatin1String("/Images/"), s.IniFile);
    s.CreditsPath = fnReadIni(paths, QStringLiteral("Credits Path"), s.ImagesPath + QLatin1String("Credits/"), s.IniFile);
    s.IconsPath = fnReadIni(paths, QStringLiteral("Icons Path"), s.ImagesPath + QLatin1String("Icons/"), s.IniFile);
    s.TechPath = fnReadIni(paths, QStringLiteral("Tech Path"), s.ImagesPath + QLatin1String("Tech/"), s.IniFile);
    s.ThemesPath = fnReadIni(paths, QStringLiteral("Themes Path"), s.ImagesPath + QLatin1String("Themes/"), s.IniFile);
    s.ThemeFolder = fnReadIni(paths, QStringLiteral("Theme"), s.ThemesPath + QLatin1String("Default/"), s.IniFile);

    s.LanguageFolder = p + QLatin1String("/Language/");
    s.LanguageFile = fnReadIni(paths, QStringLiteral("Language"), s.LanguageFolder + QLatin1String("Strings.lng"), s.IniFile);

    // "Database" names the archive's folder (ending with '/') or, as the path preferences write it, the
    // archive file itself, whatever its name.
    const QString database = fnReadIni(paths, QStringLiteral("Database"), s.DataFolder, s.IniFile);
    const QFileInfo databaseInfo(database);
    if (database.endsWith(QLatin1Char('/')) || database.endsWith(QLatin1Char('\\')) || databaseInfo.isDir()) {
        s.DatabaseFolder = database;
        s.DatabaseFile = s.DatabaseFolder + QLatin1String(settings::ArchiveFileName);
    } else {
        s.DatabaseFile = database;
        s.DatabaseFolder = databaseInfo.path() + QLatin1Char('/');
    }
    s.PrintDatabaseFile = s.DataFolder + QLatin1String(settings::PrintArchiveFileName);

    const QString mail = QStringLiteral("EMAIL");
    s.MailHeader = fnReadIni(mail, QStringLiteral("Intestazione"), QString(), s.IniFile);
    s.MailAddress = fnReadIni(mail, QStringLiteral("E-Mail"), QString(), s.IniFile);
    s.SmtpServer = fnReadIni(mail, QStringLiteral("SMTP"), QString(), s.IniFile);

    s.TwipsPerPixelX = AppSettings.TwipsPerPixelX;
    s.TwipsPerPixelY = AppSettings.TwipsPerPixelY;
    AppSettings = s;
}
