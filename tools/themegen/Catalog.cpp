#include "Catalog.h"

#include "Glyphs.h"
#include "GifWriter.h"

#include <QDir>
#include <QFont>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <vector>

namespace theme {
namespace {

// The colour around the rounded button tiles; close to both window backgrounds, so the
// corners of a JPEG button melt into whatever it sits on.
const QColor kMatte(0xEE, 0xF3, 0xF7);
const QColor kInk(0x1F, 0x5F, 0x80);

QImage canvas(QSize size, bool transparent)
{
    QImage img(size, transparent ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    img.fill(transparent ? QColor(Qt::transparent) : kMatte);
    return img;
}

void antialias(QPainter &p)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
}

QFont font(int pixelSize, bool bold)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    return f;
}

// ---- image buttons ---------------------------------------------------------------------------

enum class State { Enabled, Disabled, Hover };

QImage button(QSize size, const QString &glyphName, State state)
{
    QImage img = canvas(size, false);
    QPainter p(&img);
    antialias(p);
    const qreal radius = size.height() * 0.22;
    const QRectF tile = QRectF(QPointF(0, 0), QSizeF(size)).adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient g(tile.topLeft(), tile.bottomLeft());
    QColor border;
    qreal borderWidth = 1.0;
    switch (state) {
    case State::Enabled:
        g.setColorAt(0, QColor(0xFF, 0xFF, 0xFF));
        g.setColorAt(1, QColor(0xE1, 0xEB, 0xF1));
        border = QColor(0xB2, 0xC6, 0xD3);
        break;
    case State::Disabled:
        g.setColorAt(0, QColor(0xF4, 0xF6, 0xF8));
        g.setColorAt(1, QColor(0xEA, 0xEE, 0xF1));
        border = QColor(0xD5, 0xDC, 0xE1);
        break;
    case State::Hover:
        g.setColorAt(0, QColor(0xFF, 0xFF, 0xFF));
        g.setColorAt(1, QColor(0xCF, 0xEC, 0xF4));
        border = QColor(0x2A, 0x9C, 0xC2);
        borderWidth = 2.0;
        break;
    }
    const QRectF inner = tile.adjusted(borderWidth / 2 - 0.5, borderWidth / 2 - 0.5,
                                       -(borderWidth / 2 - 0.5), -(borderWidth / 2 - 0.5));
    p.setPen(QPen(border, borderWidth));
    p.setBrush(g);
    p.drawRoundedRect(inner, radius, radius);
    if (state != State::Disabled) {
        // A thin highlight under the top edge gives the tile its slight relief.
        p.setPen(QPen(QColor(255, 255, 255, 200), 1));
        p.drawLine(QPointF(inner.left() + radius, inner.top() + borderWidth + 0.5),
                   QPointF(inner.right() - radius, inner.top() + borderWidth + 0.5));
    }
    const qreal side = std::round(size.height() * 0.66);
    const QRectF box((size.width() - side) / 2.0, (size.height() - side) / 2.0, side, side);
    const glyph::Palette pal = state == State::Enabled    ? glyph::enabled()
                               : state == State::Disabled ? glyph::disabled()
                                                          : glyph::hover();
    glyph::draw(p, glyphName, box, pal);
    return img;
}

// ---- icons -----------------------------------------------------------------------------------

QImage icon(const QString &glyphName, int side = 16)
{
    QImage img = canvas(QSize(side, side), true);
    QPainter p(&img);
    antialias(p);
    glyph::draw(p, glyphName, QRectF(0, 0, side, side), glyph::enabled());
    return img;
}

QImage linkCursor()
{
    QImage img = canvas(QSize(32, 32), true);
    QPainter p(&img);
    antialias(p);
    QPainterPath hand;
    hand.addRoundedRect(QRectF(7.5, 0.5, 5.5, 17), 2.75, 2.75);          // index finger
    hand.addRoundedRect(QRectF(12.5, 9, 5, 10), 2.5, 2.5);               // middle finger
    hand.addRoundedRect(QRectF(17, 10, 5, 10), 2.5, 2.5);                // ring finger
    hand.addRoundedRect(QRectF(21.5, 11.5, 4.5, 10), 2.25, 2.25);        // little finger
    hand.addRoundedRect(QRectF(7.5, 14, 18.5, 14), 5, 5);                // palm
    QPainterPath thumb;
    thumb.addRoundedRect(QRectF(-2.5, -2.5, 11, 5), 2.5, 2.5);
    QTransform t;
    t.translate(5.5, 18);
    t.rotate(50);
    hand = hand.united(t.map(thumb)).simplified();
    p.setPen(QPen(QColor(0x16, 0x3A, 0x4F), 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::white);
    p.drawPath(hand);
    p.setPen(QPen(QColor(0x9D, 0xB4, 0xC2), 1.0));
    p.drawLine(QPointF(13, 14.5), QPointF(13, 18));
    p.drawLine(QPointF(17.5, 15), QPointF(17.5, 19));
    p.drawLine(QPointF(22, 16), QPointF(22, 20));
    return img;
}

// ---- small step images -----------------------------------------------------------------------

QImage spin(QSize size, int direction) // 0 up, 1 down, 2 left, 3 right
{
    QImage img = canvas(size, true);
    QPainter p(&img);
    antialias(p);
    const QRectF r = QRectF(QPointF(0, 0), QSizeF(size)).adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, Qt::white);
    g.setColorAt(1, QColor(0xDC, 0xE9, 0xF0));
    p.setPen(QPen(QColor(0x9F, 0xB9, 0xC8), 1));
    p.setBrush(g);
    if (direction >= 2)
        p.drawEllipse(r);
    else
        p.drawRoundedRect(r, 3, 3);
    const QPointF c = r.center();
    const qreal s = std::min(size.width(), size.height()) * 0.22;
    QPolygonF tri;
    switch (direction) {
    case 0: tri << c + QPointF(-s * 1.4, s * 0.7) << c + QPointF(0, -s * 0.8) << c + QPointF(s * 1.4, s * 0.7); break;
    case 1: tri << c + QPointF(-s * 1.4, -s * 0.7) << c + QPointF(0, s * 0.8) << c + QPointF(s * 1.4, -s * 0.7); break;
    case 2: tri << c + QPointF(s * 0.6, -s * 1.3) << c + QPointF(-s * 0.9, 0) << c + QPointF(s * 0.6, s * 1.3); break;
    default: tri << c + QPointF(-s * 0.6, -s * 1.3) << c + QPointF(s * 0.9, 0) << c + QPointF(-s * 0.6, s * 1.3); break;
    }
    p.setPen(QPen(kInk, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(kInk);
    p.drawPolygon(tri);
    return img;
}

// ---- dental arches ---------------------------------------------------------------------------

struct ToothSpec {
    qreal width;  // along the arch, mm
    qreal depth;  // across the arch, mm
    int kind;     // 0 incisor, 1 canine, 2 premolar, 3 molar
};

QPainterPath toothOutline(const ToothSpec &t, qreal w, qreal d)
{
    QPainterPath path;
    switch (t.kind) {
    case 0: { // incisor: broad edge outside, narrowing to the cingulum inside
        path.moveTo(-w / 2, -d * 0.30);
        path.cubicTo(-w / 2, -d * 0.55, w / 2, -d * 0.55, w / 2, -d * 0.30);
        path.cubicTo(w / 2, d * 0.10, w * 0.22, d * 0.50, 0, d * 0.50);
        path.cubicTo(-w * 0.22, d * 0.50, -w / 2, d * 0.10, -w / 2, -d * 0.30);
        break;
    }
    case 1: { // canine: a rounded diamond
        path.moveTo(0, -d / 2);
        path.cubicTo(w * 0.40, -d * 0.45, w / 2, -d * 0.10, w / 2, 0);
        path.cubicTo(w / 2, d * 0.25, w * 0.25, d / 2, 0, d / 2);
        path.cubicTo(-w * 0.25, d / 2, -w / 2, d * 0.25, -w / 2, 0);
        path.cubicTo(-w / 2, -d * 0.10, -w * 0.40, -d * 0.45, 0, -d / 2);
        break;
    }
    case 2:
        path.addRoundedRect(QRectF(-w / 2, -d / 2, w, d), w * 0.48, d * 0.40);
        break;
    default:
        path.addRoundedRect(QRectF(-w / 2, -d / 2, w, d), w * 0.34, d * 0.32);
        break;
    }
    return path;
}

void toothDetail(QPainter &p, const ToothSpec &t, qreal w, qreal d)
{
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0xA3, 0xBF, 0xCE), 1.1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    switch (t.kind) {
    case 0:
        p.drawLine(QPointF(-w * 0.30, -d * 0.28), QPointF(w * 0.30, -d * 0.28));
        break;
    case 1:
        p.drawLine(QPointF(-w * 0.22, -d * 0.05), QPointF(0, -d * 0.28));
        p.drawLine(QPointF(0, -d * 0.28), QPointF(w * 0.22, -d * 0.05));
        break;
    case 2:
        p.drawLine(QPointF(-w * 0.28, 0), QPointF(w * 0.28, 0));
        break;
    default: {
        QPainterPath f;
        f.moveTo(-w * 0.30, -d * 0.05);
        f.lineTo(-w * 0.05, 0);
        f.lineTo(w * 0.30, -d * 0.08);
        f.moveTo(-w * 0.05, 0);
        f.lineTo(-w * 0.02, -d * 0.30);
        f.moveTo(-w * 0.05, 0);
        f.lineTo(w * 0.05, d * 0.30);
        p.drawPath(f);
        break;
    }
    }
}

// The arch seen from the biting surface: 8 teeth each side of the midline, tooth 1 beside it.
// `upper` puts the incisors at the top (the chart shows tooth 1 at the top of the upper arch
// and at the bottom of the lower one).
QImage arch(QSize size, bool upper)
{
    QImage img = canvas(size, true);
    QPainter p(&img);
    antialias(p);

    static const ToothSpec upperTeeth[8] = {{8.6, 7.0, 0}, {6.6, 6.2, 0}, {7.6, 8.0, 1}, {7.0, 9.0, 2},
                                            {6.6, 9.0, 2}, {10.2, 11.0, 3}, {9.2, 10.8, 3}, {8.6, 10.2, 3}};
    static const ToothSpec lowerTeeth[8] = {{5.4, 5.8, 0}, {5.9, 6.1, 0}, {6.9, 7.4, 1}, {7.0, 7.8, 2},
                                            {7.2, 8.2, 2}, {11.0, 10.4, 3}, {10.4, 10.0, 3}, {10.0, 9.6, 3}};
    const ToothSpec *teeth = upper ? upperTeeth : lowerTeeth;

    const qreal cx = size.width() / 2.0;
    const qreal edge = size.height() * 0.085;
    const qreal gap = 0.5;
    // The half arch from the midline outwards: a rounded front (a quarter of an ellipse up to
    // 78 degrees) continued by a nearly straight, slightly opening run along the cheek.
    const qreal rx = size.width() * 0.27, ry = size.height() * 0.34;
    const qreal turn = qDegreesToRadians(78.0);
    const qreal run = size.height() * 0.43;
    std::vector<QPointF> curve;
    const int samples = 1200;
    for (int i = 0; i <= samples / 2; ++i) {
        const qreal th = turn * i / (samples / 2);
        curve.emplace_back(rx * std::sin(th), ry * (1 - std::cos(th)));
    }
    const QPointF end0 = curve.back();
    const QPointF dir = QPointF(rx * std::cos(turn), ry * std::sin(turn)) /
                        std::hypot(rx * std::cos(turn), ry * std::sin(turn));
    for (int i = 1; i <= samples / 2; ++i)
        curve.push_back(end0 + dir * (run * i / (samples / 2)));
    std::vector<qreal> length(curve.size(), 0.0);
    for (size_t i = 1; i < curve.size(); ++i)
        length[i] = length[i - 1] + std::hypot(curve[i].x() - curve[i - 1].x(), curve[i].y() - curve[i - 1].y());
    qreal totalMm = 0;
    for (int i = 0; i < 8; ++i)
        totalMm += teeth[i].width + gap;
    const qreal scale = length.back() / totalMm;
    auto indexAt = [&](qreal l) {
        const size_t i = size_t(std::lower_bound(length.begin(), length.end(), l) - length.begin());
        return std::min(i, curve.size() - 2);
    };
    auto place = [&](QPointF local) { // arch coordinates to image coordinates
        const qreal y = upper ? edge + local.y() : size.height() - edge - local.y();
        return QPointF(cx + local.x(), y);
    };

    // Gum band behind the teeth, one stroke from one end of the arch to the other.
    QPainterPath gum(place(QPointF(-curve.back().x(), curve.back().y())));
    for (int i = int(curve.size()) - 1; i >= 0; i -= 10)
        gum.lineTo(place(QPointF(-curve[i].x(), curve[i].y())));
    for (size_t i = 0; i < curve.size(); i += 10)
        gum.lineTo(place(curve[i]));
    gum.lineTo(place(curve.back()));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0xE8, 0xB9, 0xBC), 12.2 * scale, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(gum);
    p.setPen(QPen(QColor(0xF8, 0xDD, 0xDE), 10.8 * scale, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(gum);

    for (int side : {-1, 1}) {
        qreal l = gap / 2 * scale;
        for (int i = 0; i < 8; ++i) {
            const ToothSpec &t = teeth[i];
            const qreal w = t.width * scale, d = t.depth * scale;
            const size_t k = indexAt(l + w / 2);
            l += (t.width + gap) * scale;
            const QPointF q = curve[k];
            const QPointF centre = place(QPointF(side * q.x(), q.y()));
            // Tangent of the arch in image coordinates.
            const QPointF q2 = curve[k + 1];
            const QPointF next = place(QPointF(side * q2.x(), q2.y()));
            const qreal angle = qRadiansToDegrees(std::atan2(next.y() - centre.y(), next.x() - centre.x()));
            p.save();
            p.translate(centre);
            p.rotate(angle);
            // Local frame: x along the arch, y across it; the outer (lip or cheek) side must be
            // negative y, where the incisors' broad edge is drawn.
            const bool flip = (side < 0) == upper;
            if (flip)
                p.scale(1, -1);
            const QPainterPath outline = toothOutline(t, w, d);
            QRadialGradient fill(QPointF(-w * 0.12, -d * 0.15), std::max(w, d) * 0.75);
            fill.setColorAt(0, Qt::white);
            fill.setColorAt(0.7, QColor(0xF7, 0xF8, 0xF5));
            fill.setColorAt(1, QColor(0xE2, 0xE8, 0xEA));
            p.setPen(QPen(QColor(0x6F, 0x98, 0xAE), 1.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.setBrush(fill);
            p.drawPath(outline);
            toothDetail(p, t, w, d);
            p.restore();
        }
    }
    return img;
}

// ---- face shapes -----------------------------------------------------------------------------

QImage face(QSize size, int shape, bool on) // 0 round, 1 triangular, 2 rectangular
{
    QImage img = canvas(size, true);
    QPainter p(&img);
    antialias(p);
    const qreal W = size.width(), H = size.height();
    QPainterPath outline;
    qreal eyeY = H * 0.43, mouthY = H * 0.66, mouthW = W * 0.22;
    switch (shape) {
    case 0:
        outline.addEllipse(QRectF(W * 0.12, H * 0.10, W * 0.76, H * 0.80));
        break;
    case 1: {
        QPolygonF tri;
        tri << QPointF(W * 0.10, H * 0.14) << QPointF(W * 0.90, H * 0.14) << QPointF(W * 0.50, H * 0.92);
        outline.addPolygon(tri);
        outline.closeSubpath();
        eyeY = H * 0.32;
        mouthY = H * 0.53;
        mouthW = W * 0.11;
        break;
    }
    default:
        outline.addRoundedRect(QRectF(W * 0.16, H * 0.08, W * 0.68, H * 0.84), W * 0.12, W * 0.12);
        break;
    }
    QLinearGradient g(0, 0, 0, H);
    QColor line, mark;
    if (on) {
        g.setColorAt(0, QColor(0x34, 0xB8, 0xAE));
        g.setColorAt(1, QColor(0x1C, 0x84, 0x9E));
        line = QColor(0x14, 0x62, 0x78);
        mark = Qt::white;
    } else {
        g.setColorAt(0, Qt::white);
        g.setColorAt(1, QColor(0xF0, 0xF4, 0xF6));
        line = QColor(0x8C, 0xA7, 0xB7);
        mark = QColor(0xA9, 0xBC, 0xC7);
    }
    p.setPen(QPen(line, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(g);
    p.drawPath(outline);
    p.setPen(Qt::NoPen);
    p.setBrush(mark);
    p.drawEllipse(QPointF(W * 0.38, eyeY), 1.9, 1.9);
    p.drawEllipse(QPointF(W * 0.62, eyeY), 1.9, 1.9);
    p.setPen(QPen(mark, 1.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(W * 0.5, eyeY + H * 0.05), QPointF(W * 0.5, eyeY + H * 0.12));
    p.setBrush(Qt::NoBrush);
    QPainterPath smile;
    smile.moveTo(W * 0.5 - mouthW, mouthY);
    smile.quadTo(W * 0.5, mouthY + H * 0.06, W * 0.5 + mouthW, mouthY);
    p.drawPath(smile);
    return img;
}

// ---- backgrounds and credits -----------------------------------------------------------------

QImage childBackground(QSize size)
{
    QImage img = canvas(size, false);
    QPainter p(&img);
    QLinearGradient g(0, 0, 0, size.height());
    g.setColorAt(0, QColor(0xF3, 0xF7, 0xFA));
    g.setColorAt(0.35, QColor(0xEE, 0xF3, 0xF7));
    g.setColorAt(1, QColor(0xE3, 0xEB, 0xF1));
    p.fillRect(img.rect(), g);
    return img;
}

QImage toolbarBackground(QSize size)
{
    QImage img = canvas(size, false);
    QPainter p(&img);
    QLinearGradient g(0, 0, 0, size.height());
    g.setColorAt(0, QColor(0xEA, 0xF1, 0xF6));
    g.setColorAt(0.02, QColor(0xE4, 0xEC, 0xF2));
    g.setColorAt(1, QColor(0xD5, 0xE1, 0xEA));
    p.fillRect(img.rect(), g);
    QLinearGradient sheen(0, 0, size.width(), 0);
    sheen.setColorAt(0, QColor(255, 255, 255, 60));
    sheen.setColorAt(0.3, QColor(255, 255, 255, 0));
    p.fillRect(img.rect(), sheen);
    return img;
}

void brandBackground(QPainter &p, const QRectF &r)
{
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0, QColor(0x16, 0x55, 0x7E));
    g.setColorAt(0.55, QColor(0x1C, 0x7E, 0x9C));
    g.setColorAt(1, QColor(0x28, 0xA8, 0x9E));
    p.fillRect(r, g);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 18));
    p.drawEllipse(QPointF(r.right() - r.width() * 0.05, r.top() + r.height() * 0.1), r.width() * 0.45,
                  r.width() * 0.45);
    p.setBrush(QColor(255, 255, 255, 12));
    p.drawEllipse(QPointF(r.left() + r.width() * 0.1, r.bottom()), r.width() * 0.35, r.width() * 0.35);
}

void brandTooth(QPainter &p, const QRectF &box)
{
    const QPainterPath tooth = glyph::toothPath(box);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 30, 50, 50));
    p.drawPath(tooth.translated(box.width() * 0.03, box.height() * 0.04));
    QLinearGradient g(box.topLeft(), box.bottomRight());
    g.setColorAt(0, Qt::white);
    g.setColorAt(1, QColor(0xD9, 0xEE, 0xF2));
    p.setBrush(g);
    p.setPen(QPen(QColor(255, 255, 255, 230), std::max(1.0, box.width() * 0.02)));
    p.drawPath(tooth);
    // A sparkle on the crown.
    p.setPen(QPen(QColor(0x28, 0xA8, 0x9E), std::max(1.2, box.width() * 0.035), Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    const QRectF arc(box.left() + box.width() * 0.18, box.top() + box.height() * 0.12, box.width() * 0.32,
                     box.height() * 0.30);
    p.drawArc(arc, 100 * 16, 70 * 16);
}

QImage splash(QSize size)
{
    QImage img = canvas(size, false);
    QPainter p(&img);
    antialias(p);
    const QRectF r(QPointF(0, 0), QSizeF(size));
    brandBackground(p, r);
    brandTooth(p, QRectF(30, 62, 108, 121));
    p.setPen(Qt::white);
    p.setFont(font(44, true));
    p.drawText(QRectF(160, 78, 230, 56), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Clinora 5"));
    p.setPen(QPen(QColor(255, 255, 255, 150), 1.5));
    p.drawLine(QPointF(162, 138), QPointF(362, 138));
    p.setPen(QColor(0xE4, 0xF4, 0xF6));
    p.setFont(font(13, false));
    p.drawText(QRectF(162, 144, 220, 44), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
               QStringLiteral("Gestionale per lo studio odontoiatrico"));
    p.fillRect(QRectF(0, size.height() - 30, size.width(), 30), QColor(0, 25, 45, 60));
    p.setPen(QColor(0xD6, 0xEE, 0xF1));
    p.setFont(font(11, false));
    p.drawText(QRectF(16, size.height() - 30, size.width() - 32, 30), Qt::AlignLeft | Qt::AlignVCenter,
               QString::fromUtf8("Pazienti · Cartelle cliniche · Agenda · Contabilità"));
    return img;
}

QImage aboutPicture(QSize size)
{
    QImage img = canvas(size, false);
    QPainter p(&img);
    antialias(p);
    const QRectF r(QPointF(0, 0), QSizeF(size));
    brandBackground(p, r);
    const qreal tw = size.width() * 0.56;
    brandTooth(p, QRectF((size.width() - tw) / 2, size.height() * 0.14, tw, tw * 1.1));
    p.setPen(Qt::white);
    p.setFont(font(26, true));
    p.drawText(QRectF(0, size.height() * 0.70, size.width(), 36), Qt::AlignCenter, QStringLiteral("Clinora 5"));
    p.setPen(QColor(0xD6, 0xEE, 0xF1));
    p.setFont(font(10, false));
    p.drawText(QRectF(10, size.height() * 0.70 + 36, size.width() - 20, 34), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
               QStringLiteral("Gestionale per lo studio odontoiatrico"));
    return img;
}

// ---- the list --------------------------------------------------------------------------------

QList<Picture> build()
{
    QList<Picture> list;
    const QString themeDir = QStringLiteral("Themes/Default");
    const QString iconsDir = QStringLiteral("Icons");
    const QString techDir = QStringLiteral("Tech");
    const QString creditsDir = QStringLiteral("Credits");

    list.append({themeDir, "jpgChild.jpg", {1920, 1200}, Format::Jpeg, false,
                 "background of every document window: near-white with a soft vertical gradient",
                 [] { return childBackground({1920, 1200}); }});
    list.append({themeDir, "jpgToolbar.jpg", {1920, 1200}, Format::Jpeg, false,
                 "background of the menu bar, today panel, about box and dialogs: light blue-grey gradient",
                 [] { return toolbarBackground({1920, 1200}); }});

    struct ButtonSpec {
        const char *name;
        QSize size;
        const char *glyphText;
        bool disabled;
    };
    const QSize wide(48, 32), narrow(32, 32), list24(24, 24), field(20, 20);
    const ButtonSpec buttons[] = {
        {"Nuovo", wide, "document with a plus", true},
        {"Modifica", wide, "pencil", true},
        {"Annulla", wide, "undo arrow", true},
        {"Salva", wide, "disk", true},
        {"Elimina", wide, "waste bin", true},
        {"Stampa", wide, "printer", true},
        {"Primo", narrow, "bar and arrow to the first", true},
        {"Precedente", narrow, "arrow left", true},
        {"Successivo", narrow, "arrow right", true},
        {"Ultimo", narrow, "arrow and bar to the last", true},
        {"Aiuto", narrow, "question mark", false},
        {"Chiudi", narrow, "door with exit arrow", true},
        {"Invia", wide, "paper plane", true},
        {"Inventario", wide, "clipboard with a check list", true},
        {"Inserisci", list24, "plus in a teal disc", true},
        {"Proprieta", list24, "three sliders", true},
        {"Rimuovi", list24, "minus in a red disc", true},
        {"Macro", list24, "stacked layers", true},
        {"Apri", list24, "open folder", true},
        {"Scan", list24, "flat-bed scanner", true},
        {"Combo", field, "three dots (field button)", true},
    };
    for (const ButtonSpec &b : buttons) {
        const QString name = QString::fromLatin1(b.name);
        const QSize size = b.size;
        const QString g = QString::fromLatin1(b.glyphText);
        list.append({themeDir, "jpgBtnEn" + name + ".jpg", size, Format::Jpeg, false,
                     "button " + name + ", enabled: " + g,
                     [name, size] { return button(size, name, State::Enabled); }});
        if (b.disabled)
            list.append({themeDir, "jpgBtnDis" + name + ".jpg", size, Format::Jpeg, false,
                         "button " + name + ", disabled: greyed " + g,
                         [name, size] { return button(size, name, State::Disabled); }});
        list.append({themeDir, "jpgBtnOn" + name + ".jpg", size, Format::Jpeg, false,
                     "button " + name + ", under the mouse: brighter, teal ring",
                     [name, size] { return button(size, name, State::Hover); }});
    }

    list.append({themeDir, "gifSpinUp.gif", {16, 11}, Format::Gif, true, "time step up: small tile, arrow up",
                 [] { return spin({16, 11}, 0); }});
    list.append({themeDir, "gifSpinDown.gif", {16, 11}, Format::Gif, true, "time step down: small tile, arrow down",
                 [] { return spin({16, 11}, 1); }});
    list.append({themeDir, "gifSpinLeft.gif", {16, 16}, Format::Gif, true, "calendar: previous month, round, arrow left",
                 [] { return spin({16, 16}, 2); }});
    list.append({themeDir, "gifSpinRight.gif", {16, 16}, Format::Gif, true, "calendar: next month, round, arrow right",
                 [] { return spin({16, 16}, 3); }});

    struct IconSpec {
        const char *name;
        const char *what;
    };
    const IconSpec icons[] = {
        {"ImpostaPagina", "printer setup: printer with a gear"},
        {"Anagrafiche", "registry: two people"},
        {"Classi", "item classes: tag"},
        {"Macro", "macros: stacked layers"},
        {"VociDiListino", "price list: list with a euro coin"},
        {"AliquoteIVA", "VAT rates: percent sign"},
        {"Comuni", "municipalities: map pin"},
        {"Titoli", "personal titles: name badge"},
        {"UnitaDiMisura", "units of measure: ruler"},
        {"CartellaClinica", "clinical chart: clipboard with a tooth"},
        {"PrescrizioneMedica", "medical prescription: sheet with Rx"},
        {"Movimentazione", "stock movements: box with in and out arrows"},
        {"SituazioneScorte", "under-stock list: box with a warning sign"},
        {"DocumentiFiscali", "fiscal documents: receipt"},
        {"MovimentiCassa", "cash book: banknote and coins"},
        {"Agenda", "agenda: calendar"},
        {"EMailer", "e-mailer: envelope"},
        {"Rubrica", "address book: book with a person"},
        {"Statistiche", "statistics: bar chart"},
        {"Azienda", "practice data, login: clinic with a cross"},
        {"Internet", "mail preferences: globe"},
        {"Percorsi", "path preferences: folder tree"},
        {"Progressivi", "numbering preferences: counter 123"},
        {"GuidaInLinea", "online help: lifebuoy"},
        {"Sommario", "help contents: open book"},
        {"LiveUpdate", "live update: circular arrows"},
        {"Cerca", "search dialogs: magnifier"},
        {"Acconto", "down payment: stack of coins with a plus"},
        {"Cartella", "today panel tree, practitioner node: folder"},
        {"Appuntamento", "today panel tree, appointment node: clock"},
    };
    for (const IconSpec &i : icons) {
        const QString name = QString::fromLatin1(i.name);
        list.append({iconsDir, "gif" + name + ".gif", {16, 16}, Format::Gif, true, QString::fromLatin1(i.what),
                     [name] { return icon(name); }});
    }
    list.append({iconsDir, "icoLink.ico", {32, 32}, Format::Icon, true,
                 "link cursor: pointing hand, hot spot at the fingertip (10, 1)", [] { return linkCursor(); }});

    list.append({techDir, "gifArcataSuperiore.gif", {200, 240}, Format::Gif, true,
                 "upper arch from the biting side, 16 teeth, incisors (tooth 1) at the top",
                 [] { return arch({200, 240}, true); }});
    list.append({techDir, "gifArcataInferiore.gif", {200, 240}, Format::Gif, true,
                 "lower arch from the biting side, 16 teeth, incisors (tooth 1) at the bottom",
                 [] { return arch({200, 240}, false); }});
    const char *shapes[] = {"Round", "Triangle", "Rectangle"};
    const char *shapeText[] = {"round", "triangular", "rectangular"};
    for (int s = 0; s < 3; ++s) {
        for (bool on : {true, false}) {
            const QString file = QStringLiteral("gif%1%2.gif").arg(QLatin1String(shapes[s]), on ? "On" : "Off");
            list.append({techDir, file, {40, 48}, Format::Gif, true,
                         QStringLiteral("face shape %1, %2").arg(QLatin1String(shapeText[s]),
                                                                  on ? "ticked: filled teal" : "not ticked: outline"),
                         [s, on] { return face({40, 48}, s, on); }});
        }
    }

    list.append({creditsDir, "jpgSplashScreen.jpg", {400, 263}, Format::Jpeg, false,
                 "splash: blue-teal gradient, tooth, title Clinora 5", [] { return splash({400, 263}); }});
    list.append({creditsDir, "jpgAboutBox.jpg", {160, 220}, Format::Jpeg, false,
                 "about box picture: tooth over the blue-teal gradient, title Clinora 5",
                 [] { return aboutPicture({160, 220}); }});
    return list;
}

} // namespace

const QList<Picture> &catalog()
{
    static const QList<Picture> list = build();
    return list;
}

bool writePicture(const Picture &picture, const QString &imagesRoot)
{
    const QString dir = imagesRoot + QLatin1Char('/') + picture.folder;
    if (!QDir().mkpath(dir))
        return false;
    const QString path = dir + QLatin1Char('/') + picture.file;
    const QImage image = picture.draw();
    switch (picture.format) {
    case Format::Jpeg: {
        QImageWriter w(path, "jpeg");
        w.setQuality(95);
        w.setOptimizedWrite(true);
        return w.write(image.convertToFormat(QImage::Format_RGB32));
    }
    case Format::Gif: {
        gif::Options o;
        o.matte = kMatte;
        return gif::write(image, path, o);
    }
    case Format::Icon: {
        QImageWriter w(path, "ico");
        return w.write(image.convertToFormat(QImage::Format_ARGB32));
    }
    }
    return false;
}

} // namespace theme
