#include "../archive/ArchiveFixture.h"

#include "base/IniFile.h"
#include "app/startup/Startup.h"
#include "ui/testing/ScriptedMessageService.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QProcess>

class TestStartup : public QObject
{
    Q_OBJECT
private slots:
    void missingArchive()
    {
        QTemporaryDir dir;
        fnWriteIni("PERCORSI", "Theme", "/altrove/", dir.path() + "/Odonix5.ini");
        ui::ScriptedMessageService messages;
        Startup startup(dir.path());
        QCOMPARE(startup.run(), Startup::Outcome::ArchiveMissing);
        QCOMPARE(messages.requests().size(), 1);
        QCOMPARE(messages.requests().first().title, "[ " + dir.path() + "/Data/dbOdonix5.mdb ]");
        QCOMPARE(messages.requests().first().text, QStringLiteral("File non trovato nella posizione specificata!"));
        QVERIFY(!QFile::exists(dir.path() + "/Odonix5.ini"));
        QVERIFY(!QFile::exists(dir.path() + "/Data/dbOdonix5.mdb"));
    }

    void wrongPassword()
    {
        ArchiveFixture fx;
        QVERIFY(fx.ok());
        archive::closeAll();
        fnWriteIni("ARCHIVIO", "Password", "SBAGLIATA", fx.folder() + "/Odonix5.ini");
        QFile f(fx.folder() + "/Data/dbOdonix5.mdb");
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray before = QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
        f.close();

        ui::ScriptedMessageService messages;
        Startup startup(fx.folder());
        QCOMPARE(startup.run(), Startup::Outcome::ArchiveUnusable);
        QCOMPARE(messages.requests().size(), 1);
        QVERIFY(messages.requests().first().text.contains(fx.folder() + "/Data/dbOdonix5.mdb"));
        QVERIFY(!messages.requests().first().text.contains("SBAGLIATA"));
        archive::closeAll();
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256), before);
        QVERIFY(QFile::exists(fx.folder() + "/Odonix5.ini"));
    }

    void readyArchive()
    {
        ArchiveFixture fx;
        QVERIFY(fx.ok());
        ui::ScriptedMessageService messages;
        Startup startup(fx.folder());
        QCOMPARE(startup.run(), Startup::Outcome::Ready);
        QVERIFY(messages.requests().isEmpty());
    }

    void secondInstance()
    {
        QTemporaryDir dir;
        Startup first(dir.path());
        QVERIFY(first.acquireSingleInstance());
        Startup second(dir.path());
        QVERIFY(!second.acquireSingleInstance());
        ui::ScriptedMessageService messages;
        QCOMPARE(second.run(), Startup::Outcome::AnotherInstance);
        QVERIFY(messages.requests().isEmpty());
        // Another program folder is another installation.
        QTemporaryDir other;
        Startup third(other.path());
        QVERIFY(third.acquireSingleInstance());
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
