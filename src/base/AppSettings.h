#pragma once

#include <QFileDevice>
#include <QString>

// The process-wide settings record, filled once at start by fnLoadPreferences and read-only afterwards.
// Every folder value ends with '/', so file names are appended directly.
struct AppSettingsRecord
{
    QString ProgramFolder; // the folder that holds the executable, without a trailing '/'
    // The folder of the practice's own files (see base/PracticeFolder.h), without a trailing '/': the
    // program folder in a build tree, elsewhere for an installed program.
    QString PracticeFolder;
    QString IniFile;     // in the practice folder
    QString DataFolder;  // the practice's Data folder (archive, print archive, backups)
    QString ShippedDataFolder; // the program's Data folder (the municipalities a new archive is made from)
    QString ConnectString; // ";PWD=" + the archive password
    QString ImagesPath;
    QString CreditsPath;
    QString IconsPath;
    QString TechPath;
    QString ThemesPath;
    QString ThemeFolder;
    QString LanguageFolder;
    QString LanguageFile;
    QString DatabaseFolder;
    QString DatabaseFile;
    QString PrintDatabaseFile;
    QString MailHeader;
    QString MailAddress;
    QString SmtpServer;
    // The archive's engine ("sqlcipher", the default: the file DatabaseFile; "postgresql": a database on
    // a server) and the server's address, from section [ARCHIVIO]. The server's password is never a
    // setting: libpq reads it from its password file or service file.
    QString ArchiveEngine;
    QString ServerHost;
    int ServerPort = 0; // 0: libpq's default
    QString ServerDatabase;
    QString ServerUser;
    QString ServerSslMode; // libpq's sslmode ("require", "verify-full", ...); empty: libpq's default
    // The longest a statement may run on the server and the longest the workstation waits for an answer,
    // in seconds (0: no limit).
    int ServerStatementTimeout = 30;
    int ServerResponseTimeout = 40;
    // The name this workstation goes by in the activity register ([ARCHIVIO] Postazione; empty: the host's
    // name).
    QString WorkstationName;
    int TwipsPerPixelX = 15;
    int TwipsPerPixelY = 15;

    // The archive password carried by ConnectString.
    QString archivePassword() const;
};

extern AppSettingsRecord AppSettings;

namespace settings {
inline constexpr auto ProductCode = "QX4172";
inline constexpr auto AppTitle = "Clinora 5";
inline constexpr auto IniFileName = "Odonix5.ini";
inline constexpr auto ArchiveFileName = "dbOdonix5.mdb";
inline constexpr auto PrintArchiveFileName = "dbPrint.mdb";
// The archive password is a setting of the installation: the environment variable wins, then the
// key "Password" of section "ARCHIVIO" in the settings file, then the password the archive ships with.
inline constexpr auto ArchivePasswordVariable = "CLINORA_ARCHIVE_PASSWORD";
inline constexpr auto ArchiveSection = "ARCHIVIO";
inline constexpr auto ArchivePasswordKey = "Password";
inline constexpr auto DefaultArchivePassword = "QX4172";
// The archive on a server, in section "ARCHIVIO".
inline constexpr auto ArchiveEngineKey = "Motore";
inline constexpr auto ServerHostKey = "Server";
inline constexpr auto ServerPortKey = "Porta";
inline constexpr auto ServerDatabaseKey = "Database";
inline constexpr auto ServerUserKey = "Utente";
inline constexpr auto ServerSslModeKey = "SSLMode";
inline constexpr auto ServerStatementTimeoutKey = "LimiteIstruzione";
inline constexpr auto ServerResponseTimeoutKey = "LimiteRisposta";
inline constexpr auto WorkstationNameKey = "Postazione";

// The folder of the running executable; tests and tools may pass another one to fnLoadPreferences.
QString defaultProgramFolder();
// The practice folder of the program folder `programFolder` (chosen once at start, see
// base/PracticeFolder.h); fnLoadPreferences of that program folder uses it. Unset: a program folder is
// its own practice folder.
// `shared`: the folder is the practice's, shared by its system users (their common group may read and
// write the files made there, the settings file included).
void setPracticeFolder(const QString &programFolder, const QString &practiceFolder, bool shared = false);
// The permissions of a file that may hold the archive password (the settings file): its owner only, or
// its owner and group inside a shared practice folder.
QFileDevice::Permissions privateFilePermissions(const QString &file);
// A file just made inside a shared practice folder (an archive: the engine makes it readable by its
// owner only) is given to the practice's group to read and write too. Elsewhere nothing changes.
void shareWithPractice(const QString &file);
}

// Fills AppSettings from the settings file of `programFolder` (every key with its default, each default
// built from the values already read). An empty folder means the executable's folder.
void fnLoadPreferences(const QString &programFolder = QString());
