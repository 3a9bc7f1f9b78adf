/*
 * Gives the designer's panels ready-made millimetre boxes and buttons, and converts alignments and
 * totals to combo box positions and back. The positions must match the order in which the panels
 * fill those combo boxes.
 */
#pragma once
// Small pieces the designer's panels share: millimetre boxes, buttons, and the alignment and total
// choices of their combo boxes.

#include <QDoubleSpinBox>
#include <QPushButton>
#include <QString>

namespace reports::designer {

// The parent owns the box.
inline QDoubleSpinBox *mmBox(QWidget *parent, const char *name, double max = 500)
{
    auto *b = new QDoubleSpinBox(parent);
    b->setObjectName(QLatin1String(name));
    b->setRange(0, max);
    b->setDecimals(1);
    b->setSingleStep(0.5);
    b->setSuffix(QStringLiteral(" mm"));
    return b;
}

inline QPushButton *pushButton(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    // In a dialog, Enter would otherwise press an auto-default button while the user is typing in
    // a field.
    b->setAutoDefault(false);
    return b;
}

// Anything neither right nor centred counts as left.
inline int alignIndex(Qt::Alignment a) { return (a & Qt::AlignRight) ? 2 : (a & Qt::AlignHCenter) ? 1 : 0; }
inline Qt::Alignment alignFromIndex(int i) { return i == 2 ? Qt::AlignRight : i == 1 ? Qt::AlignHCenter : Qt::AlignLeft; }
// Unknown totals map to 0, the empty choice.
inline int totalIndex(const QString &t) { return t == QLatin1String("sum") ? 1 : t == QLatin1String("count") ? 2 : 0; }
inline QString totalFromIndex(int i) { return i == 1 ? QStringLiteral("sum") : i == 2 ? QStringLiteral("count") : QString(); }

}  // namespace reports::designer
