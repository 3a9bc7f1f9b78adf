#include "app/startup/MoveToPracticeFolderCommand.h"

#include "app/startup/Startup.h"
#include "archive/ArchiveUse.h"
#include "base/AppSettings.h"
#include "base/PracticeFolder.h"
#include "base/PracticeMove.h"

#include <QDir>
#include <QFileInfo>
#include <QTextStream>

namespace MoveToPracticeFolderCommand {

bool handles(const QStringList &arguments)
{
    return arguments.contains(QLatin1String("--move-to-practice-folder"));
}

int run(const QStringList &arguments, const QString &programFolder)
{
    QTextStream err(stderr);
    if (arguments.size() != 2 || arguments.at(1) != QLatin1String("--move-to-practice-folder")) {
        err << "Uso: Odonix5 --move-to-practice-folder" << Qt::endl;
        return 2;
    }
    const practice::Inputs inputs = practice::systemInputs(programFolder);
    if (!practice::holdsPractice(programFolder)) {
        err << "La cartella del programma " << QDir::cleanPath(programFolder)
            << " non contiene i file di uno studio: nulla da spostare." << Qt::endl;
        return 1;
    }
    const practice::Resolution target = practice::resolveOutsideProgramFolder(inputs);
    if (!target.ok()) {
        err << target.error << Qt::endl;
        return 1;
    }

    Startup instance(programFolder);
    if (!instance.acquireSingleInstance()) {
        err << "Clinora 5 è in esecuzione: chiuderlo prima di spostare i file dello studio." << Qt::endl;
        return 1;
    }
    fnLoadPreferences(programFolder);
    // Nobody may write to the archive while it is copied: every workstation keeps it marked in use.
    archive::ArchiveUse use;
    const QString archiveFile = AppSettings.DatabaseFile;
    if (QFileInfo::exists(archiveFile) && !use.acquire(archiveFile, archive::ArchiveUse::Mode::Exclusive)) {
        err << "L'archivio " << archiveFile << " è aperto da Clinora 5 su un'altra postazione: "
            << "chiuderlo ovunque prima di spostare i file dello studio." << Qt::endl;
        return 1;
    }

    const practice::MoveResult moved = practice::moveInstallation(
        programFolder, target.folder, target.kind == practice::Resolution::Kind::Shared);
    if (!moved.ok) {
        err << moved.error << Qt::endl
            << "La cartella del programma " << QDir::cleanPath(programFolder) << " resta quella dello studio." << Qt::endl;
        return 1;
    }
    err << "I file dello studio sono ora in " << target.folder << " (" << moved.moved.size() << " file). "
        << "Gli originali restano in " << QDir::cleanPath(programFolder)
        << " e non sono più usati: si possono eliminare dopo aver controllato il programma." << Qt::endl;
    return 0;
}

} // namespace MoveToPracticeFolderCommand
