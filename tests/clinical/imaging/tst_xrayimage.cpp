#include "XrayFiles.h"

#include "base/AppSettings.h"
#include "base/IniFile.h"
#include "clinical/imaging/XrayImage.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/resource.h>

using clinical::loadXrayImage;

namespace {

// The sampled columns and the expected greys below rest on this width: the last column, 63, holds
// 63 * 64 = 4032.
constexpr int Width = 64;
constexpr int Height = 32;

// The grey test image: a ramp from 0 to 4032 left to right.
int ramp(int x, int) { return x * 64; }

// Samples the middle row; the ramp ignores y, so one row stands for the whole picture.
int greyAt(const QImage &image, int x) { return qGray(image.pixel(x, Height / 2)); }

// A file that cannot be opened gives an empty array, which differs from the 32-byte hash of an
// empty file.
QByteArray digest(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256) : QByteArray();
}

} // namespace

// Reading X-ray image files: Qt's formats and DICOM files as sensors and their tools write them.
class tst_XrayImage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void colourPictures_data();
    void colourPictures();
    void greyDicomWindow_data();
    void greyDicomWindow();
    void unreadableFiles_data();
    void unreadableFiles();
    void boundedDecoding_data();
    void boundedDecoding();
    void limitFromTheSettings();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    // Deletes the folder and the files in it when the test object is destroyed.
    QTemporaryDir m_dir;
};

void tst_XrayImage::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QString error;
    QVERIFY(xrayfiles::writeJpeg(path("camera.jpg"), Width, Height, Qt::red, Qt::blue));
    QVERIFY2(xrayfiles::writeDicomFromJpeg(path("camera.jpg"), path("camera.dcm"), &error), qPrintable(error));
    QVERIFY2(xrayfiles::writeGreyDicom(m_dir.path(), path("windowed.dcm"), Width, Height, ramp, 1024, 512, &error),
             qPrintable(error));
    QVERIFY2(xrayfiles::writeGreyDicom(m_dir.path(), path("full.dcm"), Width, Height, ramp, 0, 0, &error), qPrintable(error));
    QVERIFY2(xrayfiles::writeGreyDicom(m_dir.path(), path("inverse.dcm"), Width, Height, ramp, 0, 0, &error, "MONOCHROME1"),
             qPrintable(error));
    // The same pixels in the compressed transfer syntaxes sensors use.
    QVERIFY2(xrayfiles::run("dcmcjpls", {path("windowed.dcm"), path("windowed-jpls.dcm")}, &error), qPrintable(error));
    QVERIFY2(xrayfiles::run("dcmcjpeg", {path("windowed.dcm"), path("windowed-jpeg.dcm")}, &error), qPrintable(error));
    QVERIFY2(xrayfiles::run("dcmcrle", {path("windowed.dcm"), path("windowed-rle.dcm")}, &error), qPrintable(error));
    // A bare data set, without the preamble and "DICM".
    QVERIFY2(xrayfiles::run("dcmconv", {"-F", path("windowed.dcm"), path("bare.dcm")}, &error), qPrintable(error));
    QVERIFY(!clinical::isDicomFile(path("bare.dcm")));
    QVERIFY(clinical::isDicomFile(path("windowed.dcm")));
    // Files whose declared size is past the decoding limit.
    {
        QFile bomb(path("bomb.dcm"));
        QVERIFY(bomb.open(QIODevice::WriteOnly));
        QVERIFY(bomb.write(xrayfiles::rleBomb(16000)) > 0);
    }
    QImage large(1024, 1024, QImage::Format_RGB32);
    large.fill(Qt::gray);
    QVERIFY(large.save(path("large.png")));
    fnLoadPreferences(m_dir.path()); // no settings file: the default limit
}

void tst_XrayImage::colourPictures_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("JPEG") << "camera.jpg";
    QTest::newRow("JPEG in DICOM (img2dcm)") << "camera.dcm";
}

void tst_XrayImage::colourPictures()
{
    QFETCH(QString, file);
    const QByteArray before = digest(path(file));
    const QImage image = loadXrayImage(path(file));
    QCOMPARE(image.size(), QSize(Width, Height));
    const QColor left = image.pixelColor(4, Height / 2);
    const QColor right = image.pixelColor(Width - 4, Height / 2);
    // Limits instead of exact colours, because JPEG compression shifts the values slightly.
    QVERIFY2(left.red() > 200 && left.blue() < 60, qPrintable(left.name()));
    QVERIFY2(right.blue() > 200 && right.red() < 60, qPrintable(right.name()));
    QCOMPARE(digest(path(file)), before); // only read
}

void tst_XrayImage::greyDicomWindow_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("windowed");
    QTest::newRow("declared window") << "windowed.dcm" << true;
    QTest::newRow("declared window, JPEG-LS") << "windowed-jpls.dcm" << true;
    QTest::newRow("declared window, JPEG lossless") << "windowed-jpeg.dcm" << true;
    QTest::newRow("declared window, RLE") << "windowed-rle.dcm" << true;
    QTest::newRow("declared window, bare data set") << "bare.dcm" << true;
    QTest::newRow("no window: full range") << "full.dcm" << false;
    QTest::newRow("high values dark (MONOCHROME1)") << "inverse.dcm" << false;
}

void tst_XrayImage::greyDicomWindow()
{
    QFETCH(QString, file);
    QFETCH(bool, windowed);
    const QImage image = loadXrayImage(path(file));
    QCOMPARE(image.size(), QSize(Width, Height));
    if (windowed) {
        // Centre 1024, width 512: below 768 black, above 1280 white, the centre mid grey.
        QCOMPARE(greyAt(image, 5), 0);      // 320
        QCOMPARE(greyAt(image, 11), 0);     // 704
        QCOMPARE(greyAt(image, 21), 255);   // 1344
        QCOMPARE(greyAt(image, 60), 255);   // 3840
        // (1024 - 768) / 512 of 255 is 127.5; the tolerance absorbs rounding.
        QVERIFY(qAbs(greyAt(image, 16) - 128) <= 3); // 1024
    } else {
        // The ramp over the whole range of the stored values, bright to dark where high values are dark.
        const bool inverse = file == QLatin1String("inverse.dcm");
        // Mirrors the inverse picture's greys, so that one set of checks serves both files.
        auto shown = [&](int x) { return inverse ? 255 - greyAt(image, x) : greyAt(image, x); };
        QCOMPARE(shown(0), 0);
        QCOMPARE(shown(Width - 1), 255);
        // Column 32 holds 2048, and 2048 / 4032 * 255 is about 129.5.
        QVERIFY(qAbs(shown(32) - 130) <= 3);
        QVERIFY(shown(10) < shown(20) && shown(20) < shown(40));
    }
}

void tst_XrayImage::unreadableFiles_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("content"); // written first when not empty
    QByteArray valid;
    {
        QFile f(m_dir.filePath("windowed.dcm"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        valid = f.readAll();
    }
    QTest::newRow("empty path") << QString() << QByteArray();
    QTest::newRow("no such file") << "missing.jpg" << QByteArray();
    QTest::newRow("a folder") << "." << QByteArray();
    QTest::newRow("text called JPEG") << "notes.jpg" << QByteArray("not a picture at all\n");
    // The 128-byte preamble and the marker are in place, so the file starts like DICOM and fails
    // only in what follows.
    QTest::newRow("DICM and garbage") << "garbage.dcm" << QByteArray(128, '\0') + "DICM" + QByteArray(300, '\x5a');
    QTest::newRow("DICOM cut in half") << "cut.dcm" << valid.left(valid.size() / 2);
    QTest::newRow("text called DICOM") << "notes.dcm" << QByteArray("(0028,0010) US 32\n");
}

void tst_XrayImage::unreadableFiles()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    if (!content.isEmpty()) {
        // The file closes at the end of this block, so the content is on disk before it is loaded.
        QFile f(path(file));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
    }
    // path() would turn an empty name into the folder's path, so the empty path is passed on as it
    // is.
    const QString full = file.isEmpty() ? QString() : path(file);
    QVERIFY(loadXrayImage(full).isNull());
    if (!content.isEmpty())
        QCOMPARE(QFileInfo(full).size(), qint64(content.size())); // left as it was
}


void tst_XrayImage::boundedDecoding_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<qint64>("limitMB");
    QTest::addColumn<QSize>("declared");
    QTest::newRow("RLE DICOM bomb, the default limit") << "bomb.dcm" << qint64(128) << QSize(16000, 16000);
    QTest::newRow("PNG over a lowered limit") << "large.png" << qint64(1) << QSize(1024, 1024);
}

// A file whose declared size decodes past the limit is refused from its header: nothing is decoded, the
// process's memory does not grow by what the pixels would take (256 MB for the bomb, from 4 MB of file).
void tst_XrayImage::boundedDecoding()
{
    QFETCH(QString, file);
    QFETCH(qint64, limitMB);
    QFETCH(QSize, declared);
    constexpr qint64 MB = 1024 * 1024;
    rusage before{};
    ::getrusage(RUSAGE_SELF, &before);
    const clinical::XrayLoad load = clinical::readXrayImage(path(file), limitMB * MB);
    rusage after{};
    ::getrusage(RUSAGE_SELF, &after);
    QVERIFY(load.image.isNull());
    QCOMPARE(load.refusal, clinical::XrayLoad::Refusal::TooLarge);
    QCOMPARE(load.declaredSize, declared);
    QVERIFY(load.decodedBytes > limitMB * MB);
    const qint64 grownKB = after.ru_maxrss - before.ru_maxrss;
    QVERIFY2(grownKB < 32 * 1024, qPrintable(QStringLiteral("peak memory grew by %1 KB").arg(grownKB)));
    // Under a limit that allows it, the same kind of file decodes.
    if (file.endsWith(QLatin1String(".png")))
        QCOMPARE(clinical::readXrayImage(path(file), 128 * MB).image.size(), declared);
}

void tst_XrayImage::limitFromTheSettings()
{
    QTemporaryDir folder;
    fnLoadPreferences(folder.path());
    QCOMPARE(clinical::decodeLimitBytes(), qint64(128) * 1024 * 1024);
    QVERIFY(fnWriteIni(QStringLiteral("IMMAGINI"), QStringLiteral("Limite Decodifica MB"), QStringLiteral("1"),
                       AppSettings.IniFile));
    QCOMPARE(clinical::decodeLimitBytes(), qint64(1024 * 1024));
    QVERIFY(loadXrayImage(path("large.png")).isNull());
    QVERIFY(!loadXrayImage(path("camera.jpg")).isNull());
    QVERIFY(fnWriteIni(QStringLiteral("IMMAGINI"), QStringLiteral("Limite Decodifica MB"), QStringLiteral("nessuno"),
                       AppSettings.IniFile));
    QCOMPARE(clinical::decodeLimitBytes(), qint64(128) * 1024 * 1024);
    fnLoadPreferences(m_dir.path());
}

QTEST_GUILESS_MAIN(tst_XrayImage)
#include "tst_xrayimage.moc"
