#include "ui/frame/WrappingRowLayout.h"

#include <QWidget>

namespace ui {

WrappingRowLayout::WrappingRowLayout(QWidget *parent)
    : QLayout(parent)
{
}

WrappingRowLayout::~WrappingRowLayout()
{
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void WrappingRowLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
    invalidate();
}

void WrappingRowLayout::addLayout(QLayout *layout)
{
    addChildLayout(layout);
    addItem(layout);
}

QLayoutItem *WrappingRowLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    QLayoutItem *item = m_items.takeAt(index);
    invalidate();
    return item;
}

int WrappingRowLayout::rowHeight() const
{
    int height = 0;
    for (QLayoutItem *item : m_items)
        if (!item->isEmpty())
            height = qMax(height, item->sizeHint().height());
    return height;
}

QSize WrappingRowLayout::sizeHint() const
{
    int width = 0, shown = 0;
    for (QLayoutItem *item : m_items)
        if (!item->isEmpty()) {
            width += item->sizeHint().width();
            ++shown;
        }
    const QMargins m = contentsMargins();
    return {width + qMax(0, shown - 1) * qMax(0, spacing()) + m.left() + m.right(), rowHeight() + m.top() + m.bottom()};
}

QSize WrappingRowLayout::minimumSize() const
{
    int width = 0;
    for (QLayoutItem *item : m_items)
        if (!item->isEmpty())
            width = qMax(width, item->sizeHint().width());
    const QMargins m = contentsMargins();
    const int rows = qMax(1, m_rows);
    return {width + m.left() + m.right(), rows * rowHeight() + (rows - 1) * qMax(0, spacing()) + m.top() + m.bottom()};
}

int WrappingRowLayout::layOut(const QRect &rect, bool place) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    const int gap = qMax(0, spacing()), height = rowHeight();
    int x = area.left(), y = area.top(), rows = 1;
    bool first = true;
    for (QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize size = item->sizeHint();
        if (!first && x + size.width() > area.right() + 1) {
            x = area.left();
            y += height + gap;
            ++rows;
        }
        if (place)
            item->setGeometry(QRect(QPoint(x, y), QSize(size.width(), height)));
        x += size.width() + gap;
        first = false;
    }
    return rows;
}

void WrappingRowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    const int rows = layOut(rect, true);
    if (rows != m_rows) { // the minimum height changes with the rows: the window lays itself out again
        m_rows = rows;
        invalidate();
    }
}

} // namespace ui
