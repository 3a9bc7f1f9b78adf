/*
 * Paints a finished report, held as pages of drawing operations in millimetres, onto any Qt paint
 * device. render does all the drawing and multiplies each length by a scale in dots per
 * millimetre. renderImage, exportPdf and print only set up their device, work out that scale from
 * its resolution and call render for the pages they need. Fonts and images are kept once in the
 * document, and the operations refer to them by index.
 */
#include "reports/engine/ReportDocument.h"

#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

namespace reports {

// A code point from Unicode's private use area, which has no standard character, so ordinary text
// should not contain it.
const QChar ReportDocument::kPagesMark = QChar(0xE000);

// The size as the reader sees it: A4 is 210 by 297 and becomes 297 by 210 in landscape.
QSizeF ReportDocument::pageSizeMm() const
{
    const QSizeF s = pageSize.size(QPageSize::Millimeter);
    return orientation == QPageLayout::Landscape ? s.transposed() : s;
}

// Returns the place of an equal font or appends a new one. Fonts must never be removed or
// reordered, as operations store these numbers.
int ReportDocument::fontIndex(const QFont &font)
{
    for (int i = 0; i < fonts.size(); ++i)
        if (fonts[i] == font)
            return i;
    fonts.append(font);
    return int(fonts.size()) - 1;
}

// An index outside the pages draws nothing. The painter gets its earlier state back at the end, so
// the font and pen remembered here start afresh on each page.
void ReportDocument::render(QPainter *p, int pageIndex, double k) const
{
    if (pageIndex < 0 || pageIndex >= pages.size())
        return;
    const QString total = QString::number(pages.size());
    auto r = [k](const QRectF &m) { return QRectF(m.x() * k, m.y() * k, m.width() * k, m.height() * k); };

    p->save();
    p->setRenderHint(QPainter::Antialiasing, true);
    p->setRenderHint(QPainter::TextAntialiasing, true);
    p->setRenderHint(QPainter::SmoothPixmapTransform, true);
    int currentFont = -1;
    QRgb currentPen = 0;
    // No real pen has a width of -1, so the first setPen call always takes effect.
    float currentPenWidth = -1;
    auto setPen = [&](QRgb c, float widthMm) {
        if (c == currentPen && widthMm == currentPenWidth)
            return;
        currentPen = c;
        currentPenWidth = widthMm;
        if (widthMm <= 0 && qAlpha(c) == 0) {
            p->setPen(Qt::NoPen);
            return;
        }
        QPen pen{QColor::fromRgba(c)};
        pen.setWidthF(qMax(0.0, double(widthMm) * k));
        pen.setCapStyle(Qt::FlatCap);
        p->setPen(pen);
    };

    for (const PageOp &op : pages[pageIndex].ops) {
        switch (op.kind) {
        case PageOp::Text: {
            if (op.font != currentFont) {
                currentFont = op.font;
                p->setFont(fonts.value(op.font));
            }
            setPen(op.color, 0.1f);
            // The page total is known only once the report is complete, so it is filled in on a
            // copy here: on 12 pages, "1/" plus the mark prints as "1/12".
            const QString text = op.deferred ? QString(op.text).replace(kPagesMark, total) : op.text;
            // Text is drawn on one line and may run past its box, so wrapped text must arrive
            // already split into separate operations.
            p->drawText(r(op.rect), op.flags | Qt::TextSingleLine | Qt::TextDontClip, text);
            break;
        }
        case PageOp::Line:
            setPen(op.color, op.penWidth);
            p->drawLine(QPointF(op.rect.left() * k, op.rect.top() * k),
                        QPointF(op.rect.right() * k, op.rect.bottom() * k));
            break;
        case PageOp::Rect:
            // The fill comes before the outline, which would otherwise be half covered.
            if (qAlpha(op.fill) != 0)
                p->fillRect(r(op.rect), QColor::fromRgba(op.fill));
            if (op.penWidth > 0) {
                setPen(op.color, op.penWidth);
                p->setBrush(Qt::NoBrush);
                p->drawRect(r(op.rect));
            }
            break;
        case PageOp::Image:
            // The default index of -1 draws nothing. The picture is stretched to fill its box,
            // whatever its proportions.
            if (op.image >= 0 && op.image < images.size())
                p->drawImage(r(op.rect), images[op.image]);
            break;
        }
    }
    p->restore();
}

QImage ReportDocument::renderImage(int page, double dpi) const
{
    const double k = dpi / 25.4;
    const QSizeF mm = pageSizeMm();
    // At least one pixel each way, since an image of size zero cannot be painted on.
    QImage img(qMax(1, qRound(mm.width() * k)), qMax(1, qRound(mm.height() * k)), QImage::Format_RGB32);
    // Fonts sized in points follow the image's own resolution, so this must be set before the
    // painter starts or text would not match the scaled boxes.
    img.setDotsPerMeterX(qRound(dpi / 0.0254));
    img.setDotsPerMeterY(qRound(dpi / 0.0254));
    // A new QImage holds undefined pixels; this also makes a page index out of range come out
    // blank.
    img.fill(Qt::white);
    QPainter p(&img);
    render(&p, page, k);
    return img;
}

bool ReportDocument::exportPdf(const QString &path, QString *error) const
{
    {
        // Opening the file first gives the system's own reason for a failure. It also creates the
        // file or empties an existing one, and the inner block closes it before the PDF writer
        // opens the same path.
        QFile probe(path);
        if (!probe.open(QIODevice::WriteOnly)) {
            if (error)
                *error = probe.errorString();
            return false;
        }
    }
    QPdfWriter writer(path);
    writer.setResolution(1200);
    writer.setTitle(title);
    writer.setCreator(QStringLiteral("Clinora 5"));
    // Set before the painter begins, so the first page has it too. Margins are zero because the
    // operations are placed from the paper's edge.
    writer.setPageLayout(QPageLayout(pageSize, orientation, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    QPainter p;
    if (!p.begin(&writer)) {
        if (error)
            *error = QStringLiteral("impossibile scrivere il file PDF");
        return false;
    }
    // At 1200 dots per inch this is about 47.24, so 10 mm is about 472 dots.
    const double k = writer.resolution() / 25.4;
    for (int i = 0; i < pages.size(); ++i) {
        // Beginning to paint already opens the first page.
        if (i > 0)
            writer.newPage();
        render(&p, i, k);
    }
    // A report without pages still gives a valid file with one empty page.
    return p.end();
}

bool ReportDocument::print(QPrinter *printer, int from, int to) const
{
    if (pages.isEmpty())
        return false;
    printer->setFullPage(true);
    printer->setPageLayout(QPageLayout(pageSize, orientation, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    printer->setDocName(title);
    // Limits are pulled into range: on five pages, from 9 prints page 5, and from 3 to 2 prints
    // page 3 alone.
    const int first = from > 0 ? qBound(1, from, pageCount()) : 1;
    const int last = to > 0 ? qBound(first, to, pageCount()) : pageCount();
    QPainter p;
    if (!p.begin(printer))
        return false;
    // The painter works in device pixels; the printable area may be offset from the paper edge.
    const double k = printer->resolution() / 25.4;
    const QRectF paper = printer->paperRect(QPrinter::DevicePixel);
    const QRectF page = printer->pageRect(QPrinter::DevicePixel);
    p.translate(paper.left() - page.left(), paper.top() - page.top());
    for (int i = first; i <= last; ++i) {
        if (i > first)
            printer->newPage();
        // The range counts from 1, render from 0.
        render(&p, i - 1, k);
    }
    return p.end();
}

}  // namespace reports
