#include "reports/engine/ReportLayouter.h"

#include "base/Values.h"


#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>

namespace reports {

namespace {
constexpr double kCellPadding = 1.6;   // mm, left and right inside a cell
constexpr double kReferenceDpi = 1200;

// A paint device at the PDF resolution, so that text is measured as it will be written.
const QImage &referenceDevice()
{
    // One pixel is enough, since only the resolution matters: 1200 dpi is stored as 47244 dots per
    // metre.
    static const QImage img = [] {
        QImage i(1, 1, QImage::Format_RGB32);
        i.setDotsPerMeterX(qRound(kReferenceDpi / 0.0254));
        i.setDotsPerMeterY(qRound(kReferenceDpi / 0.0254));
        return i;
    }();
    return img;
}
}  // namespace

// The first map hides the second where both hold the name, and either may be null. Keys must
// already be in lower case, as Expression and the engine's define() make them. The result points
// into the map, so it is valid only until that map changes.
const ReportValue *ValueScope::find(const QString &key) const
{
    if (first) {
        auto it = first->constFind(key);
        if (it != first->constEnd())
            return &it.value();
    }
    if (second) {
        auto it = second->constFind(key);
        if (it != second->constEnd())
            return &it.value();
    }
    return nullptr;
}

Expression::Expression(const QString &source, const QString &defaultFormat)
{
    // "[Tel. {INT_Telefono}]" is an optional group: it prints only when a placeholder inside it has a
    // value, so a label never stands alone. Brackets without a placeholder inside print as they are.
    static const QRegularExpression group(QStringLiteral("\\[([^\\[\\]]*\\{[^{}]*\\}[^\\[\\]]*)\\]"));
    int pos = 0;
    int groupId = 0;
    // Text outside groups gets id 0 and each group its own number. With one shared id, [{a}][{b}]
    // would be read as a single group, and a value in one would also print the labels of the
    // other.
    for (auto it = group.globalMatch(source); it.hasNext();) {
        const auto m = it.next();
        parse(source.mid(pos, m.capturedStart(0) - pos), defaultFormat, 0);
        parse(m.captured(1), defaultFormat, ++groupId);
        pos = m.capturedEnd(0);
    }
    parse(source.mid(pos), defaultFormat, 0);
}

// Splits a text into literals and placeholders: Tot {Importo|N2} EUR gives a literal, a value with
// key importo and format N2, and another literal. A segment with an empty key is a literal. A
// brace that is never closed stays plain text, and without a bar the default format applies.
void Expression::parse(const QString &source, const QString &defaultFormat, int groupId)
{
    int pos = 0;
    QString literal;
    auto addLiteral = [&] {
        if (!literal.isEmpty()) {
            Segment s;
            s.literal = literal;
            s.group = groupId;
            m_segments.append(s);
            literal.clear();
        }
    };
    while (pos < source.size()) {
        const int open = source.indexOf(QLatin1Char('{'), pos);
        const int close = open < 0 ? -1 : source.indexOf(QLatin1Char('}'), open + 1);
        if (open < 0 || close < 0) {
            literal += source.mid(pos);
            break;
        }
        literal += source.mid(pos, open - pos);
        const QString inner = source.mid(open + 1, close - open - 1).trimmed();
        pos = close + 1;
        if (inner.isEmpty()) {
            // Kept in the running literal, so a{}b stays one segment; evaluate() trims only texts
            // of several segments.
            literal += QStringLiteral("{}");
            continue;
        }
        addLiteral();
        const int bar = inner.indexOf(QLatin1Char('|'));
        Segment s;
        s.name = (bar < 0 ? inner : inner.left(bar)).trimmed();
        s.key = s.name.toLower();
        s.format = bar < 0 ? defaultFormat : inner.mid(bar + 1).trimmed();
        s.group = groupId;
        m_segments.append(s);
    }
    addLiteral();
}

// Group text is collected apart and joins the output only if a placeholder in it added characters.
// For [Tel. {INT_Telefono}] with an empty number, the label is gathered, the value adds nothing
// and closeGroup drops both. The deferred flag is set but not cleared here, so the caller must
// start it at false.
QString Expression::evaluate(const ValueScope &scope, const Context &ctx, bool *deferred) const
{
    QString out;
    QString groupText;   // the optional group being read
    bool groupHasValue = false;
    int group = 0;
    auto closeGroup = [&] {
        if (group != 0 && groupHasValue)
            out += groupText;
        groupText.clear();
        groupHasValue = false;
    };
    for (const Segment &s : m_segments) {
        if (s.group != group) {
            closeGroup();
            group = s.group;
        }
        QString &target = group != 0 ? groupText : out;
        if (s.key.isEmpty()) {
            target += s.literal;
            continue;
        }
        const int before = target.size();
        appendValue(target, s, scope, ctx, deferred);
        if (target.size() > before)
            groupHasValue = true;
    }
    closeGroup();
    // Literals around empty values ("{Cap} {Citta}") leave no stray spaces.
    return m_segments.size() > 1 ? out.trimmed() : out;
}

void Expression::appendValue(QString &out, const Segment &s, const ValueScope &scope, const Context &ctx,
                             bool *deferred) const
{
    // The built-in names are tested first, so a variable of the same name can't replace them. The
    // page count isn't known during layout, so a mark is written in its place and the text flagged
    // as deferred. A name found nowhere adds nothing.
    if (s.key == QLatin1String("ll_page")) {
        out += QString::number(ctx.page);
    } else if (s.key == QLatin1String("ll_pages")) {
        out += ReportDocument::kPagesMark;
        if (deferred)
            *deferred = true;
    } else if (s.key == QLatin1String("ll_date")) {
        out += ctx.date;
    } else if (s.key == QLatin1String("ll_time")) {
        out += ctx.time;
    } else if (const ReportValue *v = scope.find(s.key)) {
        out += formatValue(*v, s.format, ctx.locale);
    }
}

// Gives the typed value only when the expression is a single placeholder, so that addRow() can sum
// the value itself and not its formatted text.
const ReportValue *Expression::singleValue(const ValueScope &scope) const
{
    if (m_segments.size() != 1 || m_segments.first().key.isEmpty())
        return nullptr;
    return scope.find(m_segments.first().key);
}

QStringList Expression::names() const
{
    QStringList n;
    for (const Segment &s : m_segments)
        if (!s.key.isEmpty())
            n.append(s.name);
    return n;
}

ReportLayouter::ReportLayouter(const ReportTemplate &tpl, const QString &baseDir, const QLocale &locale)
    : m_tpl(tpl), m_baseDir(baseDir), m_doc(std::make_shared<ReportDocument>())
{
    m_pxPerMm = kReferenceDpi / 25.4;
    m_ctx.locale = locale;
    // Read once, so that all pages of a job show the same date and time.
    const QDateTime now = QDateTime::currentDateTime();
    m_ctx.date = locale.toString(now.date(), QStringLiteral("dd/MM/yyyy"));
    m_ctx.time = locale.toString(now.time(), QStringLiteral("HH.mm"));

    m_doc->title = tpl.title;
    m_doc->pageSize = QPageSize(tpl.pageSize);
    m_doc->orientation = tpl.orientation;

    // The expression lists run parallel to the object lists, with an entry even for lines and
    // rectangles, because addBand() uses one index for both.
    m_headerObjects = tpl.header.allObjects();
    m_footerObjects = tpl.footer.allObjects();
    m_lastPageObjects = tpl.lastPage.allObjects();
    for (const auto &o : m_headerObjects)
        m_headerExprs.append(Expression(o.text));
    for (const auto &o : m_footerObjects)
        m_footerExprs.append(Expression(o.text));
    for (const auto &o : m_lastPageObjects)
        m_lastPageExprs.append(Expression(o.text));
    for (const auto &c : tpl.table.columns)
        m_columnExprs.append(Expression(c.expression, c.format));
    if (!tpl.table.groupBy.isEmpty()) {
        m_groupBy = Expression(tpl.table.groupBy);
        m_groupHeader = Expression(tpl.table.groupHeader);
    }

    m_colW = tpl.columnWidths();
    m_tableLeft = tpl.margins.left();
    // Left edges are the running sum of the widths: a 10 mm margin and columns of 30, 50 and 20 mm
    // give 10, 40 and 90, and a table width of 100.
    double x = m_tableLeft;
    for (double w : m_colW) {
        m_colX.append(x);
        x += w;
    }
    m_tableWidth = x - m_tableLeft;
    m_itemsPerTable = tpl.itemsPerTable();
    m_sums.fill(0.0, tpl.table.columns.size());
    m_counts.fill(0, tpl.table.columns.size());
    m_groupSums = m_sums;
    m_groupCounts = m_counts;
}

// Registers a font with the document at its first use and finds it by its spec afterwards. The
// reference points into m_fonts, so don't keep it across a call that may add another font.
ReportLayouter::FontEntry &ReportLayouter::font(const FontSpec &spec)
{
    for (int i = 0; i < m_fontSpecs.size(); ++i)
        if (m_fontSpecs[i] == spec)
            return m_fonts[i];
    const QFont f = spec.toFont();
    m_fontSpecs.append(spec);
    m_fonts.append({m_doc->fontIndex(f), QFontMetricsF(f, &referenceDevice())});
    return m_fonts.last();
}

void ReportLayouter::addText(const QRectF &rect, const FontEntry &fe, int flags, QRgb color, const QString &text,
                             bool deferred)
{
    if (text.isEmpty())
        return;
    PageOp op;
    op.kind = PageOp::Text;
    op.font = qint16(fe.index);
    op.flags = flags;
    op.color = color;
    op.rect = rect;
    op.deferred = deferred;
    // The box is in millimetres and the metrics are in reference pixels: at about 47.24 pixels per
    // mm, a 30 mm cell holds about 1417 before its text is cut.
    const double widthPx = rect.width() * m_pxPerMm;
    // Page numbers may still grow by a few digits; everything else is cut to its box once, here.
    if (!deferred && fe.metrics.horizontalAdvance(text) > widthPx)
        op.text = fe.metrics.elidedText(text, Qt::ElideRight, widthPx);
    else
        op.text = text;
    m_doc->pages.last().ops.append(std::move(op));
}

// Nothing is cut here, as the caller has already sized the box with rowHeight(). Vertical centring
// is removed from the flags because it would move the lines away from the row's top.
void ReportLayouter::addWrappedText(const QRectF &rect, const FontEntry &fe, int flags, QRgb color,
                                    const QString &text)
{
    if (text.isEmpty())
        return;
    PageOp op;
    op.kind = PageOp::Text;
    op.font = qint16(fe.index);
    op.flags = (flags & ~Qt::AlignVCenter) | Qt::AlignTop | Qt::TextWordWrap;
    op.color = color;
    op.rect = rect;
    op.text = text;
    m_doc->pages.last().ops.append(std::move(op));
}

// A relative path starts at the template's folder. Failures are remembered as -1, so a missing
// picture is tried once per job, and a logo repeated on each page is held once in the document.
int ReportLayouter::imageFor(const QString &path)
{
    if (path.isEmpty())
        return -1;
    const QString full = QDir(m_baseDir).absoluteFilePath(path);
    auto it = m_imageIndex.constFind(full);
    if (it != m_imageIndex.constEnd())
        return it.value();
    int index = -1;
    QImage img(full);
    if (!img.isNull()) {
        m_doc->images.append(img);
        index = int(m_doc->images.size()) - 1;
    }
    m_imageIndex.insert(full, index);
    return index;
}

void ReportLayouter::addBand(const QList<ReportObject> &objects, const QList<Expression> &exprs, double top,
                             const ValueScope &scope)
{
    const double left = m_tpl.margins.left();
    ReportPage &page = m_doc->pages.last();
    for (int i = 0; i < objects.size(); ++i) {
        const ReportObject &o = objects[i];
        // Object positions count from the left margin and the band's top, not from the paper's
        // edge.
        const QRectF box(left + o.x, top + o.y, o.w, o.h);
        switch (o.type) {
        case ReportObject::Type::Text: {
            bool deferred = false;
            const QString text = exprs[i].evaluate(scope, m_ctx, &deferred);
            addText(box, font(o.font), int(o.align), o.color.rgba(), text, deferred);
            break;
        }
        case ReportObject::Type::Line: {
            PageOp op;
            op.kind = PageOp::Line;
            // For a line, width and height are the distance to its end point, so a height of 0
            // draws it horizontally.
            op.rect = QRectF(QPointF(box.left(), box.top()), QPointF(box.left() + o.w, box.top() + o.h));
            op.color = o.color.rgba();
            op.penWidth = float(o.lineWidth);
            page.ops.append(op);
            break;
        }
        case ReportObject::Type::Rect: {
            PageOp op;
            op.kind = PageOp::Rect;
            op.rect = box;
            // An invalid colour means no outline or no fill, written as 0, which is fully
            // transparent.
            op.color = o.color.isValid() ? o.color.rgba() : 0;
            op.fill = o.fill.isValid() ? o.fill.rgba() : 0;
            op.penWidth = o.color.isValid() ? float(o.lineWidth) : 0.f;
            page.ops.append(op);
            break;
        }
        case ReportObject::Type::Picture: {
            const int index = imageFor(exprs[i].evaluate(scope, m_ctx));
            if (index < 0)
                break;
            QRectF target = box;
            if (o.keepAspect) {
                // Example: a 100 by 200 pixel image in a 40 by 40 mm box becomes 20 by 40 mm. It
                // starts at the left edge, or moves by 20 mm for right alignment and by 10 for
                // centring.
                const QSizeF s = QSizeF(m_doc->images[index].size()).scaled(box.size(), Qt::KeepAspectRatio);
                target = QRectF(box.topLeft(), s);
                if (o.align & Qt::AlignRight)
                    target.moveRight(box.right());
                else if (o.align & Qt::AlignHCenter)
                    target.moveLeft(box.center().x() - s.width() / 2);
            }
            PageOp op;
            op.kind = PageOp::Image;
            op.image = qint16(index);
            op.rect = target;
            page.ops.append(op);
            break;
        }
        }
    }
}

void ReportLayouter::beginPage(const ValueScope &scope)
{
    if (m_pageOpen)
        closePage();
    m_doc->pages.append(ReportPage());
    m_doc->pages.last().ops.reserve(16 + 4 * qMax(1, m_itemsPerTable) * qMax(1, int(m_colW.size())));
    m_pageOpen = true;
    m_rowsOnPage = 0;
    m_ctx.page = int(m_doc->pages.size());
    // The title may name the print's values ("{DOC_TipoDocumento}"): read with those of the first page.
    if (m_ctx.page == 1)
        m_doc->title = Expression(m_tpl.title).evaluate(scope, m_ctx);

    addBand(m_headerObjects, m_headerExprs, m_tpl.margins.top(), scope);
    addBand(m_footerObjects, m_footerExprs, m_tpl.tableBottom(), scope);

    const ReportTable &t = m_tpl.table;
    const double top = m_tpl.tableTop();
    if (!t.columns.isEmpty() && t.headerHeight > 0) {
        PageOp bg;
        bg.kind = PageOp::Rect;
        bg.rect = QRectF(m_tableLeft, top, m_tableWidth, t.headerHeight);
        bg.fill = t.headerFill.isValid() ? t.headerFill.rgba() : 0;
        m_doc->pages.last().ops.append(bg);
        const FontEntry &fe = font(t.headerFont);
        for (int c = 0; c < t.columns.size(); ++c) {
            const QRectF cell(m_colX[c] + kCellPadding, top, m_colW[c] - 2 * kCellPadding, t.headerHeight);
            addText(cell, fe, int(t.columns[c].align | Qt::AlignVCenter), t.headerColor.rgba(), t.columns[c].title,
                    false);
        }
    }
    m_cursorY = top + t.headerHeight;
}

bool ReportLayouter::rowFits() const { return m_pageOpen && m_rowsOnPage < m_itemsPerTable; }

bool ReportLayouter::rowFits(const ValueScope &scope) const
{
    if (!rowFits())
        return false;
    // The first row of a page always goes on it, however tall, so the job always ends.
    if (m_rowsOnPage == 0)
        return true;
    // Example: with the table's bottom at 270 mm, the cursor at 250 and 8 mm reserved for totals,
    // room is 270 - 1 - 250 - 8 = 11. A 6 mm row fits, but not together with a 6 mm heading for a
    // new group. The tolerance absorbs rounding in the added heights.
    double room = m_tpl.tableBottom() - 1.0 - m_cursorY;
    if (m_tpl.table.hasTotals() && m_tpl.table.reserveTotals)
        room -= m_tpl.table.totalsHeight;
    return groupRowsBefore(scope) + rowHeight(scope) <= room + 1e-6;
}

// Only wrapping columns can make a row taller, and the tallest decides. With a 6 mm row and 4 mm
// text the padding is 2, so a text measured at 12 mm needs 14. rowFits() and addRow() both use
// this, so the height tested is the height drawn.
double ReportLayouter::rowHeight(const ValueScope &scope) const
{
    const ReportTable &t = m_tpl.table;
    double height = t.rowHeight;
    for (int c = 0; c < m_columnExprs.size(); ++c) {
        if (!t.columns[c].wrap)
            continue;
        const QString text = m_columnExprs[c].evaluate(scope, m_ctx);
        if (text.isEmpty())
            continue;
        const FontEntry &fe = font(t.font);
        const double widthPx = (m_colW[c] - 2 * kCellPadding) * m_pxPerMm;
        if (fe.metrics.horizontalAdvance(text) <= widthPx)
            continue;
        const QRectF needed = fe.metrics.boundingRect(QRectF(0, 0, widthPx, 1e6), Qt::TextWordWrap, text);
        // The single-line row's space above and below the text stays.
        const double padding = qMax(0.0, t.rowHeight - fe.metrics.height() / m_pxPerMm);
        height = qMax(height, needed.height() / m_pxPerMm + padding);
    }
    return height;
}

// Must mirror what addRow() draws ahead of a row when the group changes: the old group's total, if
// shown, and one heading row. If the two differ, rows run past the table's end or pages break too
// early.
double ReportLayouter::groupRowsBefore(const ValueScope &scope) const
{
    if (m_groupBy.isEmpty())
        return 0;
    const QString value = m_groupBy.evaluate(scope, m_ctx);
    if (m_groupOpen && value == m_groupValue)
        return 0;
    const double total = m_groupOpen && groupTotalsShown() ? m_tpl.table.totalsHeight : 0;
    return total + m_tpl.table.rowHeight;
}

// The 1 mm that rowFits() keeps free above the table's bottom may be used by totals, here and in
// totalsFit().
bool ReportLayouter::groupTotalFits() const
{
    return m_pageOpen && m_cursorY + m_tpl.table.totalsHeight <= m_tpl.tableBottom() + 1e-6;
}

void ReportLayouter::closeGroup()
{
    if (!m_groupOpen)
        return;
    if (groupTotalsShown())
        addTotalsRow(m_tpl.table.groupTotalsLabel, m_groupSums, m_groupCounts);
    // The sums are cleared even when no total is printed, so the next group starts from zero.
    m_groupOpen = false;
    m_groupSums.fill(0.0);
    m_groupCounts.fill(0);
}

void ReportLayouter::addRow(const ValueScope &scope)
{
    const ReportTable &t = m_tpl.table;
    if (!m_groupBy.isEmpty()) {
        const QString value = m_groupBy.evaluate(scope, m_ctx);
        if (!m_groupOpen || value != m_groupValue) {
            closeGroup();
            m_groupOpen = true;
            m_groupValue = value;
            const QRectF cell(m_tableLeft + kCellPadding, m_cursorY, m_tableWidth - 2 * kCellPadding, t.rowHeight);
            addText(cell, font(t.totalsFont), int(Qt::AlignLeft | Qt::AlignVCenter), QColor(0x1d, 0x23, 0x2b).rgba(),
                    m_groupHeader.evaluate(scope, m_ctx), false);
            m_cursorY += t.rowHeight;
        }
    }
    ReportPage &page = m_doc->pages.last();
    const double y = m_cursorY;
    const double height = rowHeight(scope);
    if (m_rowsOnPage % 2 == 1 && t.stripeFill.isValid()) {
        PageOp bg;
        bg.kind = PageOp::Rect;
        bg.rect = QRectF(m_tableLeft, y, m_tableWidth, height);
        bg.fill = t.stripeFill.rgba();
        page.ops.append(bg);
    }
    const FontEntry &fe = font(t.font);
    const QRgb black = QColor(0x1d, 0x23, 0x2b).rgba();
    for (int c = 0; c < m_columnExprs.size(); ++c) {
        const Expression &e = m_columnExprs[c];
        const QString text = e.evaluate(scope, m_ctx);
        const ReportColumn &col = t.columns[c];
        if (!col.total.isEmpty()) {
            if (!text.isEmpty()) {
                ++m_counts[c];
                ++m_groupCounts[c];
            }
            if (col.total == QLatin1String("sum")) {
                double v = 0;
                if (const ReportValue *single = e.singleValue(scope))
                    v = single->toNumber();
                else
                    v = values::readNumber(text); // 0 when the text is no number
                m_sums[c] += v;
                m_groupSums[c] += v;
            }
        }
        if (col.wrap && height > t.rowHeight) {
            // Top-aligned from where a single line would start.
            const double top = y + qMax(0.0, (t.rowHeight - fe.metrics.height() / m_pxPerMm) / 2);
            addWrappedText(QRectF(m_colX[c] + kCellPadding, top, m_colW[c] - 2 * kCellPadding, height - (top - y)),
                           fe, int(col.align), black, text);
        } else {
            const QRectF cell(m_colX[c] + kCellPadding, y, m_colW[c] - 2 * kCellPadding, t.rowHeight);
            addText(cell, fe, int(col.align | Qt::AlignVCenter), black, text, false);
        }
    }
    if (t.gridColor.isValid()) {
        PageOp line;
        line.kind = PageOp::Line;
        line.rect = QRectF(QPointF(m_tableLeft, y + height), QPointF(m_tableLeft + m_tableWidth, y + height));
        line.color = t.gridColor.rgba();
        line.penWidth = 0.1f;
        page.ops.append(line);
    }
    m_cursorY += height;
    ++m_rowsOnPage;
    ++m_rowCount;
}

bool ReportLayouter::totalsFit() const
{
    if (!m_pageOpen)
        return false;
    return m_cursorY + m_tpl.table.totalsHeight <= m_tpl.tableBottom() + 1e-6;
}

void ReportLayouter::addTotals()
{
    if (!m_tpl.table.hasTotals())
        return;
    addTotalsRow(m_tpl.table.totalsLabel, m_sums, m_counts);
}

// The label goes in the first column without a total. With columns of 30, 50 and 20 mm and a total
// only in the third, it gets 30 + 50 - 3.2 = 76.8 mm. If each column has a total, the label isn't
// printed.
void ReportLayouter::addTotalsRow(const QString &label, const QVector<double> &sums, const QVector<int> &counts)
{
    const ReportTable &t = m_tpl.table;
    ReportPage &page = m_doc->pages.last();
    const double y = m_cursorY;
    PageOp line;
    line.kind = PageOp::Line;
    line.rect = QRectF(QPointF(m_tableLeft, y), QPointF(m_tableLeft + m_tableWidth, y));
    line.color = t.headerFill.isValid() ? t.headerFill.rgba() : QColor(Qt::black).rgba();
    line.penWidth = 0.4f;
    page.ops.append(line);

    const FontEntry &fe = font(t.totalsFont);
    const QRgb black = QColor(0x1d, 0x23, 0x2b).rgba();
    bool labelDone = label.isEmpty();
    for (int c = 0; c < t.columns.size(); ++c) {
        const ReportColumn &col = t.columns[c];
        const QRectF cell(m_colX[c] + kCellPadding, y, m_colW[c] - 2 * kCellPadding, t.totalsHeight);
        if (col.total.isEmpty()) {
            if (!labelDone) {
                // The label may run over the following columns up to the first one with a total.
                double width = 0;
                for (int k = c; k < t.columns.size() && t.columns[k].total.isEmpty(); ++k)
                    width += m_colW[k];
                const QRectF labelCell(m_colX[c] + kCellPadding, y, width - 2 * kCellPadding, t.totalsHeight);
                addText(labelCell, fe, int(Qt::AlignLeft | Qt::AlignVCenter), black, label, false);
                labelDone = true;
            }
            continue;
        }
        QString text;
        // A count ignores the column's format. Otherwise the format is used only when it starts
        // with N or F, and an empty one is passed in its place.
        if (col.total == QLatin1String("count"))
            text = m_ctx.locale.toString(counts[c]);
        else
            text = formatNumber(sums[c],
                                col.format.startsWith(QLatin1Char('N')) || col.format.startsWith(QLatin1Char('F'))
                                    ? col.format
                                    : QString(),
                                m_ctx.locale);
        addText(cell, fe, int(col.align | Qt::AlignVCenter), black, text, false);
    }
    m_cursorY += t.totalsHeight;
}

bool ReportLayouter::hasLastPageBand() const
{
    return m_tpl.lastPage.height > 0 || !m_lastPageObjects.isEmpty();
}

bool ReportLayouter::lastPageBandFits() const
{
    return m_pageOpen && m_cursorY + m_tpl.lastPage.height <= m_tpl.tableBottom() + 1e-6;
}

// With the table's bottom at 270 mm and a band of 40, drawing starts at 230, the lowest cursor
// lastPageBandFits() accepts. The cursor then moves to the bottom, so later checks find no room
// there.
void ReportLayouter::addLastPageBand(const ValueScope &scope)
{
    // At the bottom of the page, right above the footer.
    addBand(m_lastPageObjects, m_lastPageExprs, m_tpl.tableBottom() - m_tpl.lastPage.height, scope);
    m_cursorY = m_tpl.tableBottom();
}

// Only marks the page as closed; its footer was already drawn by beginPage().
void ReportLayouter::closePage()
{
    m_pageOpen = false;
}

// The layouter still holds the same document, so drop it afterwards, as LlPrintEnd() does. Texts
// with the page-count mark are still deferred here, as the number of pages is final only now.
std::shared_ptr<ReportDocument> ReportLayouter::finish()
{
    if (m_pageOpen)
        closePage();
    return m_doc;
}

}  // namespace reports
