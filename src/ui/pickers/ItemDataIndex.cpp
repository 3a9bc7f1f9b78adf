#include "ui/pickers/ItemDataIndex.h"

#include "ui/pickers/ListHelpers.h"

#include <QAbstractItemModel>

ItemDataIndex &ItemDataIndex::of(QAbstractItemModel *model, int column, Match match, const QModelIndex &root)
{
    auto *index = model->findChild<ItemDataIndex *>(QString(), Qt::FindDirectChildrenOnly);
    if (!index)
        index = new ItemDataIndex(model);
    if (index->m_column != column || index->m_match != match || index->m_root != root) {
        index->m_column = column;
        index->m_match = match;
        index->m_root = root;
        index->invalidate();
    }
    return *index;
}

ItemDataIndex::ItemDataIndex(QAbstractItemModel *model)
    : QObject(model)
    , m_model(model)
{
    connect(model, &QAbstractItemModel::rowsInserted, this, &ItemDataIndex::invalidate);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &ItemDataIndex::invalidate);
    connect(model, &QAbstractItemModel::rowsMoved, this, &ItemDataIndex::invalidate);
    connect(model, &QAbstractItemModel::columnsInserted, this, &ItemDataIndex::invalidate);
    connect(model, &QAbstractItemModel::columnsRemoved, this, &ItemDataIndex::invalidate);
    connect(model, &QAbstractItemModel::modelReset, this, &ItemDataIndex::invalidate);
    connect(model, &QAbstractItemModel::layoutChanged, this, &ItemDataIndex::invalidate);
    connect(model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &, const QModelIndex &, const QList<int> &roles) {
                if (roles.isEmpty() || roles.contains(ui::ItemDataRole))
                    invalidate();
            });
}

int ItemDataIndex::row(int key)
{
    if (!m_built)
        build();
    return m_rows.value(key, -1);
}

void ItemDataIndex::invalidate()
{
    m_built = false;
    m_rows.clear();
}

void ItemDataIndex::build()
{
    m_built = true;
    const int count = m_model->rowCount(m_root);
    m_rows.reserve(count);
    for (int r = 0; r < count; ++r) {
        const QVariant data = m_model->index(r, m_column, m_root).data(ui::ItemDataRole);
        bool ok = false;
        const int key = data.toInt(&ok);
        if (m_match == Match::Exact && !(ok && data == QVariant(key)))
            continue;
        if (!m_rows.contains(key))
            m_rows.insert(key, r);
    }
}
