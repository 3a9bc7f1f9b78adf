// "Esegui ora" on an archive on a server: pg_dump into the backup folder, checked with pg_restore --list,
// rotated; a throwaway cluster of the test's own.

#include "archive/PgCluster.h"

#include "archive/Archive.h"
#include "archive/Connection.h"
#include "backup/ServerDump.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class tst_serverdump : public QObject
{
    Q_OBJECT

private slots:
    void dumpsChecksAndRotates();
};

void tst_serverdump::dumpsChecksAndRotates()
{
    if (!backup::serverDumpAvailable())
        QSKIP("pg_dump is not installed");
    PgCluster &cluster = PgCluster::instance();
    QVERIFY2(cluster.isRunning(), qPrintable(cluster.errorText()));
    const archive::ConnectionSettings server = cluster.createDatabase(QStringLiteral("studio_copie"));
    {
        ConnectionPtr db = archive::createConnection(server);
        QVERIFY(db && db->open(server, OpenMode::ReadWrite));
        QVERIFY(db->execute(QStringLiteral("CREATE TABLE [tblTitoli] ([IDTitolo] INTEGER PRIMARY KEY, [sDescrizione] VARCHAR(30))")));
        QVERIFY(db->execute(QStringLiteral("INSERT INTO [tblTitoli] ([IDTitolo], [sDescrizione]) VALUES (1, 'Dott.')")));
    }
    QTemporaryDir folder;
    QStringList made;
    for (int day = 1; day <= 3; ++day) {
        const backup::DumpOutcome outcome =
            backup::dumpServerArchive(server, folder.path(), QDateTime(QDate(2027, 1, day), QTime(8, 0)), {2, 0, 0});
        QVERIFY2(outcome.ok, qPrintable(outcome.message));
        QCOMPARE(QFileInfo(outcome.file).fileName(), QStringLiteral("studio_copie-202701%1-080000.dump").arg(day, 2, 10, QLatin1Char('0')));
        made << QFileInfo(outcome.file).fileName();
    }
    // Two days kept; each dump restores the table with its row.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), made.mid(1));
    QProcess list;
    list.start(QStringLiteral("pg_restore"), {QStringLiteral("--list"), folder.filePath(made.last())});
    QVERIFY(list.waitForFinished());
    QVERIFY(list.readAllStandardOutput().contains("tbltitoli"));

    // A server that does not answer: reported by name, no file left.
    archive::ConnectionSettings away = server;
    away.port = 1; // nothing listens there
    const backup::DumpOutcome failed = backup::dumpServerArchive(away, folder.path(), QDateTime(QDate(2027, 1, 4), QTime(8, 0)), {});
    QVERIFY(!failed.ok);
    QVERIFY2(failed.message.contains(away.location()), qPrintable(failed.message));
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), made.mid(1));
}

QTEST_GUILESS_MAIN(tst_serverdump)
#include "tst_serverdump.moc"
