// Draws every picture of the Default theme into an Images folder:
//   themegen <Images folder>                 write all pictures
//   themegen <Images folder> --sheet <png>   also draw a contact sheet of what was written
//   themegen <Images folder> --zoom <dir>    also write enlarged PNG copies, for a close look
//   themegen --table                         print the picture list as a Markdown table
#include "Catalog.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>
#include <QTextStream>

#include <cstdio>

namespace {

// There is no default case, so a compiler that checks switches can warn when a format is added. A
// value outside the three cases gives an empty string.
QString formatName(theme::Format f)
{
    switch (f) {
    case theme::Format::Jpeg: return QStringLiteral("JPEG");
    case theme::Format::Gif: return QStringLiteral("GIF");
    case theme::Format::Icon: return QStringLiteral("ICO");
    }
    return {};
}

void printTable()
{
    // The stream buffers its text and flushes it when it is destroyed at the end of the function.
    QTextStream out(stdout);
    out << "| File | Folder | Size | Format | What it shows |\n|---|---|---|---|---|\n";
    for (const theme::Picture &p : theme::catalog())
        out << "| " << p.file << " | " << p.folder << " | " << p.size.width() << "×" << p.size.height()
            << " | " << formatName(p.format) << (p.transparent ? ", transparent" : "") << " | " << p.what
            << " |\n";
}

// Loads every written picture back and lays them out on one page; large pictures are shrunk,
// small ones doubled, so both can be judged at a glance.
bool drawSheet(const QString &root, const QString &target)
{
    // The column count is fixed and the rows are rounded up: 17 pictures need (17 + 7) / 8 = 3
    // rows, a sheet of 1200 × 390 pixels.
    const int cellW = 150, cellH = 130, cols = 8;
    const auto &list = theme::catalog();
    const int rows = int((list.size() + cols - 1) / cols);
    QImage sheet(cols * cellW, rows * cellH, QImage::Format_RGB32);
    sheet.fill(QColor(0xFA, 0xFB, 0xFC));
    QPainter p(&sheet);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(9);
    p.setFont(f);
    bool ok = true;
    for (int i = 0; i < list.size(); ++i) {
        const theme::Picture &pic = list[i];
        const QRect cell((i % cols) * cellW, (i / cols) * cellH, cellW, cellH);
        const QImage img = QImageReader(root + '/' + pic.relativePath()).read();
        // A picture that is unreadable or not of its listed size leaves a pink cell and a false
        // result, but the loop goes on, so the sheet still shows the others.
        if (img.isNull() || img.size() != pic.size) {
            ok = false;
            p.fillRect(cell.adjusted(2, 2, -2, -2), QColor(0xFF, 0xCC, 0xCC));
        } else {
            QSize shown = img.size();
            if (shown.width() <= 48 && shown.height() <= 48)
                shown *= 2;
            // Fits the picture into 140 × 106 pixels, and boundedTo stops that step from enlarging
            // it. A 24 × 24 icon is doubled to 48, scaled to 106 and bounded back to 48; a 300 ×
            // 200 picture becomes 140 × 93.
            shown = shown.scaled(cellW - 10, cellH - 24, Qt::KeepAspectRatio).boundedTo(shown);
            // Inside this branch the rectangle hides the parameter of the same name; the save
            // after the loop uses the file path again.
            const QRect target(cell.left() + (cellW - shown.width()) / 2, cell.top() + 5, shown.width(),
                               shown.height());
            // The tint lies under the picture, so its transparent parts stand out from the page.
            p.fillRect(target, QColor(0xEE, 0xF3, 0xF7));
            p.drawImage(target, img);
        }
        p.setPen(QColor(0x44, 0x55, 0x66));
        // In the first row the caption starts at y = 129 - 18 = 111, just below the lowest row a
        // picture can reach (5 + 106 - 1 = 110).
        p.drawText(QRect(cell.left() + 2, cell.bottom() - 18, cellW - 4, 16), Qt::AlignCenter, pic.file);
    }
    p.end();
    // The sheet is saved even when pictures failed; the result is true only if both the loading
    // and the saving worked.
    return sheet.save(target) && ok;
}

// Enlarged PNG copies of every written picture (×4 for icons, ×2 up to 250 pixels).
bool writeZoomed(const QString &root, const QString &targetDir)
{
    bool ok = QDir().mkpath(targetDir);
    for (const theme::Picture &pic : theme::catalog()) {
        const QImage img = QImageReader(root + '/' + pic.relativePath()).read();
        if (img.isNull()) {
            ok = false;
            continue;
        }
        // The width alone decides: 48 gives ×4, 49 to 250 gives ×2, and anything wider keeps its
        // size.
        const int factor = img.width() <= 48 ? 4 : img.width() <= 250 ? 2 : 1;
        QImage shown(img.size() * factor, QImage::Format_RGB32);
        shown.fill(QColor(0xEE, 0xF3, 0xF7));
        QPainter p(&shown);
        // With no smoothing hint set, the pixels are repeated as plain blocks, which keeps single
        // pixels visible.
        p.drawImage(shown.rect(), img);
        p.end();
        // The save stands before the && so that an earlier failure does not skip it.
        ok = shown.save(targetDir + '/' + QFileInfo(pic.file).completeBaseName() + ".png") && ok;
    }
    return ok;
}

} // namespace

int main(int argc, char *argv[])
{
    // The platform plugin is chosen while QGuiApplication is constructed, so the default has to be
    // set before that. Offscreen lets the tool run without a display, and a value already set by
    // the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Draws the pictures of the Default theme."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("images"), QStringLiteral("The Images folder to write into."));
    QCommandLineOption sheet(QStringLiteral("sheet"), QStringLiteral("Also write a contact sheet."),
                             QStringLiteral("png"));
    QCommandLineOption table(QStringLiteral("table"), QStringLiteral("Print the picture list as Markdown."));
    QCommandLineOption zoom(QStringLiteral("zoom"), QStringLiteral("Also write enlarged PNG copies."),
                            QStringLiteral("dir"));
    parser.addOption(sheet);
    parser.addOption(zoom);
    parser.addOption(table);
    parser.process(app);

    // Handled before the folder argument is checked, because the table needs no folder.
    if (parser.isSet(table)) {
        printTable();
        return 0;
    }
    // showHelp ends the process with code 1, so the call to first() below always finds exactly one
    // argument.
    if (parser.positionalArguments().size() != 1)
        parser.showHelp(1);
    const QString root = QFileInfo(parser.positionalArguments().first()).absoluteFilePath();
    int failures = 0;
    // One failed picture does not stop the rest; it is reported and counted.
    for (const theme::Picture &p : theme::catalog()) {
        if (!theme::writePicture(p, root)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(p.relativePath()));
            ++failures;
        }
    }
    // Printed before the sheet and the zoomed copies run, as their failures go into the same
    // counter and would lower the number of pictures shown.
    std::printf("%d pictures written below %s\n", int(theme::catalog().size()) - failures, qPrintable(root));
    if (parser.isSet(sheet) && !drawSheet(root, parser.value(sheet))) {
        std::fprintf(stderr, "contact sheet: some pictures did not load back\n");
        ++failures;
    }
    if (parser.isSet(zoom) && !writeZoomed(root, parser.value(zoom))) {
        std::fprintf(stderr, "zoomed copies: some pictures did not load back\n");
        ++failures;
    }
    return failures == 0 ? 0 : 1;
}
