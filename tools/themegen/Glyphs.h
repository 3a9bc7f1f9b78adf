#pragma once

#include <QColor>
#include <QPainter>
#include <QRectF>
#include <QString>
#include <QStringList>

// Line icons drawn on a 24 × 24 grid and scaled to the box they are given; one stroke width
// (2 units) throughout, so every picture of the theme shares the same weight.
namespace glyph {

struct Palette {
    QColor line;       // outlines and main shapes
    QColor paper;      // paper, glass and other light fills
    QColor soft;       // tinted fill of bodies
    QColor accent;     // teal highlight
    QColor warm;       // orange: undo, exit
    QColor danger;     // red: delete, remove
    QColor gold;       // coins
    QColor onAccent;   // marks drawn on accent fills
};

Palette enabled();
Palette disabled();
Palette hover();

bool has(const QString &name);
QStringList names();
void draw(QPainter &p, const QString &name, const QRectF &box, const Palette &pal);

// The tooth outline in a unit square (crown on top, two roots below).
QPainterPath toothPath(const QRectF &box);

} // namespace glyph
