// The day's automatic backup (through the program's clock) and the window Copie di Sicurezza.

#include "../app/ShellFixture.h"

#include "archive/ArchiveUse.h"
#include "archive/SqlCipherConnection.h"
#include "backup/BackupCatalog.h"
#include "backup/BackupSettings.h"
#include "backup/ui/AutomaticBackup.h"
#include "backup/ui/BackupTask.h"
#include "backup/ui/frmCopieDiSicurezza.h"
#include "base/IniFile.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTreeWidget>
#include <QtTest>

namespace {

QString backupFolder()
{
    return backup::defaultFolder(AppSettings.DataFolder);
}

QList<backup::BackupEntry> backups()
{
    return backup::listBackups(backupFolder(), QStringLiteral("dbOdonix5"));
}

// Waits for the backup running in the background; false when none ends in time.
bool waitForBackup()
{
    if (!backup::BackupTask::instance().isRunning())
        return false;
    QSignalSpy done(&backup::BackupTask::instance(), &backup::BackupTask::finished);
    return done.wait(30000);
}

} // namespace

class tst_backupwindow : public QObject
{
    Q_OBJECT

private slots:
    void firstStartOfEachDay();
    void noticeAtStart_data();
    void noticeAtStart();
    void windowListsRunsAndStores();
    void atCloseAndPendingRestore();
    void restoreButtonWaitsForTheClose_data();
    void restoreButtonWaitsForTheClose();
};

namespace {
// A main window whose close the user confirms or refuses.
class MainWindow : public QMainWindow
{
public:
    bool closes = true;

protected:
    void closeEvent(QCloseEvent *event) override { closes ? event->accept() : event->ignore(); }
};
} // namespace

void tst_backupwindow::firstStartOfEachDay()
{
    ShellFixture fx;
    QVERIFY(fx.ok());
    QMainWindow main;
    fx.clock.set(QDateTime(QDate(2027, 1, 4), QTime(8, 15)));
    backup::startOfDay(&main);
    auto *bar = main.findChild<QProgressBar *>(QStringLiteral("prgCopiaDiSicurezza"));
    QVERIFY(bar); // the progress where the user sees it, the window usable meanwhile
    QVERIFY(waitForBackup());
    QCOMPARE(backups().size(), 1);
    QCOMPARE(backups().first().taken, QDateTime(QDate(2027, 1, 4), QTime(8, 15)));
    QVERIFY(backups().first().verified());
    QCOMPARE(backup::lastVerifiedCopy(AppSettings.IniFile).checkedAt, QDateTime(QDate(2027, 1, 4), QTime(8, 15)));

    // The second start of the day makes none; the next day's first start does.
    fx.clock.set(QDateTime(QDate(2027, 1, 4), QTime(15, 0)));
    backup::startOfDay(&main);
    QVERIFY(!backup::BackupTask::instance().isRunning());
    fx.clock.set(QDateTime(QDate(2027, 1, 5), QTime(8, 5)));
    backup::startOfDay(&main);
    QVERIFY(waitForBackup());
    QCOMPARE(backups().size(), 2);
    QVERIFY(fx.boxes.requests().isEmpty());
}

void tst_backupwindow::noticeAtStart_data()
{
    QTest::addColumn<int>("daysSinceLast");
    QTest::addColumn<bool>("folderThere");
    QTest::addColumn<QString>("notice");
    QTest::newRow("yesterday's backup") << 1 << true << QString();
    QTest::newRow("two days ago: within the days set") << 2 << true << QString();
    QTest::newRow("three days ago") << 3 << true << QStringLiteral("più di 2 giorni");
    QTest::newRow("folder unreachable") << 1 << false << QStringLiteral("non è raggiungibile");
}

void tst_backupwindow::noticeAtStart()
{
    QFETCH(int, daysSinceLast);
    QFETCH(bool, folderThere);
    QFETCH(QString, notice);
    ShellFixture fx;
    QVERIFY(fx.ok());
    const QDate today(2027, 3, 10);
    backup::BackupJob job = backup::configuredJob();
    job.now = QDateTime(today.addDays(-daysSinceLast), QTime(8, 0));
    QVERIFY(backup::runBackup(job).ok);
    if (!folderThere) {
        // A disk that is not mounted: the folder the settings name is not there.
        backup::BackupSettings s = backup::BackupSettings::read(AppSettings.IniFile, AppSettings.DataFolder);
        s.folder = QDir(fx.folder()).filePath(QStringLiteral("usb/Backup"));
        s.write(AppSettings.IniFile);
    }
    fx.clock.set(QDateTime(today, QTime(8, 30)));
    QMainWindow main;
    backup::startOfDay(&main);
    if (folderThere)
        QVERIFY(waitForBackup()); // the day's backup still runs after the notice
    else
        QVERIFY(!backup::BackupTask::instance().isRunning());
    if (notice.isEmpty()) {
        QVERIFY(fx.boxes.requests().isEmpty());
    } else {
        QCOMPARE(fx.boxes.requests().size(), 1);
        QVERIFY2(fx.boxes.requests().first().text.contains(notice), qPrintable(fx.boxes.requests().first().text));
    }
    QVERIFY(!QFileInfo::exists(QDir(fx.folder()).filePath(QStringLiteral("usb"))));
}

void tst_backupwindow::windowListsRunsAndStores()
{
    ShellFixture fx;
    QVERIFY(fx.ok());
    backup::BackupJob job = backup::configuredJob();
    job.now = QDateTime(QDate(2027, 1, 3), QTime(8, 0));
    QVERIFY(backup::runBackup(job).ok);

    frmCopieDiSicurezza window;
    window.fnInit();
    QCOMPARE(window.objectName(), QStringLiteral("frmCopieDiSicurezza"));
    QCOMPARE(window.windowTitle(), QStringLiteral("Copie di Sicurezza"));
    auto *list = window.findChild<QTreeWidget *>(QStringLiteral("lvwCopie"));
    QVERIFY(list);
    QCOMPARE(list->topLevelItemCount(), 1);
    QCOMPARE(list->topLevelItem(0)->text(0), QStringLiteral("03/01/2027 08:00"));
    QCOMPARE(list->topLevelItem(0)->text(2), QStringLiteral("verificata"));
    QCOMPARE(list->topLevelItem(0)->text(3), backups().first().file);
    QCOMPARE(window.findChild<QLineEdit *>(QStringLiteral("txtCartella"))->text(), backupFolder());

    // Esegui ora: a backup in the background, then in the list.
    fx.clock.set(QDateTime(QDate(2027, 1, 4), QTime(12, 0)));
    QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("cmdEseguiOra")), Qt::LeftButton);
    QVERIFY(waitForBackup());
    QCOMPARE(list->topLevelItemCount(), 2);
    QCOMPARE(list->topLevelItem(0)->text(0), QStringLiteral("04/01/2027 12:00"));
    QVERIFY(window.findChild<QLabel *>(QStringLiteral("lblStato"))->text().contains(QStringLiteral("verificata")));

    // Verifica of a damaged copy says so.
    {
        QFile f(backups().last().file);
        QVERIFY(f.open(QIODevice::ReadWrite));
        f.seek(f.size() / 2);
        f.write(QByteArray(4096, '\x33'));
    }
    list->setCurrentItem(list->topLevelItem(1));
    QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("cmdVerifica")), Qt::LeftButton);
    QVERIFY(window.findChild<QLabel *>(QStringLiteral("lblStato"))->text().contains(backups().last().file));
    list->setCurrentItem(list->topLevelItem(0));
    QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("cmdVerifica")), Qt::LeftButton);
    QVERIFY(window.findChild<QLabel *>(QStringLiteral("lblStato"))->text().contains(QStringLiteral("integra")));

    // OK stores the settings; two passwords that differ are refused.
    window.findChild<QLineEdit *>(QStringLiteral("txtGiornaliere"))->setText(QStringLiteral("3"));
    window.findChild<QCheckBox *>(QStringLiteral("chkAllaChiusura"))->setChecked(true);
    window.findChild<QLineEdit *>(QStringLiteral("txtPassword"))->setText(QStringLiteral("fuori sede"));
    window.findChild<QLineEdit *>(QStringLiteral("txtRipetiPassword"))->setText(QStringLiteral("fuori sedi"));
    fx.boxes.enqueue(ui::AnswerOk);
    QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
    QCOMPARE(fx.boxes.requests().size(), 1);
    QCOMPARE(fnReadIni(QStringLiteral("COPIE"), QStringLiteral("Giornaliere"), QStringLiteral("-"), AppSettings.IniFile),
             QStringLiteral("-"));
    window.findChild<QLineEdit *>(QStringLiteral("txtRipetiPassword"))->setText(QStringLiteral("fuori sede"));
    QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
    const backup::BackupSettings stored = backup::BackupSettings::read(AppSettings.IniFile, AppSettings.DataFolder);
    QCOMPARE(stored.rotation.daily, 3);
    QCOMPARE(stored.rotation.weekly, 4);
    QVERIFY(stored.atClose);
    QCOMPARE(stored.password, QStringLiteral("fuori sede"));
}

void tst_backupwindow::atCloseAndPendingRestore()
{
    ShellFixture fx;
    QVERIFY(fx.ok());
    fx.clock.set(QDateTime(QDate(2027, 1, 4), QTime(8, 0)));
    backup::BackupJob job = backup::configuredJob();
    QVERIFY(backup::runBackup(job).ok);
    const QString yesterday = backups().first().file;
    const int titles = fx.db().scalar(QStringLiteral("SELECT count(*) FROM [tblTitoli]")).toInt();
    QVERIFY(fx.db().execute(QStringLiteral("DELETE FROM [tblTitoli]")));
    archive::closeAll();

    // The close makes a backup only when the settings ask and no other program has the archive open.
    fx.clock.set(QDateTime(QDate(2027, 1, 5), QTime(19, 0)));
    backup::atClose();
    QCOMPARE(backups().size(), 1);
    backup::BackupSettings s = backup::BackupSettings::read(AppSettings.IniFile, AppSettings.DataFolder);
    s.atClose = true;
    s.write(AppSettings.IniFile);
    {
        archive::ArchiveUse otherWorkstation;
        QVERIFY(otherWorkstation.acquire(AppSettings.DatabaseFile, archive::ArchiveUse::Mode::Shared));
        backup::atClose();
        QCOMPARE(backups().size(), 1);
    }
    backup::atClose();
    QCOMPARE(backups().size(), 2);
    QCOMPARE(backups().first().taken, QDateTime(QDate(2027, 1, 5), QTime(19, 0)));

    // "Ripristina" restores once the program has closed, and says so.
    backup::setPendingRestore(yesterday);
    backup::runPendingRestore();
    QCOMPARE(fx.boxes.requests().size(), 1);
    QVERIFY2(fx.boxes.requests().first().text.contains(QStringLiteral("ripristinato")), qPrintable(fx.boxes.requests().first().text));
    QCOMPARE(backup::pendingRestore(), QString());
    SqlCipherConnection restored; // the fixture's connection still reads the replaced file
    QVERIFY(restored.open(AppSettings.DatabaseFile, AppSettings.archivePassword(), OpenMode::ReadOnly));
    QCOMPARE(restored.scalar(QStringLiteral("SELECT count(*) FROM [tblTitoli]")).toInt(), titles);
}

void tst_backupwindow::restoreButtonWaitsForTheClose_data()
{
    QTest::addColumn<bool>("closes");
    QTest::newRow("the program closes") << true;
    QTest::newRow("the user keeps it open") << false;
}

void tst_backupwindow::restoreButtonWaitsForTheClose()
{
    QFETCH(bool, closes);
    ShellFixture fx;
    QVERIFY(fx.ok());
    QVERIFY(backup::runBackup(backup::configuredJob()).ok);
    MainWindow main;
    main.closes = closes;
    main.show();
    auto *window = new frmCopieDiSicurezza(&main);
    window->fnInit();
    auto *list = window->findChild<QTreeWidget *>(QStringLiteral("lvwCopie"));
    list->setCurrentItem(list->topLevelItem(0));
    fx.boxes.enqueue(ui::AnswerYes);
    QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("cmdRipristina")), Qt::LeftButton);
    QCoreApplication::processEvents();
    QCOMPARE(fx.boxes.requests().size(), 1);
    QCOMPARE(backup::pendingRestore(), closes ? backups().first().file : QString());
    QCOMPARE(main.isVisible(), !closes);
    backup::setPendingRestore(QString());
}

QTEST_MAIN(tst_backupwindow)
#include "tst_backupwindow.moc"
