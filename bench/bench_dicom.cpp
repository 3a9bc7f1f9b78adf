// The X-ray preview of a sensor's DICOM file of 2 MB (1024 x 1024 samples of 16 bits, 12 stored),
// read through DCMTK with the window the file declares and shown square and stretched, beside the
// floor: the same pixels decoded as a plain picture of the same size (a 16-bit grey PNG read by Qt,
// and the same PNG shown in the same preview), in the same run.
//
//     bench_dicom [--runs R] [folder]
//
// The files are made once in folder (default /tmp/clinora-bench-dicom) with DCMTK's dump2dcm and
// dcmcjpls (the JPEG-LS lossless copy many sensors write). Goal: every DICOM preview under 200 ms.

#include "clinical/imaging/XrayFiles.h"

#include "clinical/imaging/XrayImage.h"
#include "clinical/imaging/ui/XrayPreview.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImageReader>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "BenchSupport.h"

namespace {

constexpr int Side = 1024;
int g_runs = 15;

double measure(const std::function<void()> &work)
{
    work(); // the first read warms the file cache and DCMTK's codecs
    return bench::medianMs(g_runs, work);
}

// A radiograph-like field: a smooth bright arch on a dark ground, with fine grain.
int sample(int x, int y)
{
    const double dx = (x - Side / 2) / double(Side), dy = (y - Side * 0.7) / double(Side);
    const double arch = std::max(0.0, 1.0 - std::abs(std::sqrt(dx * dx + dy * dy) - 0.35) * 8);
    const int grain = int((unsigned(x) * 2654435761u ^ unsigned(y) * 40503u) >> 26);
    return std::clamp(int(400 + arch * 3200) + grain, 0, 4095);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString folder = QStringLiteral("/tmp/clinora-bench-dicom");
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--runs") && i + 1 < args.size())
            g_runs = std::max(5, args[++i].toInt());
        else
            folder = args[i];
    }
    QDir().mkpath(folder);
    const QDir dir(folder);
    const QString dicom = dir.filePath(QStringLiteral("sensore.dcm"));
    const QString jpegLs = dir.filePath(QStringLiteral("sensore-jpls.dcm"));
    const QString png = dir.filePath(QStringLiteral("sensore.png"));
    QString error;
    if (!QFileInfo::exists(dicom)
        && !xrayfiles::writeGreyDicom(folder, dicom, Side, Side, sample, 2048, 3000, &error)) {
        std::fprintf(stderr, "cannot make %s: %s\n", qPrintable(dicom), qPrintable(error));
        return 1;
    }
    if (!QFileInfo::exists(jpegLs) && !xrayfiles::run(QStringLiteral("dcmcjpls"), {dicom, jpegLs}, &error)) {
        std::fprintf(stderr, "cannot make %s: %s\n", qPrintable(jpegLs), qPrintable(error));
        return 1;
    }
    if (!QFileInfo::exists(png)) {
        QImage plain(Side, Side, QImage::Format_Grayscale16);
        for (int y = 0; y < Side; ++y) {
            auto *line = reinterpret_cast<quint16 *>(plain.scanLine(y));
            for (int x = 0; x < Side; ++x)
                line[x] = quint16(sample(x, y) << 4);
        }
        if (!plain.save(png, "PNG")) {
            std::fprintf(stderr, "cannot make %s\n", qPrintable(png));
            return 1;
        }
    }
    std::printf("bench_dicom: %d runs, %dx%d samples of 16 bits; DICOM %.2f MB, JPEG-LS %.2f MB, PNG %.2f MB\n", g_runs, Side,
                Side, QFileInfo(dicom).size() / 1048576.0, QFileInfo(jpegLs).size() / 1048576.0, QFileInfo(png).size() / 1048576.0);

    // The floor: the same pixels decoded by Qt as a plain picture, and that picture in the preview.
    clinical::XrayPreview preview;
    preview.setFixedSize(220, 220);
    preview.show();
    app.processEvents();
    bool ok = true;
    const double plainDecode = measure([&] { ok = ok && !QImage(png).isNull(); });
    const double plainPreview = measure([&] {
        ok = ok && preview.setImagePath(png);
        preview.repaint();
    });
    auto report = [&](const char *what, double median, double floor) {
        std::printf("%-52s median %8.2f ms   floor %8.2f ms   ratio %6.2f   goal < 200 ms%s\n", what, median, floor,
                    median / floor, median < 200 ? "" : "   OVER");
    };
    std::printf("%-52s median %8.2f ms\n", "floor: the same pixels as a PNG read by Qt", plainDecode);
    std::printf("%-52s median %8.2f ms\n", "floor: that PNG shown in the preview", plainPreview);
    for (const auto &[what, file] : {std::pair{"DICOM uncompressed, read with its window", dicom},
                                     std::pair{"DICOM JPEG-LS lossless, read with its window", jpegLs}}) {
        const double read = measure([&] { ok = ok && !clinical::loadXrayImage(file).isNull(); });
        report(what, read, plainDecode);
        const double shown = measure([&] {
            ok = ok && preview.setImagePath(file);
            preview.repaint();
        });
        report(qPrintable(QStringLiteral("%1, shown in the preview").arg(QString::fromLatin1(what).section(',', 0, 0))), shown,
               plainPreview);
    }
    if (!ok) {
        std::fprintf(stderr, "a picture could not be read\n");
        return 1;
    }
    return 0;
}
