#include "ui/pickers/ComboRowsModel.h"

#include "ui/pickers/ListHelpers.h"

ComboRowsModel::ComboRowsModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void ComboRowsModel::setRows(QStringList texts, QList<QVariant> keys)
{
    beginResetModel();
    m_texts = std::move(texts);
    m_keys = std::move(keys);
    m_keys.resize(m_texts.size());
    m_other.clear();
    endResetModel();
}

int ComboRowsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_texts.size());
}

QVariant ComboRowsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.column() != 0 || index.row() >= m_texts.size())
        return QVariant();
    const int row = index.row();
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return m_texts.at(row);
    if (role == ui::ItemDataRole)
        return m_keys.at(row);
    return row < m_other.size() ? m_other.at(row).value(role) : QVariant();
}

bool ComboRowsModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.column() != 0 || index.row() >= m_texts.size())
        return false;
    const int row = index.row();
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        m_texts[row] = value.toString();
    else if (role == ui::ItemDataRole)
        m_keys[row] = value;
    else {
        if (m_other.size() <= row)
            m_other.resize(row + 1);
        m_other[row].insert(role, value);
    }
    emit dataChanged(index, index, role == Qt::EditRole ? QList<int>{Qt::DisplayRole, Qt::EditRole} : QList<int>{role});
    return true;
}

QMap<int, QVariant> ComboRowsModel::itemData(const QModelIndex &index) const
{
    QMap<int, QVariant> roles;
    if (!index.isValid() || index.column() != 0 || index.row() >= m_texts.size())
        return roles;
    const int row = index.row();
    if (row < m_other.size())
        roles = m_other.at(row);
    roles.insert(Qt::DisplayRole, m_texts.at(row));
    roles.insert(Qt::EditRole, m_texts.at(row));
    if (m_keys.at(row).isValid())
        roles.insert(ui::ItemDataRole, m_keys.at(row));
    return roles;
}

Qt::ItemFlags ComboRowsModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}

bool ComboRowsModel::insertRows(int row, int count, const QModelIndex &parent)
{
    if (parent.isValid() || row < 0 || row > m_texts.size() || count <= 0)
        return false;
    beginInsertRows(parent, row, row + count - 1);
    m_texts.insert(row, count, QString());
    m_keys.insert(row, count, QVariant());
    if (row < m_other.size())
        m_other.insert(row, count, QMap<int, QVariant>());
    endInsertRows();
    return true;
}

bool ComboRowsModel::removeRows(int row, int count, const QModelIndex &parent)
{
    if (parent.isValid() || row < 0 || count <= 0 || row + count > m_texts.size())
        return false;
    beginRemoveRows(parent, row, row + count - 1);
    m_texts.remove(row, count);
    m_keys.remove(row, count);
    if (row < m_other.size())
        m_other.remove(row, std::min<qsizetype>(count, m_other.size() - row));
    endRemoveRows();
    return true;
}
