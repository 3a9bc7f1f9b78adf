#pragma once

#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QtEndian>

// X-ray image files made for a test with DCMTK's own tools, as a sensor's software would write them.
namespace xrayfiles {

// Runs a DCMTK tool; true when it ends well.
inline bool run(const QString &tool, const QStringList &arguments, QString *error = nullptr)
{
    QProcess p;
    p.start(tool, arguments);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        if (error)
            *error = tool + QLatin1Char(' ') + arguments.join(QLatin1Char(' ')) + QStringLiteral(": ")
                     + QString::fromLocal8Bit(p.readAllStandardError());
        return false;
    }
    return true;
}

// A JPEG picture: the left half `left`, the right half `right`.
inline bool writeJpeg(const QString &file, int width, int height, QColor left, QColor right)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelColor(x, y, x < width / 2 ? left : right);
    return image.save(file, "JPEG", 95);
}

// A JPEG wrapped into a DICOM file by img2dcm (JPEG baseline, encapsulated, as intra-oral cameras write).
inline bool writeDicomFromJpeg(const QString &jpeg, const QString &dicom, QString *error = nullptr)
{
    return run(QStringLiteral("img2dcm"), {QStringLiteral("-i"), QStringLiteral("JPEG"), jpeg, dicom}, error);
}

// An uncompressed grey DICOM image of 16-bit samples (12 bits stored), as sensors write them, made by
// dump2dcm: sample (x, y) = value(x, y). With `windowWidth` > 0 the file declares that window;
// `photometric` "MONOCHROME1" stores the samples with high values dark.
template<typename Value>
bool writeGreyDicom(const QString &folder, const QString &dicom, int width, int height, Value value,
                    int windowCentre = 0, int windowWidth = 0, QString *error = nullptr,
                    const QString &photometric = QStringLiteral("MONOCHROME2"))
{
    const QDir dir(folder);
    const QString raw = dir.filePath(QStringLiteral("pixels.raw"));
    const QString dump = dir.filePath(QStringLiteral("image.dump"));
    QByteArray pixels(qsizetype(width) * height * 2, Qt::Uninitialized);
    auto *out = reinterpret_cast<quint16 *>(pixels.data());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            qToLittleEndian(quint16(value(x, y)), out + qsizetype(y) * width + x);
    QFile rawFile(raw);
    if (!rawFile.open(QIODevice::WriteOnly) || rawFile.write(pixels) != pixels.size())
        return false;
    rawFile.close();
    QString text = QStringLiteral("(0002,0010) UI =LittleEndianExplicit\n"
                                  "(0008,0016) UI =DigitalIntraOralXRayImageStorageForPresentation\n"
                                  "(0008,0018) UI [1.2.826.0.1.3680043.2.1143.1]\n"
                                  "(0008,0060) CS [IO]\n"
                                  "(0028,0002) US 1\n")
                   + QStringLiteral("(0028,0004) CS [%1]\n").arg(photometric)
                   + QStringLiteral("(0028,0010) US %1\n(0028,0011) US %2\n").arg(height).arg(width)
                   + QStringLiteral("(0028,0100) US 16\n(0028,0101) US 12\n(0028,0102) US 11\n(0028,0103) US 0\n");
    if (windowWidth > 0)
        text += QStringLiteral("(0028,1050) DS [%1]\n(0028,1051) DS [%2]\n").arg(windowCentre).arg(windowWidth);
    text += QStringLiteral("(7fe0,0010) OW =%1\n").arg(raw);
    QFile dumpFile(dump);
    if (!dumpFile.open(QIODevice::WriteOnly) || dumpFile.write(text.toUtf8()) < 0)
        return false;
    dumpFile.close();
    const bool ok = run(QStringLiteral("dump2dcm"), {QStringLiteral("--write-xfer-little"), dump, dicom}, error);
    QFile::remove(raw);
    QFile::remove(dump);
    return ok;
}

} // namespace xrayfiles
