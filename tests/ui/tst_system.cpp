/*
 * Qt Test suite for phone dialing, file dialogs, scanning and background copying. The code under
 * test reaches its dialogs, serial port and scanner through replaceable service instances, so a
 * test declares a fake on the stack, calls the free function and then inspects what the fake
 * recorded. Tests that declare no fake for a service run against the default one. Qt Test calls
 * init before every test function and every data row, which gives each of them an empty folder and
 * freshly loaded preferences. The SANE configuration is the exception: it is created once and
 * shared by the whole run.
 */
#include "base/AppSettings.h"
#include "base/IniFile.h"
#include "ui/system/SystemServices.h"
#include "ui/system/SystemUtilities.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Returns the same canned answer for open and save requests; an empty answer plays the cancelled
// dialog. Each call appends two entries to asked, folder first and then filter, so a test that
// checks a later call has to clear the list or count in pairs.
class FakeFileDialogs : public ui::system::FileDialogService
{
public:
    // The fake is installed for exactly the lifetime of the object. Two fakes of the same kind
    // must not overlap, because the first one destroyed would also unregister the other.
    FakeFileDialogs() { setInstance(this); }
    ~FakeFileDialogs() override { setInstance(nullptr); }
    QString getOpenFileName(QWidget *, const QString &, const QString &folder, const QString &filter) override
    {
        asked << folder << filter;
        return answer;
    }
    QString getSaveFileName(QWidget *, const QString &, const QString &folder, const QString &filter) override
    {
        asked << folder << filter;
        return answer;
    }
    QString answer;
    QStringList asked;
};

// Records every line instead of sending it. The two lists grow together, so entry n of devices
// belongs to entry n of written.
class FakeSerialPort : public ui::system::SerialPortService
{
public:
    FakeSerialPort() { setInstance(this); }
    ~FakeSerialPort() override { setInstance(nullptr); }
    bool write(const QString &device, const QByteArray &bytes) override
    {
        devices << device;
        written << bytes;
        return true;
    }
    QStringList devices;
    QList<QByteArray> written;
};

class FakeScanner : public ui::system::ScannerService
{
public:
    FakeScanner() { setInstance(this); }
    ~FakeScanner() override { setInstance(nullptr); }
    bool isAvailable() override
    {
        // Counting the probes lets a test prove that the scanner was not even asked, which the
        // return value alone could not show.
        ++probes;
        return available;
    }
    int acquireToFilename(QWidget *, const QString &bmpFile) override
    {
        // Recorded before the outcome is decided, so files lists failed attempts as well.
        files << bmpFile;
        // Any nonzero result means failure, and no file is left behind in this branch.
        if (!succeed)
            return 7;
        // The unequal sides, 40 by 30, are checked again after the conversion to JPEG, so a
        // swapped or default size would show up.
        QImage page(40, 30, QImage::Format_RGB32);
        page.fill(Qt::darkCyan);
        return page.save(bmpFile, "BMP") ? 0 : 1;
    }
    bool available = true;
    bool succeed = true;
    int probes = 0;
    QStringList files;
};

// SANE reads SANE_CONFIG_DIR once per process, and dll.conf (the backends to load) at every start: one
// configuration folder serves the whole test, and each case writes the backends it wants.
class SaneConfig
{
public:
    SaneConfig()
    {
        // The test backend's own settings (page size, mode), when the system has them.
        QFile::copy(QStringLiteral("/etc/sane.d/test.conf"), m_dir.filePath(QStringLiteral("test.conf")));
        // Has to happen before the first SANE call of the process, which is why the object is
        // built in initTestCase and not in a single test.
        qputenv("SANE_CONFIG_DIR", m_dir.path().toLocal8Bit());
        setBackends({});
    }
    // Replaces the whole list, one backend per line. An empty list leaves a file with just a
    // newline, so no backend is loaded.
    void setBackends(const QStringList &backends)
    {
        QFile dll(m_dir.filePath(QStringLiteral("dll.conf")));
        if (dll.open(QIODevice::WriteOnly | QIODevice::Truncate))
            dll.write(backends.join(QLatin1Char('\n')).toUtf8() + '\n');
    }

private:
    QTemporaryDir m_dir;
};

} // namespace

class tst_System : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_sane = std::make_unique<SaneConfig>(); }
    void init();

    void dialCommand_data();
    void dialCommand();
    void dialPhoneUsesTheSetting();
    void dialPhoneEmptyNumber();
    void dialPhoneWritesTheDevice();
    void dialPhoneMissingDevice();

    void fileFilter_data();
    void fileFilter();
    void openFile();

    void acquireScan();
    void acquireScanFailures();
    void saneWithoutScanner();
    void saneTestScanner();

    void copyBackground();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<SaneConfig> m_sane;
};

void tst_System::init()
{
    // The new folder is created before the assignment deletes the previous one, together with the
    // files of the last test.
    m_dir = std::make_unique<QTemporaryDir>();
    // Loading from an empty folder keeps a port written by one test from reaching the next.
    fnLoadPreferences(m_dir->path());
}

// The expected line is ATDT, the digits, stars and hashes of the number, then a carriage return.
void tst_System::dialCommand_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("brackets and slash") << "(02)123/4567" << QByteArray("ATDT021234567\r");
    QTest::newRow("plus, dots, dashes") << "+39.02-123" << QByteArray("ATDT3902123\r");
    QTest::newRow("blanks") << "02 123 45" << QByteArray("ATDT0212345\r");
    QTest::newRow("star and hash kept") << "*31#0212" << QByteArray("ATDT*31#0212\r");
    // The embedded carriage return would otherwise end the dial command and let ATH run as a
    // second one. Letters, semicolon and plus signs go too, leaving 0212.
    QTest::newRow("modem commands dropped") << "0212\rATH;+++" << QByteArray("ATDT0212\r");
    QTest::newRow("empty") << "" << QByteArray();
    // A number made only of separators gives no line at all, not a bare ATDT.
    QTest::newRow("nothing to dial") << "()-/" << QByteArray();
}

void tst_System::dialCommand()
{
    QFETCH(QString, number);
    QFETCH(QByteArray, line);
    QCOMPARE(ui::system::fnDialCommand(number), line);
    FakeSerialPort port;
    fnDialPhone(number);
    // For an empty line the list itself must be empty: nothing may be written, not even zero
    // bytes.
    QCOMPARE(port.written, line.isEmpty() ? QList<QByteArray>{} : QList<QByteArray>{line});
}

void tst_System::dialPhoneUsesTheSetting()
{
    FakeSerialPort port;
    fnDialPhone(QStringLiteral("0212"));
    // The port used while no MODEM entry has been written.
    QCOMPARE(port.devices, QStringList{"/dev/ttyS1"});
    fnWriteIni(QStringLiteral("MODEM"), QStringLiteral("Porta"), QStringLiteral("/dev/ttyUSB0"), AppSettings.IniFile);
    fnDialPhone(QStringLiteral("0212"));
    // The second call picks up the new port without reloading the preferences, so the setting is
    // read at each dial.
    QCOMPARE(port.devices.last(), QStringLiteral("/dev/ttyUSB0"));
}

void tst_System::dialPhoneEmptyNumber()
{
    FakeSerialPort port;
    fnDialPhone(QString());
    QVERIFY(port.written.isEmpty());
}

void tst_System::dialPhoneWritesTheDevice()
{
    // The platform port on a plain file (no terminal settings to apply) writes the line as it is.
    const QString device = m_dir->filePath(QStringLiteral("modem"));
    // The file must exist beforehand, since the port is expected to fail on a missing path (see
    // dialPhoneMissingDevice).
    QFile f(device);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    fnWriteIni(QStringLiteral("MODEM"), QStringLiteral("Porta"), device, AppSettings.IniFile);
    fnDialPhone(QStringLiteral("(02)123/4567"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("ATDT021234567\r"));
}

void tst_System::dialPhoneMissingDevice()
{
    fnWriteIni(QStringLiteral("MODEM"), QStringLiteral("Porta"), m_dir->filePath(QStringLiteral("no/such/tty")),
               AppSettings.IniFile);
    QElapsedTimer t;
    t.start();
    fnDialPhone(QStringLiteral("0212")); // nothing reported
    QVERIFY(t.elapsed() < 3000);
    // Here the folder exists and only the file is missing, so the port must report failure instead
    // of creating it.
    QVERIFY(!ui::system::SerialPortService::instance().write(m_dir->filePath(QStringLiteral("none")), "x"));
}

// The input alternates descriptions and patterns, separated by bars. The Qt form puts the patterns
// in brackets, separated by blanks, and joins the pairs with two semicolons.
void tst_System::fileFilter_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("qt");
    // The description already shows its pattern, so it is not appended a second time.
    QTest::newRow("description with the pattern") << "File JPEG (*.jpg)|*.jpg" << "File JPEG (*.jpg)";
    QTest::newRow("description alone") << "Archivio|*.mdb" << "Archivio (*.mdb)";
    QTest::newRow("two pairs, two patterns")
        << "Immagini|*.jpg;*.gif|Tutti i file (*.*)|*.*" << "Immagini (*.jpg *.gif);;Tutti i file (*.*)";
    QTest::newRow("empty") << "" << "";
}

void tst_System::fileFilter()
{
    QFETCH(QString, filter);
    QFETCH(QString, qt);
    QCOMPARE(ui::system::fnQtFileFilter(filter), qt);
}

void tst_System::openFile()
{
    FakeFileDialogs dialogs;
    const QString existing = m_dir->filePath(QStringLiteral("lastra.jpg"));
    QFile f(existing);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();

    dialogs.answer = QString(); // cancelled
    QCOMPARE(fnOpenFile(nullptr, QStringLiteral("File JPEG (*.jpg)|*.jpg")), QString());
    // With no folder argument the dialog starts in ProgramFolder, and the filter arrives already
    // converted to the Qt form.
    QCOMPARE(dialogs.asked, (QStringList{AppSettings.ProgramFolder, "File JPEG (*.jpg)"}));

    dialogs.asked.clear();
    dialogs.answer = existing;
    QCOMPARE(fnOpenFile(nullptr, QStringLiteral("File JPEG (*.jpg)|*.jpg"), QStringLiteral("/tmp")), existing);
    QCOMPARE(dialogs.asked.first(), QStringLiteral("/tmp"));

    // A chosen path that is not on disk gives the same empty result as a cancelled dialog.
    dialogs.answer = m_dir->filePath(QStringLiteral("gone.jpg"));
    QCOMPARE(fnOpenFile(nullptr, QStringLiteral("File JPEG (*.jpg)|*.jpg")), QString());
}

void tst_System::acquireScan()
{
    FakeFileDialogs dialogs;
    FakeScanner scanner;
    dialogs.answer = m_dir->filePath(QStringLiteral("lastra1"));
    const QString jpeg = fnAcquireScan(nullptr);
    QCOMPARE(jpeg, m_dir->filePath(QStringLiteral("lastra1.jpg")));
    QCOMPARE(dialogs.asked, (QStringList{AppSettings.ProgramFolder, "File JPEG (*.jpg)"}));
    // The scanner writes to the final JPEG name plus .bmp, so the missing .jpg is added before the
    // scan starts.
    QCOMPARE(scanner.files, QStringList{m_dir->filePath(QStringLiteral("lastra1.jpg.bmp"))});
    // The intermediate bitmap stays on disk after the conversion.
    QVERIFY(QFile::exists(m_dir->filePath(QStringLiteral("lastra1.jpg.bmp"))));
    QImage image;
    QVERIFY(image.load(jpeg, "JPEG"));
    QCOMPARE(image.size(), QSize(40, 30));

    // A name that already ends in ".jpg" is kept; the comparison is as typed.
    dialogs.answer = m_dir->filePath(QStringLiteral("lastra2.jpg"));
    QCOMPARE(fnAcquireScan(nullptr), m_dir->filePath(QStringLiteral("lastra2.jpg")));
    dialogs.answer = m_dir->filePath(QStringLiteral("lastra3.JPG"));
    QCOMPARE(fnAcquireScan(nullptr), m_dir->filePath(QStringLiteral("lastra3.JPG.jpg")));
}

void tst_System::acquireScanFailures()
{
    FakeFileDialogs dialogs;
    FakeScanner scanner;
    dialogs.answer = QString();
    QCOMPARE(fnAcquireScan(nullptr), QString());
    // Cancelling the dialog ends the call before the scanner is probed.
    QCOMPARE(scanner.probes, 0);

    dialogs.answer = m_dir->filePath(QStringLiteral("a"));
    scanner.available = false;
    QCOMPARE(fnAcquireScan(nullptr), QString());
    // An unavailable scanner must stop the call before any acquisition is attempted.
    QVERIFY(scanner.files.isEmpty());

    scanner.available = true;
    scanner.succeed = false;
    QCOMPARE(fnAcquireScan(nullptr), QString());
    // After a failed acquisition no JPEG may appear under the chosen name.
    QVERIFY(!QFile::exists(m_dir->filePath(QStringLiteral("a.jpg"))));
}

void tst_System::saneWithoutScanner()
{
    m_sane->setBackends({}); // no backend at all
    FakeFileDialogs dialogs;
    dialogs.answer = m_dir->filePath(QStringLiteral("niente"));
    QElapsedTimer t;
    t.start();
    QVERIFY(!ui::system::ScannerService::instance().isAvailable());
    QCOMPARE(fnAcquireScan(nullptr), QString());
    // The limit covers both the direct probe and the full scan call; the message prints the
    // milliseconds actually taken.
    QVERIFY2(t.elapsed() < 5000, qPrintable(QString::number(t.elapsed())));
    QVERIFY(!QFile::exists(m_dir->filePath(QStringLiteral("niente.jpg"))));
}

void tst_System::saneTestScanner()
{
    // SANE's own "test" backend stands in for a scanner: a real acquisition through the default service.
    if (!QFile::exists(QStringLiteral("/usr/lib/x86_64-linux-gnu/sane/libsane-test.so.1"))
        && !QFile::exists(QStringLiteral("/usr/lib/sane/libsane-test.so.1")))
        QSKIP("SANE's test backend is not installed");
    m_sane->setBackends({QStringLiteral("test")});
    FakeFileDialogs dialogs;
    dialogs.answer = m_dir->filePath(QStringLiteral("prova"));
    const QString jpeg = fnAcquireScan(nullptr);
    QCOMPARE(jpeg, m_dir->filePath(QStringLiteral("prova.jpg")));
    QImage image;
    QVERIFY(image.load(jpeg, "JPEG"));
    if (QFile::exists(QStringLiteral("/etc/sane.d/test.conf"))) // its page, else the backend's least one
        QVERIFY(image.width() > 10 && image.height() > 10);
    QVERIFY(QFile::exists(jpeg + QStringLiteral(".bmp")));
}

void tst_System::copyBackground()
{
    QWidget window;
    // Declared after its parent, so it is destroyed first and detaches itself; in the reverse
    // order the window would delete a stack object.
    QWidget box(&window);
    box.setAutoFillBackground(true);
    fnCopyBackground(&window, &box);
    QVERIFY(!box.autoFillBackground());
    // A null target must be tolerated; the test passes if the call returns.
    fnCopyBackground(&window, nullptr);
}

QTEST_MAIN(tst_System)
#include "tst_system.moc"
