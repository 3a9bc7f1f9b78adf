#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QMap>
#include <QStringList>
#include <QVariant>

// The entries of a combo filled from an archive list: one text and one key (role ui::ItemDataRole) per
// row, held in two plain arrays instead of an item object per entry, so that a list of the archive's
// people is filled and dropped at the cost of its texts. It behaves as the combo's own item model does
// for everything a combo asks of it: entries inserted, removed, renamed, given data of any other role.
class ComboRowsModel : public QAbstractListModel
{
    Q_OBJECT
public:
    explicit ComboRowsModel(QObject *parent = nullptr);

    // Replaces every entry (a model reset): `texts` and `keys` of the same length.
    void setRows(QStringList texts, QList<QVariant> keys);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QMap<int, QVariant> itemData(const QModelIndex &index) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool insertRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;

private:
    QStringList m_texts;
    QList<QVariant> m_keys;
    // Data of the other roles, for the few entries that were given any (by row, then role).
    QList<QMap<int, QVariant>> m_other;
};
