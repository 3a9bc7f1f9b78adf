/*
 * Tests the GIF encoder and the picture catalog. The encoder tests build images in memory, encode
 * them and read the bytes back through Qt's own GIF reader, so the encoder is checked against an
 * independent decoder. The catalog tests compare the list with the picture files in the source
 * tree and check that no two entries share a path. Those files are only read, so a changed catalog
 * entry needs its picture to be written again before the tests pass.
 */
#include "Catalog.h"
#include "GifWriter.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <QRandomGenerator>
#include <QSet>
#include <QTest>

namespace {

// Names the GIF format explicitly and reads the first frame. Bytes that cannot be read give a null
// image, which the callers notice as a wrong size before they look at pixels.
QImage decode(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "gif");
    return reader.read().convertToFormat(QImage::Format_ARGB32);
}

QImage flat(QSize size, QRgb colour)
{
    QImage img(size, QImage::Format_ARGB32);
    img.fill(colour);
    return img;
}

// Random pixels from a fixed set of colours: the palette stays exact, so every pixel must come
// back unchanged, and the noise fills the LZW table so that it is cleared several times.
QImage noise(QSize size, int colours, quint32 seed, bool holes)
{
    QRandomGenerator rng(seed);
    QList<QRgb> palette;
    for (int i = 0; i < colours; ++i)
        palette << qRgb(rng.bounded(256), rng.bounded(256), rng.bounded(256));
    QImage img(size, QImage::Format_ARGB32);
    // A pixel becomes a hole with a chance of one in five. Without holes the && skips that draw,
    // so the flag also changes which colours follow for the same seed.
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            img.setPixel(x, y, holes && rng.bounded(5) == 0 ? qRgba(0, 0, 0, 0)
                                                            : palette[rng.bounded(colours)]);
    return img;
}

} // namespace

// Qt Test runs each private slot as a test; a slot ending in _data fills the table for its
// namesake, which then runs once per row.
class TestThemegen : public QObject {
    Q_OBJECT

private slots:
    void gifRoundTrip_data();
    void gifRoundTrip();
    void gifReducesManyColours();
    void gifBlendsSoftEdgesOverMatte();
    void committedPictures_data();
    void committedPictures();
    void catalogNamesAreUnique();
};

void TestThemegen::gifRoundTrip_data()
{
    QTest::addColumn<QImage>("image");
    QTest::newRow("one pixel") << flat({1, 1}, qRgb(10, 20, 30));
    QTest::newRow("flat opaque") << flat({37, 5}, qRgb(0x1F, 0x5F, 0x80));
    QTest::newRow("fully transparent") << flat({8, 8}, qRgba(0, 0, 0, 0));
    // 20467 pixels of noise are far more than the 4096 codes an LZW table can hold, and 255
    // colours still fit the 256 entries of a GIF palette.
    QTest::newRow("noise 255 colours, table resets") << noise({211, 97}, 255, 7, false);
    QTest::newRow("noise with transparent holes") << noise({64, 64}, 200, 11, true);
    // Every third row is black, which gives runs of 300 black and 600 white pixels, so the codes
    // come to stand for long strings.
    QTest::newRow("two colours, long runs") << [] {
        QImage img = flat({300, 300}, qRgb(255, 255, 255));
        for (int y = 0; y < 300; y += 3)
            for (int x = 0; x < 300; ++x)
                img.setPixel(x, y, qRgb(0, 0, 0));
        return img;
    }();
}

void TestThemegen::gifRoundTrip()
{
    QFETCH(QImage, image);
    const QImage back = decode(gif::encode(image));
    QCOMPARE(back.size(), image.size());
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb want = image.pixel(x, y), got = back.pixel(x, y);
            // For a transparent pixel only the alpha counts, since its colour is never seen. Every
            // other pixel must come back opaque with exactly the same colour.
            if (qAlpha(want) == 0) {
                QVERIFY2(qAlpha(got) == 0, qPrintable(QStringLiteral("pixel %1,%2 not transparent").arg(x).arg(y)));
            } else if (got != (want | 0xFF000000)) {
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2: %3 instead of %4")
                                     .arg(x).arg(y).arg(got, 8, 16).arg(want, 8, 16)));
            }
        }
    }
}

void TestThemegen::gifReducesManyColours()
{
    // Each pixel has its own colour, as x sets red and blue and y sets green: 256 × 64 = 16384
    // colours, far beyond one GIF palette.
    QImage img(256, 64, QImage::Format_ARGB32);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 256; ++x)
            img.setPixel(x, y, qRgb(x, (y * 4) & 0xFF, 255 - x));
    const QImage back = decode(gif::encode(img));
    QCOMPARE(back.size(), img.size());
    QSet<QRgb> used;
    qint64 error = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 256; ++x) {
            const QRgb a = img.pixel(x, y), b = back.pixel(x, y);
            used.insert(b);
            error += qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) + qAbs(qBlue(a) - qBlue(b));
        }
    QVERIFY(used.size() <= 256);
    // The error adds up the three channels, so a mean below 24 allows about 8 steps per channel
    // and pixel.
    QVERIFY2(error / (256 * 64) < 24, qPrintable(QString::number(error / (256 * 64))));
}

void TestThemegen::gifBlendsSoftEdgesOverMatte()
{
    QImage img(3, 1, QImage::Format_ARGB32);
    img.setPixel(0, 0, qRgba(0, 0, 0, 40));      // below the threshold: transparent
    img.setPixel(1, 0, qRgba(0, 0, 0, 128));     // half over the matte
    img.setPixel(2, 0, qRgba(0, 0, 0, 255));
    gif::Options o;
    o.matte = QColor(200, 200, 200);
    o.alphaThreshold = 100;
    const QImage back = decode(gif::encode(img, o));
    QCOMPARE(qAlpha(back.pixel(0, 0)), 0);
    // Black at alpha 128 lets 127/255 of the matte through: 200 × 127 / 255 = 99.6, rounded to
    // 100.
    QCOMPARE(back.pixel(1, 0), qRgb(100, 100, 100));
    QCOMPARE(back.pixel(2, 0), qRgb(0, 0, 0));
}

void TestThemegen::committedPictures_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("transparent");
    const QString root = QStringLiteral(CLINORA_SOURCE_DIR "/assets/ProgramFolder/Images/");
    for (const theme::Picture &p : theme::catalog())
        QTest::newRow(qPrintable(p.relativePath())) << root + p.relativePath() << p.size << p.transparent;
}

// The committed theme must hold every picture of the list, readable, at its size, with a
// clear background where the picture is meant to sit on another one.
void TestThemegen::committedPictures()
{
    QFETCH(QString, path);
    QFETCH(QSize, size);
    QFETCH(bool, transparent);
    QVERIFY2(QFileInfo::exists(path), qPrintable(path));
    QImageReader reader(path);
    // Ignores the file extension while reading, so a file with the wrong extension still loads and
    // is caught by the format comparison below.
    reader.setDecideFormatFromContent(true);
    const QImage img = reader.read();
    QVERIFY2(!img.isNull(), qPrintable(reader.errorString()));
    QCOMPARE(img.size(), size);
    const QByteArray suffix = QFileInfo(path).suffix().toLower().toLatin1();
    // Qt calls the format "jpeg" while the files end in "jpg"; the other suffixes must equal the
    // format name.
    QCOMPARE(QImageReader::imageFormat(path), suffix == "jpg" ? QByteArray("jpeg") : suffix);
    // Only the top left pixel is tested, so a picture listed as transparent must leave that corner
    // clear.
    if (transparent)
        QCOMPARE(qAlpha(img.convertToFormat(QImage::Format_ARGB32).pixel(0, 0)), 0);
}

void TestThemegen::catalogNamesAreUnique()
{
    QSet<QString> seen;
    for (const theme::Picture &p : theme::catalog()) {
        // Paths are compared in lower case because two names differing only in case are the same
        // file on some file systems.
        QVERIFY2(!seen.contains(p.relativePath().toLower()), qPrintable(p.relativePath()));
        seen.insert(p.relativePath().toLower());
    }
}

// Images need no window system, so the tests run with a plain QCoreApplication.
QTEST_GUILESS_MAIN(TestThemegen)
#include "tst_themegen.moc"
