#pragma once
// The list template (.lst): a JSON file of our own that describes the page, the header and footer
// objects and the table. Every measure is in millimetres; font sizes in points.

#include <QColor>
#include <QFont>
#include <QJsonObject>
#include <QList>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QSizeF>
#include <QString>

namespace reports {

struct FontSpec {
    QString family = QStringLiteral("DejaVu Sans");
    double size = 9.0;
    bool bold = false;
    bool italic = false;

    QFont toFont() const;
    QJsonObject toJson() const;
    static FontSpec fromJson(const QJsonObject &o, const FontSpec &fallback);
    bool operator==(const FontSpec &) const = default;
};

// An object of the header or footer band, placed relative to the band's top-left corner.
struct ReportObject {
    enum class Type { Text, Line, Rect, Picture };
    Type type = Type::Text;
    double x = 0, y = 0, w = 40, h = 6;     // for lines: from (x, y) to (x + w, y + h)
    QString text;                             // text with {NAME} placeholders; picture: file path (placeholders allowed)
    FontSpec font;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    QColor color = Qt::black;                 // text colour, line colour, rectangle border
    QColor fill;                              // rectangle fill; invalid = none
    double lineWidth = 0.3;
    bool keepAspect = true;                   // pictures

    QJsonObject toJson() const;
    static ReportObject fromJson(const QJsonObject &o, const FontSpec &defaultFont);
};

struct ReportBand {
    double height = 0;
    QList<ReportObject> objects;
};

struct ReportColumn {
    QString title;
    double width = 30;                        // 0 = share of what the other columns leave
    Qt::Alignment align = Qt::AlignLeft;
    QString expression;                       // "{ALI_Codice}", "{ANA_CognomeRS} {ANA_Nome}"
    QString format;                           // format code applied to placeholders without their own
    QString total;                            // "", "sum" or "count"
};

struct ReportTable {
    double gap = 4;                           // space between the header band and the table
    double headerHeight = 7;
    double rowHeight = 5.5;
    double totalsHeight = 7;
    int linesPerTable = 0;                    // 0 = as many as fit
    bool reserveTotals = true;                // keep room for the totals on every page
    FontSpec font;
    FontSpec headerFont;
    FontSpec totalsFont;
    QColor headerFill = QColor(0x2f, 0x4f, 0x6f);
    QColor headerColor = Qt::white;
    QColor stripeFill = QColor(0xf1, 0xf4, 0xf8);
    QColor gridColor = QColor(0xc5, 0xcd, 0xd6);
    QString totalsLabel = QStringLiteral("Totale");
    QList<ReportColumn> columns;

    bool hasTotals() const;
};

struct ReportTemplate {
    int projectType = 2;                      // 2 = list
    QString title;
    QPageSize::PageSizeId pageSize = QPageSize::A4;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMarginsF margins{15, 12, 15, 12};       // left, top, right, bottom
    FontSpec defaultFont;
    ReportBand header;
    ReportBand footer;
    ReportTable table;

    QSizeF pageSizeMm() const;
    double contentWidth() const;
    double tableTop() const;                  // page coordinate where the table's title row begins
    double tableBottom() const;               // page coordinate where the footer band begins
    int physicalLinesPerTable() const;        // rows that fit between title row and footer
    int itemsPerTable() const;                // what the print loop uses
    QList<double> columnWidths() const;       // resolved widths, fitted to the content width

    QJsonObject toJson() const;
    static ReportTemplate fromJson(const QJsonObject &o, QString *error);
    // A plain template for a new file: title, page number footer, no columns.
    static ReportTemplate blank(const QString &title);

    // Loading returns 0 or an engine error code (missing file, unreadable, malformed).
    static int load(const QString &path, ReportTemplate *out, QString *detail = nullptr);
    int save(const QString &path, QString *detail = nullptr) const;
};

QString alignmentName(Qt::Alignment a);
Qt::Alignment alignmentFromName(const QString &name, Qt::Alignment fallback);

}  // namespace reports
