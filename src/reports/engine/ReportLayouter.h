#pragma once
// Lays a list template out page by page as the print loop feeds it rows.

#include "reports/engine/ReportDocument.h"
#include "reports/engine/ReportTemplate.h"
#include "reports/engine/ReportValue.h"

#include <QFontMetricsF>
#include <QHash>
#include <QLocale>
#include <memory>

namespace reports {

using ValueMap = QHash<QString, ReportValue>;   // keyed by the lower-case name

// Where placeholders are looked up: `first`, then `second`.
struct ValueScope {
    const ValueMap *first = nullptr;
    const ValueMap *second = nullptr;
    const ReportValue *find(const QString &lowerName) const;
};

// A text with {NAME} or {NAME|FORMAT} placeholders, parsed once.
// Built-in names: LL_Page (current page), LL_Pages (pages of the job), LL_Date and LL_Time (of the print).
// "[Tel. {INT_Telefono}]" is an optional group: it prints only when a placeholder inside has a value.
class Expression {
public:
    Expression() = default;
    Expression(const QString &source, const QString &defaultFormat = QString());

    struct Context {
        int page = 0;
        QLocale locale;
        QString date, time;
    };
    // The text with every placeholder replaced; `deferred` is set when it holds the total-pages mark.
    QString evaluate(const ValueScope &scope, const Context &ctx, bool *deferred = nullptr) const;
    // The value of the expression's only placeholder, or null when it has literal text or several.
    const ReportValue *singleValue(const ValueScope &scope) const;
    bool isEmpty() const { return m_segments.isEmpty(); }
    // Names used by the placeholders, as written.
    QStringList names() const;

private:
    struct Segment {
        QString literal;
        QString key;      // lower case; empty for a literal
        QString name;     // as written
        QString format;
        int group = 0;    // the optional "[...]" group it belongs to; 0 for none
    };
    void parse(const QString &source, const QString &defaultFormat, int groupId);
    void appendValue(QString &out, const Segment &s, const ValueScope &scope, const Context &ctx,
                     bool *deferred) const;
    QVector<Segment> m_segments;
};

class ReportLayouter {
public:
    ReportLayouter(const ReportTemplate &tpl, const QString &baseDir, const QLocale &locale);

    int itemsPerTable() const { return m_itemsPerTable; }
    bool hasPage() const { return m_pageOpen; }
    int rowsOnPage() const { return m_rowsOnPage; }
    int rowCount() const { return m_rowCount; }
    bool hasTotals() const { return m_tpl.table.hasTotals(); }

    // Closes the current page (if any) and begins the next one with its header and footer objects.
    void beginPage(const ValueScope &pageScope);
    // Whether the row (with the group rows it opens) fits on the page: within the lines per table and
    // the room left, wrapped cells included.
    bool rowFits(const ValueScope &rowScope) const;
    bool rowFits() const;
    void addRow(const ValueScope &rowScope);
    // The total row of the last group, when one is still open.
    bool hasOpenGroup() const { return m_groupOpen && groupTotalsShown(); }
    bool groupTotalFits() const;
    void closeGroup();
    bool totalsFit() const;
    void addTotals();
    // The band printed on the last page only.
    bool hasLastPageBand() const;
    bool lastPageBandFits() const;
    void addLastPageBand(const ValueScope &scope);
    // Closes the last page and hands the document over.
    std::shared_ptr<ReportDocument> finish();

private:
    struct FontEntry {
        int index;
        QFontMetricsF metrics;
    };
    void closePage();
    FontEntry &font(const FontSpec &spec);
    const FontEntry &font(const FontSpec &spec) const { return const_cast<ReportLayouter *>(this)->font(spec); }
    void addText(const QRectF &rectMm, const FontEntry &font, int flags, QRgb color, const QString &text,
                 bool deferred);
    void addWrappedText(const QRectF &rectMm, const FontEntry &font, int flags, QRgb color, const QString &text);
    void addBand(const QList<ReportObject> &objects, const QList<Expression> &exprs, double top,
                 const ValueScope &scope);
    double rowHeight(const ValueScope &scope) const;
    bool groupTotalsShown() const { return m_tpl.table.hasTotals(); }
    // The height the group rows take before a row that opens a new group (0 when it does not).
    double groupRowsBefore(const ValueScope &scope) const;
    void addTotalsRow(const QString &label, const QVector<double> &sums, const QVector<int> &counts);
    int imageFor(const QString &path);

    ReportTemplate m_tpl;
    QString m_baseDir;
    Expression::Context m_ctx;
    std::shared_ptr<ReportDocument> m_doc;
    QList<ReportObject> m_headerObjects, m_footerObjects, m_lastPageObjects;
    QList<Expression> m_headerExprs, m_footerExprs, m_lastPageExprs, m_columnExprs;
    Expression m_groupBy, m_groupHeader;
    bool m_groupOpen = false;
    QString m_groupValue;
    QVector<double> m_groupSums;
    QVector<int> m_groupCounts;
    QList<double> m_colX, m_colW;
    double m_tableLeft = 0, m_tableWidth = 0;
    int m_itemsPerTable = 0;
    bool m_pageOpen = false;
    int m_rowsOnPage = 0;
    int m_rowCount = 0;
    double m_cursorY = 0;
    QVector<double> m_sums;
    QVector<int> m_counts;
    QHash<QString, int> m_imageIndex;
    QList<FontEntry> m_fonts;
    QList<FontSpec> m_fontSpecs;
    double m_pxPerMm = 0;
};

}  // namespace reports
