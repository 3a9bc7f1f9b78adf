#include "ui/system/SystemUtilities.h"

#include "base/AppSettings.h"
#include "base/IniFile.h"
#include "ui/system/SystemServices.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QWidget>

namespace ui::system {

QString fnModemPort()
{
    return fnReadIni(QString::fromLatin1(ModemSection), QString::fromLatin1(ModemPortKey),
                     QString::fromLatin1(DefaultModemPort), AppSettings.IniFile);
}

QString fnQtFileFilter(const QString &commonDialogFilter)
{
    const QStringList parts = commonDialogFilter.split(QLatin1Char('|'));
    QStringList filters;
    // Takes the parts in pairs and drops a last description that has no pattern: "A|*.a;*.b|B"
    // gives "A (*.a *.b)".
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QString description = parts[i].trimmed();
        const QString patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts).join(QLatin1Char(' '));
        // Qt reads the patterns from the last parenthesis of the text; a description that already
        // shows them ("File JPEG (*.jpg)") is used as it is.
        if (description.endsWith(QLatin1Char(')')) && description.contains(QLatin1Char('('))) {
            // Whatever stood in the last parentheses gives way to the pair's own patterns: "Foto
            // (tutte)|*.jpg;*.png" becomes "Foto (*.jpg *.png)".
            const qsizetype open = description.lastIndexOf(QLatin1Char('('));
            filters << description.left(open).trimmed() + QStringLiteral(" (") + patterns + QLatin1Char(')');
        } else {
            filters << description + QStringLiteral(" (") + patterns + QLatin1Char(')');
        }
    }
    return filters.join(QStringLiteral(";;"));
}

QByteArray fnDialCommand(const QString &number)
{
    QByteArray digits;
    for (const QChar c : number) {
        // Compares with ASCII characters because QChar::isDigit also accepts digits of other
        // scripts, which do not fit in a char. "+39 02/123" leaves 3902123.
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('*') || c == QLatin1Char('#'))
            digits += char(c.unicode());
    }
    if (digits.isEmpty())
        return QByteArray();
    return QByteArrayLiteral("ATDT") + digits + '\r';
}

} // namespace ui::system

namespace {

// The scanner library's calls, in the shape the program was written against.
bool TWAIN_IsAvailable()
{
    return ui::system::ScannerService::instance().isAvailable();
}

int TWAIN_AcquireToFilename(QWidget *window, const QString &bitmapFile)
{
    return ui::system::ScannerService::instance().acquireToFilename(window, bitmapFile);
}

// The image library's conversion: the bitmap into a JPEG file of the given quality; 0 on success.
int ConvertBMPtoJPG(const QString &bitmapFile, const QString &jpegFile, int, int quality, int)
{
    // The two unnamed parameters have no effect on the conversion.
    QImage image;
    if (!image.load(bitmapFile, "BMP"))
        return 1;
    QImageWriter writer(jpegFile, "JPEG");
    writer.setQuality(quality);
    return writer.write(image) ? 0 : 2;
}

} // namespace

QString fnPictureFilter(const QStringList &extra)
{
    struct Kind
    {
        const char *label, *patterns, *format;
    };
    static const Kind kinds[] = {
        {"Bitmap (*.bmp;*.dib)", "*.bmp;*.dib", "bmp"},     {"JPEG (*.jpg;*.jpeg;*.jpe)", "*.jpg;*.jpeg;*.jpe", "jpeg"},
        {"Compuserve GIF (*.gif)", "*.gif", "gif"},         {"TIFF (*.tif;*.tiff)", "*.tif;*.tiff", "tiff"},
        {"PNG (*.png)", "*.png", "png"},                    {"Icona (*.ico)", "*.ico", "ico"},
    };
    const QList<QByteArray> readable = QImageReader::supportedImageFormats();
    QStringList entries;
    for (const Kind &k : kinds)
        if (readable.contains(QByteArray(k.format)))
            entries << QString::fromLatin1(k.label) + QLatin1Char('|') + QString::fromLatin1(k.patterns);
    return (entries + extra).join(QLatin1Char('|'));
}

QString fnOpenFile(QWidget *owner, const QString &filter, const QString &initialFolder)
{
    const QString folder = initialFolder.isEmpty() ? AppSettings.ProgramFolder : initialFolder;
    const QString file = ui::system::FileDialogService::instance().getOpenFileName(
        owner, QString(), folder, ui::system::fnQtFileFilter(filter));
    // isFile also turns away a folder.
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return QString();
    return QFileInfo(file).absoluteFilePath();
}

QString fnAcquireScan(QWidget *owner)
{
    QString file = ui::system::FileDialogService::instance().getSaveFileName(
        owner, QString(), AppSettings.ProgramFolder,
        ui::system::fnQtFileFilter(QStringLiteral("File JPEG (*.jpg)|*.jpg")));
    if (file.isEmpty())
        return QString();
    if (!file.endsWith(QLatin1String(".jpg")))
        file += QLatin1String(".jpg");
    if (!TWAIN_IsAvailable())
        return QString();
    // The name "foto" gives "foto.jpg" for the JPEG and "foto.jpg.bmp" for the bitmap.
    const QString bitmap = file + QLatin1String(".bmp");
    if (TWAIN_AcquireToFilename(owner, bitmap) != 0)
        return QString();
    if (ConvertBMPtoJPG(bitmap, file, -1, 100, 0) != 0)
        return QString();
    QCoreApplication::processEvents();
    return file;
}

void fnDialPhone(const QString &number)
{
    const QByteArray command = ui::system::fnDialCommand(number);
    if (command.isEmpty())
        return;
    // The result is dropped. The default service may hold this call for about five seconds while
    // events other than user input are handled.
    ui::system::SerialPortService::instance().write(ui::system::fnModemPort(), command);
}

void fnCopyBackground(QWidget *, QWidget *pictureBox)
{
    if (pictureBox)
        pictureBox->setAutoFillBackground(false);
}
