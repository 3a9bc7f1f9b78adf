// "Odonix5 --restore-archive": run as a process of the built program on a program folder of the test's.

#include "archive/ArchiveUse.h"
#include "archive/SqlCipherConnection.h"
#include "backup/BackupCatalog.h"
#include "backup/BackupRun.h"
#include "base/IniFile.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

namespace {

const QString Program = QStringLiteral(CLINORA_PROGRAM_DIR "/Odonix5");

// A program folder with the program hard-linked in (it reads the settings beside its executable).
class ProgramFolder
{
public:
    ProgramFolder()
        : m_dir(QStringLiteral(CLINORA_PROGRAM_DIR "/../tst_restorecommand-XXXXXX"))
    {
        QDir(m_dir.path()).mkpath(QStringLiteral("Data"));
        if (::link(QFile::encodeName(Program).constData(), QFile::encodeName(program()).constData()) != 0)
            QFile::copy(Program, program());
    }
    QString program() const { return m_dir.filePath(QStringLiteral("Odonix5")); }
    QString archive() const { return m_dir.filePath(QStringLiteral("Data/dbOdonix5.mdb")); }
    QString backups() const { return m_dir.filePath(QStringLiteral("Backup")); }
    QString ini() const { return m_dir.filePath(QStringLiteral("Odonix5.ini")); }

    int run(const QStringList &arguments, const QByteArray &input, QByteArray *errors = nullptr) const
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_STATE_HOME"), m_dir.filePath(QStringLiteral("state")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.path());
        env.remove(QStringLiteral("CLINORA_ARCHIVE_PASSWORD"));
        p.setProcessEnvironment(env);
        p.start(program(), arguments);
        if (!p.waitForStarted(10000))
            return -1;
        p.write(input);
        p.closeWriteChannel();
        if (!p.waitForFinished(60000))
            return -1;
        if (errors)
            *errors = p.readAllStandardError();
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }

private:
    QTemporaryDir m_dir;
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
    QCOMPARE(folder.run({QStringLiteral("--create-archive"), folder.archive(), QStringLiteral("--user"), QStringLiteral("DEMO"),
                         QStringLiteral("--municipalities"), QStringLiteral(CLINORA_SOURCE_DIR "/assets/ProgramFolder/Data/comuni.json")},
                        "CLINORA5\n", &errors),
             0);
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
