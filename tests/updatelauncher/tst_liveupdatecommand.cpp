// The program's update command: binds the launcher from the program folder by name, passes the product
// code, title and folder, and keeps quiet when the library is not there or not the launcher.

#include "LuFixture.h"

#include "app/liveupdate/LiveUpdateCommand.h"

#include <QDir>
#include <QFile>
#include <QtTest>

class tst_LiveUpdateCommand : public QObject {
    Q_OBJECT

private slots:
    void unusableLibrary_data()
    {
        QTest::addColumn<QString>("content");  // what sits in the folder as libVarnexLU.so
        QTest::newRow("no library") << QString();
        QTest::newRow("not a library") << QStringLiteral("text");
        QTest::newRow("library without the export") << QStringLiteral("other");
    }
    void unusableLibrary()
    {
        QFETCH(QString, content);
        QTemporaryDir folder;
        const QString lib = QDir(folder.path()).filePath(QStringLiteral("libVarnexLU.so"));
        if (content == QLatin1String("text")) {
            QFile f(lib);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("not a shared object\n");
        } else if (content == QLatin1String("other")) {
            QVERIFY(QFile::copy(QStringLiteral(LU_NOT_LAUNCHER), lib));
        }
        LiveUpdateCommand command(folder.path());
        StderrCapture err;
        QVERIFY(!command.run());
        QVERIFY(!command.run());  // and again, still quietly
        QCOMPARE(err.finish(), QString());
        QVERIFY(!command.isBound());
    }

    void callsTheLauncher()
    {
        LuSandbox box;
        box.makeRecorder(box.serviceDir() + QStringLiteral("/VarnexLiveUpdate"));
        LiveUpdateCommand command(QStringLiteral(CLINORA_PROGRAM_DIR));
        QVERIFY(command.run());
        QVERIFY(command.isBound());
        QCOMPARE(box.recordedArguments(), (QStringList{QStringLiteral("QX4172"), QStringLiteral("Clinora 5"),
                                                       QStringLiteral(CLINORA_PROGRAM_DIR)}));
    }

    // The launcher's result is ignored: a missing service still counts as a command that ran.
    void ignoresTheResult()
    {
        LuSandbox box;
        LiveUpdateCommand command(QStringLiteral(CLINORA_PROGRAM_DIR));
        StderrCapture err;
        QVERIFY(command.run());
        QVERIFY(err.finish().contains(QStringLiteral("Varnex Live Update")));
        QCOMPARE(box.openedUrls().size(), 1);
    }
};

QTEST_GUILESS_MAIN(tst_LiveUpdateCommand)
#include "tst_liveupdatecommand.moc"
