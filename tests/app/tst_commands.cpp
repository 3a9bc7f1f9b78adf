#include "archive/Archive.h"
#include "archive/SqlCipherConnection.h"
#include "base/AppSettings.h"
#include "base/IniFile.h"
#include "ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QElapsedTimer>
#include <QtTest>

#include <csignal>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// The program's commands run as the practice runs them: the real executable, its standard input and exit
// code, and the files it leaves.
namespace {

using apptest::Municipalities;
using apptest::Program;

// A program folder of the commands' tests.
class ProgramFolder : public apptest::ProgramFolder
{
public:
    ProgramFolder()
        : apptest::ProgramFolder(QStringLiteral("tst_commands"))
    {
    }
};

// Whether `file` opens with `password` as a complete archive: its tables, the account and every
// municipality of the list.
bool completeArchive(const QString &file, const QString &password, int municipalities)
{
    SqlCipherConnection c;
    if (!c.open(file, password, OpenMode::ReadOnly))
        return false;
    return c.scalar(QStringLiteral("SELECT COUNT(*) FROM [tblAzienda]")).toInt() == 1
           && c.scalar(QStringLiteral("SELECT COUNT(*) FROM [tblComuni] WHERE [sRegione] <> 'EE'")).toInt() == municipalities
           && c.scalar(QStringLiteral("PRAGMA quick_check")).toString() == QLatin1String("ok");
}

int municipalityCount()
{
    QFile f(Municipalities);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    return int(QJsonDocument::fromJson(f.readAll()).array().size());
}

} // namespace

class TestCommands : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (!QFile::exists(Program))
            QSKIP("the program is not built in this configuration");
    }

    // A creation killed at any moment leaves no file at the target; the next one makes the archive. The
    // kills fall before the build starts, and at several moments after its file appears beside the target.
    void interruptedCreation()
    {
        ProgramFolder folder;
        const int expected = municipalityCount();
        QVERIFY(expected > 1000);
        const QString partial = folder.archive() + QStringLiteral(".partial");
        int killedMidway = 0;
        for (const int delayUs : {-1, 0, 2000, 10000, 30000, 60000, 100000, 150000}) {
            QProcess p;
            p.start(folder.program(), {QStringLiteral("--create-archive"), folder.archive(), QStringLiteral("--user"),
                                       QStringLiteral("DEMO"), QStringLiteral("--municipalities"), Municipalities});
            QVERIFY(p.waitForStarted(10000));
            p.write("CLINORA5\n");
            QVERIFY(p.waitForBytesWritten(5000));
            p.closeWriteChannel();
            if (delayUs >= 0) {
                QElapsedTimer waited;
                waited.start();
                while (!QFile::exists(partial) && !QFile::exists(folder.archive()) && waited.elapsed() < 10000)
                    QThread::usleep(100);
                QThread::usleep(delayUs);
            }
            const bool midway = QFile::exists(partial);
            killedMidway += midway ? 1 : 0;
            ::kill(pid_t(p.processId()), SIGKILL);
            QVERIFY(p.state() == QProcess::NotRunning || p.waitForFinished(60000));
            // Whenever there is a file at the target, it is the whole archive (the rename is the last step:
            // the process finished, or was killed just after it).
            if (QFile::exists(folder.archive())) {
                QVERIFY2(completeArchive(folder.archive(), QStringLiteral("QX4172"), expected),
                         qPrintable(QStringLiteral("killed %1 us in").arg(delayUs)));
                break;
            }
            QVERIFY(p.exitStatus() == QProcess::CrashExit);
        }
        QVERIFY2(killedMidway >= 3, "too few kills fell while the archive was being built");
        if (!QFile::exists(folder.archive()))
            QCOMPARE(folder.create(QStringLiteral("DEMO"), "CLINORA5"), 0);
        QVERIFY(completeArchive(folder.archive(), QStringLiteral("QX4172"), expected));
        const QStringList left = QDir(folder.path() + QStringLiteral("/Data")).entryList(QDir::Files);
        QCOMPARE(left, QStringList{QStringLiteral("dbOdonix5.mdb")});
    }

    // What a creation killed midway left beside the archive (the build, its journal, its lock) is gone
    // once the program has started again, whatever the start then finds.
    void interruptedCreationClearedAtStart()
    {
        ProgramFolder folder;
        const QString partial = folder.archive() + QStringLiteral(".partial");
        QProcess creation;
        creation.start(folder.program(), {QStringLiteral("--create-archive"), folder.archive(), QStringLiteral("--user"),
                                          QStringLiteral("DEMO"), QStringLiteral("--municipalities"), Municipalities});
        QVERIFY(creation.waitForStarted(10000));
        creation.write("CLINORA5\n");
        QVERIFY(creation.waitForBytesWritten(5000));
        creation.closeWriteChannel();
        QElapsedTimer waited;
        waited.start();
        while (!QFile::exists(partial) && waited.elapsed() < 10000)
            QThread::usleep(100);
        QThread::msleep(20);
        ::kill(pid_t(creation.processId()), SIGKILL);
        QVERIFY(creation.waitForFinished(10000));
        QVERIFY2(QFile::exists(partial) && QFile::exists(partial + QStringLiteral(".lock")),
                 "the creation was not killed midway");

        QProcess start;
        start.setProcessEnvironment(folder.environment());
        start.start(folder.program(), QStringList());
        QVERIFY(start.waitForStarted(10000));
        waited.restart();
        auto left = [&folder] { return QDir(folder.path() + QStringLiteral("/Data")).entryList(QDir::Files); };
        while (!left().isEmpty() && waited.elapsed() < 20000)
            QThread::msleep(20);
        start.kill();
        start.waitForFinished(10000);
        QCOMPARE(left(), QStringList());
    }

    // The program holds the archive and mail passwords in memory: whatever its user's core-file limit, it
    // leaves no core file behind when it crashes.
    void noCoreDump()
    {
        ProgramFolder folder;
        int input[2];
        QCOMPARE(::pipe(input), 0);
        const QByteArray program = QFile::encodeName(folder.program());
        const QByteArray workDir = QFile::encodeName(folder.path());
        const pid_t pid = ::fork();
        QVERIFY(pid >= 0);
        if (pid == 0) {
            // The child: every core it may dump allowed, in a folder of the test's own.
            const rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY};
            ::setrlimit(RLIMIT_CORE, &unlimited);
            ::dup2(input[0], STDIN_FILENO);
            ::close(input[1]);
            if (::chdir(workDir.constData()) != 0)
                ::_exit(127);
            ::execl(program.constData(), program.constData(), "--change-archive-password", static_cast<char *>(nullptr));
            ::_exit(127);
        }
        ::close(input[0]);
        // The command waits for the current password on its standard input; by then its limits are set.
        QFile limits(QStringLiteral("/proc/%1/limits").arg(pid));
        QByteArray coreLine;
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 10000) {
            QThread::msleep(20);
            coreLine.clear();
            if (limits.open(QIODevice::ReadOnly)) {
                for (const QByteArray &line : limits.readAll().split('\n'))
                    if (line.startsWith("Max core file size"))
                        coreLine = line.simplified();
                limits.close();
            }
            if (coreLine.startsWith("Max core file size 0 0"))
                break;
        }
        ::kill(pid, SIGSEGV);
        int status = 0;
        QCOMPARE(::waitpid(pid, &status, 0), pid);
        ::close(input[1]);
        QCOMPARE(coreLine, QByteArray("Max core file size 0 0 bytes"));
        QVERIFY(WIFSIGNALED(status));
        QCOMPARE(WTERMSIG(status), SIGSEGV);
        QVERIFY(!WCOREDUMP(status));
        QCOMPARE(QDir(folder.path()).entryList({QStringLiteral("core*")}, QDir::Files), QStringList());
    }

    // Names and passwords the login window cannot type make no archive.
    void loginTexts_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QByteArray>("password");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("storedUser");
        QTest::newRow("ten characters") << "ABCDEFGHIJ" << QByteArray("0123456789") << 0 << "ABCDEFGHIJ";
        QTest::newRow("small letters typed as capitals") << "demo" << QByteArray("segreta") << 0 << "DEMO";
        QTest::newRow("user of eleven") << "ABCDEFGHIJK" << QByteArray("SEGRETA") << 2 << "";
        QTest::newRow("password of eleven") << "DEMO" << QByteArray("SEGRETA1234") << 2 << "";
        QTest::newRow("space in user") << "DR ROSSI" << QByteArray("SEGRETA") << 2 << "";
        QTest::newRow("accent in password") << "DEMO" << QByteArray("perché") << 2 << "";
        QTest::newRow("sign in password") << "DEMO" << QByteArray("pass-1") << 2 << "";
        QTest::newRow("empty password") << "DEMO" << QByteArray("") << 2 << "";
    }
    void loginTexts()
    {
        QFETCH(QString, user);
        QFETCH(QByteArray, password);
        QFETCH(int, exitCode);
        QFETCH(QString, storedUser);
        ProgramFolder folder;
        QByteArray errors;
        QCOMPARE(folder.create(user, password, &errors), exitCode);
        QCOMPARE(QFile::exists(folder.archive()), exitCode == 0);
        if (exitCode != 0) {
            QVERIFY(!errors.isEmpty());
            return;
        }
        SqlCipherConnection c;
        QVERIFY(c.open(folder.archive(), QStringLiteral("QX4172"), OpenMode::ReadOnly));
        QCOMPARE(c.scalar(QStringLiteral("SELECT [sUsername] FROM [tblAzienda]")).toString(), storedUser);
    }

    // The archive password changes in the archive, the print archive and the settings file, or nowhere.
    void changeArchivePassword()
    {
        ProgramFolder folder;
        QCOMPARE(folder.create(QStringLiteral("DEMO"), "CLINORA5"), 0);
        fnWriteIni(QStringLiteral("FISCALI"), QStringLiteral("Fattura"), QStringLiteral("41"), folder.ini());
        {
            SqlCipherConnection print;
            QVERIFY(print.open(folder.printArchive(), QStringLiteral("QX4172"), OpenMode::Create));
            QVERIFY(print.execute(QStringLiteral("CREATE TABLE [tblProva] ([ID] INTEGER)")));
        }
        const QStringList command = {QStringLiteral("--change-archive-password")};

        QByteArray errors;
        QCOMPARE(folder.run(command, "SBAGLIATA\nNUOVA'#*1\n", &errors), 1);
        QVERIFY(errors.contains("errata"));
        QVERIFY(completeArchive(folder.archive(), QStringLiteral("QX4172"), municipalityCount()));
        QCOMPARE(fnReadIni(QStringLiteral("ARCHIVIO"), QStringLiteral("Password"), QStringLiteral("-"), folder.ini()),
                 QStringLiteral("-"));

        QCOMPARE(folder.run(command, "QX4172\nNUOVA'#*1\n", &errors), 0);
        QVERIFY(completeArchive(folder.archive(), QStringLiteral("NUOVA'#*1"), municipalityCount()));
        SqlCipherConnection old;
        QVERIFY(!old.open(folder.archive(), QStringLiteral("QX4172"), OpenMode::ReadOnly));
        SqlCipherConnection print;
        QVERIFY(print.open(folder.printArchive(), QStringLiteral("NUOVA'#*1"), OpenMode::ReadOnly));
        QVERIFY(print.tableExists(QStringLiteral("tblProva")));
        QCOMPARE(fnReadIni(QStringLiteral("ARCHIVIO"), QStringLiteral("Password"), QString(), folder.ini()),
                 QStringLiteral("NUOVA'#*1"));
        QCOMPARE(fnReadIni(QStringLiteral("FISCALI"), QStringLiteral("Fattura"), QString(), folder.ini()),
                 QStringLiteral("41"));
        QCOMPARE(QFile(folder.ini()).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
                 QFileDevice::Permissions());

        // The settings now carry the new key: the next change starts from it.
        QCOMPARE(folder.run(command, "NUOVA'#*1\nNUOVA'#*1\n", &errors), 1); // the same password again
        QCOMPARE(folder.run(command, "NUOVA'#*1\nTERZA\n", &errors), 0);
        QVERIFY(completeArchive(folder.archive(), QStringLiteral("TERZA"), municipalityCount()));

        // An archive on a server has no archive password: refused, naming the server, nothing changed.
        fnWriteIni(QStringLiteral("ARCHIVIO"), QStringLiteral("Motore"), QStringLiteral("postgresql"), folder.ini());
        fnWriteIni(QStringLiteral("ARCHIVIO"), QStringLiteral("Server"), QStringLiteral("db.studio.lan"), folder.ini());
        fnWriteIni(QStringLiteral("ARCHIVIO"), QStringLiteral("Database"), QStringLiteral("clinora"), folder.ini());
        QCOMPARE(folder.run(command, "TERZA\nQUARTA\n", &errors), 1);
        QVERIFY2(errors.contains("sul server db.studio.lan"), errors.constData());
        QVERIFY(completeArchive(folder.archive(), QStringLiteral("TERZA"), municipalityCount()));
        QCOMPARE(fnReadIni(QStringLiteral("ARCHIVIO"), QStringLiteral("Password"), QString(), folder.ini()), QStringLiteral("TERZA"));
    }

    // A settings file the command cannot write is found before the archive is touched: the practice's
    // password still opens the archive and the print archive, and the file is as it was.
    void changeArchivePasswordReadOnlySettings()
    {
        ProgramFolder folder;
        QCOMPARE(folder.create(QStringLiteral("DEMO"), "CLINORA5"), 0);
        {
            SqlCipherConnection print;
            QVERIFY(print.open(folder.printArchive(), QStringLiteral("QX4172"), OpenMode::Create));
            QVERIFY(print.execute(QStringLiteral("CREATE TABLE [tblProva] ([ID] INTEGER)")));
        }
        QVERIFY(fnWriteIni(QStringLiteral("FISCALI"), QStringLiteral("Fattura"), QStringLiteral("41"), folder.ini()));
        QVERIFY(QFile(folder.ini()).setPermissions(QFileDevice::ReadOwner));
        QFile ini(folder.ini());
        QVERIFY(ini.open(QIODevice::ReadOnly));
        const QByteArray before = ini.readAll();
        ini.close();

        QByteArray errors;
        QCOMPARE(folder.runBoundByPermissions({QStringLiteral("--change-archive-password")}, "QX4172\nNUOVA\n", &errors), 1);
        QVERIFY2(errors.contains("impostazioni") && errors.contains("sola lettura"), errors.constData());
        QVERIFY(completeArchive(folder.archive(), QStringLiteral("QX4172"), municipalityCount()));
        SqlCipherConnection print;
        QVERIFY(print.open(folder.printArchive(), QStringLiteral("QX4172"), OpenMode::ReadOnly));
        QVERIFY(print.tableExists(QStringLiteral("tblProva")));
        QVERIFY(ini.open(QIODevice::ReadOnly));
        QCOMPARE(ini.readAll(), before);
    }
};

QTEST_GUILESS_MAIN(TestCommands)
#include "tst_commands.moc"
