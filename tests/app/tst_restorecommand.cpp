// "Odonix5 --restore-archive": run as a process of the built program on a program folder of the test's.

#include "archive/ArchiveUse.h"
#include "archive/SqlCipherConnection.h"
#include "backup/BackupCatalog.h"
#include "backup/BackupRun.h"
#include "base/IniFile.h"
#include "ProgramFolder.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

namespace {

// A program folder of the restore's tests.
class ProgramFolder : public apptest::ProgramFolder
{
public:
    ProgramFolder()
        : apptest::ProgramFolder(QStringLiteral("tst_restorecommand"))
    {
    }
};

int people(const QString &archive)
{
    SqlCipherConnection db;
    if (!db.open(archive, QStringLiteral("QX4172"), OpenMode::ReadOnly))
        return -1;
    return db.scalar(QStringLiteral("SELECT count(*) FROM [tblAnagrafiche]")).toInt();
}

QByteArray fileBytes(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class tst_restorecommand : public QObject
{
    Q_OBJECT

private slots:
    void restoresYesterdaysBackup_data();
    void restoresYesterdaysBackup();
};

void tst_restorecommand::restoresYesterdaysBackup_data()
{
    QTest::addColumn<QString>("password");
    QTest::newRow("archive key") << QString();
    QTest::newRow("own password") << QStringLiteral("chiavetta usb");
}

void tst_restorecommand::restoresYesterdaysBackup()
{
    QFETCH(QString, password);
    ProgramFolder folder;
    QByteArray errors;
    QCOMPARE(folder.create(QStringLiteral("DEMO"), "CLINORA5", &errors), 0);
    // Yesterday a patient, and a backup of the archive with the patient.
    {
        SqlCipherConnection db;
        QVERIFY(db.open(folder.archive(), QStringLiteral("QX4172"), OpenMode::ReadWrite));
        QVERIFY(db.execute(QStringLiteral("INSERT INTO [tblAnagrafiche] ([IDAnagrafica], [sCognomeRS], [sNome], [IDCategoria]) "
                                          "VALUES (77, 'Rossi', 'Maria', 1)")));
    }
    backup::BackupJob job;
    job.archiveFile = folder.archive();
    job.archiveKey = QStringLiteral("QX4172");
    job.settings.folder = folder.backups();
    job.settings.password = password;
    job.defaultFolder = folder.backups();
    job.now = QDateTime::currentDateTime().addDays(-1);
    const backup::BackupOutcome yesterday = backup::runBackup(job);
    QVERIFY2(yesterday.ok, qPrintable(yesterday.message));
    if (!password.isEmpty())
        fnWriteIni(QStringLiteral("COPIE"), QStringLiteral("Password"), password, folder.ini());
    // Today the patient is deleted.
    {
        SqlCipherConnection db;
        QVERIFY(db.open(folder.archive(), QStringLiteral("QX4172"), OpenMode::ReadWrite));
        QVERIFY(db.execute(QStringLiteral("DELETE FROM [tblAnagrafiche] WHERE [IDAnagrafica] = 77")));
    }
    const int withoutPatient = people(folder.archive());
    const QStringList command = {QStringLiteral("--restore-archive"), yesterday.file};

    // Refused while another workstation has the archive open: nothing changed.
    const QByteArray before = fileBytes(folder.archive());
    {
        archive::ArchiveUse otherWorkstation;
        QVERIFY(otherWorkstation.acquire(folder.archive(), archive::ArchiveUse::Mode::Shared));
        QCOMPARE(folder.run(command, password.toUtf8() + '\n', &errors), 1);
        QVERIFY2(errors.contains("in uso"), errors.constData());
        QCOMPARE(fileBytes(folder.archive()), before);
    }
    if (!password.isEmpty()) {
        QCOMPARE(folder.run(command, "sbagliata\n", &errors), 1);
        QCOMPARE(fileBytes(folder.archive()), before);
    }
    QCOMPARE(backup::listBackups(folder.backups(), QStringLiteral("dbOdonix5")).size(), 1);

    QCOMPARE(folder.run(command, password.toUtf8() + '\n', &errors), 0);
    QVERIFY2(errors.contains("ripristinato"), errors.constData());
    QCOMPARE(people(folder.archive()), withoutPatient + 1);
    // The archive of today kept as a backup of its own.
    const QList<backup::BackupEntry> list = backup::listBackups(folder.backups(), QStringLiteral("dbOdonix5"));
    QCOMPARE(list.size(), 2);
    QCOMPARE(list.first().kind, backup::BackupKind::BeforeRestore);
    QCOMPARE(list.first().counts.value(QStringLiteral("tblAnagrafiche")), withoutPatient);

    // A backup that is not there, and wrong usage.
    QCOMPARE(folder.run({QStringLiteral("--restore-archive"), folder.backups() + QStringLiteral("/nessuna.mdb")}, "", &errors), 1);
    QCOMPARE(folder.run({QStringLiteral("--restore-archive")}, "", &errors), 2);
}

QTEST_GUILESS_MAIN(tst_restorecommand)
#include "tst_restorecommand.moc"
