#include "clinical/imaging/XrayImage.h"

#include "base/AppSettings.h"
#include "base/IniFile.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcrledrg.h>
#include <dcmtk/dcmimage/diregist.h>
#include <dcmtk/dcmimgle/dcmimage.h>
#include <dcmtk/dcmjpeg/djdecode.h>
#include <dcmtk/dcmjpls/djdecode.h>
#include <dcmtk/oflog/oflog.h>

#include <memory>
#include <mutex>
#include <new>

namespace clinical {

namespace {

// The decoders of the compressed transfer syntaxes, registered once for the process; DCMTK's own
// log is kept to fatal errors (an unreadable file is an empty preview, not a message).
void prepareDicom()
{
    static std::once_flag once;
    std::call_once(once, [] {
        OFLog::configure(OFLogger::FATAL_LOG_LEVEL);
        DJDecoderRegistration::registerCodecs();
        DJLSDecoderRegistration::registerCodecs();
        DcmRLEDecoderRegistration::registerCodecs();
    });
}

bool hasDicomSuffix(const QString &path)
{
    return QFileInfo(path).suffix().compare(QLatin1String("dcm"), Qt::CaseInsensitive) == 0;
}

} // namespace

bool isDicomFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(132);
    return head.size() == 132 && head.endsWith("DICM");
}

QImage loadDicomImage(const QString &path)
{
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return {};
    prepareDicom();
    const QByteArray name = QFile::encodeName(path);
    auto image = std::make_unique<DicomImage>(name.constData(), CIF_UsePartialAccessToPixelData, 0, 1);
    if (image->getStatus() != EIS_Normal || image->getWidth() == 0 || image->getHeight() == 0)
        return {};

    const int width = int(image->getWidth());
    const int height = int(image->getHeight());
    if (image->isMonochrome()) {
        // The window the file declares (the first one), else the whole range of the stored values.
        if (image->getWindowCount() > 0)
            image->setWindow(0);
        else
            image->setMinMaxWindow();
        const auto *pixels = static_cast<const uchar *>(image->getOutputData(8));
        if (!pixels)
            return {};
        return QImage(pixels, width, height, width, QImage::Format_Grayscale8).copy();
    }
    const auto *pixels = static_cast<const uchar *>(image->getOutputData(8, 0, 0));
    if (!pixels)
        return {};
    return QImage(pixels, width, height, width * 3, QImage::Format_RGB888).copy();
}

qint64 decodeLimitBytes()
{
    constexpr qint64 DefaultMB = 128;
    bool ok = false;
    const qint64 mb = fnReadIni(QStringLiteral("IMMAGINI"), QStringLiteral("Limite Decodifica MB"), QString(),
                                AppSettings.IniFile)
                          .toLongLong(&ok);
    return (ok && mb > 0 ? mb : DefaultMB) * 1024 * 1024;
}

namespace {

// The DICOM header alone: large elements (the pixel data) are left in the file.
QSize dicomDeclaredSize(const QString &path, qint64 *decodedBytes)
{
    prepareDicom();
    DcmFileFormat file;
    const QByteArray name = QFile::encodeName(path);
    if (file.loadFile(name.constData(), EXS_Unknown, EGL_noChange, 4096).bad())
        return {};
    DcmDataset *data = file.getDataset();
    Uint16 rows = 0, columns = 0, samples = 1, bits = 8;
    if (!data || data->findAndGetUint16(DCM_Rows, rows).bad() || data->findAndGetUint16(DCM_Columns, columns).bad())
        return {};
    data->findAndGetUint16(DCM_SamplesPerPixel, samples);
    data->findAndGetUint16(DCM_BitsAllocated, bits);
    if (decodedBytes)
        *decodedBytes = qint64(rows) * columns * qMax<qint64>(samples, 1) * qMax<qint64>((bits + 7) / 8, 1);
    return {int(columns), int(rows)};
}

} // namespace

QSize declaredImageSize(const QString &path, qint64 *decodedBytes)
{
    if (decodedBytes)
        *decodedBytes = 0;
    if (isDicomFile(path))
        return dicomDeclaredSize(path, decodedBytes);
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    const QSize size = reader.size();
    if (size.isValid()) {
        if (decodedBytes)
            *decodedBytes = qint64(size.width()) * size.height() * 4;
        return size;
    }
    return hasDicomSuffix(path) ? dicomDeclaredSize(path, decodedBytes) : QSize();
}

XrayLoad readXrayImage(const QString &path, qint64 limitBytes)
{
    XrayLoad load;
    load.limitBytes = limitBytes;
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return load;
    load.declaredSize = declaredImageSize(path, &load.decodedBytes);
    if (load.decodedBytes > limitBytes) {
        load.refusal = XrayLoad::Refusal::TooLarge;
        return load;
    }
    try {
        if (isDicomFile(path)) {
            load.image = loadDicomImage(path);
            return load;
        }
        QImageReader reader(path);
        reader.setDecideFormatFromContent(true);
        reader.setAutoTransform(true);
        reader.setAllocationLimit(int(qMax<qint64>(limitBytes / (1024 * 1024), 1)));
        load.image = reader.read();
        // A data set saved without the file preamble is still a DICOM file for the sensors that write it.
        if (load.image.isNull() && hasDicomSuffix(path))
            load.image = loadDicomImage(path);
    } catch (const std::bad_alloc &) {
        load.image = QImage();
        load.refusal = XrayLoad::Refusal::OutOfMemory;
    }
    return load;
}

QImage loadXrayImage(const QString &path)
{
    return readXrayImage(path, decodeLimitBytes()).image;
}

} // namespace clinical
