// The first start in an empty practice folder: each choice leaves the folder ready for the normal start,
// or unchanged with the reason.
#include "app/startup/FirstStart.h"
#include "app/startup/ArchiveCheck.h"
#include "base/AppSettings.h"
#include "base/IniFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class tst_FirstStart : public QObject
{
    Q_OBJECT

    QTemporaryDir m_root;
    QString m_program;
    QString m_practice;

    void settle(bool shared = false)
    {
        settings::setPracticeFolder(m_program, m_practice, shared);
        fnLoadPreferences(m_program);
    }

private slots:
    void init()
    {
        QVERIFY(m_root.isValid());
        m_program = m_root.path() + "/usr/lib/clinora5";
        m_practice = m_root.path() + "/home/.local/share/Clinora5";
        QDir(m_root.path()).removeRecursively();
        QDir().mkpath(m_program + "/Data");
        QDir().mkpath(m_practice);
        QVERIFY(QFile::copy(QStringLiteral(CLINORA_SOURCE_DIR "/assets/ProgramFolder/Data/comuni.json"),
                            m_program + "/Data/comuni.json"));
        qunsetenv("CLINORA_ARCHIVE_PASSWORD");
    }

    void cleanup() { settings::setPracticeFolder(QString(), QString()); }

    void askedOnlyInAnEmptyPracticeFolder()
    {
        settle();
        QVERIFY(app::firststart::needed());
        // A build tree (its own practice folder) is never asked.
        settings::setPracticeFolder(QString(), QString());
        fnLoadPreferences(m_program);
        QVERIFY(!app::firststart::needed());
        // A practice folder with its settings file is not empty: the normal start says what is missing.
        settle();
        QVERIFY(fnWriteIni("EMAIL", "SMTP", "posta", AppSettings.IniFile));
        fnLoadPreferences(m_program);
        QVERIFY(!app::firststart::needed());
    }

    void newArchive()
    {
        settle();
        QString error;
        QVERIFY(!app::firststart::createArchive("dott rossi", "PW1", &error)); // a space: not typeable at login
        QVERIFY(error.contains("Nome utente"));
        QVERIFY(!QFile::exists(AppSettings.DatabaseFile));

        QVERIFY2(app::firststart::createArchive("rossi", "pw1", &error), qPrintable(error));
        QCOMPARE(AppSettings.DatabaseFile, m_practice + "/Data/dbOdonix5.mdb");
        QCOMPARE(app::checkArchiveFile(AppSettings.DatabaseFile, AppSettings.archivePassword()).state,
                 app::ArchiveState::Ready);
        QVERIFY(!QFile::exists(m_program + "/Data/dbOdonix5.mdb"));
        QVERIFY(!app::firststart::needed());
        // The archive's owner only, outside a shared folder.
        QCOMPARE(QFile::permissions(AppSettings.DatabaseFile) & QFileDevice::WriteGroup, QFileDevice::Permissions());
    }

    void newArchiveInASharedFolder()
    {
        settle(true);
        QString error;
        QVERIFY2(app::firststart::createArchive("rossi", "pw1", &error), qPrintable(error));
        const auto group = QFileDevice::ReadGroup | QFileDevice::WriteGroup;
        QCOMPARE(QFile::permissions(AppSettings.DatabaseFile) & group, group);
    }

    void existingArchive()
    {
        settle();
        QString error;
        // Another practice's archive elsewhere, made first; then a file that is no archive at all.
        const QString elsewhere = m_root.path() + "/chiavetta/vecchio.mdb";
        QVERIFY(app::firststart::createArchive("rossi", "pw1", &error));
        QDir().mkpath(QFileInfo(elsewhere).path());
        QVERIFY(QFile::rename(AppSettings.DatabaseFile, elsewhere));

        const QString notArchive = m_root.path() + "/chiavetta/lettera.mdb";
        QFile f(notArchive);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("Gentile dottore, ...");
        f.close();
        QVERIFY(!app::firststart::useExistingArchive(notArchive, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!QFile::exists(AppSettings.IniFile));

        QVERIFY2(app::firststart::useExistingArchive(elsewhere, &error), qPrintable(error));
        QCOMPARE(AppSettings.DatabaseFile, elsewhere);
        QCOMPARE(fnReadIni("PERCORSI", "Database", QString(), m_practice + "/Odonix5.ini"), elsewhere);
        QCOMPARE(QFile::permissions(AppSettings.IniFile) & 0x0077, QFileDevice::Permissions());
    }

    void unreachableServerChangesNothing()
    {
        settle();
        QString error;
        QVERIFY(!app::firststart::useServer("", 0, "studio", "", &error));
        QVERIFY(!QFile::exists(AppSettings.IniFile));
        // Nothing listens on port 9 of this machine.
        QVERIFY(!app::firststart::useServer("127.0.0.1", 9, "studio", "clinora", &error));
        QVERIFY(error.contains("127.0.0.1"));
        QVERIFY(!QFile::exists(AppSettings.IniFile));
        QCOMPARE(AppSettings.ArchiveEngine, QStringLiteral("sqlcipher"));
    }
};

QTEST_GUILESS_MAIN(tst_FirstStart)
#include "tst_firststart.moc"
