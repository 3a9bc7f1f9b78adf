#pragma once

#include <QLayout>
#include <QList>

namespace ui {

// Items side by side, left to right, as many in a row as the width holds; the rest go on in rows below
// (a toolbar's groups of buttons on a narrow screen). Its minimum width is its widest item's, its
// minimum height that of the rows its last width needed.
class WrappingRowLayout : public QLayout
{
    Q_OBJECT
public:
    explicit WrappingRowLayout(QWidget *parent = nullptr);
    ~WrappingRowLayout() override;

    int rows() const { return m_rows; }
    // A layout of its own as one item, owned by this one.
    void addLayout(QLayout *layout);

    void addItem(QLayoutItem *item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem *itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

private:
    // Lays the items out in `rect` (only counts the rows when `place` is false); answers the rows used.
    int layOut(const QRect &rect, bool place) const;
    int rowHeight() const;

    QList<QLayoutItem *> m_items;
    int m_rows = 1;
};

} // namespace ui
