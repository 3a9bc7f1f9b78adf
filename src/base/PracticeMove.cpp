#include "base/PracticeMove.h"

#include "base/AppSettings.h"
#include "base/PracticeFolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>

namespace practice {

namespace {

const QLatin1String Staging(".spostamento-in-corso");

QByteArray sha256(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&f))
        return {};
    return hash.result().toHex();
}

// path -> SHA-256 of the version a build shipped, from the build's record.
QHash<QString, QByteArray> shippedRecord(const QString &programFolder)
{
    QHash<QString, QByteArray> record;
    QFile file(programFolder + QLatin1String("/.shipped"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return record;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        const qsizetype tab = line.indexOf('\t');
        if (tab > 0)
            record.insert(QString::fromUtf8(line.mid(tab + 1)), line.left(tab));
    }
    return record;
}

// The settings file as it reads in its new place: the paths it names inside the program folder's own
// practice folders (an archive path written by the path preferences, a document template) name the
// same files in the practice folder.
QByteArray movedSettings(const QByteArray &text, const QString &from, const QString &to)
{
    QByteArray out = text;
    for (const char *sub : {"/Data/", "/REPORT/", "/Reports/"}) {
        const QByteArray old = from.toUtf8() + sub;
        out.replace(old, to.toUtf8() + sub);
    }
    return out;
}

QByteArray readAll(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool transient(const QString &name)
{
    return name.endsWith(QLatin1String(".partial")) || name.endsWith(QLatin1String(".lock"))
           || name.endsWith(QLatin1String("-journal")) || name.endsWith(QLatin1String("-wal"))
           || name.endsWith(QLatin1String("-shm")) || name.endsWith(QLatin1String(".inuso"));
}

void setShared(const QString &path, bool isDir)
{
    QFileDevice::Permissions p = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                 | QFileDevice::WriteGroup;
    if (isDir)
        p |= QFileDevice::ExeOwner | QFileDevice::ExeGroup;
    QFile::setPermissions(path, p);
}

bool copyInto(const QString &from, const QString &to, bool shared, QString *error)
{
    const QString dir = QFileInfo(to).path();
    if (!QDir().mkpath(dir)) {
        *error = QStringLiteral("Impossibile creare la cartella %1.").arg(dir);
        return false;
    }
    if (shared)
        setShared(dir, true);
    QFile::remove(to);
    if (!QFile::copy(from, to)) {
        *error = QStringLiteral("Impossibile copiare %1 in %2.").arg(from, to);
        return false;
    }
    // The settings file holds the archive password: private, unless the folder is the practice's shared one.
    if (shared)
        setShared(to, false);
    else
        QFile::setPermissions(to, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

} // namespace

QStringList practiceFiles(const QString &programFolder)
{
    const QHash<QString, QByteArray> shipped = shippedRecord(programFolder);
    QStringList files;
    const QDir root(programFolder);
    if (root.exists(QLatin1String(settings::IniFileName)))
        files << QLatin1String(settings::IniFileName);
    for (const QLatin1String sub : {QLatin1String("Data"), QLatin1String("REPORT"), QLatin1String("Reports")}) {
        QDirIterator it(programFolder + QLatin1Char('/') + sub, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString relative = root.relativeFilePath(path);
            if (transient(relative))
                continue;
            const auto known = shipped.constFind(relative);
            if (known != shipped.constEnd() && sha256(path) == known.value())
                continue; // shipped by the build, unchanged: the program reads it from its own folder
            files << relative;
        }
    }
    files.sort();
    return files;
}

MoveResult moveInstallation(const QString &programFolder, const QString &practiceFolder, bool shared,
                            const MoveStep &step)
{
    MoveResult result;
    const auto go = [&](const QString &name) {
        if (!step || step(name))
            return true;
        result.error = QStringLiteral("Spostamento interrotto (%1).").arg(name);
        return false;
    };
    const QString from = QDir::cleanPath(programFolder);
    const QString to = QDir::cleanPath(practiceFolder);
    if (from == to) {
        result.error = QStringLiteral("La cartella dello studio è già la cartella del programma.");
        return result;
    }
    if (QFileInfo::exists(from + QLatin1Char('/') + QLatin1String(MovedMarker))) {
        result.error = QStringLiteral("I file dello studio di %1 sono già stati spostati.").arg(from);
        return result;
    }
    const QStringList files = practiceFiles(from);
    if (files.isEmpty()) {
        result.error = QStringLiteral("Nessun file dello studio da spostare in %1.").arg(from);
        return result;
    }

    // What is already in place from an interrupted move must be the same file; anything else there
    // belongs to another practice and stops the move before it changes anything.
    QHash<QString, QByteArray> hashes;
    QStringList pending;
    const QString iniName = QLatin1String(settings::IniFileName);
    const QByteArray settingsText = files.contains(iniName)
                                        ? movedSettings(readAll(from + QLatin1Char('/') + iniName), from, to)
                                        : QByteArray();
    for (const QString &f : files) {
        const QByteArray hash = f == iniName
                                    ? QCryptographicHash::hash(settingsText, QCryptographicHash::Sha256).toHex()
                                    : sha256(from + QLatin1Char('/') + f);
        if (hash.isEmpty()) {
            result.error = QStringLiteral("Impossibile leggere %1.").arg(from + QLatin1Char('/') + f);
            return result;
        }
        hashes.insert(f, hash);
        const QString there = to + QLatin1Char('/') + f;
        if (QFileInfo::exists(there)) {
            if (sha256(there) != hash) {
                result.error = QStringLiteral("La cartella dello studio %1 contiene già %2, diverso da quello di %3: "
                                              "nulla è stato spostato.").arg(to, f, from);
                return result;
            }
            continue;
        }
        pending << f;
    }
    if (QDir(to).exists(iniName) && !files.contains(iniName)) {
        result.error = QStringLiteral("La cartella dello studio %1 contiene già un file di impostazioni.").arg(to);
        return result;
    }

    const QString staging = to + QLatin1Char('/') + Staging;
    if (!go(QStringLiteral("preparazione")))
        return result;
    QDir(staging).removeRecursively(); // a copy an interrupted move left: made again
    if (!QDir().mkpath(staging)) {
        result.error = QStringLiteral("Impossibile creare la cartella %1.").arg(staging);
        return result;
    }
    for (const QString &f : pending) {
        if (!go(QStringLiteral("copia ") + f))
            return result;
        if (!copyInto(from + QLatin1Char('/') + f, staging + QLatin1Char('/') + f, shared, &result.error))
            return result;
        if (f == iniName) {
            QFile staged(staging + QLatin1Char('/') + f);
            if (!staged.open(QIODevice::WriteOnly | QIODevice::Truncate) || staged.write(settingsText) != settingsText.size()
                || !staged.flush()) {
                result.error = QStringLiteral("Impossibile scrivere %1.").arg(staged.fileName());
                return result;
            }
        }
    }
    for (const QString &f : pending) {
        if (!go(QStringLiteral("verifica ") + f))
            return result;
        if (sha256(staging + QLatin1Char('/') + f) != hashes.value(f)) {
            result.error = QStringLiteral("La copia di %1 non corrisponde all'originale: nulla è stato spostato.").arg(f);
            return result;
        }
    }
    for (const QString &f : pending) {
        if (!go(QStringLiteral("posa ") + f))
            return result;
        const QString target = to + QLatin1Char('/') + f;
        const QString dir = QFileInfo(target).path();
        if (!QDir().mkpath(dir) || !QFile::rename(staging + QLatin1Char('/') + f, target)) {
            result.error = QStringLiteral("Impossibile mettere %1 in %2.").arg(f, to);
            return result;
        }
        if (shared)
            setShared(dir, true);
    }
    QDir(staging).removeRecursively();

    // The switch: from here on the practice folder is the one in use.
    if (!go(QStringLiteral("segno")))
        return result;
    QSaveFile marker(from + QLatin1Char('/') + QLatin1String(MovedMarker));
    if (!marker.open(QIODevice::WriteOnly) || marker.write(to.toUtf8() + '\n') < 0 || !marker.commit()) {
        result.error = QStringLiteral("Impossibile scrivere il segno dello spostamento in %1.").arg(from);
        return result;
    }
    result.ok = true;
    result.moved = files;
    return result;
}

} // namespace practice
