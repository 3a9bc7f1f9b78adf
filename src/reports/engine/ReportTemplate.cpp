/*
 * Reads and writes list templates as JSON and works out the table geometry that follows from them.
 * load() parses the file, fromJson() checks it and builds the template, and resolveParts() then
 * reads the files the bands refer to; the caller's template is replaced only when all three
 * succeed. The geometry methods compute from the current page, margins and band heights on each
 * call, whereas partObjects hold positions worked out once, so resolveParts() must run again after
 * the page width changes. The shared folder is one value for the whole process and has to be set
 * before a load that needs it.
 */
#include "reports/engine/ReportTemplate.h"

#include "reports/engine/ReportEngine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <cmath>

namespace reports {

namespace {

const char *kFormatTag = "clinora-report";
const char *kPartFormatTag = "clinora-report-part";

struct PageName {
    QPageSize::PageSizeId id;
    const char *name;
};
const PageName kPageNames[] = {
    {QPageSize::A4, "A4"}, {QPageSize::A5, "A5"}, {QPageSize::A3, "A3"},
    {QPageSize::Letter, "Letter"}, {QPageSize::Legal, "Legal"},
};

QString pageSizeName(QPageSize::PageSizeId id)
{
    for (const auto &p : kPageNames)
        if (p.id == id)
            return QLatin1String(p.name);
    return QStringLiteral("A4");
}

bool pageSizeFromName(const QString &name, QPageSize::PageSizeId *out)
{
    for (const auto &p : kPageNames)
        if (name.compare(QLatin1String(p.name), Qt::CaseInsensitive) == 0) {
            *out = p.id;
            return true;
        }
    return false;
}

QString colorName(const QColor &c) { return c.isValid() ? c.name(QColor::HexRgb) : QString(); }
// Tells three cases apart: a missing or non-string value takes the fallback, an empty string means
// no colour and gives an invalid QColor, and a name Qt can't parse takes the fallback again.
// colorName() writes an invalid colour as the empty string, so a fill switched off stays off after
// a reload instead of coming back as the default.
QColor colorFrom(const QJsonValue &v, const QColor &fallback)
{
    if (!v.isString())
        return fallback;
    if (v.toString().isEmpty())
        return QColor();
    const QColor c = QColor::fromString(v.toString());
    return c.isValid() ? c : fallback;
}

// These names must match the ones objectsFromJson() accepts and ReportObject::fromJson() maps
// back. A new type needs all three places, or templates that use it are saved but refused on
// loading.
const char *typeName(ReportObject::Type t)
{
    switch (t) {
    case ReportObject::Type::Text: return "text";
    case ReportObject::Type::Line: return "line";
    case ReportObject::Type::Rect: return "rect";
    case ReportObject::Type::Picture: return "picture";
    }
    return "text";
}

QJsonObject bandToJson(const ReportBand &b)
{
    QJsonArray objs;
    // partObjects are left out because the next load rebuilds them from the part file; written
    // here, they would come back a second time as the band's own.
    for (const auto &o : b.objects)
        objs.append(o.toJson());
    QJsonObject o{{"height", b.height}, {"objects", objs}};
    if (!b.part.isEmpty())
        o.insert("part", QJsonObject{{"file", b.part.file}, {"x", b.part.x}, {"y", b.part.y}, {"w", b.part.w}});
    return o;
}

// The objects of a band's (or a part's) "objects" array.
bool objectsFromJson(const QJsonValue &objs, const FontSpec &font, QList<ReportObject> *out, const QString &what,
                     QString *error)
{
    if (!objs.isUndefined() && !objs.isArray()) {
        *error = QStringLiteral("\"%1.objects\" non è un elenco").arg(what);
        return false;
    }
    for (const QJsonValue &ov : objs.toArray()) {
        if (!ov.isObject()) {
            *error = QStringLiteral("un oggetto di \"%1\" non è valido").arg(what);
            return false;
        }
        // The type is checked before the conversion because ReportObject::fromJson() turns every
        // name it doesn't know into a text object, which would hide a misspelt type. On an error
        // *out keeps the objects appended before it, so callers drop the whole list.
        const QString type = ov.toObject().value("type").toString();
        if (type != "text" && type != "line" && type != "rect" && type != "picture") {
            *error = QStringLiteral("tipo di oggetto sconosciuto \"%1\"").arg(type);
            return false;
        }
        out->append(ReportObject::fromJson(ov.toObject(), font));
    }
    return true;
}

// A missing band is valid and leaves *out at its defaults, height 0 and no objects. `what` is the
// JSON key and only serves the messages; `error` is written without a check, so it must not be
// null.
bool bandFromJson(const QJsonValue &v, const FontSpec &font, ReportBand *out, const char *what, QString *error)
{
    if (v.isUndefined())
        return true;
    if (!v.isObject()) {
        *error = QStringLiteral("\"%1\" non è un oggetto").arg(QLatin1String(what));
        return false;
    }
    const QJsonObject o = v.toObject();
    out->height = qMax(0.0, o.value("height").toDouble(0));
    const QJsonValue part = o.value("part");
    if (!part.isUndefined()) {
        const QJsonObject p = part.toObject();
        out->part.file = p.value("file").toString();
        out->part.x = p.value("x").toDouble(0);
        out->part.y = p.value("y").toDouble(0);
        out->part.w = qMax(0.0, p.value("w").toDouble(0));
        if (out->part.file.isEmpty()) {
            *error = QStringLiteral("\"%1.part\" non indica il file").arg(QLatin1String(what));
            return false;
        }
    }
    return objectsFromJson(o.value("objects"), font, &out->objects, QLatin1String(what), error);
}

}  // namespace

QFont FontSpec::toFont() const
{
    QFont f(family);
    f.setPointSizeF(size > 0 ? size : 9.0);
    f.setBold(bold);
    f.setItalic(italic);
    // Without hinting the glyphs aren't fitted to a device's pixel grid, so text keeps its
    // proportions between resolutions.
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(false);
    return f;
}

QJsonObject FontSpec::toJson() const
{
    QJsonObject o{{"family", family}, {"size", size}};
    if (bold)
        o.insert("bold", true);
    if (italic)
        o.insert("italic", true);
    return o;
}

// Each missing field falls back on its own: {"size": 12} changes the size and keeps the fallback's
// family. An absent font object arrives here as an empty one and yields the whole fallback.
FontSpec FontSpec::fromJson(const QJsonObject &o, const FontSpec &fallback)
{
    FontSpec f = fallback;
    f.family = o.value("family").toString(fallback.family);
    f.size = o.value("size").toDouble(fallback.size);
    f.bold = o.value("bold").toBool(fallback.bold);
    f.italic = o.value("italic").toBool(fallback.italic);
    return f;
}

QString alignmentName(Qt::Alignment a)
{
    if (a & Qt::AlignRight)
        return QStringLiteral("right");
    if (a & Qt::AlignHCenter)
        return QStringLiteral("center");
    return QStringLiteral("left");
}

Qt::Alignment alignmentFromName(const QString &name, Qt::Alignment fallback)
{
    if (name == QLatin1String("right"))
        return Qt::AlignRight;
    if (name == QLatin1String("center"))
        return Qt::AlignHCenter;
    if (name == QLatin1String("left"))
        return Qt::AlignLeft;
    return fallback;
}

QJsonObject ReportObject::toJson() const
{
    QJsonObject o{{"type", QLatin1String(typeName(type))}, {"x", x}, {"y", y}, {"w", w}, {"h", h}};
    // Each type writes just the fields it uses, and fromJson() fills the others with defaults. A
    // picture keeps its path in `text` but stores it under "file", so both methods have to agree
    // on that key.
    switch (type) {
    case Type::Text:
        o.insert("text", text);
        o.insert("font", font.toJson());
        o.insert("align", alignmentName(align));
        o.insert("color", colorName(color));
        break;
    case Type::Line:
        o.insert("color", colorName(color));
        o.insert("lineWidth", lineWidth);
        break;
    case Type::Rect:
        o.insert("color", colorName(color));
        o.insert("fill", colorName(fill));
        o.insert("lineWidth", lineWidth);
        break;
    case Type::Picture:
        o.insert("file", text);
        o.insert("keepAspect", keepAspect);
        break;
    }
    if (stretch)
        o.insert("stretch", true);
    if (anchorRight)
        o.insert("anchorRight", true);
    return o;
}

ReportObject ReportObject::fromJson(const QJsonObject &o, const FontSpec &defaultFont)
{
    ReportObject r;
    const QString t = o.value("type").toString();
    r.type = t == "line" ? Type::Line : t == "rect" ? Type::Rect : t == "picture" ? Type::Picture : Type::Text;
    r.x = o.value("x").toDouble(0);
    r.y = o.value("y").toDouble(0);
    // A line's w and h are the offsets to its end point, so a missing one has to be 0: with the 40
    // x 6 default of the other types, a line giving only w would come out slanted.
    r.w = o.value("w").toDouble(r.type == Type::Line ? 0 : 40);
    r.h = o.value("h").toDouble(r.type == Type::Line ? 0 : 6);
    r.text = r.type == Type::Picture ? o.value("file").toString() : o.value("text").toString();
    r.font = FontSpec::fromJson(o.value("font").toObject(), defaultFont);
    r.align = alignmentFromName(o.value("align").toString(), Qt::AlignLeft) | Qt::AlignVCenter;
    r.color = colorFrom(o.value("color"), QColor(Qt::black));
    r.fill = colorFrom(o.value("fill"), QColor());
    r.lineWidth = o.value("lineWidth").toDouble(0.3);
    r.keepAspect = o.value("keepAspect").toBool(true);
    r.stretch = o.value("stretch").toBool(false);
    r.anchorRight = o.value("anchorRight").toBool(false);
    return r;
}

bool ReportTable::hasTotals() const
{
    for (const auto &c : columns)
        if (!c.total.isEmpty())
            return true;
    return false;
}

QSizeF ReportTemplate::pageSizeMm() const
{
    const QSizeF s = QPageSize::size(pageSize, QPageSize::Millimeter);
    return orientation == QPageLayout::Landscape ? s.transposed() : s;
}

// With the default A4 portrait page and 15 mm side margins this is 210 - 15 - 15 = 180 mm.
// columnWidths(), blank() and the placing of parts all build on it.
double ReportTemplate::contentWidth() const
{
    return pageSizeMm().width() - margins.left() - margins.right();
}

double ReportTemplate::tableTop() const { return margins.top() + header.height + table.gap; }

// The lastPage band isn't subtracted, so the value is the same for every page; for a blank()
// template it is 297 - 12 - 8 = 277 mm.
double ReportTemplate::tableBottom() const
{
    return pageSizeMm().height() - margins.bottom() - footer.height;
}

int ReportTemplate::physicalLinesPerTable() const
{
    // For a blank() template the table starts at 12 + 14 + 4 = 30 mm, so the room is 277 - 30 - 7
    // - 1 = 239 mm, and 239 / 5.5 gives 43 rows; a column with a total takes 7 mm more away and
    // leaves 42.
    double room = tableBottom() - tableTop() - table.headerHeight - 1.0;   // 1 mm breathing space above the footer
    if (table.hasTotals() && table.reserveTotals)
        room -= table.totalsHeight;
    if (table.rowHeight <= 0 || room <= 0)
        return 0;
    // The 1e-9 makes up for rounding in the division: a quotient that should be 4 but comes out as
    // 3.9999999999 still counts as 4 rows.
    return int(std::floor(room / table.rowHeight + 1e-9));
}

// linesPerTable can lower the count but not raise it: with room for 43 rows, 20 gives 20 and 60
// gives 43.
int ReportTemplate::itemsPerTable() const
{
    const int fit = physicalLinesPerTable();
    return table.linesPerTable > 0 ? qMin(table.linesPerTable, fit) : fit;
}

// Works in three passes: fixed widths are taken as they are, columns of width 0 or less split the
// rest evenly, and a sum that is too wide is scaled down. With 180 mm and widths 30, 0, 60, 0 the
// two open columns get (180 - 90) / 2 = 45 each. Fixed widths that add up to less than the page
// are left alone, so the table then ends short of the right margin.
QList<double> ReportTemplate::columnWidths() const
{
    const double avail = contentWidth();
    QList<double> w;
    double fixed = 0;
    int shared = 0;
    for (const auto &c : table.columns) {
        w.append(qMax(0.0, c.width));
        if (c.width > 0)
            fixed += c.width;
        else
            ++shared;
    }
    if (shared > 0) {
        const double each = qMax(10.0, (avail - fixed) / shared);
        for (int i = 0; i < w.size(); ++i)
            if (w[i] == 0)
                w[i] = each;
    }
    double total = 0;
    for (double x : w)
        total += x;
    // All columns shrink by the same factor: fixed widths of 175 plus one open column at the 10 mm
    // minimum make 185, so each is multiplied by 180 / 185. An open column can end below 10 mm
    // this way.
    if (total > avail && total > 0)
        for (double &x : w)
            x *= avail / total;
    return w;
}

QJsonObject ReportTemplate::toJson() const
{
    QJsonObject json = toJsonWithoutLastPage();
    if (lastPage.height > 0 || !lastPage.objects.isEmpty() || !lastPage.part.isEmpty())
        json.insert("lastPage", bandToJson(lastPage));
    return json;
}

QJsonObject ReportTemplate::toJsonWithoutLastPage() const
{
    QJsonArray cols;
    for (const auto &c : table.columns) {
        QJsonObject o{{"title", c.title}, {"width", c.width}, {"align", alignmentName(c.align)},
                      {"expression", c.expression}};
        if (!c.format.isEmpty())
            o.insert("format", c.format);
        if (!c.total.isEmpty())
            o.insert("total", c.total);
        if (c.wrap)
            o.insert("wrap", true);
        cols.append(o);
    }
    QJsonObject t{{"gap", table.gap},
                  {"headerHeight", table.headerHeight},
                  {"rowHeight", table.rowHeight},
                  {"totalsHeight", table.totalsHeight},
                  {"linesPerTable", table.linesPerTable},
                  {"reserveTotals", table.reserveTotals},
                  {"font", table.font.toJson()},
                  {"headerFont", table.headerFont.toJson()},
                  {"totalsFont", table.totalsFont.toJson()},
                  {"headerFill", colorName(table.headerFill)},
                  {"headerColor", colorName(table.headerColor)},
                  {"stripeFill", colorName(table.stripeFill)},
                  {"gridColor", colorName(table.gridColor)},
                  {"totalsLabel", table.totalsLabel},
                  {"columns", cols}};
    if (!table.groupBy.isEmpty()) {
        t.insert("groupBy", table.groupBy);
        t.insert("groupHeader", table.groupHeader);
        t.insert("groupTotalsLabel", table.groupTotalsLabel);
    }
    return QJsonObject{
        {"format", QLatin1String(kFormatTag)},
        {"version", 1},
        {"projectType", projectType},
        {"title", title},
        {"page", QJsonObject{{"size", pageSizeName(pageSize)},
                             {"orientation", orientation == QPageLayout::Landscape ? "landscape" : "portrait"},
                             {"margins", QJsonObject{{"left", margins.left()}, {"top", margins.top()},
                                                     {"right", margins.right()}, {"bottom", margins.bottom()}}}}},
        {"font", defaultFont.toJson()},
        {"header", bandToJson(header)},
        {"footer", bandToJson(footer)},
        {"table", t}};
}

// On failure this returns a default template, which looks like a usable one; the message in *error
// is the only sign, and it is cleared on success. Callers therefore have to pass `error` and test
// it, as load() does.
ReportTemplate ReportTemplate::fromJson(const QJsonObject &o, QString *error)
{
    QString err;
    ReportTemplate r;
    auto fail = [&](const QString &e) {
        if (error)
            *error = e;
        return ReportTemplate();
    };
    if (o.value("format").toString() != QLatin1String(kFormatTag))
        return fail(QStringLiteral("il file non è un modello di stampa"));
    r.projectType = o.value("projectType").toInt(2);
    r.title = o.value("title").toString();

    const QJsonObject page = o.value("page").toObject();
    if (page.contains("size") && !pageSizeFromName(page.value("size").toString(), &r.pageSize))
        return fail(QStringLiteral("formato di pagina sconosciuto \"%1\"").arg(page.value("size").toString()));
    r.orientation = page.value("orientation").toString() == QLatin1String("landscape") ? QPageLayout::Landscape
                                                                                       : QPageLayout::Portrait;
    const QJsonObject m = page.value("margins").toObject();
    r.margins = QMarginsF(m.value("left").toDouble(15), m.value("top").toDouble(12), m.value("right").toDouble(15),
                          m.value("bottom").toDouble(12));
    // Has to come before the bands and the table, since their objects and fonts inherit from it.
    r.defaultFont = FontSpec::fromJson(o.value("font").toObject(), FontSpec());

    if (!bandFromJson(o.value("header"), r.defaultFont, &r.header, "header", &err)
        || !bandFromJson(o.value("footer"), r.defaultFont, &r.footer, "footer", &err)
        || !bandFromJson(o.value("lastPage"), r.defaultFont, &r.lastPage, "lastPage", &err))
        return fail(err);

    const QJsonValue tv = o.value("table");
    if (!tv.isObject())
        return fail(QStringLiteral("manca la tabella"));
    const QJsonObject t = tv.toObject();
    ReportTable &tab = r.table;
    tab.gap = t.value("gap").toDouble(tab.gap);
    tab.headerHeight = qMax(0.0, t.value("headerHeight").toDouble(tab.headerHeight));
    tab.rowHeight = t.value("rowHeight").toDouble(tab.rowHeight);
    if (tab.rowHeight <= 0)
        return fail(QStringLiteral("altezza di riga non valida"));
    tab.totalsHeight = qMax(0.0, t.value("totalsHeight").toDouble(tab.totalsHeight));
    tab.linesPerTable = qMax(0, t.value("linesPerTable").toInt(0));
    tab.reserveTotals = t.value("reserveTotals").toBool(true);
    tab.font = FontSpec::fromJson(t.value("font").toObject(), r.defaultFont);
    // Header and totals fonts inherit the table font made bold: with a table font of 8 points and
    // no headerFont key, the header is 8 point bold.
    FontSpec bold = tab.font;
    bold.bold = true;
    tab.headerFont = FontSpec::fromJson(t.value("headerFont").toObject(), bold);
    tab.totalsFont = FontSpec::fromJson(t.value("totalsFont").toObject(), bold);
    tab.headerFill = colorFrom(t.value("headerFill"), tab.headerFill);
    tab.headerColor = colorFrom(t.value("headerColor"), tab.headerColor);
    tab.stripeFill = colorFrom(t.value("stripeFill"), tab.stripeFill);
    tab.gridColor = colorFrom(t.value("gridColor"), tab.gridColor);
    tab.totalsLabel = t.value("totalsLabel").toString(tab.totalsLabel);
    tab.groupBy = t.value("groupBy").toString();
    tab.groupHeader = t.value("groupHeader").toString();
    tab.groupTotalsLabel = t.value("groupTotalsLabel").toString(tab.groupTotalsLabel);
    const QJsonValue cv = t.value("columns");
    // An empty array passes, which a new template from blank() needs in order to be saved and
    // loaded again.
    if (!cv.isArray())
        return fail(QStringLiteral("mancano le colonne della tabella"));
    for (const QJsonValue &v : cv.toArray()) {
        if (!v.isObject())
            return fail(QStringLiteral("una colonna non è valida"));
        const QJsonObject c = v.toObject();
        ReportColumn col;
        col.title = c.value("title").toString();
        col.width = c.value("width").toDouble(30);
        col.align = alignmentFromName(c.value("align").toString(), Qt::AlignLeft);
        col.expression = c.value("expression").toString();
        col.format = c.value("format").toString();
        col.total = c.value("total").toString();
        col.wrap = c.value("wrap").toBool(false);
        if (!col.total.isEmpty() && col.total != QLatin1String("sum") && col.total != QLatin1String("count"))
            return fail(QStringLiteral("totale sconosciuto \"%1\"").arg(col.total));
        tab.columns.append(col);
    }
    if (error)
        error->clear();
    return r;
}

// The objects are sized for the default A4 portrait page, 180 mm wide, and don't follow a later
// change of page size or margins: whoever changes those has to resize them.
ReportTemplate ReportTemplate::blank(const QString &title)
{
    ReportTemplate r;
    r.title = title;
    r.header.height = 14;
    ReportObject t;
    t.type = ReportObject::Type::Text;
    t.x = 0;
    t.y = 0;
    t.w = r.contentWidth();
    t.h = 10;
    t.text = title;
    t.font.size = 14;
    t.font.bold = true;
    r.header.objects.append(t);
    r.footer.height = 8;
    ReportObject line;
    line.type = ReportObject::Type::Line;
    line.x = 0;
    line.y = 1;
    line.w = r.contentWidth();
    line.h = 0;
    line.color = QColor(0x2f, 0x4f, 0x6f);
    r.footer.objects.append(line);
    ReportObject page;
    page.x = 0;
    page.y = 2;
    page.w = r.contentWidth();
    page.h = 5;
    page.text = QStringLiteral("Pagina {LL_Page} di {LL_Pages}");
    page.font.size = 8;
    page.align = Qt::AlignRight | Qt::AlignVCenter;
    r.footer.objects.append(page);
    FontSpec bold;
    bold.bold = true;
    r.table.headerFont = bold;
    r.table.totalsFont = bold;
    return r;
}

int ReportTemplate::load(const QString &path, ReportTemplate *out, QString *detail)
{
    QFile f(path);
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        if (detail)
            *detail = path;
        return LL_ERR_FILE_NOT_FOUND;
    }
    if (!f.open(QIODevice::ReadOnly)) {
        if (detail)
            *detail = f.errorString();
        return LL_ERR_FILE_READ;
    }
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &pe);
    if (pe.error != QJsonParseError::NoError || !doc.isObject()) {
        if (detail)
            *detail = pe.error != QJsonParseError::NoError
                          ? QStringLiteral("%1 (posizione %2)").arg(pe.errorString()).arg(pe.offset)
                          : QStringLiteral("il file non è un modello di stampa");
        return LL_ERR_BAD_TEMPLATE;
    }
    QString err;
    ReportTemplate t = fromJson(doc.object(), &err);
    if (!err.isEmpty()) {
        if (detail)
            *detail = err;
        return LL_ERR_BAD_TEMPLATE;
    }
    // Parts are looked up from the template's own folder, made absolute so that the working
    // directory doesn't matter.
    if (const int rc = t.resolveParts(QFileInfo(path).absolutePath(), detail); rc != LL_OK)
        return rc;
    *out = t;
    return LL_OK;
}

namespace {
QString &sharedFolderRef()
{
    static QString folder;
    return folder;
}
}  // namespace

void ReportTemplate::setSharedFolder(const QString &folder) { sharedFolderRef() = folder; }

int ReportTemplate::resolveParts(const QString &baseDir, QString *detail)
{
    for (ReportBand *band : {&header, &footer, &lastPage}) {
        // Emptied first, so a second call replaces the placed objects instead of adding to them,
        // and a band whose part was removed keeps none.
        band->partObjects.clear();
        if (band->part.isEmpty())
            continue;
        QString file = QDir(baseDir).absoluteFilePath(band->part.file);
        // The template's folder wins; the shared one is tried only when the file isn't there. For
        // "a/b.json" the candidates are a/b.json and then parti/b.json in the shared folder. When
        // none exists `file` still names the first path and the check below reports it.
        if (const QString &shared = sharedFolderRef(); !QFileInfo(file).isFile() && !shared.isEmpty()) {
            for (const QString &candidate :
                 {QDir(shared).absoluteFilePath(band->part.file),
                  QDir(shared).filePath(QStringLiteral("parti/") + QFileInfo(band->part.file).fileName())}) {
                if (QFileInfo(candidate).isFile()) {
                    file = candidate;
                    break;
                }
            }
        }
        auto failed = [&](int code, const QString &why) {
            if (detail)
                *detail = QStringLiteral("parte condivisa %1: %2").arg(band->part.file, why);
            return code;
        };
        QFile f(file);
        if (!QFileInfo(file).isFile())
            return failed(LL_ERR_FILE_NOT_FOUND, QStringLiteral("il file non esiste"));
        if (!f.open(QIODevice::ReadOnly))
            return failed(LL_ERR_FILE_READ, f.errorString());
        QJsonParseError pe;
        const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &pe);
        if (pe.error != QJsonParseError::NoError || !doc.isObject()
            || doc.object().value("format").toString() != QLatin1String(kPartFormatTag))
            return failed(LL_ERR_BAD_TEMPLATE, QStringLiteral("non è una parte di modello"));
        const QJsonObject o = doc.object();
        QList<ReportObject> objects;
        QString err;
        if (!objectsFromJson(o.value("objects"), defaultFont, &objects, band->part.file, &err))
            return failed(LL_ERR_BAD_TEMPLATE, err);
        const double drawnFor = o.value("width").toDouble(contentWidth());
        const double placedAt = band->part.w > 0 ? band->part.w : contentWidth();
        // A part drawn for 180 mm and placed on a landscape A4 page with 267 mm of content has
        // delta 87, so a stretch object 100 wide becomes 187 and an anchorRight one at x 140 moves
        // to 227. Without "width" in the file and `w` in the reference, delta is 0 and the objects
        // only shift by the part's x and y.
        const double delta = placedAt - drawnFor;
        for (ReportObject &obj : objects) {
            obj.x += band->part.x;
            obj.y += band->part.y;
            // Stretch wins when both flags are set: moving the object as well would push its right
            // edge out by delta twice.
            if (obj.stretch)
                obj.w = qMax(0.0, obj.w + delta);
            else if (obj.anchorRight)
                obj.x += delta;
        }
        band->partObjects = objects;
    }
    return LL_OK;
}

int ReportTemplate::save(const QString &path, QString *detail) const
{
    // QSaveFile writes to a temporary file and puts it in place at commit(), so a failed save
    // leaves the existing template untouched.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        if (detail)
            *detail = f.errorString();
        return LL_ERR_FILE_WRITE;
    }
    f.write(QJsonDocument(toJson()).toJson(QJsonDocument::Indented));
    // Also catches a failed write above: QSaveFile remembers the error and commit() returns false.
    if (!f.commit()) {
        if (detail)
            *detail = f.errorString();
        return LL_ERR_FILE_WRITE;
    }
    return LL_OK;
}

}  // namespace reports
