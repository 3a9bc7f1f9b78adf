#pragma once

#include <QGridLayout>
#include <QHash>
#include <QList>

namespace ui {

// The grid of label/field pairs of a window (a pair is two grid columns: the label at an even column,
// its field after it). Items are added with QGridLayout's calls at the places they take on a wide
// screen. With wrapping on, a window narrower than those columns need puts the pairs of each row in
// fewer columns, down to one pair a row, in their order, instead of laying fields over their labels or
// making the window wider than the screen: its minimum width is then that of one pair a row.
class FieldGridLayout : public QGridLayout
{
    Q_OBJECT
public:
    explicit FieldGridLayout(QWidget *parent = nullptr);

    void setWrapping(bool on);
    // Turns wrapping on for `grid` when it is one of these (a record form's field grids are).
    static void wrap(QGridLayout *grid);
    bool wrapping() const { return m_wrapping; }
    // The pair columns of the arrangement shown (the declared ones when it is not wrapped).
    int shownPairColumns() const { return m_shownPairs; }

    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

private:
    struct Place
    {
        int row = 0, column = 0, rowSpan = 1, columnSpan = 1;
        bool operator==(const Place &o) const
        {
            return row == o.row && column == o.column && rowSpan == o.rowSpan && columnSpan == o.columnSpan;
        }
    };
    using Arrangement = QHash<QLayoutItem *, Place>;

    // The places the items were given (read from the grid for items added since the last look).
    void noteDeclaredPlaces() const;
    int declaredPairColumns() const;
    Arrangement arrangement(int pairs) const;
    int minimumWidth(const Arrangement &places) const;
    void apply(const Arrangement &places);

    bool m_wrapping = false;
    int m_shownPairs = 0;
    mutable Arrangement m_declared;
    mutable QList<QLayoutItem *> m_order; // the items in the order they were added
};

} // namespace ui
