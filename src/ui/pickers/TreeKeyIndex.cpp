#include "ui/pickers/TreeKeyIndex.h"

#include "ui/pickers/ListHelpers.h"

#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {
constexpr int LargeInsertion = 64; // rows inserted at once
}

TreeKeyIndex &TreeKeyIndex::of(QTreeWidget *tree)
{
    if (auto *index = tree->findChild<TreeKeyIndex *>(QString(), Qt::FindDirectChildrenOnly))
        return *index;
    return *new TreeKeyIndex(tree);
}

TreeKeyIndex::TreeKeyIndex(QTreeWidget *tree)
    : QObject(tree)
    , m_tree(tree)
{
    QAbstractItemModel *model = tree->model();
    connect(model, &QAbstractItemModel::rowsInserted, this, &TreeKeyIndex::onRowsInserted);
    connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this, &TreeKeyIndex::onRowsAboutToBeRemoved);
    connect(model, &QAbstractItemModel::dataChanged, this, &TreeKeyIndex::onDataChanged);
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, &TreeKeyIndex::invalidate);
    connect(model, &QAbstractItemModel::rowsMoved, this, &TreeKeyIndex::invalidate);
    connect(model, &QObject::destroyed, this, &TreeKeyIndex::invalidate);
}

bool TreeKeyIndex::contains(const QString &key, bool topLevelOnly)
{
    ensureBuilt();
    return topLevelOnly ? m_topLevelCount.value(key) > 0 : m_items.contains(key);
}

QTreeWidgetItem *TreeKeyIndex::find(const QString &key)
{
    if (key.isEmpty())
        return nullptr;
    ensureBuilt();
    const auto range = m_items.equal_range(key);
    if (range.first == range.second)
        return nullptr;
    if (std::next(range.first) == range.second)
        return *range.first;
    // The same key on more than one node (the helpers never make such keys): the first in tree order.
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it)
        if (fnItemKey(*it) == key)
            return *it;
    return nullptr;
}

void TreeKeyIndex::ensureBuilt()
{
    if (m_built)
        return;
    m_built = true;
    const int count = m_tree->topLevelItemCount();
    m_keyOf.reserve(count);
    m_items.reserve(count);
    m_topLevelCount.reserve(count);
    for (int i = 0; i < count; ++i)
        addSubtree(m_tree->topLevelItem(i), true);
}

void TreeKeyIndex::invalidate()
{
    m_built = false;
    m_keyOf.clear();
    m_items.clear();
    m_topLevelCount.clear();
}

void TreeKeyIndex::add(QTreeWidgetItem *item, bool topLevel)
{
    const QString key = fnItemKey(item);
    if (key.isEmpty())
        return;
    m_keyOf.insert(item, key);
    m_items.insert(key, item);
    if (topLevel)
        ++m_topLevelCount[key];
}

void TreeKeyIndex::remove(QTreeWidgetItem *item, bool topLevel)
{
    const auto found = m_keyOf.constFind(item);
    if (found == m_keyOf.cend())
        return;
    const QString key = *found;
    m_keyOf.erase(found);
    m_items.remove(key, item);
    if (topLevel) {
        const auto count = m_topLevelCount.find(key);
        if (count != m_topLevelCount.end() && --*count <= 0)
            m_topLevelCount.erase(count);
    }
}

void TreeKeyIndex::addSubtree(QTreeWidgetItem *item, bool topLevel)
{
    add(item, topLevel);
    for (int i = 0; i < item->childCount(); ++i)
        addSubtree(item->child(i), false);
}

void TreeKeyIndex::removeSubtree(QTreeWidgetItem *item, bool topLevel)
{
    remove(item, topLevel);
    for (int i = 0; i < item->childCount(); ++i)
        removeSubtree(item->child(i), false);
}

QTreeWidgetItem *TreeKeyIndex::parentItem(const QModelIndex &parent) const
{
    return parent.isValid() ? m_tree->itemFromIndex(parent) : m_tree->invisibleRootItem();
}

void TreeKeyIndex::onRowsInserted(const QModelIndex &parent, int first, int last)
{
    if (!m_built)
        return;
    // A list filled at once is indexed when a key is next asked for, if ever, rather than now.
    if (last - first >= LargeInsertion) {
        invalidate();
        return;
    }
    QTreeWidgetItem *owner = parentItem(parent);
    for (int row = first; owner && row <= last && row < owner->childCount(); ++row)
        addSubtree(owner->child(row), !parent.isValid());
}

void TreeKeyIndex::onRowsAboutToBeRemoved(const QModelIndex &parent, int first, int last)
{
    if (!m_built)
        return;
    QTreeWidgetItem *owner = parentItem(parent);
    for (int row = first; owner && row <= last && row < owner->childCount(); ++row)
        removeSubtree(owner->child(row), !parent.isValid());
}

void TreeKeyIndex::onDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles)
{
    if (!m_built || topLeft.column() > 0 || (!roles.isEmpty() && !roles.contains(ui::ItemKeyRole)))
        return;
    QTreeWidgetItem *owner = parentItem(topLeft.parent());
    for (int row = topLeft.row(); owner && row <= bottomRight.row() && row < owner->childCount(); ++row) {
        QTreeWidgetItem *item = owner->child(row);
        if (m_keyOf.value(item) == fnItemKey(item))
            continue;
        const bool topLevel = !topLeft.parent().isValid();
        remove(item, topLevel);
        add(item, topLevel);
    }
}
