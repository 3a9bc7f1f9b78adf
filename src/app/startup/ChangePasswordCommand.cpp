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

    // The settings file is checked before anything changes: a new key it cannot record would lock the
    // practice out of its archive.
    if (const QString problem = ini::writeProblem(AppSettings.IniFile); !problem.isEmpty()) {
        err << "Impossibile scrivere il file delle impostazioni " << AppSettings.IniFile << " (" << problem
            << "): nulla è stato cambiato." << Qt::endl;
        return 1;
    }
    const QString iniFile = AppSettings.IniFile;
    const int result = changeArchiveKeys(AppSettings.DatabaseFile, AppSettings.PrintDatabaseFile, current, next, [&] {
        return fnWriteIni(QLatin1String(settings::ArchiveSection), QLatin1String(settings::ArchivePasswordKey), next,
                          iniFile)
               && fnReadIni(QLatin1String(settings::ArchiveSection), QLatin1String(settings::ArchivePasswordKey),
                            QString(), iniFile)
                      == next;
    }, err);
    if (result == 0)
        err << "Password dell'archivio cambiata." << Qt::endl;
    return result;
}

namespace {

// Why `file` (an archive the command re-keys) or its folder cannot be written (SQLite writes its journal
// beside it), or empty.
QString archiveWriteProblem(const QString &file)
{
    const QFileInfo info(file);
    if (!info.isWritable())
        return QStringLiteral("il file è in sola lettura");
    if (!QFileInfo(info.absolutePath()).isWritable())
        return QStringLiteral("la sua cartella è in sola lettura");
    return {};
}

} // namespace

int changeArchiveKeys(const QString &archiveFile, const QString &printFile, const QString &current,
                      const QString &next, const std::function<bool()> &recordPassword, QTextStream &err)
{
    const archive::OpenResult db = archive::open(archiveFile, current, OpenMode::ReadWrite);
    if (!db.connection) {
        err << (db.error == ArchiveError::NotAnArchive
                    ? QStringLiteral("La password attuale è errata (o %1 non è un archivio): nulla è stato cambiato.")
                          .arg(archiveFile)
                    : db.errorText)
            << Qt::endl;
        return 1;
    }
    for (const QString &file : {archiveFile, printFile}) {
        if (!QFileInfo::exists(file))
            continue;
        if (const QString problem = archiveWriteProblem(file); !problem.isEmpty()) {
            err << "Impossibile cambiare la password di " << file << " (" << problem << "): nulla è stato cambiato."
                << Qt::endl;
            archive::closeAll();
            return 1;
        }
    }
    // The print archive holds nothing between prints, but it shares the key: it is re-keyed too, or, when
    // it cannot be opened with the current password, left for the next print to make anew.
    archive::OpenResult print;
    if (QFileInfo::exists(printFile))
        print = archive::open(printFile, current, OpenMode::ReadWrite);

    if (!db.connection->rekey(next)) {
        qCWarning(lcApp) << "archive re-key failed for" << archiveFile;
        err << "Impossibile cambiare la password dell'archivio " << archiveFile
            << " (è aperto da un'altra postazione?): nulla è stato cambiato." << Qt::endl;
        archive::closeAll();
        return 1;
    }
    // Back to the old key after a later step failed, so the archive and the settings keep agreeing.
    const auto keyBack = [&](bool printRekeyed) {
        const bool back = db.connection->rekey(current) && (!printRekeyed || print.connection->rekey(current));
        if (!back) {
            qCWarning(lcApp) << "archive re-key back to the old key failed for" << archiveFile;
            err << "Errore grave: l'archivio " << archiveFile << " ha ora la nuova password, ma non è stato possibile "
                   "registrarla nel file delle impostazioni né tornare a quella attuale. Scrivere la nuova password "
                   "nella sezione [" << settings::ArchiveSection << "], chiave " << settings::ArchivePasswordKey
                << ", prima di avviare il programma." << Qt::endl;
        }
        archive::closeAll();
        return back;
    };
    if (print.connection && !print.connection->rekey(next)) {
        if (keyBack(false))
            err << "Impossibile cambiare la password dell'archivio di stampa " << printFile
                << ": nulla è stato cambiato." << Qt::endl;
        return 1;
    }
    if (!recordPassword()) {
        qCWarning(lcApp) << "settings file not written after the re-key; keys changed back";
        if (keyBack(bool(print.connection)))
            err << "Impossibile registrare la nuova password nel file delle impostazioni: l'archivio ha ancora la "
                   "password attuale, nulla è stato cambiato." << Qt::endl;
        return 1;
    }
    const bool printStale = !print.connection && QFileInfo::exists(printFile);
    archive::closeAll();
    if (printStale)
        QFile::remove(printFile); // made anew, with the new key, at the next print
    return 0;
}

} // namespace ChangePasswordCommand
