#include "backup/ArchiveRestore.h"

#include "archive/ArchiveUse.h"
#include "archive/FileBackup.h"
#include "archive/SqlCipherConnection.h"
#include "backup/BackupCatalog.h"
#include "backup/BackupRun.h"
#include "base/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace backup {

namespace {

RestoreOutcome refused(RestoreStatus status, const QString &message)
{
    RestoreOutcome outcome;
    outcome.status = status;
    outcome.message = message;
    return outcome;
}

QString besideTemporary(const QString &file, const char *what)
{
    const QFileInfo info(file);
    return info.absolutePath() + QLatin1String("/.") + info.fileName() + QLatin1Char('.') + QLatin1String(what)
           + QLatin1String(".partial");
}

// The backup copied into a hidden file beside `target` with the archive's key and checked there.
bool stage(const QString &backupFile, const QString &backupKey, const QString &target, const QString &archiveKey,
           const archive::RowCounts &expected, QString &staged, QString &message)
{
    staged = besideTemporary(target, "ripristino");
    QFile::remove(staged);
    const archive::FileCopyResult copy = archive::copyEncrypted(backupFile, backupKey, staged, archiveKey);
    if (!copy.ok) {
        message = QStringLiteral("Impossibile preparare il ripristino accanto a %1: %2").arg(target, copy.errorText);
        return false;
    }
    const archive::FileCheckResult check = archive::checkFile(staged, archiveKey);
    if (!check.sound() || check.counts != expected) {
        QFile::remove(staged);
        message = QStringLiteral("La copia preparata per il ripristino di %1 non ha superato la verifica.").arg(target);
        return false;
    }
    return true;
}

} // namespace

bool backupHasOwnPassword(const QString &backupFile)
{
    return describeBackup(backupFile).ownPassword;
}

RestoreOutcome restoreArchive(const RestoreRequest &request)
{
    const BackupEntry entry = describeBackup(request.backupFile);
    if (!QFileInfo(request.backupFile).isFile())
        return refused(RestoreStatus::Failed, QStringLiteral("La copia %1 non esiste.").arg(request.backupFile));
    if (entry.ownPassword && request.backupPassword.isEmpty())
        return refused(RestoreStatus::NeedsPassword,
                       QStringLiteral("La copia %1 è protetta da una password propria.").arg(request.backupFile));

    // Nobody else in the archive from here to the end.
    archive::ArchiveUse use;
    if (!use.acquire(request.archiveFile, archive::ArchiveUse::Mode::Exclusive))
        return refused(RestoreStatus::InUse,
                       QStringLiteral("L'archivio %1 è in uso da un'altra postazione (o la sua cartella non è scrivibile): "
                                      "chiudere Clinora 5 su tutte le postazioni e riprovare. Nulla è stato cambiato.")
                           .arg(request.archiveFile));

    // The backup first: which key opens it, and whether it is sound and whole.
    QString backupKey;
    archive::FileCheckResult check;
    QStringList keys;
    if (!request.backupPassword.isEmpty())
        keys << request.backupPassword;
    if (!entry.ownPassword)
        keys << request.archiveKey;
    for (const QString &key : std::as_const(keys)) {
        check = archive::checkFile(request.backupFile, key);
        if (check.opened) {
            backupKey = key;
            break;
        }
    }
    if (backupKey.isEmpty())
        return refused(archive::isPlainDatabase(request.backupFile) ? RestoreStatus::BackupDamaged : RestoreStatus::WrongPassword,
                       archive::isPlainDatabase(request.backupFile)
                           ? QStringLiteral("Il file %1 non è cifrato: non è una copia di sicurezza di Clinora 5. Nulla è stato cambiato.")
                                 .arg(request.backupFile)
                           : QStringLiteral("La copia %1 non si apre con la password data (o non è una copia di un archivio). "
                                            "Nulla è stato cambiato.")
                                 .arg(request.backupFile));
    if (!check.faults.isEmpty())
        return refused(RestoreStatus::BackupDamaged,
                       QStringLiteral("La copia %1 è danneggiata (%2): nulla è stato cambiato.").arg(request.backupFile, check.faults.first()));
    if (!check.counts.contains(QStringLiteral("tblAzienda")) || !check.counts.contains(QStringLiteral("tblAnagrafiche")))
        return refused(RestoreStatus::BackupDamaged,
                       QStringLiteral("Il file %1 non è una copia di un archivio di Clinora 5: nulla è stato cambiato.").arg(request.backupFile));
    if (!entry.counts.isEmpty() && entry.counts != check.counts)
        return refused(RestoreStatus::BackupDamaged,
                       QStringLiteral("La copia %1 non corrisponde alla sua descrizione (righe mancanti): nulla è stato cambiato.")
                           .arg(request.backupFile));
    const bool withPrint = !entry.printFile.isEmpty() && !request.printFile.isEmpty()
                           && archive::checkFile(entry.printFile, backupKey).sound();

    // The new archive (and print archive) beside the old ones, with the archive's key.
    QString staged, stagedPrint, message;
    if (!stage(request.backupFile, backupKey, request.archiveFile, request.archiveKey, check.counts, staged, message))
        return refused(RestoreStatus::Failed, message + QLatin1String(" Nulla è stato cambiato."));
    if (withPrint) {
        const archive::FileCheckResult printCheck = archive::checkFile(entry.printFile, backupKey);
        if (!stage(entry.printFile, backupKey, request.printFile, request.archiveKey, printCheck.counts, stagedPrint, message)) {
            QFile::remove(staged);
            return refused(RestoreStatus::Failed, message + QLatin1String(" Nulla è stato cambiato."));
        }
    }
    auto dropStaged = [&] {
        QFile::remove(staged);
        if (!stagedPrint.isEmpty())
            QFile::remove(stagedPrint);
    };

    // An interrupted write of the old archive is rolled back by its journal before the archive is kept:
    // that journal must not meet the new file.
    RestoreOutcome outcome;
    if (QFileInfo::exists(request.archiveFile)) {
        if (QFileInfo(request.archiveFile + QLatin1String("-journal")).size() > 0) {
            SqlCipherConnection old;
            old.open(request.archiveFile, request.archiveKey, OpenMode::ReadWrite);
        }
        BackupJob keep;
        keep.archiveFile = request.archiveFile;
        keep.archiveKey = request.archiveKey;
        keep.settings = request.settings;
        keep.settings.secondFolder.clear();
        keep.settings.password.clear(); // kept with the key of the archive it is
        keep.defaultFolder = request.defaultFolder;
        keep.now = request.now;
        keep.kind = BackupKind::BeforeRestore;
        const BackupOutcome kept = runBackup(keep);
        if (kept.ok) {
            outcome.keptArchiveFile = kept.file;
        } else {
            // An archive the engine cannot read whole (the reason for many a restore) is kept as its file is:
            // it is encrypted already.
            const QString folder = QDir::cleanPath(request.settings.folder);
            const QString file = QDir(folder).absoluteFilePath(
                backupFileName(archiveBaseName(request.archiveFile), request.now, BackupKind::BeforeRestore));
            const QString temporary = besideTemporary(file, "copia");
            QFile::remove(temporary);
            const bool copied = QFileInfo(folder).isDir() && QFile::copy(request.archiveFile, temporary)
                                && QFile::rename(temporary, file);
            if (!copied) {
                QFile::remove(temporary);
                dropStaged();
                return refused(RestoreStatus::Failed,
                               QStringLiteral("Impossibile conservare l'archivio attuale prima del ripristino: %1 "
                                              "Nulla è stato cambiato.")
                                   .arg(kept.message));
            }
            archive::syncFolder(folder);
            outcome.keptArchiveFile = file;
        }
    }

    // The swap: one rename each.
    QFile::remove(request.archiveFile + QLatin1String("-journal"));
    if (::rename(QFile::encodeName(staged).constData(), QFile::encodeName(request.archiveFile).constData()) != 0) {
        dropStaged();
        return refused(RestoreStatus::Failed,
                       QStringLiteral("Impossibile sostituire l'archivio %1: nulla è stato cambiato (l'archivio attuale è "
                                      "conservato anche in %2).")
                           .arg(request.archiveFile, outcome.keptArchiveFile));
    }
    archive::syncFolder(QFileInfo(request.archiveFile).absolutePath());
    if (!stagedPrint.isEmpty()) {
        QFile::remove(request.printFile + QLatin1String("-journal"));
        if (::rename(QFile::encodeName(stagedPrint).constData(), QFile::encodeName(request.printFile).constData()) != 0)
            QFile::remove(stagedPrint); // the print archive holds nothing between prints: the old one serves
        archive::syncFolder(QFileInfo(request.printFile).absolutePath());
    }
    qCInfo(lcArchive) << "archive restored from a backup" << request.backupFile;
    outcome.status = RestoreStatus::Done;
    outcome.message = QStringLiteral("Archivio ripristinato dalla copia del %1. L'archivio sostituito è conservato in %2.")
                          .arg(entry.taken.toString(QStringLiteral("dd/MM/yyyy HH:mm")),
                               outcome.keptArchiveFile.isEmpty() ? QStringLiteral("(nessun archivio da conservare)")
                                                                 : outcome.keptArchiveFile);
    return outcome;
}

} // namespace backup
