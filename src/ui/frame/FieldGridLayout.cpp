#include "ui/frame/FieldGridLayout.h"

#include <QCheckBox>
#include <QMap>
#include <algorithm>
#include <QSet>
#include <QVector>

namespace ui {

FieldGridLayout::FieldGridLayout(QWidget *parent)
    : QGridLayout(parent)
{
}

void FieldGridLayout::setWrapping(bool on)
{
    if (m_wrapping == on)
        return;
    if (!on) {
        noteDeclaredPlaces();
        apply(m_declared);
    }
    m_wrapping = on;
    invalidate();
}

void FieldGridLayout::wrap(QGridLayout *grid)
{
    if (auto *fields = qobject_cast<FieldGridLayout *>(grid))
        fields->setWrapping(true);
}

void FieldGridLayout::noteDeclaredPlaces() const
{
    QSet<QLayoutItem *> present;
    for (int i = 0; i < count(); ++i) {
        QLayoutItem *item = itemAt(i);
        present.insert(item);
        if (m_declared.contains(item))
            continue;
        // An item added since the last look stands where it was put: the place it takes on a wide screen.
        Place p;
        getItemPosition(i, &p.row, &p.column, &p.rowSpan, &p.columnSpan);
        m_declared.insert(item, p);
        m_order.append(item);
    }
    if (present.size() != m_order.size()) {
        m_order.removeIf([&present](QLayoutItem *item) { return !present.contains(item); });
        m_declared.removeIf([&present](const Arrangement::iterator &it) { return !present.contains(it.key()); });
    }
}

int FieldGridLayout::declaredPairColumns() const
{
    int pairs = 1;
    for (const Place &p : std::as_const(m_declared))
        pairs = qMax(pairs, (p.column + p.columnSpan - 1) / 2 + 1);
    return pairs;
}

FieldGridLayout::Arrangement FieldGridLayout::arrangement(int pairs) const
{
    if (pairs >= declaredPairColumns())
        return m_declared;
    // The items of each pair (a row, and the pair column its first column falls in), row by row.
    QMap<std::pair<int, int>, QList<QLayoutItem *>> groups;
    for (QLayoutItem *item : std::as_const(m_order)) {
        const Place &p = m_declared[item];
        groups[{p.row, p.column / 2}].append(item);
    }
    // A field without a label of its own under another pair (a holder's address under the holder) stays
    // right below that pair, on a row of its own; what is beside several rows (a picture) comes last.
    QList<std::pair<std::pair<int, int>, QList<QLayoutItem *>>> order, tail;
    for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
        const auto [groupRow, pair] = it.key();
        // (A check box carries its own caption: it is a pair of its own.)
        const bool unlabelled = std::all_of(it.value().cbegin(), it.value().cend(), [this](QLayoutItem *item) {
            return m_declared[item].column % 2 == 1 && !qobject_cast<QCheckBox *>(item->widget());
        });
        qsizetype above = -1;
        for (qsizetype i = order.size() - 1; unlabelled && i >= 0 && above < 0; --i)
            if (order[i].first.second == pair && order[i].first.first < groupRow)
                above = i;
        const bool tall = std::any_of(it.value().cbegin(), it.value().cend(),
                                      [this](QLayoutItem *item) { return m_declared[item].rowSpan > 1; });
        if (above >= 0)
            order.insert(above + 1, {it.key(), it.value()});
        else if (tall)
            tail.append({it.key(), it.value()});
        else
            order.append({it.key(), it.value()});
    }
    order += tail;
    Arrangement out;
    int declaredRow = -1, row = 0, nextRow = 0, column = 0, height = 1;
    for (const auto &[key, members] : std::as_const(order)) {
        const auto [groupRow, pair] = key;
        bool visible = false;
        int pairSpan = 1, rowSpan = 1;
        for (QLayoutItem *item : members) {
            const Place &p = m_declared[item];
            visible = visible || !item->isEmpty();
            pairSpan = qMax(pairSpan, (p.column + p.columnSpan - 1) / 2 - pair + 1);
            rowSpan = qMax(rowSpan, p.rowSpan);
        }
        if (groupRow != declaredRow) { // each declared row starts a row of its own
            declaredRow = groupRow;
            row = nextRow;
            column = 0;
            height = 1;
        }
        const int span = qMin(pairSpan, pairs);
        if (visible && column > 0 && column + span > pairs) {
            row += height;
            column = 0;
            height = 1;
        }
        for (QLayoutItem *item : members) {
            const Place &p = m_declared[item];
            Place q;
            q.row = row + p.row - groupRow;
            q.rowSpan = p.rowSpan;
            q.column = 2 * column + p.column - 2 * pair;
            const int last = qMin(2 * column + p.column + p.columnSpan - 1 - 2 * pair, 2 * (column + span) - 1);
            q.columnSpan = qMax(1, last - q.column + 1);
            out.insert(item, q);
        }
        if (visible) { // a hidden pair takes no room
            column += span;
            height = qMax(height, rowSpan);
            nextRow = qMax(nextRow, row + height);
        }
    }
    return out;
}

int FieldGridLayout::minimumWidth(const Arrangement &places) const
{
    int columns = 0;
    for (const Place &p : places)
        columns = qMax(columns, p.column + p.columnSpan);
    QVector<int> width(columns, 0);
    QVector<bool> used(columns, false);
    for (auto it = places.cbegin(); it != places.cend(); ++it) {
        if (it.key()->isEmpty())
            continue;
        const Place &p = it.value();
        for (int c = p.column; c < p.column + p.columnSpan; ++c)
            used[c] = true;
        if (p.columnSpan == 1)
            width[p.column] = qMax(width[p.column], it.key()->minimumSize().width());
    }
    const int spacing = qMax(0, horizontalSpacing());
    for (auto it = places.cbegin(); it != places.cend(); ++it) {
        const Place &p = it.value();
        if (it.key()->isEmpty() || p.columnSpan == 1)
            continue;
        int have = -spacing;
        for (int c = p.column; c < p.column + p.columnSpan; ++c)
            have += width[c] + spacing;
        const int needed = it.key()->minimumSize().width();
        if (needed > have)
            width[p.column + p.columnSpan - 1] += needed - have;
    }
    int total = 0, shown = 0;
    for (int c = 0; c < columns; ++c)
        if (used[c]) {
            total += width[c];
            ++shown;
        }
    const QMargins m = contentsMargins();
    return total + spacing * qMax(0, shown - 1) + m.left() + m.right();
}

void FieldGridLayout::apply(const Arrangement &places)
{
    while (count() > 0)
        takeAt(0);
    for (QLayoutItem *item : std::as_const(m_order)) {
        const Place &q = places[item];
        if (QLayout *layout = item->layout())
            addLayout(layout, q.row, q.column, q.rowSpan, q.columnSpan, item->alignment());
        else
            addItem(item, q.row, q.column, q.rowSpan, q.columnSpan, item->alignment());
    }
}

QSize FieldGridLayout::minimumSize() const
{
    QSize size = QGridLayout::minimumSize();
    if (m_wrapping) {
        noteDeclaredPlaces();
        size.setWidth(minimumWidth(arrangement(1)));
    }
    return size;
}

void FieldGridLayout::setGeometry(const QRect &rect)
{
    if (m_wrapping) {
        noteDeclaredPlaces();
        int pairs = declaredPairColumns();
        Arrangement target = arrangement(pairs);
        while (pairs > 1 && minimumWidth(target) > rect.width())
            target = arrangement(--pairs);
        bool same = true;
        for (int i = 0; i < count() && same; ++i) {
            Place p;
            getItemPosition(i, &p.row, &p.column, &p.rowSpan, &p.columnSpan);
            same = target.value(itemAt(i)) == p;
        }
        if (!same)
            apply(target);
        m_shownPairs = pairs;
    } else {
        m_shownPairs = 0;
    }
    QGridLayout::setGeometry(rect);
}

} // namespace ui
