#include "clinical/imaging/XrayImage.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcrledrg.h>
#include <dcmtk/dcmimage/diregist.h>
#include <dcmtk/dcmimgle/dcmimage.h>
#include <dcmtk/dcmjpeg/djdecode.h>
#include <dcmtk/dcmjpls/djdecode.h>
#include <dcmtk/oflog/oflog.h>

#include <memory>
#include <mutex>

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

QImage loadXrayImage(const QString &path)
{
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return {};
    if (isDicomFile(path))
        return loadDicomImage(path);
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    QImage image = reader.read();
    // A data set saved without the file preamble is still a DICOM file for the sensors that write it.
    if (image.isNull() && hasDicomSuffix(path))
        image = loadDicomImage(path);
    return image;
}

} // namespace clinical
