#include "app/startup/ArchiveSettings.h"
#include "app/startup/Startup.h"
#include "archive/Archive.h"
#include "archive/ArchiveCreator.h"
#include "base/AppSettings.h"
#include "base/IniFile.h"
#include "ui/testing/ScriptedMessageService.h"

#ifdef CLINORA_HAVE_SERVER_ENGINE
#include "PgCluster.h"
#endif

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

// The archive on a server: its settings, the start-up's refusal of a server it cannot use, and the two
// commands that make a server archive and copy an archive file there, run as the practice runs them.
namespace {

const QString Program = QStringLiteral(CLINORA_PROGRAM_DIR "/Odonix5");
const QString Municipalities = QStringLiteral(CLINORA_SOURCE_DIR "/assets/ProgramFolder/Data/comuni.json");

int closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort(); // closed again when the probe goes
}

void writeServerSettings(const QString &ini, const archive::ConnectionSettings &s)
{
    fnWriteIni("ARCHIVIO", "Motore", s.engine, ini);
    fnWriteIni("ARCHIVIO", "Server", s.host, ini);
    fnWriteIni("ARCHIVIO", "Porta", QString::number(s.port), ini);
    fnWriteIni("ARCHIVIO", "Database", s.database, ini);
    fnWriteIni("ARCHIVIO", "Utente", s.user, ini);
}

// A program folder of its own, the executable hard-linked in (the program reads the settings beside it).
class ProgramFolder
{
public:
    ProgramFolder()
        : m_dir(QStringLiteral(CLINORA_PROGRAM_DIR "/../tst_serverarchive-XXXXXX"))
    {
        if (::link(QFile::encodeName(Program).constData(), QFile::encodeName(program()).constData()) != 0)
            QFile::copy(Program, program());
    }
    QString path() const { return m_dir.path(); }
    QString program() const { return m_dir.filePath(QStringLiteral("Odonix5")); }
    QString ini() const { return m_dir.filePath(QStringLiteral("Odonix5.ini")); }
    int run(const QStringList &arguments, const QByteArray &input, QByteArray *output, QByteArray *errors) const
    {
        QProcess p;
        p.start(program(), arguments);
        if (!p.waitForStarted(10000))
            return -1;
        p.write(input);
        p.closeWriteChannel();
        if (!p.waitForFinished(120000))
            return -1;
        *output = p.readAllStandardOutput();
        *errors = p.readAllStandardError();
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }

private:
    QTemporaryDir m_dir;
};

} // namespace

class TestServerArchive : public QObject
{
    Q_OBJECT

private slots:
    // The keys of [ARCHIVIO] turned into the settings of the practice archive; the server's password is
    // never taken from the settings file, whatever it holds.
    void settingsFromFile_data()
    {
        QTest::addColumn<QStringList>("keys"); // key=value pairs of [ARCHIVIO]
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("sslMode");
        QTest::newRow("no engine: the archive file")
            << QStringList{"Password=SEGRETO"} << "sqlcipher" << "<file>" << QString();
        QTest::newRow("server with every key")
            << QStringList{"Motore=postgresql", "Server=db.studio.lan", "Porta=5433", "Database=studio", "Utente=ricezione",
                           "SSLMode=verify-full", "Password=SEGRETO"}
            << "postgresql" << "ricezione@db.studio.lan:5433/studio" << "verify-full";
        QTest::newRow("server, libpq's defaults")
            << QStringList{"Motore= PostgreSQL ", "Database=studio"} << "postgresql" << "localhost/studio" << QString();
    }
    void settingsFromFile()
    {
        QFETCH(QStringList, keys);
        QFETCH(QString, engine);
        QFETCH(QString, location);
        QFETCH(QString, sslMode);
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("Odonix5.ini"));
        for (const QString &pair : keys)
            fnWriteIni("ARCHIVIO", pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1), ini);
        fnLoadPreferences(dir.path());
        const archive::ConnectionSettings s = app::practiceArchiveSettings();
        QCOMPARE(s.engine, engine);
        QCOMPARE(s.location(), location == QLatin1String("<file>") ? AppSettings.DatabaseFile : location);
        QCOMPARE(s.sslMode, sslMode);
        if (s.isFileEngine())
            QCOMPARE(s.password, QStringLiteral("SEGRETO"));
        else
            QVERIFY(s.password.isEmpty());
        QVERIFY(app::printArchiveSettings().isFileEngine());
    }

    // A server that does not answer stops the start with a message naming it; the settings stay.
    void unreachableServer()
    {
#ifndef CLINORA_HAVE_SERVER_ENGINE
        QSKIP("this build has no server engine");
#endif
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("Odonix5.ini"));
        archive::ConnectionSettings s;
        s.engine = QStringLiteral("postgresql");
        s.host = QStringLiteral("127.0.0.1");
        s.port = closedPort();
        s.database = QStringLiteral("studio");
        s.user = QStringLiteral("ricezione");
        writeServerSettings(ini, s);
        fnWriteIni("ARCHIVIO", "Password", "SEGRETO", ini);
        QFile file(ini);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        file.close();

        ui::ScriptedMessageService messages;
        auto startup = std::make_unique<Startup>(dir.path());
        QCOMPARE(startup->run(), Startup::Outcome::ArchiveUnusable);
        startup.reset();
        archive::closeAll();
        QCOMPARE(messages.requests().size(), 1);
        const QString text = messages.requests().first().title + messages.requests().first().text;
        QVERIFY2(text.contains(QStringLiteral("ricezione@127.0.0.1:%1/studio").arg(s.port)), qPrintable(text));
        QVERIFY2(!text.contains(QLatin1String("SEGRETO")), qPrintable(text));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
    }

#ifdef CLINORA_HAVE_SERVER_ENGINE
    // The commands against the test cluster: a fresh archive made on an empty database and refused on
    // one that holds it; an archive file copied to another empty database with its tally, and the copy
    // refused there the second time; the program then starts on the copied archive.
    void commandsOnServer()
    {
        PgCluster &cluster = PgCluster::instance();
        QVERIFY2(cluster.isRunning(), qPrintable(cluster.errorText()));
        ProgramFolder folder;
        QByteArray out, err;

        const archive::ConnectionSettings fresh = cluster.createDatabase(QStringLiteral("comando_nuovo"));
        writeServerSettings(folder.ini(), fresh);
        const QStringList create{QStringLiteral("--create-server-archive"), QStringLiteral("--user"), QStringLiteral("DEMO"),
                                 QStringLiteral("--municipalities"), Municipalities};
        QCOMPARE(folder.run(create, "CLINORA5\n", &out, &err), 0);
        {
            auto c = archive::createConnection(fresh);
            QVERIFY(c->open(fresh, OpenMode::ReadWrite));
            QCOMPARE(c->scalar(QStringLiteral("SELECT COUNT(*) FROM [tblAzienda]")).toInt(), 1);
            QVERIFY(c->scalar(QStringLiteral("SELECT COUNT(*) FROM [tblComuni]")).toInt() > 7000);
        }
        QCOMPARE(folder.run(create, "CLINORA5\n", &out, &err), 1);
        QVERIFY2(QString::fromUtf8(err).contains(fresh.location()), err.constData());

        // An archive file made by the program, copied to the server.
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("dbOdonix5.mdb"));
        archive::NewArchive spec;
        spec.file = file;
        spec.archivePassword = QString::fromLatin1(settings::DefaultArchivePassword);
        spec.userName = QStringLiteral("DEMO");
        spec.userPassword = QStringLiteral("CLINORA5");
        spec.municipalitiesFile = Municipalities;
        QVERIFY(archive::createArchive(spec));
        const archive::ConnectionSettings target = cluster.createDatabase(QStringLiteral("comando_copia"));
        writeServerSettings(folder.ini(), target);
        const QStringList copy{QStringLiteral("--copy-archive-to-server"), file};
        QCOMPARE(folder.run(copy, {}, &out, &err), 0);
        const QString report = QString::fromUtf8(out);
        QVERIFY2(report.contains(QLatin1String("tblComuni: righe ")) && report.contains(target.location())
                     && !report.contains(QLatin1String("DIVERSI")),
                 qPrintable(report));
        QCOMPARE(folder.run(copy, {}, &out, &err), 1);
        QVERIFY2(QString::fromUtf8(err).contains(QStringLiteral("non è vuoto")), err.constData());

        // The start-up takes the copied archive on the server.
        ui::ScriptedMessageService messages;
        auto startup = std::make_unique<Startup>(folder.path());
        QCOMPARE(startup->run(), Startup::Outcome::Ready);
        QVERIFY(messages.requests().isEmpty());
        QVERIFY(!archive::practiceSettings().isFileEngine());
        startup.reset();
        archive::closeAll();
    }
#endif
};

QTEST_MAIN(TestServerArchive)
#include "tst_serverarchive.moc"
