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

namespace detail {

inline void putU16(QByteArray &b, quint16 v) { b.append(char(v & 0xff)).append(char(v >> 8)); }
inline void putU32(QByteArray &b, quint32 v) { putU16(b, quint16(v & 0xffff)); putU16(b, quint16(v >> 16)); }
inline void putTag(QByteArray &b, quint16 group, quint16 element) { putU16(b, group); putU16(b, element); }
// One element in explicit VR little endian; texts padded to an even length as the standard asks.
inline void putElement(QByteArray &b, quint16 group, quint16 element, const char *vr, QByteArray value)
{
    if (value.size() % 2)
        value.append(qstrcmp(vr, "UI") == 0 ? '\0' : ' ');
    putTag(b, group, element);
    b.append(vr, 2);
    if (qstrcmp(vr, "OB") == 0) {
        putU16(b, 0);
        putU32(b, quint32(value.size()));
    } else {
        putU16(b, quint16(value.size()));
    }
    b.append(value);
}
inline QByteArray u16(quint16 v) { QByteArray b; putU16(b, v); return b; }

} // namespace detail

// A DICOM file of a few megabytes whose RLE pixel data decode to `side` × `side` grey pixels: runs of
// 128 zeros, two bytes each. Written by hand, as a hostile file would be.
inline QByteArray rleBomb(int side)
{
    using namespace detail;
    QByteArray meta;
    putElement(meta, 0x0002, 0x0001, "OB", QByteArray("\0\1", 2));
    putElement(meta, 0x0002, 0x0002, "UI", "1.2.840.10008.5.1.4.1.1.1.3");
    putElement(meta, 0x0002, 0x0003, "UI", "1.2.826.0.1.3680043.2.1143.9");
    putElement(meta, 0x0002, 0x0010, "UI", "1.2.840.10008.1.2.5"); // RLE Lossless
    putElement(meta, 0x0002, 0x0012, "UI", "1.2.826.0.1.3680043.2.1143.107");
    QByteArray file(128, '\0');
    file.append("DICM");
    QByteArray length;
    putU32(length, quint32(meta.size()));
    putElement(file, 0x0002, 0x0000, "UL", length);
    file.append(meta);
    putElement(file, 0x0008, 0x0016, "UI", "1.2.840.10008.5.1.4.1.1.1.3");
    putElement(file, 0x0008, 0x0018, "UI", "1.2.826.0.1.3680043.2.1143.9");
    putElement(file, 0x0008, 0x0060, "CS", "IO");
    putElement(file, 0x0028, 0x0002, "US", u16(1));
    putElement(file, 0x0028, 0x0004, "CS", "MONOCHROME2");
    putElement(file, 0x0028, 0x0010, "US", u16(quint16(side)));
    putElement(file, 0x0028, 0x0011, "US", u16(quint16(side)));
    putElement(file, 0x0028, 0x0100, "US", u16(8));
    putElement(file, 0x0028, 0x0101, "US", u16(8));
    putElement(file, 0x0028, 0x0102, "US", u16(7));
    putElement(file, 0x0028, 0x0103, "US", u16(0));
    // The pixel data, encapsulated: an empty offset table, one fragment with the RLE header and segment.
    putTag(file, 0x7fe0, 0x0010);
    file.append("OB", 2);
    putU16(file, 0);
    putU32(file, 0xffffffff);
    putTag(file, 0xfffe, 0xe000);
    putU32(file, 0);
    QByteArray fragment;
    putU32(fragment, 1);  // one segment
    putU32(fragment, 64); // at the end of the header
    fragment.append(QByteArray(56, '\0'));
    const qint64 runs = qint64(side) * side / 128;
    QByteArray run("\x81\x00", 2); // -127: the next byte 128 times
    fragment.append(run.repeated(int(runs)));
    if (fragment.size() % 2)
        fragment.append('\0');
    putTag(file, 0xfffe, 0xe000);
    putU32(file, quint32(fragment.size()));
    file.append(fragment);
    putTag(file, 0xfffe, 0xe0dd);
    putU32(file, 0);
    return file;
}

} // namespace xrayfiles
