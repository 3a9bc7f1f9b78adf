// Where the practice's files are found, and the move of a build tree's practice files into a practice
// folder, interrupted at every step.
#include "base/AppSettings.h"
#include "base/IniFile.h"
#include "base/PracticeFolder.h"
#include "base/PracticeMove.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace {

void write(const QString &file, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(file).path());
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
}

QByteArray read(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

QByteArray sha(const QByteArray &b)
{
    return QCryptographicHash::hash(b, QCryptographicHash::Sha256).toHex();
}

// A build tree's program folder: the shipped files with the build's record, the practice's files.
void makeBuildTree(const QString &program)
{
    const QByteArray shippedTemplate("shipped template");
    write(program + "/REPORT/agenda.lst", shippedTemplate);
    write(program + "/REPORT/listino.lst", "changed by the practice in the designer");
    write(program + "/Data/comuni.json", "[]");
    write(program + "/Data/dbOdonix5.mdb", QByteArray(100000, 'a'));
    write(program + "/Data/dbPrint.mdb", "print");
    write(program + "/Data/Copie/copia-1.mdb", "backup");
    write(program + "/Data/dbOdonix5.mdb.inuso", "");
    write(program + "/Odonix5.ini", "[PERCORSI]\nDatabase=" + program.toUtf8() + "/Data/dbOdonix5.mdb\n[ARCHIVIO]\nPassword=X\n");
    write(program + "/.shipped", sha(shippedTemplate) + "\tREPORT/agenda.lst\n" + sha("older") + "\tREPORT/listino.lst\n"
                                     + sha("[]") + "\tData/comuni.json\n");
}

} // namespace

class tst_PracticeFolder : public QObject
{
    Q_OBJECT

private slots:
    void resolution_data();
    void resolution();
    void sharedFolderRefusals_data();
    void sharedFolderRefusals();
    void settingsFollowThePracticeFolder();
    void movedFiles();
    void interruptedMove_data();
    void interruptedMove();
    void moveRefusesAnotherPractice();
};

void tst_PracticeFolder::resolution_data()
{
    QTest::addColumn<QString>("program"); // "build", "installed", "moved"
    QTest::addColumn<QString>("config");  // "", "shared", "empty key"
    QTest::addColumn<QString>("dataHome"); // "", "set", "relative"
    QTest::addColumn<QString>("expected"); // "program", "shared", "xdg", "home"

    QTest::newRow("build tree") << "build" << "" << "set" << "program";
    QTest::newRow("build tree ignores the installation's configuration") << "build" << "shared" << "set" << "program";
    QTest::newRow("installed, configured") << "installed" << "shared" << "set" << "shared";
    QTest::newRow("installed, key left empty") << "installed" << "empty key" << "set" << "xdg";
    QTest::newRow("installed, XDG_DATA_HOME") << "installed" << "" << "set" << "xdg";
    QTest::newRow("installed, no XDG_DATA_HOME") << "installed" << "" << "" << "home";
    QTest::newRow("installed, relative XDG_DATA_HOME ignored") << "installed" << "" << "relative" << "home";
    QTest::newRow("moved build tree, configured") << "moved" << "shared" << "" << "shared";
    QTest::newRow("moved build tree") << "moved" << "" << "set" << "xdg";
}

void tst_PracticeFolder::resolution()
{
    QFETCH(QString, program);
    QFETCH(QString, config);
    QFETCH(QString, dataHome);
    QFETCH(QString, expected);

    QTemporaryDir root;
    const QString folder = root.path() + "/usr/lib/clinora5";
    write(folder + "/Odonix5.ini", "[ARCHIVIO]\n"); // what it holds does not decide
    if (program == "installed")
        write(folder + "/" + practice::InstalledMarker, "");
    if (program == "moved")
        write(folder + "/" + practice::MovedMarker, "elsewhere\n");
    const QString shared = root.path() + "/srv/studio";
    QDir().mkpath(shared);
    const QString configFile = root.path() + "/etc/clinora5/clinora5.conf";
    if (config == "shared")
        write(configFile, "[Studio]\nCartella=" + shared.toUtf8() + "/\n");
    else if (config == "empty key")
        write(configFile, "[Studio]\nCartella=\n");

    practice::Inputs in;
    in.programFolder = folder;
    in.configFile = configFile;
    in.home = root.path() + "/home/studio";
    QDir().mkpath(in.home);
    if (dataHome == "set")
        in.dataHome = root.path() + "/data";
    else if (dataHome == "relative")
        in.dataHome = "data";

    const practice::Resolution r = practice::resolve(in);
    QVERIFY2(r.ok(), qPrintable(r.error));
    const QString want = expected == "program" ? folder
                         : expected == "shared" ? shared
                         : expected == "xdg"    ? root.path() + "/data/Clinora5"
                                                : in.home + "/.local/share/Clinora5";
    QCOMPARE(r.folder, want);
    QVERIFY(QFileInfo(r.folder).isDir());
    if (expected == "xdg" || expected == "home")
        QCOMPARE(QFile::permissions(r.folder) & 0x0077, QFileDevice::Permissions()); // private to the user
}

void tst_PracticeFolder::sharedFolderRefusals_data()
{
    QTest::addColumn<QString>("named");
    QTest::addColumn<QString>("because");
    QTest::newRow("missing folder") << "/missing" << "non esiste";
    QTest::newRow("relative path") << "studio" << "assoluto";
    QTest::newRow("not writable") << "/readonly" << "non è scrivibile";
}

void tst_PracticeFolder::sharedFolderRefusals()
{
    QFETCH(QString, named);
    QFETCH(QString, because);
    QTemporaryDir root;
    const bool relative = !named.startsWith('/');
    const QString folder = relative ? named : root.path() + named;
    if (named == "/readonly") {
        if (::geteuid() == 0)
            QSKIP("root writes in any folder");
        QDir().mkpath(folder);
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    }
    practice::Inputs in;
    in.programFolder = root.path() + "/program";
    write(in.programFolder + "/" + practice::InstalledMarker, "");
    in.configFile = root.path() + "/clinora5.conf";
    in.home = root.path();
    write(in.configFile, "[Studio]\nCartella=" + folder.toUtf8() + "\n");
    const practice::Resolution r = practice::resolve(in);
    QVERIFY(!r.ok());
    QVERIFY2(r.error.contains(because) && r.error.contains(in.configFile), qPrintable(r.error));
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

void tst_PracticeFolder::settingsFollowThePracticeFolder()
{
    QTemporaryDir root;
    const QString program = root.path() + "/program";
    const QString studio = root.path() + "/studio";
    write(studio + "/Odonix5.ini", "[PERCORSI]\n");
    settings::setPracticeFolder(program, studio);
    fnLoadPreferences(program);
    QCOMPARE(AppSettings.ProgramFolder, program);
    QCOMPARE(AppSettings.PracticeFolder, studio);
    QCOMPARE(AppSettings.IniFile, studio + "/Odonix5.ini");
    QCOMPARE(AppSettings.DatabaseFile, studio + "/Data/dbOdonix5.mdb");
    QCOMPARE(AppSettings.PrintDatabaseFile, studio + "/Data/dbPrint.mdb");
    QCOMPARE(AppSettings.ShippedDataFolder, program + "/Data/");
    QCOMPARE(AppSettings.LanguageFile, program + "/Language/Strings.lng");
    QCOMPARE(AppSettings.ThemeFolder, program + "/Images/Themes/Default/");

    // The settings file stays its owner's, and also the practice group's in a shared practice folder.
    const auto group = QFileDevice::ReadGroup | QFileDevice::WriteGroup;
    QCOMPARE(settings::privateFilePermissions(studio + "/Odonix5.ini") & group, QFileDevice::Permissions());
    settings::setPracticeFolder(program, studio, true);
    QCOMPARE(settings::privateFilePermissions(studio + "/Odonix5.ini") & group, group);
    QCOMPARE(settings::privateFilePermissions(root.path() + "/elsewhere.ini") & group, QFileDevice::Permissions());
    QVERIFY(fnWriteIni("EMAIL", "SMTP", "posta.studio.it", studio + "/Odonix5.ini"));
    QCOMPARE(QFile::permissions(studio + "/Odonix5.ini") & (group | QFileDevice::ReadOther), group);

    // Another program folder (a test's, a tool's) is still its own practice folder.
    const QString other = root.path() + "/other";
    fnLoadPreferences(other);
    QCOMPARE(AppSettings.PracticeFolder, other);
    QCOMPARE(AppSettings.IniFile, other + "/Odonix5.ini");
    settings::setPracticeFolder(QString(), QString());
}

void tst_PracticeFolder::movedFiles()
{
    QTemporaryDir root;
    const QString program = root.path() + "/build/Clinora5";
    makeBuildTree(program);
    const QStringList files = practice::practiceFiles(program);
    // The shipped template and municipalities unchanged stay; the lock marker is not a file of the practice.
    QCOMPARE(files, (QStringList{"Data/Copie/copia-1.mdb", "Data/dbOdonix5.mdb", "Data/dbPrint.mdb", "Odonix5.ini",
                                 "REPORT/listino.lst"}));

    const QString studio = root.path() + "/studio";
    const practice::MoveResult moved = practice::moveInstallation(program, studio, false);
    QVERIFY2(moved.ok, qPrintable(moved.error));
    for (const QString &f : files) {
        if (f != "Odonix5.ini")
            QCOMPARE(read(studio + "/" + f), read(program + "/" + f));
    }
    // The settings name the archive in its new place; the originals stay where they were.
    QVERIFY(read(studio + "/Odonix5.ini").contains("Database=" + studio.toUtf8() + "/Data/dbOdonix5.mdb"));
    QVERIFY(QFile::exists(program + "/Data/dbOdonix5.mdb"));
    QVERIFY(!QDir(studio).exists(".spostamento-in-corso"));
    QCOMPARE(QFile::permissions(studio + "/Odonix5.ini") & 0x0077, QFileDevice::Permissions());

    practice::Inputs in;
    in.programFolder = program;
    in.configFile = root.path() + "/none.conf";
    in.dataHome = root.path();
    in.home = root.path();
    QVERIFY(!practice::holdsPractice(program));
    QCOMPARE(practice::resolve(in).folder, root.path() + "/Clinora5"); // the build tree no longer counts
    QVERIFY(!practice::moveInstallation(program, studio, false).ok); // moved once
}

void tst_PracticeFolder::interruptedMove_data()
{
    QTest::addColumn<int>("stopAt");
    // preparazione, 5 copies, 5 checks, 5 placements, the mark
    for (int i = 0; i < 17; ++i)
        QTest::addRow("step %d", i) << i;
}

void tst_PracticeFolder::interruptedMove()
{
    QFETCH(int, stopAt);
    QTemporaryDir root;
    const QString program = root.path() + "/build/Clinora5";
    makeBuildTree(program);
    const QString studio = root.path() + "/data/Clinora5";
    QDir().mkpath(studio);
    const QByteArray archive = read(program + "/Data/dbOdonix5.mdb");

    practice::Inputs in;
    in.programFolder = program;
    in.configFile = root.path() + "/none.conf";
    in.dataHome = root.path() + "/data";
    in.home = root.path();

    int step = 0;
    QStringList steps;
    const practice::MoveResult stopped = practice::moveInstallation(program, studio, false, [&](const QString &name) {
        steps << name;
        return step++ != stopAt;
    });
    QVERIFY(!stopped.ok);
    QCOMPARE(steps.size(), stopAt + 1);

    // Whatever the step, the installation in use is complete: the build tree, still holding everything.
    const practice::Resolution inUse = practice::resolve(in);
    QCOMPARE(inUse.folder, program);
    QCOMPARE(read(program + "/Data/dbOdonix5.mdb"), archive);
    QVERIFY(read(program + "/Odonix5.ini").contains("Password=X"));

    // Run again, the move completes and the practice folder takes over with every file.
    const practice::MoveResult again = practice::moveInstallation(program, studio, false);
    QVERIFY2(again.ok, qPrintable(again.error));
    QCOMPARE(practice::resolve(in).folder, studio);
    QCOMPARE(read(studio + "/Data/dbOdonix5.mdb"), archive);
    QCOMPARE(read(studio + "/REPORT/listino.lst"), QByteArray("changed by the practice in the designer"));
    QVERIFY(read(studio + "/Odonix5.ini").contains("Password=X"));
    QVERIFY(!QDir(studio).exists(".spostamento-in-corso"));
}

void tst_PracticeFolder::moveRefusesAnotherPractice()
{
    QTemporaryDir root;
    const QString program = root.path() + "/build/Clinora5";
    makeBuildTree(program);
    const QString studio = root.path() + "/studio";
    write(studio + "/Data/dbOdonix5.mdb", "another practice's archive");
    const practice::MoveResult r = practice::moveInstallation(program, studio, false);
    QVERIFY(!r.ok);
    QVERIFY2(r.error.contains("Data/dbOdonix5.mdb"), qPrintable(r.error));
    QCOMPARE(read(studio + "/Data/dbOdonix5.mdb"), QByteArray("another practice's archive"));
    QVERIFY(!QFile::exists(studio + "/Odonix5.ini"));
    QVERIFY(practice::holdsPractice(program));
}

QTEST_GUILESS_MAIN(tst_PracticeFolder)
#include "tst_practicefolder.moc"
