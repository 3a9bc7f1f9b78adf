// The other process of the backup tests:
//
//     tst_backup_helper backup <archive> <print archive> <folder> <key> <date and time, ISO>
//         makes one backup into <folder> and prints "ok <file>" or "failed <message>";
//     tst_backup_helper write <archive> <key> <milliseconds> [<stop file>]
//         adds rows to tblTitoli, one transaction each, for that long or until the stop file exists, and
//         prints "<written> <failed>".

#include "archive/Connection.h"
#include "archive/SqlCipherConnection.h"
#include "backup/BackupRun.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments().mid(1);
    if (a.value(0) == QLatin1String("backup") && a.size() == 6) {
        backup::BackupJob job;
        job.archiveFile = a[1];
        job.printFile = a[2];
        job.settings.folder = a[3];
        job.archiveKey = a[4];
        job.now = QDateTime::fromString(a[5], Qt::ISODate);
        const backup::BackupOutcome outcome = backup::runBackup(job);
        std::printf("%s %s\n", outcome.ok ? "ok" : "failed", qPrintable(outcome.ok ? outcome.file : outcome.message));
        return outcome.ok ? 0 : 1;
    }
    if (a.value(0) == QLatin1String("write") && (a.size() == 4 || a.size() == 5)) {
        const QString stopFile = a.value(4);
        SqlCipherConnection db;
        if (!db.open(a[1], a[2], OpenMode::ReadWrite))
            return 3;
        QElapsedTimer clock;
        clock.start();
        int written = 0, failed = 0;
        qint64 key = 1000000;
        std::printf("started\n");
        std::fflush(stdout);
        while (clock.elapsed() < a[3].toInt() && (stopFile.isEmpty() || !QFileInfo::exists(stopFile))) {
            const bool ok = db.beginTransaction()
                            && db.execute(QStringLiteral("INSERT INTO [tblTitoli] ([IDTitolo], [sDescrizione]) VALUES (?, ?)"),
                                          {++key, QStringLiteral("scritto durante la copia")})
                            && db.commit();
            QThread::msleep(5); // a busy practice, not a loop that only commits
            if (ok)
                ++written;
            else {
                ++failed;
                if (db.inTransaction())
                    db.rollback();
            }
        }
        std::printf("%d %d\n", written, failed);
        return 0;
    }
    return 2;
}
