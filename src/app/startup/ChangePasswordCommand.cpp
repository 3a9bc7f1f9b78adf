#include "app/startup/ChangePasswordCommand.h"

#include "app/startup/ArchiveCheck.h"
#include "app/startup/ArchiveSettings.h"
#include "app/startup/PasswordPrompt.h"
#include "app/startup/Startup.h"
#include "archive/Archive.h"
#include "base/AppSettings.h"
#include "base/IniFile.h"
#include "base/Log.h"

#include <QFileInfo>
#include <QTextStream>

namespace ChangePasswordCommand {

bool handles(const QStringList &arguments)
{
    return arguments.contains(QLatin1String("--change-archive-password"));
}

int run(const QStringList &arguments, const QString &programFolder)
{
    QTextStream err(stderr);
    if (arguments.size() != 2) {
        err << "Uso: Odonix5 --change-archive-password (password attuale e nuova lette da standard input)" << Qt::endl;
        return 2;
    }
    // The program must not hold the archive open in this installation while its key changes.
    Startup instance(programFolder);
    if (!instance.acquireSingleInstance()) {
        err << "Clinora 5 è in esecuzione: chiuderlo prima di cambiare la password dell'archivio." << Qt::endl;
        return 1;
    }
    fnLoadPreferences(programFolder);
    if (const QString unreadable = app::unreadableSettings(AppSettings.IniFile); !unreadable.isEmpty()) {
        err << unreadable << Qt::endl;
        return 1;
    }
    if (const archive::ConnectionSettings practice = app::practiceArchiveSettings(); !practice.isFileEngine()) {
        err << "L'archivio è sul server " << practice.location()
            << ": il suo accesso è quello dell'utente del database (file delle password di libpq), "
               "non si cambia con questo comando. Nulla è stato cambiato."
            << Qt::endl;
        return 1;
    }
    if (!qEnvironmentVariableIsEmpty(settings::ArchivePasswordVariable)) {
        err << "La password dell'archivio è data dalla variabile " << settings::ArchivePasswordVariable
            << ": toglierla prima di cambiare la password." << Qt::endl;
        return 1;
    }

    const QString current = app::readPassword(QStringLiteral("Password attuale dell'archivio: "));
    const QString next = app::readPassword(QStringLiteral("Nuova password dell'archivio: "));
    if (app::inputIsTerminal() && app::readPassword(QStringLiteral("Ripetere la nuova password: ")) != next) {
        err << "Le due nuove password non coincidono: nulla è stato cambiato." << Qt::endl;
        return 1;
    }
    if (next.isEmpty()) {
        err << "La nuova password è vuota: nulla è stato cambiato." << Qt::endl;
        return 1;
    }
    if (next == current) {
        err << "La nuova password è uguale a quella attuale: nulla è stato cambiato." << Qt::endl;
        return 1;
    }

    const archive::OpenResult db = archive::open(AppSettings.DatabaseFile, current, OpenMode::ReadWrite);
    if (!db.connection) {
        err << (db.error == ArchiveError::NotAnArchive
                    ? QStringLiteral("La password attuale è errata (o %1 non è un archivio): nulla è stato cambiato.")
                          .arg(AppSettings.DatabaseFile)
                    : db.errorText)
            << Qt::endl;
        return 1;
    }
    // The print archive holds nothing between prints, but it shares the key: it is re-keyed too, or, when
    // it cannot be opened with the current password, left for the next print to make anew.
    archive::OpenResult print;
    if (QFileInfo::exists(AppSettings.PrintDatabaseFile))
        print = archive::open(AppSettings.PrintDatabaseFile, current, OpenMode::ReadWrite);

    if (!db.connection->rekey(next)) {
        qCWarning(lcApp) << "archive re-key failed for" << AppSettings.DatabaseFile;
        err << "Impossibile cambiare la password dell'archivio " << AppSettings.DatabaseFile
            << " (è aperto da un'altra postazione?): nulla è stato cambiato." << Qt::endl;
        return 1;
    }
    if (print.connection) {
        if (!print.connection->rekey(next)) {
            // Back to the old key, so the archive and the settings keep agreeing.
            if (!db.connection->rekey(current)) {
                err << "Errore grave: l'archivio ha ora la nuova password, ma non è stato possibile registrarla."
                    << Qt::endl;
                fnWriteIni(QLatin1String(settings::ArchiveSection), QLatin1String(settings::ArchivePasswordKey), next,
                           AppSettings.IniFile);
                return 1;
            }
            err << "Impossibile cambiare la password dell'archivio di stampa " << AppSettings.PrintDatabaseFile
                << ": nulla è stato cambiato." << Qt::endl;
            return 1;
        }
    } else if (QFileInfo::exists(AppSettings.PrintDatabaseFile)) {
        archive::closeAll();
        QFile::remove(AppSettings.PrintDatabaseFile); // made anew, with the new key, at the next print
    }
    archive::closeAll();
    fnWriteIni(QLatin1String(settings::ArchiveSection), QLatin1String(settings::ArchivePasswordKey), next,
               AppSettings.IniFile);
    if (fnReadIni(QLatin1String(settings::ArchiveSection), QLatin1String(settings::ArchivePasswordKey), QString(),
                  AppSettings.IniFile) != next) {
        err << "Attenzione: l'archivio ha la nuova password, ma il file delle impostazioni " << AppSettings.IniFile
            << " non è stato scritto. Scrivere la nuova password nella sezione [" << settings::ArchiveSection
            << "], chiave " << settings::ArchivePasswordKey << "." << Qt::endl;
        return 1;
    }
    err << "Password dell'archivio cambiata." << Qt::endl;
    return 0;
}

} // namespace ChangePasswordCommand
