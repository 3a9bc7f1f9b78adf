#pragma once

#include <QHash>
#include <QObject>
#include <QPersistentModelIndex>

class QAbstractItemModel;

// The rows of a combo's or list box's model by their whole-number item data (role ui::ItemDataRole),
// kept beside the model so that finding the row of key k is a hash look-up instead of a scan: a window
// that names each listed row's person through the person combo asks once per row. Built on the first
// look-up after any change of the model; the first row wins for a key that occurs more than once.
class ItemDataIndex : public QObject
{
    Q_OBJECT
public:
    // How item data matches a key: Exact as a search of the model for the number matches (the data equal
    // to the number as Qt compares values), Converted when the data converted to a whole number equals it.
    enum class Match { Exact, Converted };

    // The index of `column` under `root` of `model`, made on the first call.
    static ItemDataIndex &of(QAbstractItemModel *model, int column, Match match,
                             const QModelIndex &root = QModelIndex());

    // The first row whose item data is `key`, -1 when none.
    int row(int key);

private:
    explicit ItemDataIndex(QAbstractItemModel *model);
    void invalidate();
    void build();

    QAbstractItemModel *m_model;
    int m_column = 0;
    Match m_match = Match::Exact;
    QPersistentModelIndex m_root;
    bool m_built = false;
    QHash<int, int> m_rows;
};
