// The mail login's password in the archive, on both engines: read back as stored; on a server archive
// the database holds it sealed with the workstation's mail key (a plain SELECT and pg_dump show no clear
// password), the key lives in the settings file, and a workstation without that key reads no password
// rather than garbage.

#include "EngineArchive.h"

#include "base/AppSettings.h"
#include "base/IniFile.h"
#include "mail/MailSettings.h"

#include <QFile>
#include <QProcess>
#include <QtTest>

class TestMailPassword : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data() { EngineArchive::addEngineRows(); }

    void storedAndSealed()
    {
        QFETCH_GLOBAL(QString, engine);
        EngineFixture fixture(engine);
        QVERIFY(fixture.ok());
        const bool server = engine == QLatin1String(archive::ConnectionSettings::PostgreSql);
        const QString password = QStringLiteral("Pàss-di-posta 42!");
        QVERIFY(mail::fnWriteMailPassword(fixture.db(), password));
        QCOMPARE(mail::fnReadMailPassword(fixture.db()), password);

        const QString section = QString::fromLatin1(settings::ArchiveSection);
        const QString key = fnReadIni(section, QString::fromLatin1(mail::MailKeyName), QString(), AppSettings.IniFile);
        QCOMPARE(key.isEmpty(), !server); // the file's own encryption covers it there
        QFile settingsFile(AppSettings.IniFile);
        QVERIFY(!settingsFile.open(QIODevice::ReadOnly) || !settingsFile.readAll().contains(password.toUtf8()));
        if (!server)
            return;

        // What another client of the database sees.
        ConnectionPtr other = fixture.connect();
        QVERIFY(other);
        const QString stored = other->scalar(QStringLiteral("SELECT [sPasswordPosta] FROM [tblAzienda]")).toString();
        QVERIFY(!stored.isEmpty());
        QVERIFY2(!stored.contains(QStringLiteral("Pàss")) && !stored.contains(QStringLiteral("42!")), qPrintable(stored));
        QProcess dump;
        const archive::ConnectionSettings s = PgCluster::instance().settings(QStringLiteral("fixture"));
        dump.start(QStringLiteral("/usr/lib/postgresql/15/bin/pg_dump"),
                   {QStringLiteral("-h"), s.host, QStringLiteral("-p"), QString::number(s.port), QStringLiteral("-U"), s.user,
                    QStringLiteral("--data-only"), QStringLiteral("-t"), QStringLiteral("tblazienda"), s.database});
        QVERIFY(dump.waitForFinished(60000));
        const QByteArray dumped = dump.readAllStandardOutput();
        QVERIFY2(dump.exitCode() == 0 && dumped.contains("cifrata:1:"), dump.readAllStandardError().constData());
        QVERIFY(!dumped.contains(password.toUtf8()));

        // Another workstation without the key, or with another one, reads no password; with it, the password.
        fnWriteIni(section, QString::fromLatin1(mail::MailKeyName), QString(), AppSettings.IniFile);
        QCOMPARE(mail::fnReadMailPassword(*other), QString());
        fnWriteIni(section, QString::fromLatin1(mail::MailKeyName), QString::fromLatin1(QByteArray(32, 'k').toBase64()), AppSettings.IniFile);
        QCOMPARE(mail::fnReadMailPassword(*other), QString());
        fnWriteIni(section, QString::fromLatin1(mail::MailKeyName), key, AppSettings.IniFile);
        QCOMPARE(mail::fnReadMailPassword(*other), password);

        // A password stored in the clear by an older version is sealed at its first read.
        QVERIFY(other->execute(QStringLiteral("UPDATE [tblAzienda] SET [sPasswordPosta] = ?"), {QStringLiteral("vecchia")}));
        QCOMPARE(mail::fnReadMailPassword(fixture.db()), QStringLiteral("vecchia"));
        QVERIFY(other->scalar(QStringLiteral("SELECT [sPasswordPosta] FROM [tblAzienda]")).toString().startsWith(QStringLiteral("cifrata:1:")));
        QCOMPARE(mail::fnReadMailPassword(*other), QStringLiteral("vecchia"));
    }
};

QTEST_GUILESS_MAIN(TestMailPassword)
#include "tst_mailpassword.moc"
