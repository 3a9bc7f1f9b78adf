#pragma once

#include <QHash>
#include <QMultiHash>
#include <QObject>
#include <QString>

class QModelIndex;
class QTreeWidget;
class QTreeWidgetItem;

// The item keys (role ui::ItemKeyRole on column 0) of a tree or list view, kept beside the view so that
// "is this key in use" and "which item carries this key" cost a hash look-up instead of a walk of every
// node. The index follows the view's model: rows inserted and removed, keys changed, the view cleared; it
// is built on first use and lives as a child of the view.
class TreeKeyIndex : public QObject
{
    Q_OBJECT
public:
    // The view's index, made on the first call.
    static TreeKeyIndex &of(QTreeWidget *tree);

    // Whether a top-level item (topLevelOnly) or any node carries `key`.
    bool contains(const QString &key, bool topLevelOnly);
    // The first node carrying `key` in depth-first order; null when none.
    QTreeWidgetItem *find(const QString &key);

private:
    explicit TreeKeyIndex(QTreeWidget *tree);
    void ensureBuilt();
    void invalidate();
    void add(QTreeWidgetItem *item, bool topLevel);
    void remove(QTreeWidgetItem *item, bool topLevel);
    void addSubtree(QTreeWidgetItem *item, bool topLevel);
    void removeSubtree(QTreeWidgetItem *item, bool topLevel);
    QTreeWidgetItem *parentItem(const QModelIndex &parent) const;
    void onRowsInserted(const QModelIndex &parent, int first, int last);
    void onRowsAboutToBeRemoved(const QModelIndex &parent, int first, int last);
    void onDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles);

    QTreeWidget *m_tree;
    bool m_built = false;
    QHash<QTreeWidgetItem *, QString> m_keyOf;        // the key each indexed node carried when last seen
    QMultiHash<QString, QTreeWidgetItem *> m_items;   // every node by key (empty keys are not indexed)
    QHash<QString, int> m_topLevelCount;              // top-level items by key
};
