#pragma once
// A laid-out report: pages as lists of drawing operations in millimetres, painted on demand to a
// screen image, a PDF file or a printer.

#include <QFont>
#include <QImage>
#include <QLineF>
#include <QPageLayout>
#include <QPageSize>
#include <QRectF>
#include <QString>
#include <QVector>

class QPainter;
class QPrinter;

namespace reports {

struct PageOp {
    enum Kind : quint8 { Text, Line, Rect, Image };
    Kind kind = Text;
    bool deferred = false;        // text holds the total-pages mark, filled in when painted
    qint16 font = 0;              // index into ReportDocument::fonts
    qint16 image = -1;            // index into ReportDocument::images
    int flags = 0;                // text alignment
    float penWidth = 0;           // mm; 0 = no pen
    QRgb color = 0xff000000;      // text / pen colour
    QRgb fill = 0;                // rectangle fill; alpha 0 = none
    QRectF rect;                  // text, rectangle and image box; for lines p1 = topLeft, p2 = bottomRight
    QString text;
};

struct ReportPage {
    QVector<PageOp> ops;
};

class ReportDocument {
public:
    // The mark that stands for the total page count inside deferred texts.
    static const QChar kPagesMark;

    QString title;
    QPageSize pageSize{QPageSize::A4};
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QVector<QFont> fonts;
    QVector<QImage> images;
    QVector<ReportPage> pages;

    int pageCount() const { return int(pages.size()); }
    QSizeF pageSizeMm() const;
    int fontIndex(const QFont &font);

    // Paints a page on a painter whose device has `dotsPerMm` device pixels per millimetre,
    // the page's top-left at the painter's origin.
    void render(QPainter *painter, int page, double dotsPerMm) const;
    // The page as a picture at the given resolution (dots per inch).
    QImage renderImage(int page, double dpi) const;
    // Writes every page to a PDF file; false with the reason in `error` on failure.
    bool exportPdf(const QString &path, QString *error = nullptr) const;
    // Prints pages `from` to `to` (1-based, 0 = all) on an already set-up printer.
    bool print(QPrinter *printer, int from = 0, int to = 0) const;
};

}  // namespace reports
