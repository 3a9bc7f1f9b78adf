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
    // In a shared part: how the object follows the width the part is placed at (see BandPart).
    bool stretch = false;                     // grows (or shrinks) with it
    bool anchorRight = false;                 // keeps its distance from the right edge

    QJsonObject toJson() const;
    static ReportObject fromJson(const QJsonObject &o, const FontSpec &defaultFont);
};

// A band part kept in a file of its own and shared by reference, as the practice header is by every
// template: placed at (x, y) of the band, `w` wide (0: the page's content width). The part file
// ("clinora-report-part") holds the objects and the width they were drawn for; objects marked
// stretch or anchorRight follow the width they are placed at. The template keeps only the reference:
// the loader resolves it, saving writes the reference again, never the part's objects.
struct BandPart {
    QString file;                             // relative to the template's folder
    double x = 0, y = 0, w = 0;
    bool isEmpty() const { return file.isEmpty(); }
};

struct ReportBand {
    double height = 0;
    QList<ReportObject> objects;              // the band's own objects
    BandPart part;
    QList<ReportObject> partObjects;          // the part's objects, placed; filled by resolveParts()

    // What the band prints: the part's objects, then its own.
    QList<ReportObject> allObjects() const { return partObjects + objects; }
};

struct ReportColumn {
    QString title;
    double width = 30;                        // 0 = share of what the other columns leave
    Qt::Alignment align = Qt::AlignLeft;
    bool wrap = false;                        // long texts go on as many lines as they need; the row grows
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
    // Groups: rows in a row with the same value of `groupBy` form a group, which opens with a row
    // showing `groupHeader` and, when the table has totals, closes with its own total row labelled
    // `groupTotalsLabel`. An empty `groupBy`: no groups.
    QString groupBy;                          // "{DOC_Data}"
    QString groupHeader;                      // "Documenti del {DOC_Data}"
    QString groupTotalsLabel = QStringLiteral("Totale del gruppo");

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
    // Printed once, on the last page, at its bottom above the footer (the totals box of a document);
    // the rows of the last page leave room for it, or it goes on a page of its own.
    ReportBand lastPage;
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

    // Loading returns 0 or an engine error code (missing file, unreadable, malformed, or a shared part
    // that is missing or malformed). Shared parts are resolved from the template's folder.
    static int load(const QString &path, ReportTemplate *out, QString *detail = nullptr);
    // Places the bands' shared parts for the current page width, reading them from `baseDir`; a part
    // not found there is looked for in the shared folder (see setSharedFolder), by its path and then
    // by its name in the folder's "parti", so a template copied elsewhere still finds the practice's
    // header.
    int resolveParts(const QString &baseDir, QString *detail = nullptr);
    // The folder of the shipped templates (the program's REPORT folder); empty: none.
    static void setSharedFolder(const QString &folder);
    int save(const QString &path, QString *detail = nullptr) const;

private:
    QJsonObject toJsonWithoutLastPage() const;
};

QString alignmentName(Qt::Alignment a);
Qt::Alignment alignmentFromName(const QString &name, Qt::Alignment fallback);

}  // namespace reports
