#include "archive/ArchiveFixture.h"
#include "archive/ArchiveUse.h"
#include "archive/FileBackup.h"
#include "archive/SqlCipherConnection.h"
#include "backup/ArchiveRestore.h"
#include "backup/BackupCatalog.h"
#include "backup/BackupRun.h"
#include "backup/Rotation.h"
#include "base/IniFile.h"

#include <QCryptographicHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

namespace {

QByteArray fileHash(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(&f);
    return h.result();
}

// Every file under a visible name in the folder (the backups and their companions), with its hash.
QMap<QString, QByteArray> visibleFiles(const QString &folder)
{
    QMap<QString, QByteArray> files;
    for (const QFileInfo &info : QDir(folder).entryInfoList(QDir::Files))
        files.insert(info.fileName(), fileHash(info.absoluteFilePath()));
    return files;
}

bool run(const QString &program, const QStringList &arguments, QByteArray *output = nullptr, const QByteArray &input = {})
{
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForStarted())
        return false;
    p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(30000);
    if (output)
        *output = p.readAllStandardOutput() + p.readAllStandardError();
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// A small file system of the test's own (tmpfs), when this process may mount one.
class SmallDisk
{
public:
    explicit SmallDisk(const QString &size)
    {
        QDir().mkpath(m_dir.path());
        m_mounted = ::geteuid() == 0
                    && run(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                                     QStringLiteral("size=") + size, QStringLiteral("tmpfs"), m_dir.path()});
    }
    ~SmallDisk()
    {
        if (m_mounted)
            run(QStringLiteral("umount"), {m_dir.path()});
    }
    bool mounted() const { return m_mounted; }
    QString path() const { return m_dir.path(); }
    bool makeReadOnly() { return run(QStringLiteral("mount"), {QStringLiteral("-o"), QStringLiteral("remount,ro"), m_dir.path()}); }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
};

} // namespace

class tst_backup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void copyIsEncryptedAndChecked_data();
    void copyIsEncryptedAndChecked();
    void secondFolderGetsACheckedCopy();
    void targetFaults_data();
    void targetFaults();
    void killedAtRandomMoments();
    void anotherProcessWritesMeanwhile();
    void damagedCopyFailsVerification();
    void rotationOverASimulatedYear();
    void rotationKeepsTheCountsSet_data();
    void rotationKeepsTheCountsSet();
    void restoreRefusals_data();
    void restoreRefusals();
    void restoreBringsBackYesterday_data();
    void restoreBringsBackYesterday();

private:
    backup::BackupJob job(const QString &folder) const;

    std::unique_ptr<ArchiveFixture> m_archive;
    QByteArray m_archiveHash;
};

void tst_backup::initTestCase()
{
    m_archive = std::make_unique<ArchiveFixture>();
    QVERIFY(m_archive->ok());
    // Enough rows for a copy to take a moment: the kill and the writer land in the middle of it.
    Connection &db = m_archive->db();
    QVERIFY(db.beginTransaction());
    const QString note(200, QLatin1Char('n'));
    for (int i = 1; i <= 20000; ++i)
        QVERIFY(db.execute(QStringLiteral("INSERT INTO [tblTitoli] ([IDTitolo], [sDescrizione], [sNote]) VALUES (?, ?, ?)"),
                           {100 + i, QStringLiteral("Titolo %1").arg(i), note}));
    QVERIFY(db.commit());
    archive::closeAll();
    // The print archive, with one row, so that its copy is made too.
    {
        const archive::OpenResult print = archive::openPrintArchive();
        QVERIFY(print.connection);
    }
    archive::closeAll();
    QVERIFY(QFileInfo::exists(AppSettings.PrintDatabaseFile));
    m_archiveHash = fileHash(AppSettings.DatabaseFile);
}

void tst_backup::cleanupTestCase()
{
    QCOMPARE(fileHash(AppSettings.DatabaseFile), m_archiveHash); // no test wrote to the archive
    m_archive.reset();
}

backup::BackupJob tst_backup::job(const QString &folder) const
{
    backup::BackupJob job;
    job.archiveFile = AppSettings.DatabaseFile;
    job.printFile = AppSettings.PrintDatabaseFile;
    job.archiveKey = AppSettings.archivePassword();
    job.settings.folder = folder;
    job.now = QDateTime(QDate(2027, 1, 4), QTime(8, 30));
    return job;
}

void tst_backup::copyIsEncryptedAndChecked_data()
{
    QTest::addColumn<QString>("password");
    QTest::newRow("archive key") << QString();
    QTest::newRow("own password") << QStringLiteral("Fuori sede 2027");
}

void tst_backup::copyIsEncryptedAndChecked()
{
    QFETCH(QString, password);
    QTemporaryDir folder;
    backup::BackupJob j = job(folder.path());
    j.settings.password = password;
    j.iniFile = folder.filePath(QStringLiteral("Odonix5.ini"));
    int lastPercent = -1;
    bool rising = true;
    const backup::BackupOutcome outcome = backup::runBackup(j, [&](int percent) {
        rising = rising && percent >= lastPercent;
        lastPercent = percent;
        return true;
    });
    QVERIFY2(outcome.ok, qPrintable(outcome.message));
    QVERIFY(rising);
    QCOMPARE(lastPercent, 100);
    QCOMPARE(QFileInfo(outcome.file).fileName(), QStringLiteral("dbOdonix5-20270104-083000.mdb"));

    const QString key = password.isEmpty() ? AppSettings.archivePassword() : password;
    const archive::FileCheckResult source = archive::checkFile(AppSettings.DatabaseFile, AppSettings.archivePassword());
    QVERIFY(source.sound());
    QCOMPARE(outcome.counts, source.counts);
    QCOMPARE(outcome.counts.value(QStringLiteral("tblTitoli")), source.counts.value(QStringLiteral("tblTitoli")));
    QVERIFY(outcome.counts.value(QStringLiteral("tblTitoli")) > 20000);

    const QList<backup::BackupEntry> list = backup::listBackups(folder.path(), QStringLiteral("dbOdonix5"));
    QCOMPARE(list.size(), 1);
    const backup::BackupEntry &made = list.first();
    QVERIFY(made.verified());
    QCOMPARE(made.ownPassword, !password.isEmpty());
    QCOMPARE(made.counts, source.counts);
    QVERIFY(!made.printFile.isEmpty());
    QCOMPARE(backup::verifyBackup(made, key), QString());

    // Encrypted, both copies: the right key opens them, another does not.
    for (const QString &file : {made.file, made.printFile}) {
        QVERIFY(!archive::isPlainDatabase(file));
        QVERIFY(archive::checkFile(file, key).sound());
        QVERIFY(!archive::checkFile(file, key + QLatin1String("x")).opened);
    }
    if (!password.isEmpty())
        QVERIFY(!archive::checkFile(made.file, AppSettings.archivePassword()).opened);
    // The sqlcipher shell as well.
    QByteArray out;
    const QByteArray script = "PRAGMA key='" + key.toUtf8() + "';\nSELECT 'rows', count(*) FROM tblTitoli;\n";
    QVERIFY(run(QStringLiteral("sqlcipher"), {made.file}, &out, script));
    QVERIFY2(out.contains("rows|" + QByteArray::number(source.counts.value(QStringLiteral("tblTitoli")))), out.constData());
    run(QStringLiteral("sqlcipher"), {made.file}, &out, "PRAGMA key='wrong';\nSELECT 'rows', count(*) FROM tblTitoli;\n");
    QVERIFY2(!out.contains("rows|"), out.constData());

    // Nothing else in the folder but the backup, its print copy, its description (and the settings).
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size(), 5); // + .copie.inuso
    // The check stands for the archive's full check of the day.
    const backup::VerifiedCopy recorded = backup::lastVerifiedCopy(j.iniFile);
    QCOMPARE(recorded.checkedAt, j.now);
    QCOMPARE(recorded.archiveFile, QFileInfo(AppSettings.DatabaseFile).absoluteFilePath());
    QCOMPARE(recorded.backupFile, made.file);
}

void tst_backup::secondFolderGetsACheckedCopy()
{
    QTemporaryDir first, second;
    backup::BackupJob j = job(first.path());
    j.settings.secondFolder = second.path();
    backup::BackupOutcome outcome = backup::runBackup(j);
    QVERIFY2(outcome.ok, qPrintable(outcome.message));
    QCOMPARE(outcome.secondMessage, QString());
    QCOMPARE(QFileInfo(outcome.secondFile).fileName(), QFileInfo(outcome.file).fileName());
    QCOMPARE(fileHash(outcome.secondFile), fileHash(outcome.file));
    QCOMPARE(visibleFiles(first.path()), visibleFiles(second.path()));

    // A second folder that is not there: the first copy stands, the second is reported.
    j.settings.secondFolder = second.filePath(QStringLiteral("disco-staccato"));
    j.now = j.now.addDays(1);
    outcome = backup::runBackup(j);
    QVERIFY(outcome.ok);
    QVERIFY(outcome.secondFile.isEmpty());
    QVERIFY(outcome.secondMessage.contains(QStringLiteral("disco-staccato")));
    QVERIFY(!QFileInfo::exists(j.settings.secondFolder));
}

void tst_backup::targetFaults_data()
{
    QTest::addColumn<QString>("fault");
    QTest::newRow("folder missing") << QStringLiteral("missing");
    QTest::newRow("folder read-only") << QStringLiteral("read-only");
    QTest::newRow("disk full") << QStringLiteral("full");
    QTest::newRow("write error") << QStringLiteral("write-error");
}

void tst_backup::targetFaults()
{
    QFETCH(QString, fault);
    // A good earlier backup, made elsewhere and put in the folder.
    QTemporaryDir earlier;
    const backup::BackupOutcome good = backup::runBackup(job(earlier.path()));
    QVERIFY(good.ok);
    const qint64 backupBytes = QFileInfo(good.file).size();

    SmallDisk disk(QString::number(backupBytes * 3 / 1024 + 256) + QLatin1Char('k'));
    QTemporaryDir plain;
    QString folder = plain.path();
    if (fault == QLatin1String("read-only") || fault == QLatin1String("full")) {
        if (!disk.mounted())
            QSKIP("this process cannot mount a small file system");
        folder = disk.path();
    }
    if (fault != QLatin1String("missing"))
        for (const QFileInfo &info : QDir(earlier.path()).entryInfoList(QDir::Files))
            QVERIFY(QFile::copy(info.absoluteFilePath(), QDir(folder).filePath(info.fileName())));
    if (fault == QLatin1String("missing"))
        folder = plain.filePath(QStringLiteral("chiavetta/Backup"));
    if (fault == QLatin1String("read-only"))
        QVERIFY(disk.makeReadOnly());
    if (fault == QLatin1String("full")) {
        // Filled up to the last few pages.
        QFile filler(QDir(folder).filePath(QStringLiteral("riempitivo")));
        QVERIFY(filler.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
        filler.close();
        QVERIFY(filler.resize(qMax<qint64>(0, filler.size() - 4 * 4096)));
    }
    const QMap<QString, QByteArray> before = visibleFiles(folder);

    backup::BackupJob j = job(folder);
    j.now = j.now.addDays(1);
    j.iniFile = plain.filePath(QStringLiteral("Odonix5.ini"));
    rlimit oldLimit = {};
    if (fault == QLatin1String("write-error")) {
        // Writing beyond 256 KiB fails (EFBIG): the backup is larger.
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &oldLimit);
        rlimit small = oldLimit;
        small.rlim_cur = 256 * 1024;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    }
    const backup::BackupOutcome outcome = backup::runBackup(j);
    if (fault == QLatin1String("write-error"))
        setrlimit(RLIMIT_FSIZE, &oldLimit);

    QVERIFY(!outcome.ok);
    QVERIFY2(outcome.message.contains(fault == QLatin1String("missing") ? QStringLiteral("chiavetta") : folder),
             qPrintable(outcome.message));
    QVERIFY(outcome.file.isEmpty());
    QCOMPARE(visibleFiles(folder), before); // the earlier backup as it was, nothing new under a backup's name
    if (fault != QLatin1String("missing"))
        QCOMPARE(backup::verifyBackup(backup::listBackups(folder, QStringLiteral("dbOdonix5")).value(0), AppSettings.archivePassword()),
                 QString());
    QVERIFY(!QFileInfo::exists(plain.filePath(QStringLiteral("chiavetta")))); // a missing folder is not made
    QVERIFY(!backup::lastVerifiedCopy(j.iniFile).checkedAt.isValid());
    QCOMPARE(fileHash(AppSettings.DatabaseFile), m_archiveHash);
}

void tst_backup::killedAtRandomMoments()
{
    QTemporaryDir folder;
    QStringList arguments = {QStringLiteral("backup"), AppSettings.DatabaseFile, AppSettings.PrintDatabaseFile,
                             folder.path(), AppSettings.archivePassword(), QStringLiteral("2027-01-04T08:00:00")};
    // One whole backup first: the earlier good one, and how long one takes.
    QElapsedTimer clock;
    clock.start();
    QByteArray out;
    QVERIFY(run(QStringLiteral(BACKUP_HELPER), arguments, &out));
    const int wholeMs = int(clock.elapsed());
    const QMap<QString, QByteArray> earlier = visibleFiles(folder.path());
    QCOMPARE(earlier.size(), 3);

    QRandomGenerator random(27);
    int completed = 0;
    for (int i = 0; i < 30; ++i) {
        // Each on a day of its own, so that the rotation keeps the earlier backup.
        arguments.last() = QDateTime(QDate(2027, 1, 5 + i), QTime(8, 0)).toString(Qt::ISODate);
        QProcess p;
        p.start(QStringLiteral(BACKUP_HELPER), arguments);
        QVERIFY(p.waitForStarted());
        QThread::msleep(random.bounded(wholeMs * 5 / 4 + 1));
        ::kill(pid_t(p.processId()), SIGKILL);
        p.waitForFinished();
        // The earlier backup untouched; whatever else carries a backup's name is a whole, sound backup.
        const QMap<QString, QByteArray> now = visibleFiles(folder.path());
        for (auto it = earlier.cbegin(); it != earlier.cend(); ++it)
            QCOMPARE(now.value(it.key()), it.value());
        for (const backup::BackupEntry &e : backup::listBackups(folder.path(), QStringLiteral("dbOdonix5"))) {
            if (earlier.contains(QFileInfo(e.file).fileName()))
                continue;
            QVERIFY(e.verified());
            QCOMPARE(backup::verifyBackup(e, AppSettings.archivePassword()), QString());
            ++completed;
            QVERIFY(QFile::remove(e.file));
            QFile::remove(e.printFile);
            QFile::remove(e.manifest);
        }
    }
    qInfo() << "killed 30 backups (one takes" << wholeMs << "ms);" << completed << "had finished";
    // The next backup clears what the killed ones left.
    arguments.last() = QStringLiteral("2027-02-10T08:00:00");
    QVERIFY(run(QStringLiteral(BACKUP_HELPER), arguments, &out));
    const QStringList hidden = QDir(folder.path()).entryList({QStringLiteral(".*.partial*")}, QDir::Files | QDir::Hidden);
    QVERIFY2(hidden.isEmpty(), qPrintable(hidden.join(QLatin1Char(' '))));
    QCOMPARE(fileHash(AppSettings.DatabaseFile), m_archiveHash);
}

void tst_backup::anotherProcessWritesMeanwhile()
{
    // A copy of the archive that another process keeps writing to while the backups run.
    QTemporaryDir folder;
    const QString busyArchive = folder.filePath(QStringLiteral("dbOdonix5.mdb"));
    QVERIFY(QFile::copy(AppSettings.DatabaseFile, busyArchive));
    const QString backups = folder.filePath(QStringLiteral("Backup"));
    QVERIFY(QDir().mkpath(backups));

    // The writer goes on until the test has its backups (a stop file), whatever a backup takes on a loaded machine.
    const QString stopFile = folder.filePath(QStringLiteral("stop"));
    QProcess writer;
    writer.start(QStringLiteral(BACKUP_HELPER), {QStringLiteral("write"), busyArchive, AppSettings.archivePassword(),
                                                 QStringLiteral("60000"), stopFile});
    QVERIFY(writer.waitForReadyRead(10000)); // "started"
    backup::BackupJob j = job(backups);
    j.archiveFile = busyArchive;
    j.printFile.clear();
    int made = 0;
    int madeWhileWriting = 0;
    auto writing = [&] {
        writer.waitForFinished(0);
        return writer.state() != QProcess::NotRunning;
    };
    while (writing() && madeWhileWriting < 3) {
        const backup::BackupOutcome outcome = backup::runBackup(j);
        QVERIFY2(outcome.ok, qPrintable(outcome.message));
        j.now = j.now.addDays(1);
        ++made;
        if (writing())
            ++madeWhileWriting;
    }
    {
        QFile stop(stopFile);
        QVERIFY(stop.open(QIODevice::WriteOnly));
    }
    QVERIFY(writer.waitForFinished(10000));
    QVERIFY(madeWhileWriting > 0); // a busy archive gets its backup too
    const QList<QByteArray> figures = writer.readAllStandardOutput().split('\n').value(1).split(' ');
    QCOMPARE(figures.size(), 2);
    QVERIFY(figures[0].toInt() > 0);
    QCOMPARE(figures[1].toInt(), 0); // the writer never failed meanwhile
    // Each backup is a state the archive had: its own check passed, and it holds the rows written so far.
    qint64 previous = 0;
    const QList<backup::BackupEntry> list = backup::listBackups(backups, QStringLiteral("dbOdonix5"));
    QCOMPARE(list.size(), made);
    for (auto it = list.crbegin(); it != list.crend(); ++it) {
        QCOMPARE(backup::verifyBackup(*it, AppSettings.archivePassword()), QString());
        const qint64 rows = it->counts.value(QStringLiteral("tblTitoli"));
        QVERIFY(rows >= previous);
        previous = rows;
    }
    qInfo() << made << "backups while" << figures[0].toInt() << "rows were written";
}

void tst_backup::damagedCopyFailsVerification()
{
    QTemporaryDir folder;
    const backup::BackupOutcome outcome = backup::runBackup(job(folder.path()));
    QVERIFY(outcome.ok);
    const backup::BackupEntry entry = backup::describeBackup(outcome.file);
    QFile f(outcome.file);
    QVERIFY(f.open(QIODevice::ReadWrite));
    f.seek(f.size() / 2);
    f.write(QByteArray(4096, '\x5a'));
    f.close();
    const QString found = backup::verifyBackup(entry, AppSettings.archivePassword());
    QVERIFY2(found.contains(outcome.file), qPrintable(found));
}

void tst_backup::rotationOverASimulatedYear()
{
    // One backup a day for a year, each followed by the rotation, as the daily start does.
    QTemporaryDir folder;
    const backup::RotationCounts counts; // 7 daily, 4 weekly, 12 monthly
    auto touch = [&](const QDateTime &taken) {
        QFile f(QDir(folder.path()).filePath(backup::backupFileName(QStringLiteral("dbOdonix5"), taken, backup::BackupKind::Regular)));
        QVERIFY(f.open(QIODevice::WriteOnly));
    };
    // A copy taken before a restore is never rotated away.
    const QDateTime beforeRestore(QDate(2027, 2, 10), QTime(7, 0));
    QFile kept(QDir(folder.path()).filePath(backup::backupFileName(QStringLiteral("dbOdonix5"), beforeRestore, backup::BackupKind::BeforeRestore)));
    QVERIFY(kept.open(QIODevice::WriteOnly));
    kept.close();
    for (QDate day(2027, 1, 1); day <= QDate(2027, 12, 31); day = day.addDays(1)) {
        touch(QDateTime(day, QTime(8, 0)));
        backup::rotateFolder(folder.path(), QStringLiteral("dbOdonix5"), counts);
        QList<backup::BackupEntry> now = backup::listBackups(folder.path(), QStringLiteral("dbOdonix5"));
        now.removeIf([](const backup::BackupEntry &e) { return e.kind != backup::BackupKind::Regular; });
        QVERIFY(now.size() <= 1 + 7 + 4 + 12);
        QCOMPARE(now.first().taken.date(), day); // today's is always kept
    }
    QStringList expected = {
        // the last 7 days
        "2027-12-31", "2027-12-30", "2027-12-29", "2027-12-28", "2027-12-27", "2027-12-26", "2027-12-25",
        // the newest of the weeks of 13-19 and 6-12 December (the two newer weeks are within the days)
        "2027-12-19", "2027-12-12",
        // the newest of each month
        "2027-11-30", "2027-10-31", "2027-09-30", "2027-08-31", "2027-07-31", "2027-06-30", "2027-05-31",
        "2027-04-30", "2027-03-31", "2027-02-28", "2027-01-31"};
    QStringList regular;
    for (const backup::BackupEntry &e : backup::listBackups(folder.path(), QStringLiteral("dbOdonix5")))
        if (e.kind == backup::BackupKind::Regular)
            regular << e.taken.date().toString(Qt::ISODate);
    std::sort(expected.begin(), expected.end(), std::greater<>());
    QCOMPARE(regular, expected);
    QVERIFY(kept.exists());
}

void tst_backup::rotationKeepsTheCountsSet_data()
{
    QTest::addColumn<int>("daily");
    QTest::addColumn<int>("weekly");
    QTest::addColumn<int>("monthly");
    QTest::addColumn<QStringList>("expected");
    // Backups twice a day, 1 March to 20 April 2027 (20 April is a Tuesday).
    QTest::newRow("3 daily") << 3 << 0 << 0 << QStringList{"04-20 18", "04-19 18", "04-18 18"};
    QTest::newRow("2 weekly") << 1 << 2 << 0 << QStringList{"04-20 18", "04-18 18"};
    QTest::newRow("2 monthly") << 0 << 0 << 2 << QStringList{"04-20 18", "03-31 18"};
    QTest::newRow("none set: the newest stays") << 0 << 0 << 0 << QStringList{"04-20 18"};
    QTest::newRow("defaults") << 7 << 4 << 12
                              << QStringList{"04-20 18", "04-19 18", "04-18 18", "04-17 18", "04-16 18", "04-15 18",
                                             "04-14 18", "04-11 18", "04-04 18", "03-31 18"};
}

void tst_backup::rotationKeepsTheCountsSet()
{
    QFETCH(int, daily);
    QFETCH(int, weekly);
    QFETCH(int, monthly);
    QFETCH(QStringList, expected);
    QList<QDateTime> taken;
    for (QDate day(2027, 3, 1); day <= QDate(2027, 4, 20); day = day.addDays(1))
        taken << QDateTime(day, QTime(8, 0)) << QDateTime(day, QTime(18, 0));
    const QSet<int> keep = backup::backupsToKeep(taken, {daily, weekly, monthly});
    QStringList kept;
    for (int i : keep)
        kept << taken[i].toString(QStringLiteral("MM-dd HH"));
    std::sort(kept.begin(), kept.end(), std::greater<>());
    QCOMPARE(kept, expected);
}

void tst_backup::restoreRefusals_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("status");
    QTest::newRow("damaged backup") << QStringLiteral("damaged") << int(backup::RestoreStatus::BackupDamaged);
    QTest::newRow("truncated backup") << QStringLiteral("truncated") << int(backup::RestoreStatus::WrongPassword);
    QTest::newRow("a file in the clear") << QStringLiteral("plain") << int(backup::RestoreStatus::BackupDamaged);
    QTest::newRow("another database") << QStringLiteral("foreign") << int(backup::RestoreStatus::BackupDamaged);
    QTest::newRow("description disagrees") << QStringLiteral("description") << int(backup::RestoreStatus::BackupDamaged);
    QTest::newRow("password missing") << QStringLiteral("no password") << int(backup::RestoreStatus::NeedsPassword);
    QTest::newRow("wrong password") << QStringLiteral("wrong password") << int(backup::RestoreStatus::WrongPassword);
    QTest::newRow("archive in use") << QStringLiteral("in use") << int(backup::RestoreStatus::InUse);
}

void tst_backup::restoreRefusals()
{
    QFETCH(QString, fault);
    QFETCH(int, status);
    QTemporaryDir folder;
    const QString archiveFile = folder.filePath(QStringLiteral("Data/dbOdonix5.mdb"));
    QVERIFY(QDir().mkpath(folder.filePath(QStringLiteral("Data"))));
    QVERIFY(QFile::copy(AppSettings.DatabaseFile, archiveFile));
    const QString backups = folder.filePath(QStringLiteral("Backup"));
    QVERIFY(QDir().mkpath(backups));
    backup::BackupJob j = job(backups);
    j.archiveFile = archiveFile;
    j.printFile.clear();
    if (fault.contains(QLatin1String("password")))
        j.settings.password = QStringLiteral("propria");
    const backup::BackupOutcome made = backup::runBackup(j);
    QVERIFY(made.ok);
    QString backupFile = made.file;
    if (fault == QLatin1String("damaged")) {
        QFile f(backupFile);
        QVERIFY(f.open(QIODevice::ReadWrite));
        f.seek(f.size() / 2);
        f.write(QByteArray(8192, '\x5a'));
    } else if (fault == QLatin1String("truncated")) {
        QFile f(backupFile);
        QVERIFY(f.resize(f.size() / 3));
    } else if (fault == QLatin1String("plain") || fault == QLatin1String("foreign")) {
        backupFile = folder.filePath(QStringLiteral("altro.mdb"));
        if (fault == QLatin1String("plain")) {
            // A database in the clear: its pages begin with the plain engine's header.
            QFile f(backupFile);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray("SQLite format 3\0", 16) + QByteArray(4080, '\0'));
        } else {
            SqlCipherConnection other;
            QVERIFY(other.open(backupFile, AppSettings.archivePassword(), OpenMode::Create));
            QVERIFY(other.execute(QStringLiteral("CREATE TABLE [tblAltro] ([ID] INTEGER)")));
        }
    } else if (fault == QLatin1String("description")) {
        fnWriteIni(QStringLiteral("RIGHE"), QStringLiteral("tblTitoli"), QStringLiteral("5"), backup::manifestFileName(backupFile));
    }
    archive::ArchiveUse otherWorkstation;
    if (fault == QLatin1String("in use"))
        QVERIFY(otherWorkstation.acquire(archiveFile, archive::ArchiveUse::Mode::Shared));

    const QByteArray archiveBefore = fileHash(archiveFile);
    const QMap<QString, QByteArray> backupsBefore = visibleFiles(backups);
    backup::RestoreRequest request;
    request.backupFile = backupFile;
    request.archiveFile = archiveFile;
    request.archiveKey = AppSettings.archivePassword();
    request.backupPassword = fault == QLatin1String("wrong password") ? QStringLiteral("un'altra") : QString();
    request.settings.folder = backups;
    request.now = j.now.addDays(1);
    const backup::RestoreOutcome outcome = backup::restoreArchive(request);
    QCOMPARE(int(outcome.status), status);
    QVERIFY(!outcome.message.isEmpty());
    QVERIFY2(outcome.message.contains(fault == QLatin1String("in use") ? archiveFile : backupFile), qPrintable(outcome.message));
    QCOMPARE(fileHash(archiveFile), archiveBefore);
    QCOMPARE(visibleFiles(backups), backupsBefore); // no copy "before the restore" of a restore that did not happen
    QCOMPARE(QDir(folder.filePath(QStringLiteral("Data"))).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden),
             QStringList());
}

void tst_backup::restoreBringsBackYesterday_data()
{
    QTest::addColumn<QString>("password");
    QTest::newRow("archive key") << QString();
    QTest::newRow("own password") << QStringLiteral("Fuori sede 2027");
}

void tst_backup::restoreBringsBackYesterday()
{
    QFETCH(QString, password);
    QTemporaryDir folder;
    QVERIFY(QDir().mkpath(folder.filePath(QStringLiteral("Data"))));
    const QString archiveFile = folder.filePath(QStringLiteral("Data/dbOdonix5.mdb"));
    const QString printFile = folder.filePath(QStringLiteral("Data/dbPrint.mdb"));
    QVERIFY(QFile::copy(AppSettings.DatabaseFile, archiveFile));
    QVERIFY(QFile::copy(AppSettings.PrintDatabaseFile, printFile));
    const QString backups = folder.filePath(QStringLiteral("Backup"));
    backup::BackupJob j = job(backups);
    j.archiveFile = archiveFile;
    j.printFile = printFile;
    j.settings.password = password;
    j.defaultFolder = backups;
    const backup::BackupOutcome yesterday = backup::runBackup(j);
    QVERIFY2(yesterday.ok, qPrintable(yesterday.message));

    // Today a row is deleted.
    {
        SqlCipherConnection db;
        QVERIFY(db.open(archiveFile, AppSettings.archivePassword(), OpenMode::ReadWrite));
        QVERIFY(db.execute(QStringLiteral("DELETE FROM [tblTitoli] WHERE [IDTitolo] = 105")));
    }
    backup::RestoreRequest request;
    request.backupFile = yesterday.file;
    request.archiveFile = archiveFile;
    request.printFile = printFile;
    request.archiveKey = AppSettings.archivePassword();
    request.backupPassword = password;
    request.settings.folder = backups;
    request.now = j.now.addDays(1);
    const backup::RestoreOutcome outcome = backup::restoreArchive(request);
    QCOMPARE(int(outcome.status), int(backup::RestoreStatus::Done));

    // The row is back, in an archive with the archive's key.
    SqlCipherConnection db;
    QVERIFY(db.open(archiveFile, AppSettings.archivePassword(), OpenMode::ReadOnly));
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM [tblTitoli] WHERE [IDTitolo] = 105")).toInt(), 1);
    db.close();
    QVERIFY(archive::checkFile(printFile, AppSettings.archivePassword()).sound());
    // Today's archive is kept, without the row, and never rotated away.
    const QList<backup::BackupEntry> list = backup::listBackups(backups, QStringLiteral("dbOdonix5"));
    QCOMPARE(list.size(), 2);
    const backup::BackupEntry kept = list.first();
    QCOMPARE(kept.file, outcome.keptArchiveFile);
    QCOMPARE(kept.kind, backup::BackupKind::BeforeRestore);
    QVERIFY(kept.file.endsWith(QLatin1String("-prima-del-ripristino.mdb")));
    QCOMPARE(backup::verifyBackup(kept, AppSettings.archivePassword()), QString());
    QVERIFY(kept.counts.value(QStringLiteral("tblTitoli")) == list.last().counts.value(QStringLiteral("tblTitoli")) - 1);
    QVERIFY(backup::rotateFolder(backups, QStringLiteral("dbOdonix5"), {0, 0, 0}).isEmpty());
    QCOMPARE(QDir(folder.filePath(QStringLiteral("Data"))).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden),
             QStringList());
}

QTEST_GUILESS_MAIN(tst_backup)
#include "tst_backup.moc"
