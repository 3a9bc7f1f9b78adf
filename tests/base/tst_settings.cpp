/*
 * Loads the settings from temporary folders into the shared AppSettings object, and reads and
 * writes single INI values. Each test makes its own temporary folder, puts the files it needs
 * there and calls the function under test on them, so no test rests on a file left by another.
 * AppSettings and the environment belong to the whole process: the loading tests call
 * fnLoadPreferences again before they compare, and the environment variable is removed as the last
 * step of the test that sets it. The INI reading rules are a table with one row per rule.
 */
#include "base/AppSettings.h"
#include "base/IniFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A failed QVERIFY in here returns from this helper alone: the test is marked failed but runs on
// with the old file.
void writeFile(const QString &path, const QByteArray &bytes)
{
    // Closed when the function returns, so the bytes are on disk before the code under test opens
    // the file.
    QFile f(path);
    // The same path is written more than once within a test, so a shorter content must not keep
    // the tail of a longer one.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

} // namespace

class TestSettings : public QObject
{
    Q_OBJECT
private slots:
    void defaultsWithoutSettingsFile()
    {
        // The folder is new and holds no Odonix5.ini, so the first load finds nothing to read.
        QTemporaryDir dir;
        const QString p = dir.path();
        fnLoadPreferences(p);
        QCOMPARE(AppSettings.IniFile, p + "/Odonix5.ini");
        QCOMPARE(AppSettings.DatabaseFile, p + "/Data/dbOdonix5.mdb");
        QCOMPARE(AppSettings.PrintDatabaseFile, p + "/Data/dbPrint.mdb");
        QCOMPARE(AppSettings.ThemeFolder, p + "/Images/Themes/Default/");
        QCOMPARE(AppSettings.CreditsPath, p + "/Images/Credits/");
        QCOMPARE(AppSettings.IconsPath, p + "/Images/Icons/");
        QCOMPARE(AppSettings.TechPath, p + "/Images/Tech/");
        QCOMPARE(AppSettings.LanguageFile, p + "/Language/Strings.lng");
        QCOMPARE(AppSettings.ConnectString, QStringLiteral(";PWD=QX4172"));
        QVERIFY(AppSettings.SmtpServer.isEmpty());

        // An empty file, and one that is not text at all, give the same defaults.
        for (const QByteArray &bytes : {QByteArray(), QByteArray("\x00\xff\xfe[\x01=\x02\n\x00", 9)}) {
            // The second content is given with its length, 9, because it starts with a zero byte:
            // taken as a C string it would be empty, the same case as the first.
            writeFile(p + "/Odonix5.ini", bytes);
            fnLoadPreferences(p);
            QCOMPARE(AppSettings.DatabaseFile, p + "/Data/dbOdonix5.mdb");
            QCOMPARE(AppSettings.ThemeFolder, p + "/Images/Themes/Default/");
        }
    }

    // Each default is built from the value read before it.
    void defaultsFollowEarlierKeys()
    {
        QTemporaryDir dir;
        const QString p = dir.path();
        // Section and key are written in another letter case and with blanks around the equals
        // sign, and must still be found.
        writeFile(p + "/Odonix5.ini", "[percorsi]\nimages path = /srv/img/\n[EMAIL]\nSMTP=mail.example.org\n");
        fnLoadPreferences(p);
        QCOMPARE(AppSettings.ImagesPath, QStringLiteral("/srv/img/"));
        QCOMPARE(AppSettings.CreditsPath, QStringLiteral("/srv/img/Credits/"));
        QCOMPARE(AppSettings.IconsPath, QStringLiteral("/srv/img/Icons/"));
        QCOMPARE(AppSettings.TechPath, QStringLiteral("/srv/img/Tech/"));
        QCOMPARE(AppSettings.ThemesPath, QStringLiteral("/srv/img/Themes/"));
        // Two steps from the key: /srv/img/ gives /srv/img/Themes/, which gives
        // /srv/img/Themes/Default/.
        QCOMPARE(AppSettings.ThemeFolder, QStringLiteral("/srv/img/Themes/Default/"));
        QCOMPARE(AppSettings.SmtpServer, QStringLiteral("mail.example.org"));

        // The new file no longer has an images path. Database names a folder: the file name is
        // appended to it, and the print archive does not follow.
        writeFile(p + "/Odonix5.ini", "[PERCORSI]\nDatabase=/srv/archivio/\n");
        fnLoadPreferences(p);
        QCOMPARE(AppSettings.DatabaseFile, QStringLiteral("/srv/archivio/dbOdonix5.mdb"));
        QCOMPARE(AppSettings.PrintDatabaseFile, p + "/Data/dbPrint.mdb");
    }

    void archivePasswordIsASetting()
    {
        QTemporaryDir dir;
        writeFile(dir.path() + "/Odonix5.ini", "[ARCHIVIO]\nPassword=ALTRA\n");
        fnLoadPreferences(dir.path());
        QCOMPARE(AppSettings.archivePassword(), QStringLiteral("ALTRA"));
        // The environment wins over the file, which still says ALTRA.
        qputenv(settings::ArchivePasswordVariable, "DALLAMBIENTE");
        fnLoadPreferences(dir.path());
        QCOMPARE(AppSettings.archivePassword(), QStringLiteral("DALLAMBIENTE"));
        // Left set, it would override the file in every later load of this process.
        qunsetenv(settings::ArchivePasswordVariable);
    }

    // A result of "<default>" means the caller's fallback came back, which tells a missing key
    // from one that is there with an empty value.
    void readIni_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << QByteArray("[A]\nk=v\n") << "A" << "k" << "v";
        QTest::newRow("letter case") << QByteArray("[Sezione]\nChiave = Valore \n") << "SEZIONE" << "chiave" << "Valore";
        QTest::newRow("missing key") << QByteArray("[A]\nk=v\n") << "A" << "x" << "<default>";
        QTest::newRow("missing section") << QByteArray("[A]\nk=v\n") << "B" << "k" << "<default>";
        QTest::newRow("key in other section") << QByteArray("[A]\nk=1\n[B]\nk=2\n") << "B" << "k" << "2";
        QTest::newRow("quotes dropped") << QByteArray("[A]\nk=\"a b\"\n") << "A" << "k" << "a b";
        QTest::newRow("empty value") << QByteArray("[A]\nk=\n") << "A" << "k" << "";
        QTest::newRow("crlf") << QByteArray("[A]\r\nk=v\r\n") << "A" << "k" << "v";
        // The bytes e0 and 80 are no valid UTF-8 here; in Windows-1252 they are à and €.
        QTest::newRow("windows-1252") << QByteArray("[A]\nk=Citt\xe0 \x80\n") << "A" << "k" << QString::fromUtf8("Città €");
        QTest::newRow("utf-8 with bom") << QByteArray("\xef\xbb\xbf[A]\nk=Città\n") << "A" << "k" << QString::fromUtf8("Città");
        // 300 characters are written and the first 254 come back.
        QTest::newRow("cut at 254") << QByteArray("[A]\nk=") + QByteArray(300, 'x') + "\n" << "A" << "k" << QString(254, 'x');
    }
    void readIni()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        const QString file = dir.path() + "/t.ini";
        writeFile(file, content);
        QCOMPARE(fnReadIni(section, key, "<default>", file), expected);
    }

    void writeIni()
    {
        QTemporaryDir dir;
        const QString file = dir.path() + "/t.ini";
        fnWriteIni("FISCALI", "Fattura", "12", file); // creates the file
        QCOMPARE(fnReadIni("fiscali", "FATTURA", "0", file), QStringLiteral("12"));
        fnWriteIni("FISCALI", "Ricevuta", "3", file); // adds a key to the section
        fnWriteIni("agenda", "Ultima", "4", file);     // adds a section
        // The key keeps one line: a second one would make the count of "Fattura" below 2.
        fnWriteIni("Fiscali", "fattura", "13", file);  // replaces without regard to case
        QCOMPARE(fnReadIni("FISCALI", "Fattura", "0", file), QStringLiteral("13"));
        QCOMPARE(fnReadIni("FISCALI", "Ricevuta", "0", file), QStringLiteral("3"));
        QCOMPARE(fnReadIni("AGENDA", "Ultima", "0", file), QStringLiteral("4"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(f.readAll()).count(QStringLiteral("Fattura"), Qt::CaseInsensitive), 1);
        // A value cannot smuggle in another line.
        fnWriteIni("A", "k", "x\n[PERCORSI]\nDatabase=/tmp/", file);
        // Written with its line breaks, the value would open a PERCORSI section of its own and
        // this read would return /tmp/.
        QCOMPARE(fnReadIni("PERCORSI", "Database", "none", file), QStringLiteral("none"));
        // An unwritable place is ignored.
        fnWriteIni("A", "k", "v", "/proc/nonesiste/t.ini");
    }

    // An empty name, a folder and a missing path all count as no file.
    void fileExists()
    {
        QTemporaryDir dir;
        QVERIFY(!fnFileExists(QString()));
        QVERIFY(!fnFileExists(dir.path()));
        QVERIFY(!fnFileExists(dir.path() + "/none"));
        writeFile(dir.path() + "/f", "x");
        QVERIFY(fnFileExists(dir.path() + "/f"));
    }
};

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
