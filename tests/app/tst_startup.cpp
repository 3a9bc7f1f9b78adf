#include "../archive/ArchiveFixture.h"

#include "base/IniFile.h"
#include "app/startup/ChangePasswordCommand.h"
#include "app/startup/IntegrityCheck.h"
#include "app/startup/ProgramLocale.h"
#include "app/startup/RuntimeFolder.h"
#include "app/startup/Startup.h"
#include "archive/SqlCipherConnection.h"
#include "core/Clock.h"
#include "ui/testing/ScriptedMessageService.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSemaphore>
#include <QThread>
#include <QTimer>

namespace {
QByteArray fileHash(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256) : QByteArray();
}
} // namespace

class TestStartup : public QObject
{
    Q_OBJECT
private slots:
    // Without a runtime folder in the environment the program makes the user's own, private one and says
    // so to Qt (which would otherwise warn on the terminal); one given is kept.
    void runtimeFolder()
    {
        const QByteArray before = qgetenv("XDG_RUNTIME_DIR");
        const auto restore = qScopeGuard([before] {
            if (before.isEmpty())
                qunsetenv("XDG_RUNTIME_DIR");
            else
                qputenv("XDG_RUNTIME_DIR", before);
        });
        qputenv("XDG_RUNTIME_DIR", "/run/given");
        QCOMPARE(app::settleRuntimeFolder(), QStringLiteral("/run/given"));
        qunsetenv("XDG_RUNTIME_DIR");
        const QString made = app::settleRuntimeFolder();
        QVERIFY(!made.isEmpty());
        QCOMPARE(QString::fromLocal8Bit(qgetenv("XDG_RUNTIME_DIR")), made);
        QVERIFY(QFileInfo(made).isDir());
        const QFileDevice::Permissions rights = QFileInfo(made).permissions();
        QVERIFY(rights.testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        QCOMPARE(int(rights & 0x0077), 0); // nothing for the group or the others
    }

    // A missing archive is reported by path; the settings file keeps everything but the archive path, so
    // the next start falls back to the default archive and still has the password, counters and mail.
    void missingArchive()
    {
        QTemporaryDir dir;
        const QString ini = dir.path() + "/Odonix5.ini";
        fnWriteIni("PERCORSI", "Theme", "/altrove/", ini);
        fnWriteIni("PERCORSI", "Database", dir.path() + "/spostato/", ini);
        fnWriteIni("ARCHIVIO", "Password", "QX4172", ini);
        fnWriteIni("FISCALI", "Fattura", "41", ini);
        fnWriteIni("EMAIL", "SMTP", "smtp.studio.it", ini);
        ui::ScriptedMessageService messages;
        auto startup = std::make_unique<Startup>(dir.path());
        QCOMPARE(startup->run(), Startup::Outcome::ArchiveMissing);
        startup.reset(); // the program ends
        QCOMPARE(messages.requests().size(), 1);
        QCOMPARE(messages.requests().first().title, "[ " + dir.path() + "/spostato/dbOdonix5.mdb ]");
        QCOMPARE(messages.requests().first().text, QStringLiteral("File non trovato nella posizione specificata!"));
        QVERIFY(QFile::exists(ini));
        const IniDocument kept = IniDocument::fromFile(ini);
        QVERIFY(!kept.contains("PERCORSI", "Database"));
        QCOMPARE(kept.value("PERCORSI", "Theme", ""), QStringLiteral("/altrove/"));
        QCOMPARE(kept.value("ARCHIVIO", "Password", ""), QStringLiteral("QX4172"));
        QCOMPARE(kept.value("FISCALI", "Fattura", ""), QStringLiteral("41"));
        QCOMPARE(kept.value("EMAIL", "SMTP", ""), QStringLiteral("smtp.studio.it"));
        QVERIFY(!QFile::exists(dir.path() + "/spostato/dbOdonix5.mdb"));

        // The next start looks in the default place.
        Startup next(dir.path());
        messages.clear();
        QCOMPARE(next.run(), Startup::Outcome::ArchiveMissing);
        QCOMPARE(messages.requests().first().title, "[ " + dir.path() + "/Data/dbOdonix5.mdb ]");
    }

    // Files that are not a usable archive are refused by name; the program ends, the file and the
    // settings stay as they were, and nothing fills the file with tables. A damaged archive opens and is
    // read by the login; the integrity check's verdict refuses it after the login (finish()), before the
    // schema update and the cleaning write anything.
    void refusedArchives_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("words"); // in the message
        QTest::addColumn<bool>("afterLogin");
        QTest::newRow("empty file") << "empty" << "vuoto" << false;
        QTest::newRow("foreign archive") << "foreign" << "non contiene le tabelle" << false;
        QTest::newRow("damaged archive") << "damaged" << "danneggiato: ripristinare una copia" << true;
        QTest::newRow("text file") << "text" << "non è un archivio" << false;
        QTest::newRow("a folder in its place") << "folder" << "Impossibile leggere" << false;
    }
    void refusedArchives()
    {
        QFETCH(QString, kind);
        QFETCH(QString, words);
        QFETCH(bool, afterLogin);
        ArchiveFixture fx;
        QVERIFY(fx.ok());
        const QString file = AppSettings.DatabaseFile;
        if (kind == "damaged") {
            // What the cleaning would delete and a table the schema update would make anew; then real
            // rows, and one of their pages near the end of the file overwritten (the schema's pages, read
            // by the open, lie among the tables made with the archive).
            QVERIFY(fx.db().execute("INSERT INTO [tblAnagrafiche] ([IDAnagrafica]) VALUES (77)"));
            QVERIFY(fx.db().execute("DROP TABLE [tblVociDiListino]"));
            QVERIFY(fx.db().execute("CREATE TABLE [tblRiempimento] ([ID] INTEGER, [sTesto] TEXT)"));
            for (int i = 0; i < 400; ++i)
                QVERIFY(fx.db().execute("INSERT INTO [tblRiempimento] VALUES (?, ?)", {i, QString(200, QChar('x'))}));
        }
        archive::closeAll();
        QFile f(file);
        if (kind == "damaged") {
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.size() > 20 * 4096);
            f.seek((f.size() / 4096 - 3) * 4096 + 100);
            f.write(QByteArray(2000, '\x5a'));
            f.close();
        } else {
            QVERIFY(f.remove());
            if (kind == "folder") {
                QVERIFY(QDir().mkpath(file));
            } else if (kind == "foreign") {
                SqlCipherConnection other;
                QVERIFY(other.open(file, AppSettings.archivePassword(), OpenMode::Create));
                QVERIFY(other.execute("CREATE TABLE [tblAltro] ([ID] INTEGER)"));
            } else {
                QVERIFY(f.open(QIODevice::WriteOnly));
                if (kind == "text")
                    f.write("Questo non è un archivio.\n");
                f.close();
            }
        }
        fnWriteIni("FISCALI", "Fattura", "7", fx.folder() + "/Odonix5.ini");
        const QByteArray before = fileHash(file);

        ui::ScriptedMessageService messages;
        Startup startup(fx.folder());
        if (afterLogin) {
            QCOMPARE(startup.begin(), Startup::Outcome::Ready);
            QVERIFY(messages.requests().isEmpty());
            QCOMPARE(startup.finish(), Startup::Outcome::ArchiveUnusable);
        } else {
            QCOMPARE(startup.begin(), Startup::Outcome::ArchiveUnusable);
            QCOMPARE(startup.finish(), Startup::Outcome::ArchiveUnusable);
        }
        QCOMPARE(messages.requests().size(), 1);
        QVERIFY2(messages.requests().first().text.contains(file), qPrintable(messages.requests().first().text));
        QVERIFY2(messages.requests().first().text.contains(words), qPrintable(messages.requests().first().text));
        QCOMPARE(messages.requests().first().icon, ui::MessageIcon::Critical);
        archive::closeAll();
        QCOMPARE(fileHash(file), before);
        QCOMPARE(fnReadIni("FISCALI", "Fattura", "", fx.folder() + "/Odonix5.ini"), QStringLiteral("7"));
        QVERIFY(QFile::exists(fx.folder() + "/Odonix5.ini"));
    }

    // The login reads the archive while the integrity check runs in its own thread; the schema update
    // and the cleaning wait for the check's verdict.
    void writesWaitForTheCheck()
    {
        ArchiveFixture fx;
        QVERIFY(fx.ok());
        QVERIFY(fx.db().execute("INSERT INTO [tblAnagrafiche] ([IDAnagrafica]) VALUES (77)")); // to be cleaned
        archive::closeAll();
        const QString file = AppSettings.DatabaseFile;
        const QByteArray before = fileHash(file);

        QSemaphore held;
        QThread *checkThread = nullptr;
        bool heldUntilReleased = false; // not so when begin() waited for the check
        app::IntegrityCheck::setBeforeCheck([&] {
            checkThread = QThread::currentThread();
            heldUntilReleased = held.tryAcquire(1, 3000);
        });
        ui::ScriptedMessageService messages;
        Startup startup(fx.folder());
        QCOMPARE(startup.begin(), Startup::Outcome::Ready); // while the check is held
        app::IntegrityCheck::setBeforeCheck({});
        bool readWhileChecking = false;
        bool untouchedWhileChecking = false;
        QTimer::singleShot(150, [&] {
            // What the login reads.
            const archive::OpenResult db = archive::openArchive(OpenMode::ReadOnly);
            readWhileChecking = db.connection && db.connection->scalar("SELECT COUNT(*) FROM [tblAzienda]").toInt() == 1;
            untouchedWhileChecking = fileHash(file) == before;
            held.release();
        });
        QCOMPARE(startup.finish(), Startup::Outcome::Ready);
        QVERIFY(checkThread && checkThread != QThread::currentThread());
        QVERIFY(heldUntilReleased);
        QVERIFY(readWhileChecking);
        QVERIFY(untouchedWhileChecking);
        QVERIFY(messages.requests().isEmpty());
        const ConnectionPtr db = archive::openArchive().connection;
        QVERIFY(db);
        QCOMPARE(db->scalar("SELECT COUNT(*) FROM [tblAnagrafiche] WHERE [IDAnagrafica] = 77"), QVariant(0));
        QVERIFY(fileHash(file) != before);
    }

    // A damage deep in the file that the check of the start does not reach: when the full check is still
    // running a second after begin(), the start goes on (the writes of the start are done) and the damage
    // is reported when the full check ends. A full check recorded for the day (as a verified backup
    // records it) is not run again; a sound one records the day.
    void fullCheckAfterTheLogin()
    {
        ArchiveFixture fx;
        QVERIFY(fx.ok());
        QVERIFY(fx.db().execute("INSERT INTO [tblAnagrafiche] ([IDAnagrafica]) VALUES (77)")); // to be cleaned
        QVERIFY(fx.db().execute("CREATE TABLE [tblRiempimento] ([ID] INTEGER, [sTesto] TEXT)"));
        for (int i = 0; i < 400; ++i)
            QVERIFY(fx.db().execute("INSERT INTO [tblRiempimento] VALUES (?, ?)", {i, QString(200, QChar('x'))}));
        archive::closeAll();
        const QString file = AppSettings.DatabaseFile;
        const QString soundCopy = fx.folder() + "/sound.mdb";
        QVERIFY(QFile::copy(file, soundCopy));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadWrite));
        f.seek((f.size() / 4096 - 3) * 4096 + 100); // a page of those rows, not the table's first
        f.write(QByteArray(2000, '\x5a'));
        f.close();
        const QDate today = core::Clock::today();
        QVERIFY(!app::fullCheckDone(file, today));

        ui::ScriptedMessageService messages;
        {
            QSemaphore held;
            app::IntegrityCheck::setBeforeFullCheck([&held] { held.tryAcquire(1, 10000); });
            Startup startup(fx.folder());
            QCOMPARE(startup.begin(), Startup::Outcome::Ready);
            app::IntegrityCheck::setBeforeFullCheck({});
            QElapsedTimer waited;
            waited.start();
            QCOMPARE(startup.finish(), Startup::Outcome::Ready);
            QVERIFY(waited.elapsed() < 3000);
            QVERIFY(messages.requests().isEmpty());
            QCOMPARE(archive::openArchive().connection->scalar("SELECT COUNT(*) FROM [tblAnagrafiche] WHERE [IDAnagrafica] = 77"),
                     QVariant(0));
            held.release();
            QTRY_COMPARE(messages.requests().size(), 1);
            QVERIFY2(messages.requests().first().text.contains("danneggiato: chiudere il programma"),
                     qPrintable(messages.requests().first().text));
            QVERIFY(messages.requests().first().text.contains(file));
            QCOMPARE(messages.requests().first().icon, ui::MessageIcon::Critical);
            QVERIFY(!app::fullCheckDone(file, today));
        }

        // The day's check recorded: the damaged file is no longer checked in full.
        archive::closeAll();
        app::noteFullCheck(file, today);
        {
            Startup startup(fx.folder());
            QCOMPARE(startup.begin(), Startup::Outcome::Ready);
            QCOMPARE(startup.finish(), Startup::Outcome::Ready);
            QTest::qWait(200);
            QCOMPARE(messages.requests().size(), 1);
        }

        // A sound archive checked in full within the first second: the day is recorded.
        archive::closeAll();
        QVERIFY(QFile::remove(file));
        QVERIFY(QFile::copy(soundCopy, file));
        fnWriteIni("ARCHIVIO", "ControlloCompleto", "", fx.folder() + "/Odonix5.ini");
        {
            Startup startup(fx.folder());
            QCOMPARE(startup.begin(), Startup::Outcome::Ready);
            QCOMPARE(startup.finish(), Startup::Outcome::Ready);
            QVERIFY(app::fullCheckDone(file, today));
            QVERIFY(!app::fullCheckDone(file, today.addDays(1)));
            QCOMPARE(messages.requests().size(), 1);
        }
        archive::closeAll();
    }

    // The refusals take their texts from the language file, the file's name in place of %1.
    void refusalTextFromTheLanguageFile()
    {
        ArchiveFixture fx;
        QVERIFY(fx.ok());
        archive::closeAll();
        QFile f(AppSettings.DatabaseFile);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.close();
        QDir(fx.folder()).mkpath("Language");
        fnWriteIni("Avvio", "Archivio Vuoto", "Empty file: %1", fx.folder() + "/Language/Strings.lng");
        ui::ScriptedMessageService messages;
        Startup startup(fx.folder());
        QCOMPARE(startup.run(), Startup::Outcome::ArchiveUnusable);
        QCOMPARE(messages.requests().first().text, "Empty file: " + AppSettings.DatabaseFile);
    }

    // The settings file holds the archive password: written for its owner only, and an older file
    // readable by others is made private at start.
    void settingsFileIsPrivate()
    {
        ArchiveFixture fx;
        QVERIFY(fx.ok());
        const QString ini = fx.folder() + "/Odonix5.ini";
        const auto othersCanRead = [&ini] {
            return bool(QFile(ini).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther));
        };
        fnWriteIni("ARCHIVIO", "Password", "QX4172", ini);
        QVERIFY(!othersCanRead());
        QVERIFY(QFile(ini).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                          | QFileDevice::ReadOther));
        fnWriteIni("FISCALI", "Fattura", "1", ini);
        QVERIFY(!othersCanRead());
        QVERIFY(QFile(ini).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther));
        ui::ScriptedMessageService messages;
        Startup startup(fx.folder());
        QCOMPARE(startup.run(), Startup::Outcome::Ready);
        QVERIFY(!othersCanRead());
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

    // A settings file in UTF-16 or UTF-32 with a byte-order mark, as Windows editors save it: the
    // archive password and the counters are read from it, and a write keeps its encoding, its mark and
    // every other line.
    void settingsFileEncodings_data()
    {
        QTest::addColumn<int>("encoding");
        QTest::addColumn<QByteArray>("mark");
        QTest::newRow("UTF-16 LE") << int(QStringConverter::Utf16LE) << QByteArray("\xff\xfe");
        QTest::newRow("UTF-16 BE") << int(QStringConverter::Utf16BE) << QByteArray("\xfe\xff");
        QTest::newRow("UTF-32 LE") << int(QStringConverter::Utf32LE) << QByteArray("\xff\xfe\x00\x00", 4);
        QTest::newRow("UTF-8 with mark") << int(QStringConverter::Utf8) << QByteArray("\xef\xbb\xbf");
    }
    void settingsFileEncodings()
    {
        QFETCH(int, encoding);
        QFETCH(QByteArray, mark);
        ArchiveFixture fx;
        QVERIFY(fx.ok());
        QVERIFY(fx.db().rekey(QStringLiteral("Però-7")));
        archive::closeAll();
        const QString ini = fx.folder() + "/Odonix5.ini";
        const QString text = QStringLiteral("[ARCHIVIO]\r\nPassword=Però-7\r\n[EMAIL]\r\nIntestazione=Studio Città\r\n"
                                            "[FISCALI]\r\nFattura=41\r\n");
        QStringEncoder encoder(QStringConverter::Encoding(encoding), QStringConverter::Flag::WriteBom);
        const QByteArray bytes = encoder.encode(text);
        QVERIFY(bytes.startsWith(mark));
        {
            QFile f(ini);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }

        ui::ScriptedMessageService messages;
        Startup startup(fx.folder());
        QCOMPARE(startup.run(), Startup::Outcome::Ready);
        QVERIFY(messages.requests().isEmpty());
        QCOMPARE(AppSettings.MailHeader, QStringLiteral("Studio Città"));
        QCOMPARE(fnReadIni("FISCALI", "Fattura", "0", ini), QStringLiteral("41"));
        archive::closeAll();

        QVERIFY(fnWriteIni("FISCALI", "Fattura", "42", ini));
        QVERIFY(fnWriteIni("FISCALI", "Ricevuta", "7", ini));
        QFile f(ini);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray written = f.readAll();
        QVERIFY(written.startsWith(mark));
        QStringDecoder decoder{QStringConverter::Encoding(encoding)};
        const QString back = decoder.decode(written);
        QVERIFY(!decoder.hasError());
        QCOMPARE(back.count(QChar(0xFEFF)), 0);
        QVERIFY(back.contains(QStringLiteral("Password=Però-7\r\n")));
        QVERIFY(back.contains(QStringLiteral("Intestazione=Studio Città\r\n")));
        QVERIFY(back.contains(QStringLiteral("Fattura=42\r\nRicevuta=7\r\n")));
        QCOMPARE(fnReadIni("ARCHIVIO", "Password", "", ini), QStringLiteral("Però-7"));
    }

    // A settings file the program cannot read as text (UTF-16 without its mark) is refused at start,
    // naming the file and why, rather than taken for missing: its password would be wrong and the counters
    // would restart at 1. Nothing writes over it.
    void unreadableSettingsFile()
    {
        ArchiveFixture fx;
        QVERIFY(fx.ok());
        archive::closeAll();
        const QString ini = fx.folder() + "/Odonix5.ini";
        QStringEncoder encoder(QStringConverter::Utf16LE);
        const QByteArray bytes = encoder.encode(QStringLiteral("[FISCALI]\r\nFattura=41\r\n"));
        {
            QFile f(ini);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        ui::ScriptedMessageService messages;
        Startup startup(fx.folder());
        QCOMPARE(startup.run(), Startup::Outcome::SettingsUnreadable);
        QCOMPARE(messages.requests().size(), 1);
        const QString said = messages.requests().first().text;
        QVERIFY2(said.contains(ini) && said.contains("UTF-16") && !said.contains("password"), qPrintable(said));
        QVERIFY(!fnWriteIni("FISCALI", "Fattura", "1", ini));
        QVERIFY(!fnDeleteIniKey("FISCALI", "Fattura", ini));
        QFile f(ini);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), bytes);
    }

    // The new archive password must reach the settings: when it cannot be recorded after the re-key, the
    // archive and the print archive go back to the current one.
    void passwordChangeRecorded_data()
    {
        QTest::addColumn<bool>("recorded");
        QTest::newRow("recorded") << true;
        QTest::newRow("settings not written") << false;
    }
    void passwordChangeRecorded()
    {
        QFETCH(bool, recorded);
        ArchiveFixture fx;
        QVERIFY(fx.ok());
        archive::closeAll();
        {
            SqlCipherConnection print;
            QVERIFY(print.open(AppSettings.PrintDatabaseFile, QStringLiteral("QX4172"), OpenMode::Create));
            QVERIFY(print.execute(QStringLiteral("CREATE TABLE [tblProva] ([ID] INTEGER)")));
        }
        int asked = 0;
        QString said;
        QTextStream err(&said);
        const int result = ChangePasswordCommand::changeArchiveKeys(
            AppSettings.DatabaseFile, AppSettings.PrintDatabaseFile, QStringLiteral("QX4172"), QStringLiteral("NUOVA"),
            [&] { ++asked; return recorded; }, err);
        err.flush();
        QCOMPARE(result, recorded ? 0 : 1);
        QCOMPARE(asked, 1);
        QVERIFY2(recorded || said.contains("ha ancora la password attuale"), qPrintable(said));
        const QString key = recorded ? QStringLiteral("NUOVA") : QStringLiteral("QX4172");
        for (const QString &file : {AppSettings.DatabaseFile, AppSettings.PrintDatabaseFile}) {
            SqlCipherConnection c;
            QVERIFY2(c.open(file, key, OpenMode::ReadOnly), qPrintable(file));
            QVERIFY(c.scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master")).toInt() > 0);
        }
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
        int activations = 0;
        first.setActivationHandler([&activations] { ++activations; });
        Startup second(dir.path());
        QVERIFY(!second.acquireSingleInstance());
        ui::ScriptedMessageService messages;
        QCOMPARE(second.run(), Startup::Outcome::AnotherInstance);
        QVERIFY(messages.requests().isEmpty());
        // Each later start asks the running instance to come to the front.
        QTRY_COMPARE(activations, 1);
        Startup third(dir.path());
        QCOMPARE(third.run(), Startup::Outcome::AnotherInstance);
        QTRY_COMPARE(activations, 2);
        // Another program folder is another installation.
        QTemporaryDir other;
        Startup elsewhere(other.path());
        QVERIFY(elsewhere.acquireSingleInstance());
        QCOMPARE(activations, 2);
    }

    // Italian unless the environment names another real language.
    void programLocale_data()
    {
        QTest::addColumn<QString>("system");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("C") << "C" << "it_IT";
        QTest::newRow("POSIX") << "POSIX" << "it_IT";
        QTest::newRow("C.UTF-8") << "C.UTF-8" << "it_IT";
        QTest::newRow("Italian") << "it_IT" << "it_IT";
        QTest::newRow("Swiss Italian") << "it_CH" << "it_CH";
        QTest::newRow("German") << "de_DE" << "de_DE";
        QTest::newRow("English") << "en_GB" << "en_GB";
    }
    void programLocale()
    {
        QFETCH(QString, system);
        QFETCH(QString, chosen);
        QCOMPARE(app::programLocale(QLocale(system)).name(), chosen);
    }

    // The environment is made Italian only when it names no real locale.
    void environmentLocale_data()
    {
        QTest::addColumn<QByteArray>("lcAll");
        QTest::addColumn<QByteArray>("lang");
        QTest::addColumn<bool>("changed");
        QTest::newRow("nothing set") << QByteArray() << QByteArray() << true;
        QTest::newRow("C.UTF-8") << QByteArray("C.UTF-8") << QByteArray("de_DE.UTF-8") << true;
        QTest::newRow("POSIX") << QByteArray() << QByteArray("POSIX") << true;
        QTest::newRow("German") << QByteArray() << QByteArray("de_DE.UTF-8") << false;
        QTest::newRow("English over Italian") << QByteArray("en_GB.UTF-8") << QByteArray("it_IT.UTF-8") << false;
    }
    void environmentLocale()
    {
        QFETCH(QByteArray, lcAll);
        QFETCH(QByteArray, lang);
        QFETCH(bool, changed);
        const QByteArray savedAll = qgetenv("LC_ALL"), savedLang = qgetenv("LANG"), savedMessages = qgetenv("LC_MESSAGES");
        qunsetenv("LC_MESSAGES");
        lcAll.isEmpty() ? qunsetenv("LC_ALL") : qputenv("LC_ALL", lcAll);
        lang.isEmpty() ? qunsetenv("LANG") : qputenv("LANG", lang);
        QCOMPARE(app::settleEnvironmentLocale(), changed);
        QCOMPARE(qgetenv("LC_ALL"), changed ? QByteArray("it_IT.UTF-8") : lcAll);
        app::restoreEnvironmentLocale();
        QCOMPARE(qEnvironmentVariableIsSet("LC_ALL"), !lcAll.isEmpty());
        QCOMPARE(qgetenv("LC_ALL"), lcAll);
        qputenv("LC_ALL", savedAll);
        qputenv("LANG", savedLang);
        if (!savedMessages.isEmpty())
            qputenv("LC_MESSAGES", savedMessages);
    }

    // In the environment the tests run in (LC_ALL=C.UTF-8) the program speaks Italian, Qt's own texts too.
    void italianInThePosixLocale()
    {
        QCOMPARE(QLocale::system().language(), QLocale::C);
        QVERIFY(app::applyProgramLocale(*QCoreApplication::instance()));
        QCOMPARE(QLocale().name(), QStringLiteral("it_IT"));
        QCOMPARE(QLocale().monthName(3), QStringLiteral("marzo"));
        QCOMPARE(QLocale().dayName(1), QStringLiteral("lunedì"));
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Annulla"));
        QCOMPARE(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Cerca in:"));
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
