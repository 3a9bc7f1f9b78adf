#include "archive/FileBackup.h"

#include "archive/SqlCipherConnection.h"
#include "base/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

#ifndef SQLITE_HAS_CODEC
#define SQLITE_HAS_CODEC 1
#endif
#include <sqlite3.h>

namespace archive {

namespace {

// Pages per step of the copy: small enough for the other workstations to get in between, large enough
// that the steps cost nothing next to the copy.
constexpr int PagesPerStep = 512;
constexpr int MaxRestarts = 2;

QString engineText(sqlite3 *db)
{
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString();
}

bool isTargetFault(int code)
{
    switch (code & 0xff) {
    case SQLITE_FULL:
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
    case SQLITE_READONLY:
    case SQLITE_PERM:
        return true;
    default:
        return false;
    }
}

// Rows of every table, read on `db` (inside the caller's read transaction when it has one).
bool countRows(sqlite3 *db, RowCounts &counts, QString &error)
{
    counts.clear();
    QStringList tables;
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'",
                           -1, &stmt, nullptr) != SQLITE_OK) {
        error = engineText(db);
        return false;
    }
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
        tables << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) {
        error = engineText(db);
        return false;
    }
    for (const QString &table : std::as_const(tables)) {
        QString quoted = table;
        quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
        const QByteArray sql = "SELECT count(*) FROM \"" + quoted.toUtf8() + '"';
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr) != SQLITE_OK) {
            error = engineText(db);
            return false;
        }
        rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW)
            counts.insert(table, sqlite3_column_int64(stmt, 0));
        sqlite3_finalize(stmt);
        if (rc != SQLITE_ROW) {
            error = engineText(db);
            return false;
        }
    }
    return true;
}

void removeWithJournal(const QString &file)
{
    QFile::remove(file);
    QFile::remove(file + QLatin1String("-journal"));
}

} // namespace

FileCopyResult copyEncrypted(const QString &source, const QString &sourceKey, const QString &target,
                             const QString &targetKey, const std::function<bool(int, int)> &progress)
{
    FileCopyResult result;
    if (targetKey.isEmpty()) {
        result.errorText = QStringLiteral("Nessuna chiave per la copia %1").arg(target);
        return result;
    }
    if (QFileInfo::exists(target)) {
        result.targetFault = true;
        result.errorText = QStringLiteral("Il file %1 esiste già").arg(target);
        return result;
    }
    SqlCipherConnection from;
    if (!from.open(source, sourceKey, OpenMode::ReadOnly)) {
        result.errorText = from.lastErrorText();
        return result;
    }
    const QString targetFolder = QFileInfo(target).absolutePath();
    if (!QFileInfo(targetFolder).isDir()) {
        result.targetFault = true;
        result.errorText = QStringLiteral("La cartella %1 non esiste o non è raggiungibile").arg(targetFolder);
        return result;
    }
    // The target is made by this copy and keyed before anything reaches its file.
    SqlCipherConnection to;
    if (!to.open(target, targetKey, OpenMode::Create)) {
        result.targetFault = true;
        result.errorText = to.lastErrorText();
        to.close();
        removeWithJournal(target);
        return result;
    }
    sqlite3 *src = from.handle();
    sqlite3 *dst = to.handle();
    // The copy is checked afterwards as a whole and thrown away when it fails: a journal of its own would
    // only double the writes.
    sqlite3_exec(dst, "PRAGMA journal_mode = OFF", nullptr, nullptr, nullptr);

    auto fail = [&](int code, const QString &text) {
        result.ok = false;
        result.targetFault = result.targetFault || isTargetFault(code);
        result.errorText = text;
        to.close();
        removeWithJournal(target);
        return result;
    };

    sqlite3_backup *copy = sqlite3_backup_init(dst, "main", src, "main");
    if (!copy)
        return fail(sqlite3_extended_errcode(dst), target + QLatin1String(": ") + engineText(dst));

    bool inRead = false;
    int restarts = 0;
    // A step of no pages learns the source's size, so that even a copy done in one step counts first.
    int rc = sqlite3_backup_step(copy, 0);
    bool stopped = false;
    while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
        const int remaining = sqlite3_backup_remaining(copy);
        const int total = sqlite3_backup_pagecount(copy);
        // The last step runs inside a read transaction of the source that also counts its rows: no other
        // workstation can commit between the counts and the pages the copy ends with. A copy that other
        // workstations' commits made start again twice is done the same way, whole, in one step (they wait
        // for it as for any long commit), or a busy practice would never get its backup.
        if (!inRead && total > 0 && (remaining <= PagesPerStep || restarts >= MaxRestarts)) {
            if (sqlite3_exec(src, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) {
                rc = sqlite3_extended_errcode(src);
                break;
            }
            inRead = true;
            QString error;
            if (!countRows(src, result.counts, error)) {
                rc = sqlite3_extended_errcode(src);
                result.errorText = source + QLatin1String(": ") + error;
                break;
            }
        }
        rc = sqlite3_backup_step(copy, inRead ? -1 : PagesPerStep);
        if (sqlite3_backup_remaining(copy) > remaining)
            ++restarts;
        if (rc == SQLITE_DONE)
            break;
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
            sqlite3_sleep(20); // another workstation is committing
            continue;
        }
        if (rc != SQLITE_OK)
            break;
        if (progress && !progress(sqlite3_backup_pagecount(copy) - sqlite3_backup_remaining(copy),
                                  sqlite3_backup_pagecount(copy))) {
            stopped = true;
            break;
        }
    }
    const int pages = sqlite3_backup_pagecount(copy);
    const int finishRc = sqlite3_backup_finish(copy);
    if (inRead)
        sqlite3_exec(src, "COMMIT", nullptr, nullptr, nullptr);
    if (stopped)
        return fail(SQLITE_OK, QStringLiteral("Copia interrotta: %1").arg(target));
    if (rc != SQLITE_DONE) {
        const int code = finishRc != SQLITE_OK ? finishRc : rc;
        const QString text = result.errorText.isEmpty() ? target + QLatin1String(": ") + engineText(dst) : result.errorText;
        qCWarning(lcArchive) << "backup copy failed, code" << code << "target" << target;
        return fail(code, text);
    }
    if (finishRc != SQLITE_OK)
        return fail(finishRc, target + QLatin1String(": ") + engineText(dst));
    if (progress)
        progress(pages, pages);
    to.close();
    from.close();
    QFile::remove(target + QLatin1String("-journal"));
    // The pages on the disk before the copy is taken for one.
    const int fd = ::open(QFile::encodeName(target).constData(), O_RDONLY | O_CLOEXEC);
    const bool synced = fd >= 0 && ::fsync(fd) == 0;
    if (fd >= 0)
        ::close(fd);
    if (!synced) {
        result.targetFault = true;
        result.errorText = QStringLiteral("Impossibile scrivere su disco la copia %1").arg(target);
        removeWithJournal(target);
        return result;
    }
    result.bytes = QFileInfo(target).size();
    result.ok = true;
    return result;
}

FileCheckResult checkFile(const QString &file, const QString &key)
{
    FileCheckResult result;
    if (isPlainDatabase(file)) {
        result.openError = QStringLiteral("Il file %1 non è cifrato").arg(file);
        return result;
    }
    SqlCipherConnection db;
    if (!db.open(file, key, OpenMode::ReadOnly)) {
        result.openError = db.lastErrorText();
        return result;
    }
    result.opened = true;
    sqlite3 *h = db.handle();
    sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(h, "PRAGMA integrity_check", -1, &stmt, nullptr) != SQLITE_OK) {
        result.faults << engineText(h);
    } else {
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            const QString line = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
            if (line != QLatin1String("ok"))
                result.faults << line;
        }
        if (rc != SQLITE_DONE)
            result.faults << engineText(h);
        sqlite3_finalize(stmt);
    }
    QString error;
    if (!countRows(h, result.counts, error))
        result.faults << error;
    sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
    return result;
}

bool isPlainDatabase(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    return f.read(16) == QByteArray("SQLite format 3\0", 16);
}

bool syncFolder(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

} // namespace archive
