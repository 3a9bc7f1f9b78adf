#include "backup/BackupRun.h"

#include "archive/ArchiveUse.h"
#include "archive/FileBackup.h"
#include "backup/Rotation.h"
#include "base/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <unistd.h>

namespace backup {

namespace {

// How long a backup waits for another workstation's backup into the same folder.
constexpr int FolderWaitMs = 120000;

QString hiddenTemporary(const QString &finalFile)
{
    const QFileInfo info(finalFile);
    return info.absolutePath() + QLatin1String("/.") + info.fileName() + QLatin1String(".partial");
}

void removeQuietly(const QString &file)
{
    QFile::remove(file);
    QFile::remove(file + QLatin1String("-journal"));
}

// What interrupted backups left (hidden temporary files) and descriptions or print copies without their
// archive copy. Run under the folder's lock, so no other backup is writing them.
void clearLeftovers(const QString &folder)
{
    QDir dir(folder);
    for (const QString &name : dir.entryList({QStringLiteral(".*.partial"), QStringLiteral(".*.partial-journal")},
                                             QDir::Files | QDir::Hidden))
        dir.remove(name);
    static const QRegularExpression companion(QStringLiteral("^(.+-\\d{8}-\\d{6}(?:-prima-del-ripristino)?)(-stampa\\.mdb|\\.ini)$"));
    for (const QString &name : dir.entryList(QDir::Files)) {
        const QRegularExpressionMatch m = companion.match(name);
        if (m.hasMatch() && !dir.exists(m.captured(1) + QLatin1String(".mdb")))
            dir.remove(name);
    }
}

bool sameCounts(const archive::RowCounts &a, const archive::RowCounts &b, QString &difference)
{
    if (a == b)
        return true;
    for (auto it = a.cbegin(); it != a.cend(); ++it) {
        if (b.value(it.key(), -1) != it.value()) {
            difference = QStringLiteral("tabella %1: %2 righe nell'archivio, %3 nella copia")
                             .arg(it.key())
                             .arg(it.value())
                             .arg(b.value(it.key(), 0));
            return false;
        }
    }
    difference = QStringLiteral("la copia ha tabelle in più");
    return false;
}

struct CopyStep
{
    bool ok = false;
    QString message;
    archive::RowCounts counts;
};

// One database copied into `finalFile`'s hidden temporary file and checked; the temporary stays for the
// caller to rename. `from`/`to` of the progress span this copy covers.
CopyStep copyAndCheck(const QString &source, const QString &sourceKey, const QString &finalFile, const QString &key,
                      const Progress &progress, int from, int to)
{
    CopyStep step;
    const QString temporary = hiddenTemporary(finalFile);
    removeQuietly(temporary);
    const int copySpan = (to - from) * 3 / 4;
    const archive::FileCopyResult copy = archive::copyEncrypted(
        source, sourceKey, temporary, key, [&](int done, int total) {
            return !progress || progress(from + (total > 0 ? int(qint64(done) * copySpan / total) : 0));
        });
    if (!copy.ok) {
        step.message = copy.targetFault
                           ? QStringLiteral("Impossibile scrivere la copia nella cartella %1 (manca, non è scrivibile o è piena): %2")
                                 .arg(QFileInfo(finalFile).absolutePath(), copy.errorText)
                           : QStringLiteral("Impossibile copiare %1: %2").arg(source, copy.errorText);
        return step;
    }
    if (progress && !progress(from + copySpan)) {
        removeQuietly(temporary);
        step.message = QStringLiteral("Copia interrotta.");
        return step;
    }
    const archive::FileCheckResult check = archive::checkFile(temporary, key);
    QString difference;
    if (!check.sound() || !sameCounts(copy.counts, check.counts, difference)) {
        removeQuietly(temporary);
        const QString found = !check.opened ? check.openError
                              : !check.faults.isEmpty() ? check.faults.first()
                                                        : difference;
        qCWarning(lcArchive) << "backup failed its check:" << finalFile << found;
        step.message = QStringLiteral("La copia %1 non ha superato la verifica ed è stata eliminata: %2").arg(finalFile, found);
        return step;
    }
    step.ok = true;
    step.counts = copy.counts;
    return step;
}

// The finished files into their names: the companions first, the archive copy (which makes it a
// backup) last.
bool publish(const QStringList &temporaries, const QStringList &finals, QString &message)
{
    for (int i = 0; i < temporaries.size(); ++i) {
        QFile::remove(finals[i]);
        if (!QFile::rename(temporaries[i], finals[i])) {
            message = QStringLiteral("Impossibile rinominare la copia %1").arg(finals[i]);
            for (int j = 0; j <= i; ++j)
                QFile::remove(j < i ? finals[j] : temporaries[j]);
            for (int j = i + 1; j < temporaries.size(); ++j)
                QFile::remove(temporaries[j]);
            return false;
        }
    }
    archive::syncFolder(QFileInfo(finals.first()).absolutePath());
    return true;
}

bool ensureFolder(const QString &folder, const QString &defaultFolder, QString &message)
{
    if (QFileInfo(folder).isDir())
        return true;
    if (!defaultFolder.isEmpty() && QDir::cleanPath(folder) == QDir::cleanPath(defaultFolder) && QDir().mkpath(folder))
        return true;
    message = QStringLiteral("La cartella delle copie di sicurezza %1 non esiste o non è raggiungibile.").arg(folder);
    return false;
}

// The copy of a finished backup in the second folder: the files copied, checked there, renamed.
QString copyToSecondFolder(const BackupEntry &made, const QString &folder, const QString &key, QString &copied)
{
    QString message;
    if (!ensureFolder(folder, QString(), message))
        return message;
    archive::ArchiveUse lock;
    if (!lock.acquire(folder + QLatin1String("/.copie"), archive::ArchiveUse::Mode::Exclusive, FolderWaitMs))
        return QStringLiteral("La cartella %1 non è scrivibile o un'altra postazione vi sta facendo una copia.").arg(folder);
    clearLeftovers(folder);
    QStringList sources;
    if (!made.printFile.isEmpty())
        sources << made.printFile;
    sources << made.manifest << made.file;
    QStringList temporaries, finals;
    for (const QString &source : std::as_const(sources)) {
        const QString target = QDir(folder).absoluteFilePath(QFileInfo(source).fileName());
        const QString temporary = hiddenTemporary(target);
        QFile::remove(temporary);
        QFile in(source), out(temporary);
        bool ok = in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly);
        while (ok && !in.atEnd()) {
            const QByteArray chunk = in.read(1 << 20);
            ok = out.write(chunk) == chunk.size();
        }
        ok = ok && out.flush() && ::fsync(out.handle()) == 0;
        out.close();
        temporaries << temporary;
        finals << target;
        if (!ok) {
            for (const QString &t : std::as_const(temporaries))
                QFile::remove(t);
            return QStringLiteral("Impossibile scrivere la copia nella cartella %1 (non è scrivibile o è piena).").arg(folder);
        }
    }
    // The copies checked as the first ones were.
    const archive::FileCheckResult check = archive::checkFile(temporaries.last(), key);
    QString difference;
    bool sound = check.sound() && sameCounts(made.counts, check.counts, difference);
    if (sound && !made.printFile.isEmpty())
        sound = archive::checkFile(temporaries.first(), key).sound();
    if (!sound) {
        for (const QString &t : std::as_const(temporaries))
            QFile::remove(t);
        return QStringLiteral("La copia nella cartella %1 non ha superato la verifica ed è stata eliminata.").arg(folder);
    }
    if (!publish(temporaries, finals, message))
        return message;
    copied = finals.last();
    return QString();
}

} // namespace

QString archiveBaseName(const QString &archiveFile)
{
    return QFileInfo(archiveFile).completeBaseName();
}

BackupOutcome runBackup(const BackupJob &job, const Progress &progress)
{
    BackupOutcome outcome;
    const QString folder = QDir::cleanPath(job.settings.folder);
    if (!ensureFolder(folder, job.defaultFolder, outcome.message))
        return outcome;
    archive::ArchiveUse lock;
    if (!lock.acquire(folder + QLatin1String("/.copie"), archive::ArchiveUse::Mode::Exclusive, FolderWaitMs)) {
        outcome.message = QStringLiteral("Impossibile scrivere nella cartella delle copie di sicurezza %1 "
                                         "(non è scrivibile, o un'altra postazione vi sta facendo una copia).")
                              .arg(folder);
        return outcome;
    }
    clearLeftovers(folder);

    const QString base = archiveBaseName(job.archiveFile);
    QDateTime taken = job.now;
    taken.setTime(QTime(taken.time().hour(), taken.time().minute(), taken.time().second()));
    while (QFileInfo::exists(QDir(folder).absoluteFilePath(backupFileName(base, taken, job.kind))))
        taken = taken.addSecs(1);
    BackupEntry made;
    made.folder = folder;
    made.file = QDir(folder).absoluteFilePath(backupFileName(base, taken, job.kind));
    made.taken = taken;
    made.kind = job.kind;
    made.sourceArchive = QFileInfo(job.archiveFile).absoluteFilePath();
    made.ownPassword = !job.settings.password.isEmpty();
    const QString key = made.ownPassword ? job.settings.password : job.archiveKey;

    const bool withPrint = !job.printFile.isEmpty() && QFileInfo(job.printFile).isFile();
    const CopyStep main = copyAndCheck(job.archiveFile, job.archiveKey, made.file, key, progress, 0, withPrint ? 80 : 90);
    if (!main.ok) {
        outcome.message = main.message;
        return outcome;
    }
    QStringList temporaries, finals;
    if (withPrint) {
        const QString printFinal = printFileName(made.file);
        const CopyStep print = copyAndCheck(job.printFile, job.archiveKey, printFinal, key, progress, 80, 90);
        if (!print.ok) {
            removeQuietly(hiddenTemporary(made.file));
            outcome.message = print.message;
            return outcome;
        }
        temporaries << hiddenTemporary(printFinal);
        finals << printFinal;
        made.printFile = printFinal;
    }
    made.counts = main.counts;
    made.check = QStringLiteral("ok");
    made.checkedAt = job.now;
    // The description, then the archive copy under its name.
    made.manifest = manifestFileName(made.file);
    if (!writeManifest(made, hiddenTemporary(made.manifest))) {
        for (const QString &t : std::as_const(temporaries))
            QFile::remove(t);
        removeQuietly(hiddenTemporary(made.file));
        outcome.message = QStringLiteral("Impossibile scrivere nella cartella delle copie di sicurezza %1 (è piena?).").arg(folder);
        return outcome;
    }
    temporaries << hiddenTemporary(made.manifest) << hiddenTemporary(made.file);
    finals << made.manifest << made.file;
    if (!publish(temporaries, finals, outcome.message))
        return outcome;
    made.bytes = QFileInfo(made.file).size() + (withPrint ? QFileInfo(made.printFile).size() : 0);
    lock.release();

    outcome.ok = true;
    outcome.file = made.file;
    outcome.counts = made.counts;
    outcome.checkedAt = job.now;
    if (!job.iniFile.isEmpty())
        recordVerifiedCopy(job.iniFile, {job.now, made.sourceArchive, made.file});
    if (job.kind == BackupKind::Regular)
        outcome.rotatedAway = rotateFolder(folder, base, job.settings.rotation);
    if (progress)
        progress(95);

    if (!job.settings.secondFolder.trimmed().isEmpty()) {
        const QString second = QDir::cleanPath(job.settings.secondFolder.trimmed());
        outcome.secondMessage = copyToSecondFolder(made, second, key, outcome.secondFile);
        if (outcome.secondMessage.isEmpty() && job.kind == BackupKind::Regular)
            outcome.rotatedAway += rotateFolder(second, base, job.settings.rotation);
    }
    if (progress)
        progress(100);
    return outcome;
}

QStringList rotateFolder(const QString &folder, const QString &archiveBaseName, const RotationCounts &counts)
{
    QList<BackupEntry> regular;
    for (const BackupEntry &e : listBackups(folder, archiveBaseName))
        if (e.kind == BackupKind::Regular)
            regular << e;
    QList<QDateTime> taken;
    for (const BackupEntry &e : std::as_const(regular))
        taken << e.taken;
    const QSet<int> keep = backupsToKeep(taken, counts);
    QStringList removed;
    for (int i = 0; i < regular.size(); ++i) {
        if (keep.contains(i))
            continue;
        // The archive copy first: without it the others are no backup.
        if (QFile::remove(regular[i].file)) {
            removed << regular[i].file;
            QFile::remove(printFileName(regular[i].file));
            QFile::remove(manifestFileName(regular[i].file));
        }
    }
    return removed;
}

QString verifyBackup(const BackupEntry &entry, const QString &key)
{
    const archive::FileCheckResult check = archive::checkFile(entry.file, key);
    if (!check.opened)
        return QStringLiteral("La copia %1 non si apre con la password data (o non è una copia di un archivio).").arg(entry.file);
    if (!check.faults.isEmpty())
        return QStringLiteral("La copia %1 è danneggiata: %2").arg(entry.file, check.faults.first());
    QString difference;
    if (!entry.counts.isEmpty() && !sameCounts(entry.counts, check.counts, difference))
        return QStringLiteral("La copia %1 non corrisponde alla sua descrizione: %2").arg(entry.file, difference);
    if (!entry.printFile.isEmpty() && !archive::checkFile(entry.printFile, key).sound())
        return QStringLiteral("La copia dell'archivio di stampa %1 è danneggiata.").arg(entry.printFile);
    return QString();
}

} // namespace backup
