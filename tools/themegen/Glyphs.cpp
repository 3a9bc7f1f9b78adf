/*
 * Draws small vector glyphs, looked up by name, on a grid of 24 by 24 units with y growing
 * downwards. table builds the map from names to drawing functions on first use; has, names and
 * draw read it. draw fits the grid to the caller's box and runs the function, which takes its
 * colours from the Palette passed in, so one drawing serves the normal, disabled and hover looks.
 * Most helpers leave pen or brush changed, so a drawing must set them before a step that depends
 * on them, and later shapes cover earlier ones.
 */
#include "Glyphs.h"

#include <QFont>
#include <QHash>
#include <QPainterPath>
#include <QPolygonF>

#include <cmath>
#include <functional>

namespace glyph {

// The colours are matched to Palette by position, so their order has to be the same here, in
// disabled and in hover.
Palette enabled()
{
    return {QColor(0x1F, 0x5F, 0x80), QColor(0xFF, 0xFF, 0xFF), QColor(0xCF, 0xE8, 0xF2),
            QColor(0x1E, 0xA0, 0x9A), QColor(0xE0, 0x85, 0x2E), QColor(0xD0, 0x4F, 0x45),
            QColor(0xE3, 0xB2, 0x3C), QColor(0xFF, 0xFF, 0xFF)};
}

Palette disabled()
{
    return {QColor(0xA9, 0xB5, 0xBE), QColor(0xF6, 0xF8, 0xF9), QColor(0xE6, 0xEB, 0xEE),
            QColor(0xBC, 0xC6, 0xCC), QColor(0xC4, 0xC9, 0xCD), QColor(0xC2, 0xC6, 0xC9),
            QColor(0xCF, 0xD3, 0xD6), QColor(0xF6, 0xF8, 0xF9)};
}

Palette hover()
{
    return {QColor(0x12, 0x4E, 0x6E), QColor(0xFF, 0xFF, 0xFF), QColor(0xBF, 0xE6, 0xF4),
            QColor(0x12, 0x9E, 0x96), QColor(0xEA, 0x7C, 0x1A), QColor(0xDA, 0x3F, 0x35),
            QColor(0xEB, 0xB2, 0x2A), QColor(0xFF, 0xFF, 0xFF)};
}

namespace {

using Fn = std::function<void(QPainter &, const Palette &)>;

// Round caps reach half the pen width past both end points, so a line of width 2 covers one unit
// more at either end than its coordinates say.
QPen pen(const QColor &c, qreal w = 2.0)
{
    return QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// An invalid colour, as in set(p, QColor(), fill), means no outline; w then has no effect.
void set(QPainter &p, const QColor &line, const QBrush &fill, qreal w = 2.0)
{
    p.setPen(line.isValid() ? pen(line, w) : QPen(Qt::NoPen));
    p.setBrush(fill);
}

void line(QPainter &p, const QColor &c, QPointF a, QPointF b, qreal w = 2.0)
{
    p.setPen(pen(c, w));
    p.drawLine(a, b);
}

QPolygonF poly(std::initializer_list<QPointF> pts)
{
    return QPolygonF(QList<QPointF>(pts));
}

void document(QPainter &p, const Palette &pal, QRectF r, qreal fold = 5)
{
    // The top right corner is cut off by fold units, and the polyline at the end adds the inner
    // edges of the flap. Afterwards the pen is still pal.line and the brush is off.
    QPainterPath path;
    path.moveTo(r.left(), r.top());
    path.lineTo(r.right() - fold, r.top());
    path.lineTo(r.right(), r.top() + fold);
    path.lineTo(r.right(), r.bottom());
    path.lineTo(r.left(), r.bottom());
    path.closeSubpath();
    set(p, pal.line, pal.paper);
    p.drawPath(path);
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(poly({{r.right() - fold, r.top()}, {r.right() - fold, r.top() + fold},
                         {r.right(), r.top() + fold}}));
}

// The ring in the paper colour keeps the disc apart from what the glyph has drawn beneath it.
void badge(QPainter &p, QPointF c, qreal r, const QColor &fill, const Palette &pal)
{
    set(p, pal.paper, fill, 1.5);
    p.drawEllipse(c, r, r);
}

void plus(QPainter &p, QPointF c, qreal s, const QColor &col, qreal w = 2.0)
{
    line(p, col, {c.x() - s, c.y()}, {c.x() + s, c.y()}, w);
    line(p, col, {c.x(), c.y() - s}, {c.x(), c.y() + s}, w);
}

// angleDeg is the direction the arrow points to, with y downwards: 0 is right, 90 down, -90 up.
// For tip (21, 12), angle 0 and size 3.6 the arms end at (17.4, 15.6) and (17.4, 8.4).
void arrowHead(QPainter &p, const QColor &c, QPointF tip, qreal angleDeg, qreal size = 4)
{
    const qreal a = qDegreesToRadians(angleDeg);
    const QPointF back(std::cos(a), std::sin(a));
    const QPointF side(-back.y(), back.x());
    p.setPen(pen(c));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(poly({tip - back * size + side * size, tip, tip - back * size - side * size}));
}

void text(QPainter &p, const QRectF &r, const QString &s, const QColor &c, qreal size,
          bool bold = true)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    // Font pixel sizes are whole numbers, so the text is set ten times too large and the painter
    // scaled by 0.1: size 8.5 becomes 85 pixels instead of being rounded. The lower bound is there
    // because Qt rejects sizes of 0 or less.
    f.setPixelSize(qMax(1, int(std::lround(size * 10))));
    f.setBold(bold);
    p.save();
    p.setFont(f);
    p.setPen(c);
    const QPointF centre = r.center();
    p.translate(centre);
    p.scale(0.1, 0.1);
    // This is r enlarged ten times and centred on the translated origin, so AlignCenter puts the
    // text in the middle of r.
    p.drawText(QRectF(-r.width() * 5, -r.height() * 5, r.width() * 10, r.height() * 10),
               Qt::AlignCenter, s);
    p.restore();
}

// Painted from back to front: the body covers the lower edge of the upper sheet, and the front
// sheet, from y 14 to 21, covers the lower part of the body.
void printer(QPainter &p, const Palette &pal)
{
    set(p, pal.line, pal.paper);
    p.drawRect(QRectF(7, 3, 10, 6));
    set(p, pal.line, pal.soft);
    p.drawRoundedRect(QRectF(3, 9, 18, 8), 2, 2);
    set(p, pal.line, pal.paper);
    p.drawRect(QRectF(7, 14, 10, 7));
    line(p, pal.line, {9.5, 17}, {14.5, 17}, 1.5);
    set(p, QColor(), pal.accent);
    p.drawEllipse(QPointF(17.5, 12), 1.2, 1.2);
}

void gear(QPainter &p, QPointF c, qreal r, const QColor &fill, const Palette &pal)
{
    QPainterPath path;
    const int teeth = 8;
    for (int i = 0; i < teeth * 2; ++i) {
        const qreal a = M_PI * i / teeth;
        const qreal rr = (i % 2 == 0) ? r : r * 0.72;
        // Sixteen flats, 22.5 degrees apart, alternate between r for the teeth and 0.72 r for the
        // gaps. A flat spans about 20.5 degrees, so the line to the next one bridges the remaining
        // 2 degrees as a steep flank.
        const qreal a0 = a - M_PI / (teeth * 2.2), a1 = a + M_PI / (teeth * 2.2);
        const QPointF p0 = c + QPointF(std::cos(a0), std::sin(a0)) * rr;
        const QPointF p1 = c + QPointF(std::cos(a1), std::sin(a1)) * rr;
        if (i == 0)
            path.moveTo(p0);
        else
            path.lineTo(p0);
        path.lineTo(p1);
    }
    path.closeSubpath();
    set(p, pal.line, fill, 1.3);
    p.drawPath(path);
    set(p, pal.line, pal.paper, 1.2);
    // The hub is a disc in the paper colour, not a hole, so nothing beneath the gear shows
    // through.
    p.drawEllipse(c, r * 0.3, r * 0.3);
}

void folder(QPainter &p, const Palette &pal, QRectF r, const QColor &fill)
{
    QPainterPath path;
    // The tab takes the left 38 percent of the width, then slopes down by 2.5 units. The heights
    // are fixed, so r must be more than 7.5 units high for the crease to fall inside.
    path.moveTo(r.left(), r.top() + 2);
    path.lineTo(r.left() + r.width() * 0.38, r.top() + 2);
    path.lineTo(r.left() + r.width() * 0.48, r.top() + 4.5);
    path.lineTo(r.right(), r.top() + 4.5);
    path.lineTo(r.right(), r.bottom());
    path.lineTo(r.left(), r.bottom());
    path.closeSubpath();
    set(p, pal.line, fill);
    p.drawPath(path);
    line(p, pal.line, {r.left(), r.top() + 7.5}, {r.right(), r.top() + 7.5}, 1.5);
}

void box(QPainter &p, const Palette &pal, QRectF r)
{
    set(p, pal.line, pal.soft);
    p.drawRect(r);
    // The seam lies at 30 percent of the height and the strip above it ends there: with top 9 and
    // height 11 the seam is at 12.3 and the strip runs from 9.8 to 12.3.
    line(p, pal.line, {r.left(), r.top() + r.height() * 0.3}, {r.right(), r.top() + r.height() * 0.3},
         1.5);
    set(p, QColor(), pal.accent);
    p.drawRect(QRectF(r.center().x() - 1.5, r.top() + 0.8, 3, r.height() * 0.3 - 0.8));
}

void person(QPainter &p, QPointF head, qreal r, const QColor &outline, const QBrush &fill, qreal w = 2)
{
    set(p, outline, fill, w);
    p.drawEllipse(head, r, r);
    QPainterPath body;
    const qreal top = head.y() + r + 1.5;
    body.moveTo(head.x() - r * 2, top + r * 2.4);
    // Both control points sit at top, so the curve peaks at top + 0.6 r. With head y 6.5 and r 3,
    // top is 11, the shoulders peak at 12.8 and the base is at 18.2.
    body.cubicTo(head.x() - r * 2, top, head.x() + r * 2, top, head.x() + r * 2, top + r * 2.4);
    body.closeSubpath();
    p.drawPath(body);
}

void coin(QPainter &p, const Palette &pal, QPointF c, qreal rx, qreal ry)
{
    set(p, pal.line, pal.gold, 1.5);
    p.drawEllipse(c, rx, ry);
}

const QHash<QString, Fn> &table()
{
    // The lambda runs once, on the first call, and the map stays const after that. The keys are
    // the names draw looks up: after a rename, the old name draws nothing and reports no error.
    static const QHash<QString, Fn> t = [] {
        QHash<QString, Fn> g;
        // Toolbar commands.
        g["Nuovo"] = [](QPainter &p, const Palette &pal) {
            document(p, pal, {4, 2, 13, 18});
            line(p, pal.line, {7, 9}, {12, 9}, 1.5);
            line(p, pal.line, {7, 12.5}, {11, 12.5}, 1.5);
            badge(p, {17, 17}, 5.5, pal.accent, pal);
            plus(p, {17, 17}, 2.6, pal.onAccent);
        };
        g["Modifica"] = [](QPainter &p, const Palette &pal) {
            line(p, pal.accent, {4, 21}, {13, 21});
            p.save();
            // The shape is laid out along the x axis and turned by -45 degrees, which puts its
            // point (-11.5, 0) at about (4.4, 19.6), close to the line drawn first. Without save
            // and restore the turn would carry over into steps added later.
            p.translate(12.5, 11.5);
            p.rotate(-45);
            set(p, pal.line, pal.soft);
            p.drawRect(QRectF(-7, -3, 13, 6));
            set(p, pal.line, pal.warm);
            p.drawRoundedRect(QRectF(6, -3, 3.5, 6), 1, 1);
            set(p, pal.line, pal.paper);
            p.drawPolygon(poly({{-7, -3}, {-11.5, 0}, {-7, 3}}));
            p.restore();
        };
        g["Annulla"] = [](QPainter &p, const Palette &pal) {
            QPainterPath path;
            // The path starts at the arrow tip (5, 9), which is also the middle point of the
            // chevron below, so both have to move together.
            path.moveTo(5, 9);
            path.lineTo(14, 9);
            path.cubicTo(18, 9, 20, 11.5, 20, 14.5);
            path.cubicTo(20, 17.5, 18, 20, 14, 20);
            path.lineTo(9, 20);
            p.setPen(pen(pal.warm, 2.4));
            p.setBrush(Qt::NoBrush);
            p.drawPath(path);
            p.setPen(pen(pal.warm, 2.4));
            p.drawPolyline(poly({{9.5, 4.5}, {5, 9}, {9.5, 13.5}}));
        };
        g["Salva"] = [](QPainter &p, const Palette &pal) {
            QPainterPath body;
            body.moveTo(4, 5);
            body.quadTo(4, 4, 5, 4);
            body.lineTo(17, 4);
            body.lineTo(20, 7);
            body.lineTo(20, 19);
            body.quadTo(20, 20, 19, 20);
            body.lineTo(5, 20);
            body.quadTo(4, 20, 4, 19);
            body.closeSubpath();
            set(p, pal.line, pal.line);
            p.drawPath(body);
            set(p, QColor(), pal.soft);
            p.drawRect(QRectF(8, 4.5, 8, 5));
            set(p, QColor(), pal.line);
            p.drawRect(QRectF(13, 5.5, 2, 3));
            set(p, QColor(), pal.paper);
            p.drawRoundedRect(QRectF(7, 12, 10, 7), 1, 1);
            line(p, pal.accent, {9, 14.5}, {15, 14.5}, 1.3);
            line(p, pal.accent, {9, 16.8}, {13.5, 16.8}, 1.3);
        };
        g["Elimina"] = [](QPainter &p, const Palette &pal) {
            set(p, pal.danger, pal.paper);
            p.drawRoundedRect(QRectF(9.5, 3, 5, 3), 1, 1);
            p.drawPolygon(poly({{6, 7}, {7.5, 20.5}, {16.5, 20.5}, {18, 7}}));
            line(p, pal.danger, {4, 7}, {20, 7});
            line(p, pal.danger, {10, 10.5}, {10.4, 17.5}, 1.6);
            line(p, pal.danger, {14, 10.5}, {13.6, 17.5}, 1.6);
        };
        g["Stampa"] = printer;
        g["Primo"] = [](QPainter &p, const Palette &pal) {
            // Mirror image of Ultimo about x = 12: an x here is 24 minus the one there. Precedente
            // and Successivo are paired in the same way.
            line(p, pal.line, {6.5, 6}, {6.5, 18}, 2.4);
            set(p, pal.line, pal.line);
            p.drawPolygon(poly({{18, 6}, {10, 12}, {18, 18}}));
        };
        g["Precedente"] = [](QPainter &p, const Palette &pal) {
            set(p, pal.line, pal.line);
            p.drawPolygon(poly({{16, 6}, {8, 12}, {16, 18}}));
        };
        g["Successivo"] = [](QPainter &p, const Palette &pal) {
            set(p, pal.line, pal.line);
            p.drawPolygon(poly({{8, 6}, {16, 12}, {8, 18}}));
        };
        g["Ultimo"] = [](QPainter &p, const Palette &pal) {
            line(p, pal.line, {17.5, 6}, {17.5, 18}, 2.4);
            set(p, pal.line, pal.line);
            p.drawPolygon(poly({{6, 6}, {14, 12}, {6, 18}}));
        };
        g["Aiuto"] = [](QPainter &p, const Palette &pal) {
            set(p, QColor(), pal.accent);
            p.drawEllipse(QPointF(12, 12), 9.5, 9.5);
            QPainterPath q;
            q.moveTo(8.8, 9.3);
            q.cubicTo(8.8, 7, 10.4, 5.8, 12.2, 5.8);
            q.cubicTo(14.2, 5.8, 15.5, 7.1, 15.5, 8.9);
            q.cubicTo(15.5, 11.2, 12.3, 11.6, 12.3, 14.2);
            // The curve is an open path, and drawPath would fill it if the brush were still set,
            // so the brush is switched off first.
            p.setPen(pen(pal.onAccent, 2.4));
            p.setBrush(Qt::NoBrush);
            p.drawPath(q);
            set(p, QColor(), pal.onAccent);
            p.drawEllipse(QPointF(12.3, 17.8), 1.5, 1.5);
        };
        g["Chiudi"] = [](QPainter &p, const Palette &pal) {
            set(p, pal.line, pal.soft);
            p.drawRect(QRectF(4, 3, 10, 18));
            set(p, QColor(), pal.line);
            p.drawEllipse(QPointF(11.3, 12.5), 1.1, 1.1);
            line(p, pal.warm, {12, 12}, {21, 12}, 2.4);
            arrowHead(p, pal.warm, {21, 12}, 0, 3.6);
        };
        g["Combo"] = [](QPainter &p, const Palette &pal) {
            set(p, QColor(), pal.line);
            for (qreal x : {6.0, 12.0, 18.0})
                p.drawEllipse(QPointF(x, 12.5), 2.1, 2.1);
        };
        g["Apri"] = [](QPainter &p, const Palette &pal) {
            QPainterPath back;
            back.moveTo(3, 19);
            back.lineTo(3, 5);
            back.lineTo(9, 5);
            back.lineTo(11, 7.5);
            back.lineTo(18, 7.5);
            // The path is not closed, so no outline is drawn back to the start, though the fill
            // still closes it; the polygon drawn next covers that edge.
            back.lineTo(18, 10.5);
            set(p, pal.line, pal.paper);
            p.drawPath(back);
            set(p, pal.line, pal.soft);
            p.drawPolygon(poly({{3, 19.5}, {6.5, 10.5}, {21.5, 10.5}, {18, 19.5}}));
        };
        g["Inserisci"] = [](QPainter &p, const Palette &pal) {
            set(p, QColor(), pal.accent);
            p.drawEllipse(QPointF(12, 12), 9.5, 9.5);
            plus(p, {12, 12}, 5, pal.onAccent, 2.6);
        };
        g["Rimuovi"] = [](QPainter &p, const Palette &pal) {
            set(p, QColor(), pal.danger);
            p.drawEllipse(QPointF(12, 12), 9.5, 9.5);
            line(p, pal.onAccent, {7, 12}, {17, 12}, 2.6);
        };
        g["Proprieta"] = [](QPainter &p, const Palette &pal) {
            const qreal ys[] = {6, 12, 18};
            const qreal knobs[] = {8.5, 15.5, 11};
            for (int i = 0; i < 3; ++i) {
                // The rail is drawn before its knob so that the knob's fill hides the part beneath
                // it.
                line(p, pal.line, {3.5, ys[i]}, {20.5, ys[i]});
                set(p, pal.line, i == 1 ? pal.accent : pal.paper);
                p.drawEllipse(QPointF(knobs[i], ys[i]), 2.6, 2.6);
            }
        };
        g["Macro"] = [](QPainter &p, const Palette &pal) {
            p.setBrush(Qt::NoBrush);
            p.setPen(pen(pal.line));
            p.drawPolyline(poly({{3.5, 16.5}, {12, 21}, {20.5, 16.5}}));
            p.drawPolyline(poly({{3.5, 12.5}, {12, 17}, {20.5, 12.5}}));
            set(p, pal.line, pal.accent);
            p.drawPolygon(poly({{12, 3.5}, {20.5, 8.2}, {12, 13}, {3.5, 8.2}}));
        };
        g["Invia"] = [](QPainter &p, const Palette &pal) {
            set(p, pal.line, pal.soft);
            p.drawPolygon(poly({{2.5, 11}, {21.5, 3}, {14.5, 21}, {11, 13.5}}));
            line(p, pal.line, {11, 13.5}, {21.5, 3});
            set(p, pal.line, pal.accent);
            p.drawPolygon(poly({{11, 13.5}, {11.5, 19}, {13.2, 17.6}}));
        };
        g["Inventario"] = [](QPainter &p, const Palette &pal) {
            set(p, pal.line, pal.paper);
            p.drawRoundedRect(QRectF(4.5, 4, 15, 17.5), 2, 2);
            set(p, pal.line, pal.soft);
            p.drawRoundedRect(QRectF(8.5, 2.5, 7, 3.5), 1, 1);
            // The tick and the rule beside it are both placed relative to y, so another row needs
            // just one more value.
            for (qreal y : {10.5, 16.0}) {
                p.setPen(pen(pal.accent, 1.8));
                p.setBrush(Qt::NoBrush);
                p.drawPolyline(poly({{7.2, y}, {8.6, y + 1.5}, {11, y - 1.3}}));
                line(p, pal.line, {13, y}, {17, y}, 1.6);
            }
        };
        g["Scan"] = [](QPainter &p, const Palette &pal) {
            set(p, pal.line, pal.paper);
            p.drawRect(QRectF(7, 3, 10, 9));
            line(p, pal.line, {9.5, 6}, {14.5, 6}, 1.3);
            line(p, pal.line, {9.5, 8.5}, {13, 8.5}, 1.3);
            set(p, pal.line, pal.soft);
            // Begins at 11.5, half a unit above the lower end of the sheet, so it has to be drawn
            // later to hide that edge.
            p.drawRoundedRect(QRectF(2.5, 11.5, 19, 8.5), 2, 2);
            line(p, pal.accent, {5, 15}, {19, 15}, 2.2);
            set(p, QColor(), pal.line);
            p.drawEllipse(QPointF(18, 17.8), 0.9, 0.9);
        };
        g["Cerca"] = [](QPainter &p, const Palette &pal) {
            set(p, pal.line, pal.soft, 2.2);
            p.drawEllipse(QPointF(10, 10), 6, 6);
            // At 45 degrees a radius of 6 around (10, 10) reaches about 14.24, so a start at 14.6
            // lies within the 2.2 wide outline and leaves no gap.
            line(p, pal.line, {14.6, 14.6}, {20, 20}, 3.4);
            p.setPen(pen(pal.paper, 1.5));
            p.setBrush(Qt::NoBrush);
            // QPainter counts arc angles in sixteenths of a degree, anticlockwise from three
            // o'clock, so this highlight runs from 100 to 170 degrees, at the upper left.
            p.drawArc(QRectF(6.5, 6.5, 7, 7), 100 * 16, 70 * 16);
        };

        // Window and menu icons.
        g["ImpostaPagina"] = [](QPainter &p, const Palette &pal) {
            printer(p, pal);
            set(p, QColor(), pal.paper);
            // The disc blanks out the printer first; without it, printer lines would show between
            // the teeth of the gear.
            p.drawEllipse(QPointF(17.5, 17.5), 6.5, 6.5);
            gear(p, {17.5, 17.5}, 6, pal.accent, pal);
        };
        g["Anagrafiche"] = [](QPainter &p, const Palette &pal) {
            person(p, {15.5, 6.5}, 3, pal.line, pal.paper, 1.6);
            person(p, {9, 9}, 3.4, pal.line, pal.soft, 1.8);
        };
        g["Classi"] = [](QPainter &p, const Palette &pal) {
            set(p, pal.line, pal.soft);
            p.drawPolygon(poly({{3, 4}, {12, 4}, {21, 13}, {13, 21}, {3, 11}}));
            set(p, pal.line, pal.paper, 1.5);
            p.drawEllipse(QPointF(7.8, 8.8), 1.8, 1.8);
        };
        g["VociDiListino"] = [](QPainter &p, const Palette &pal) {
            document(p, pal, {4, 2, 16, 20});
            for (qreal y : {8.0, 12.0, 16.0}) {
                set(p, QColor(), pal.accent);
                p.drawEllipse(QPointF(7.5, y), 1.3, 1.3);
                line(p, pal.line, {10, y}, {16.5, y}, 1.5);
            }
            badge(p, {18, 17.5}, 5, pal.gold, pal);
            // The text rectangle is centred on (18, 17.5), the centre of the badge, so the two
            // must be moved together.
            text(p, {13, 12.5, 10, 10}, QString::fromUtf8("€"), pal.onAccent, 7);
        };
        g["AliquoteIVA"] = [](QPainter &p, const Palette &pal) {
            set(p, QColor(), pal.accent);
            p.drawRoundedRect(QRectF(2.5, 2.5, 19, 19), 5, 5);
            line(p, pal.onAccent, {16, 7}, {8, 17}, 2.2);
            set(p, pal.onAccent, Qt::NoBrush, 1.8);
            p.drawEllipse(QPointF(8.3, 8.3), 2.1, 2.1);
            p.drawEllipse(QPointF(15.7, 15.7), 2.1, 2.1);
        };
        g["Comuni"] = [](QPainter &p, const Palette &pal) {
            QPainterPath pin;
            pin.moveTo(12, 21.5);
            pin.cubicTo(8, 16.5, 5, 13, 5, 9.5);
            pin.cubicTo(5, 5.4, 8.2, 2.5, 12, 2.5);
            pin.cubicTo(15.8, 2.5, 19, 5.4, 19, 9.5);
            // The last curve ends at the starting point, so the outline meets there without
            // closeSubpath; the right side mirrors the left about x = 12.
            pin.cubicTo(19, 13, 16, 16.5, 12, 21.5);
            set(p, pal.line, pal.accent, 1.6);
            p.drawPath(pin);
            set(p, QColor(), pal.onAccent);
            p.drawEllipse(QPointF(12, 9.5), 2.7, 2.7);
        };
        g["Titoli"] = [](QPainter &p, const Palette &pal) {
            set(p, pal.line, pal.paper);
            p.drawRoundedRect(QRectF(2, 5, 20, 14), 2, 2);
            person(p, {7.5, 9.6}, 2.1, QColor(), pal.accent);
            line(p, pal.line, {12.5, 10}, {18.5, 10}, 1.6);
            line(p, pal.line, {12.5, 14}, {16.5, 14}, 1.6);
        };
        g["UnitaDiMisura"] = [](QPainter &p, const Palette &pal) {
            p.save();
            p.translate(12, 12);
            p.rotate(-45);
            set(p, pal.line, pal.soft);
            p.drawRoundedRect(QRectF(-10.5, -4, 21, 8), 1.2, 1.2);
            for (int i = 0; i < 6; ++i) {
                // Marks stand at -7.5, -4.5 and so on up to 7.5 along the unrotated x axis; those
                // with an even i are long, the others short.
                const qreal x = -7.5 + i * 3;
                line(p, pal.line, {x, -4}, {x, i % 2 ? -1.5 : 0.2}, 1.3);
            }
            p.restore();
        };
        g["CartellaClinica"] = [](QPainter &p, const Palette &pal) {
            set(p, pal.line, pal.paper);
            p.drawRoundedRect(QRectF(4, 3.5, 16, 18.5), 2, 2);
            set(p, pal.line, pal.soft, 1.6);
            p.drawRoundedRect(QRectF(8.5, 2, 7, 3.5), 1, 1);
            set(p, pal.accent, pal.paper, 1.5);
            p.drawPath(toothPath({7, 8, 10, 11}));
        };
        g["PrescrizioneMedica"] = [](QPainter &p, const Palette &pal) {
            document(p, pal, {4, 2, 16, 20});
            text(p, {4, 5, 14, 11}, QStringLiteral("Rx"), pal.accent, 8.5);
            line(p, pal.line, {7, 17}, {16, 17}, 1.5);
        };
        g["Movimentazione"] = [](QPainter &p, const Palette &pal) {
            box(p, pal, {2.5, 9, 11, 11});
            line(p, pal.accent, {17, 14}, {17, 3.5}, 2.2);
            arrowHead(p, pal.accent, {17, 3.5}, -90, 3);
            line(p, pal.warm, {21, 9}, {21, 20.5}, 2.2);
            arrowHead(p, pal.warm, {21, 20.5}, 90, 3);
        };
        g["SituazioneScorte"] = [](QPainter &p, const Palette &pal) {
            box(p, pal, {2.5, 3.5, 13, 12});
            set(p, pal.paper, pal.warm, 1.4);
            p.drawPolygon(poly({{17, 10.5}, {23, 21.5}, {11, 21.5}}));
            line(p, pal.onAccent, {17, 14}, {17, 17.5}, 1.8);
            set(p, QColor(), pal.onAccent);
            p.drawEllipse(QPointF(17, 19.7), 0.9, 0.9);
        };
        g["DocumentiFiscali"] = [](QPainter &p, const Palette &pal) {
            QPainterPath path;
            path.moveTo(5, 2.5);
            path.lineTo(19, 2.5);
            path.lineTo(19, 21);
            // Seven steps of 2 units lead from x 19 to x 5, with y switching between 19.2 and 21.
            // The last point is (5, 19.2), right under the start, so closeSubpath draws the left
            // side; a different width needs a different number of steps.
            for (int i = 0; i < 7; ++i)
                path.lineTo(19 - 2 * (i + 1), (i % 2 == 0) ? 19.2 : 21);
            path.closeSubpath();
            set(p, pal.line, pal.paper);
            p.drawPath(path);
            line(p, pal.line, {8, 7}, {16, 7}, 1.5);
            line(p, pal.line, {8, 10.5}, {14, 10.5}, 1.5);
            line(p, pal.accent, {11, 15}, {16, 15}, 2);
        };
        g["MovimentiCassa"] = [](QPainter &p, const Palette &pal) {
            set(p, pal.line, pal.soft, 1.6);
            p.drawRoundedRect(QRectF(2, 4.5, 17, 10), 1.5, 1.5);
            set(p, pal.line, pal.paper, 1.4);
            p.drawEllipse(QPointF(10.5, 9.5), 2.5, 2.5);
            coin(p, pal, {17, 18.5}, 4.8, 2.2);
            coin(p, pal, {17, 16}, 4.8, 2.2);
        };
        g["Agenda"] = [](QPainter &p, const Palette &pal) {
            set(p, pal.line, pal.paper);
            p.drawRoundedRect(QRectF(3, 5, 18, 16), 2, 2);
            set(p, pal.line, pal.accent);
            p.drawRoundedRect(QRectF(3, 5, 18, 5), 2, 2);
            line(p, pal.line, {8, 2.8}, {8, 7});
            line(p, pal.line, {16, 2.8}, {16, 7});
            set(p, QColor(), pal.line);
            // Cells start at x 6.3, 10.7 and 15.1 and at y 12.5 and 16.5, which keeps them below
            // the band and inside the page.
            for (int r = 0; r < 2; ++r)
                for (int c = 0; c < 3; ++c)
                    p.drawRect(QRectF(6.3 + c * 4.4, 12.5 + r * 4, 2.4, 2.2));
        };
        g["EMailer"] = [](QPainter &p, const Palette &pal) {
            set(p, pal.line, pal.soft);
            p.drawRoundedRect(QRectF(2.5, 5.5, 19, 13.5), 1.5, 1.5);
            p.setBrush(Qt::NoBrush);
            p.drawPolyline(poly({{3, 6.5}, {12, 13.5}, {21, 6.5}}));
        };
        g["Rubrica"] = [](QPainter &p, const Palette &pal) {
            set(p, pal.line, pal.accent);
            p.drawRoundedRect(QRectF(4.5, 2.5, 15, 19), 2, 2);
            line(p, pal.onAccent, {8, 3.5}, {8, 20.5}, 1.3);
            person(p, {14, 9.5}, 2.3, QColor(), pal.onAccent);
            set(p, pal.line, pal.paper, 1.2);
            for (qreal y : {6.0, 11.0, 16.0})
                p.drawRect(QRectF(19.5, y, 2, 3));
        };
        g["Statistiche"] = [](QPainter &p, const Palette &pal) {
            p.setPen(pen(pal.line));
            p.setBrush(Qt::NoBrush);
            p.drawPolyline(poly({{3.5, 3}, {3.5, 20.5}, {21, 20.5}}));
            set(p, QColor(), pal.accent);
            // In the three bars y plus height is 19, so they stand on one line just above the axis
            // at 20.5.
            p.drawRect(QRectF(6.5, 12, 3.5, 7));
            set(p, QColor(), pal.line);
            p.drawRect(QRectF(11.5, 7, 3.5, 12));
            set(p, QColor(), pal.warm);
            p.drawRect(QRectF(16.5, 10, 3.5, 9));
        };
        g["Azienda"] = [](QPainter &p, const Palette &pal) {
            set(p, pal.line, pal.paper);
            p.drawRect(QRectF(3.5, 9, 17, 12));
            p.drawPolygon(poly({{2.5, 9.5}, {12, 3}, {21.5, 9.5}}));
            set(p, QColor(), pal.accent);
            p.drawRect(QRectF(10.7, 10.5, 2.6, 7));
            p.drawRect(QRectF(8.5, 12.7, 7, 2.6));
            set(p, pal.line, pal.soft, 1.4);
            p.drawRect(QRectF(5.5, 16, 3, 5));
        };
        g["Internet"] = [](QPainter &p, const Palette &pal) {
            set(p, pal.line, pal.soft);
            p.drawEllipse(QPointF(12, 12), 9.5, 9.5);
            p.setBrush(Qt::NoBrush);
            p.setPen(pen(pal.line, 1.5));
            p.drawEllipse(QPointF(12, 12), 4, 9.5);
            p.drawLine(QPointF(2.5, 12), QPointF(21.5, 12));
            // At 5 units from the centre, a circle of radius 9.5 reaches about 8.08 to either
            // side, so ends at 4.2 and 19.8 stay just inside the outline.
            p.drawLine(QPointF(4.2, 7), QPointF(19.8, 7));
            p.drawLine(QPointF(4.2, 17), QPointF(19.8, 17));
        };
        g["Percorsi"] = [](QPainter &p, const Palette &pal) {
            folder(p, pal, {2.5, 3.5, 19, 16.5}, pal.soft);
            // The shaft stops half a unit before the tip at x 17, so its wider round cap ends at
            // 17.7 and does not poke out of the arrow head.
            line(p, pal.accent, {7, 15}, {16.5, 15}, 2.4);
            arrowHead(p, pal.accent, {17, 15}, 0, 3.2);
        };
        g["Progressivi"] = [](QPainter &p, const Palette &pal) {
            set(p, pal.line, pal.accent, 1.5);
            p.drawRoundedRect(QRectF(1.5, 5.5, 21, 13), 3, 3);
            text(p, {1.5, 5.5, 21, 13}, QStringLiteral("123"), pal.onAccent, 8.5);
        };
        g["GuidaInLinea"] = [](QPainter &p, const Palette &pal) {
            const QRectF ring(5, 5, 14, 14);
            p.setBrush(Qt::NoBrush);
            // A pen of width 5.5 on a radius of 7 paints a band from 4.25 to 9.75, which the two
            // thin circles then edge. The caps must be flat: round ones would add about 22 degrees
            // at both ends of an arc and close the 40 degree gaps.
            p.setPen(QPen(pal.paper, 5.5, Qt::SolidLine, Qt::FlatCap));
            p.drawEllipse(ring);
            p.setPen(QPen(pal.danger, 5.5, Qt::SolidLine, Qt::FlatCap));
            for (int a : {20, 110, 200, 290})
                p.drawArc(ring, a * 16, 50 * 16);
            p.setPen(pen(pal.line, 1.3));
            p.drawEllipse(QPointF(12, 12), 9.7, 9.7);
            p.drawEllipse(QPointF(12, 12), 4.3, 4.3);
        };
        g["Sommario"] = [](QPainter &p, const Palette &pal) {
            set(p, pal.line, pal.paper, 1.6);
            p.drawPolygon(poly({{2, 5.5}, {12, 7.5}, {12, 20.5}, {2, 18.5}}));
            p.drawPolygon(poly({{22, 5.5}, {12, 7.5}, {12, 20.5}, {22, 18.5}}));
            for (qreal d : {0.0, 3.5, 7.0}) {
                // The rules slope by 1 in 5, like the page edges, which fall 2 units over 10.
                line(p, pal.accent, {4.5, 10 + d}, {9.5, 11 + d}, 1.3);
                line(p, pal.line, {14.5, 11 + d}, {19.5, 10 + d}, 1.3);
            }
        };
        g["LiveUpdate"] = [](QPainter &p, const Palette &pal) {
            const QRectF r(4.5, 4.5, 15, 15);
            p.setBrush(Qt::NoBrush);
            p.setPen(pen(pal.accent, 2.4));
            p.drawArc(r, 20 * 16, 150 * 16);
            p.setPen(pen(pal.line, 2.4));
            p.drawArc(r, 200 * 16, 150 * 16);
            // Gives the point on the arc of radius 7.5 for a QPainter angle; the sine is
            // subtracted because these angles run anticlockwise while y grows downwards. at(170)
            // is about (4.6, 10.7).
            auto at = [&](qreal deg) {
                const qreal a = qDegreesToRadians(deg);
                return QPointF(12 + 7.5 * std::cos(a), 12 - 7.5 * std::sin(a));
            };
            p.setPen(pen(pal.accent, 2.4));
            // Both offsets lie above the arc end, so the head points down, the way the
            // anticlockwise arc is going; the one at 350 degrees points up.
            p.drawPolyline(poly({at(170) + QPointF(-3, -2.5), at(170), at(170) + QPointF(3, -2.2)}));
            p.setPen(pen(pal.line, 2.4));
            p.drawPolyline(poly({at(350) + QPointF(3, 2.5), at(350), at(350) + QPointF(-3, 2.2)}));
        };
        g["Acconto"] = [](QPainter &p, const Palette &pal) {
            coin(p, pal, {10, 18}, 7, 3);
            coin(p, pal, {10, 14.5}, 7, 3);
            coin(p, pal, {10, 11}, 7, 3);
            badge(p, {18, 7}, 4.8, pal.accent, pal);
            plus(p, {18, 7}, 2.3, pal.onAccent, 1.8);
        };
        g["Cartella"] = [](QPainter &p, const Palette &pal) {
            folder(p, pal, {2.5, 3.5, 19, 16.5}, pal.soft);
        };
        g["Appuntamento"] = [](QPainter &p, const Palette &pal) {
            set(p, pal.line, pal.paper);
            p.drawEllipse(QPointF(12, 12), 9, 9);
            line(p, pal.accent, {12, 12}, {12, 6.5}, 2);
            line(p, pal.accent, {12, 12}, {16, 14}, 2);
            set(p, QColor(), pal.line);
            // Drawn last so that the hub covers the point where the hands meet.
            p.drawEllipse(QPointF(12, 12), 1.2, 1.2);
        };
        return g;
    }();
    return t;
}

} // namespace

bool has(const QString &name)
{
    return table().contains(name);
}

QStringList names()
{
    QStringList n = table().keys();
    // QHash returns its keys in no fixed order; sorting gives callers a repeatable list.
    n.sort();
    return n;
}

void draw(QPainter &p, const QString &name, const QRectF &box, const Palette &pal)
{
    // A name that is not in the table leaves the painter untouched and gives no error; has can
    // tell beforehand.
    const auto it = table().constFind(name);
    if (it == table().constEnd())
        return;
    // save and restore shield the caller from the hints, transform, pen and brush that the drawing
    // changes.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Translate has to precede scale, or the offset would be scaled too: for a box at (10, 10) of
    // 48 by 48, grid point (12, 12) lands on (34, 34). Width and height scale separately, so a box
    // that is not square stretches the glyph.
    p.translate(box.topLeft());
    p.scale(box.width() / 24.0, box.height() / 24.0);
    it.value()(p, pal);
    p.restore();
}

QPainterPath toothPath(const QRectF &r)
{
    // Coordinates are fractions of r: for the rectangle (7, 8, 10, 11) used above, P(0.5, 0.13) is
    // (12, 9.43).
    auto P = [&](qreal x, qreal y) { return QPointF(r.left() + x * r.width(), r.top() + y * r.height()); };
    QPainterPath t;
    // Runs from the dip at the top down the left side, round one root, up to the fork at 0.68 and
    // back along the right. The right side repeats the left in reverse order with x replaced by 1
    // - x, so an edit on one side needs its counterpart on the other.
    t.moveTo(P(0.5, 0.13));
    t.cubicTo(P(0.36, 0.01), P(0.10, 0.0), P(0.07, 0.22));
    t.cubicTo(P(0.04, 0.40), P(0.12, 0.54), P(0.18, 0.66));
    t.cubicTo(P(0.24, 0.80), P(0.23, 0.99), P(0.33, 0.99));
    t.cubicTo(P(0.43, 0.99), P(0.41, 0.73), P(0.5, 0.68));
    t.cubicTo(P(0.59, 0.73), P(0.57, 0.99), P(0.67, 0.99));
    t.cubicTo(P(0.77, 0.99), P(0.76, 0.80), P(0.82, 0.66));
    t.cubicTo(P(0.88, 0.54), P(0.96, 0.40), P(0.93, 0.22));
    t.cubicTo(P(0.90, 0.0), P(0.64, 0.01), P(0.5, 0.13));
    t.closeSubpath();
    return t;
}

} // namespace glyph
