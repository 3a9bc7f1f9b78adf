#pragma once

#include "core/ChildTable.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariantList>

#include <functional>

namespace forms {

// How a list of child rows reads its entries: the stored key, the row key the list names it by, and the
// values the store writes (in the order of ChildTable::fields). `locked`, when given, names the rows that
// may not be rewritten (an invoiced treatment): they are shown, never replaced, removed or written.
template<typename Entry>
struct ChildColumns
{
    std::function<qint32(const Entry &)> key;
    std::function<QString &(Entry &)> rowKey;
    std::function<QVariantList(const Entry &)> values;
    std::function<bool(const Entry &)> locked;
    // Gives a replacing entry the stored key of the row it replaces (an editor may hand one without it).
    std::function<void(Entry &, qint32)> setKey;
};

// The working copy of a record's child rows: read from the archive (load), changed in memory while the
// window edits (add, replace, remove), and handed to the store as the changes since the load (changes),
// which the store writes by difference inside the save's transaction. Every row carries a row key of its
// own ("ITM01" + its stored key twice + a counter), unique in the copy and kept by replace, so an editor
// that hands an entry back finds its row again. A filter chooses the rows shown (visible); the copy keeps
// them all. No widget is involved: the panel (ChildRowPanel) shows the copy.
template<typename Entry>
class ChildRows
{
public:
    explicit ChildRows(ChildColumns<Entry> columns, QString keyPrefix = QStringLiteral("ITM"),
                       QString level = QStringLiteral("01"))
        : m_columns(std::move(columns)), m_prefix(std::move(keyPrefix)), m_level(std::move(level))
    {
    }

    // The stored rows, as read: each given a row key; what they hold is what the next save compares with.
    void load(const QList<Entry> &entries)
    {
        m_entries = entries;
        m_stored.clear();
        m_storedOrder.clear();
        m_used.clear();
        for (Entry &e : m_entries) {
            const qint32 key = m_columns.key(e);
            m_columns.rowKey(e) = newRowKey(key);
            if (key > 0) {
                m_stored.insert(key, m_columns.values(e));
                m_storedOrder << key;
            }
        }
        m_modified = false;
    }
    void clear() { load({}); }

    const QList<Entry> &entries() const { return m_entries; }
    int size() const { return int(m_entries.size()); }
    bool isEmpty() const { return m_entries.isEmpty(); }
    const Entry &at(int row) const { return m_entries.at(row); }
    bool isModified() const { return m_modified; }
    QString rowKeyOf(const Entry &entry) const { return m_columns.rowKey(const_cast<Entry &>(entry)); }
    bool isLocked(int row) const
    {
        return row >= 0 && row < m_entries.size() && m_columns.locked && m_columns.locked(m_entries.at(row));
    }

    // The row with `rowKey`, -1 when none.
    int indexOf(const QString &rowKey) const
    {
        if (rowKey.isEmpty())
            return -1;
        for (int i = 0; i < m_entries.size(); ++i)
            if (rowKeyOf(m_entries[i]) == rowKey)
                return i;
        return -1;
    }

    // A new row at the end (its stored key and row key are the copy's to give); its row key, empty when
    // no row key is left.
    QString add(Entry entry)
    {
        const QString rowKey = newRowKey(0);
        if (rowKey.isEmpty())
            return {};
        m_columns.rowKey(entry) = rowKey;
        m_entries.append(entry);
        m_modified = true;
        return rowKey;
    }
    // The row with `rowKey` given `entry`'s values, keeping its stored key and row key. False for an
    // unknown or locked row.
    bool replace(const QString &rowKey, const Entry &entry)
    {
        const int row = indexOf(rowKey);
        if (row < 0 || isLocked(row))
            return false;
        const qint32 key = m_columns.key(m_entries[row]);
        Entry kept = entry;
        m_columns.rowKey(kept) = rowKey;
        m_entries[row] = kept;
        restoreKey(m_entries[row], key);
        m_modified = true;
        return true;
    }
    // An entry with an empty row key added, otherwise the row with its key replaced.
    bool take(const Entry &entry)
    {
        const QString rowKey = rowKeyOf(entry);
        return rowKey.isEmpty() ? !add(entry).isEmpty() : replace(rowKey, entry);
    }
    bool remove(const QString &rowKey) { return removeAt(indexOf(rowKey)); }
    bool removeAt(int row)
    {
        if (row < 0 || row >= m_entries.size() || isLocked(row))
            return false;
        m_entries.removeAt(row);
        m_modified = true;
        return true;
    }
    // Every row that is not locked changed by `change` (a value all rows take from the record).
    void updateAll(const std::function<void(Entry &)> &change)
    {
        for (int i = 0; i < m_entries.size(); ++i)
            if (!isLocked(i))
                change(m_entries[i]);
    }

    // The rows the filter shows, in the copy's order (every row without a filter).
    void setFilter(std::function<bool(const Entry &)> filter) { m_filter = std::move(filter); }
    QList<Entry> visible() const
    {
        if (!m_filter)
            return m_entries;
        QList<Entry> out;
        for (const Entry &e : m_entries)
            if (m_filter(e))
                out << e;
        return out;
    }
    // The copy's row of the `index`-th row shown; -1 when there is none.
    int rowOfVisible(int index) const
    {
        if (index < 0)
            return -1;
        for (int i = 0; i < m_entries.size(); ++i)
            if (!m_filter || m_filter(m_entries[i]))
                if (index-- == 0)
                    return i;
        return -1;
    }

    // What the save writes: the stored rows no longer listed (in the order read), the listed rows whose
    // values differ from what was read, the rows not stored yet (in list order). Locked rows never.
    QList<ChildChange> changes() const
    {
        QList<ChildChange> out;
        QSet<qint32> listed;
        for (const Entry &e : m_entries)
            if (const qint32 key = m_columns.key(e); key > 0)
                listed.insert(key);
        for (const qint32 key : m_storedOrder)
            if (!listed.contains(key))
                out << ChildChange{ChildChange::Kind::Remove, key, m_stored.value(key), {}};
        for (int i = 0; i < m_entries.size(); ++i) {
            if (isLocked(i))
                continue;
            const Entry &e = m_entries[i];
            const qint32 key = m_columns.key(e);
            QVariantList now = m_columns.values(e);
            if (key <= 0)
                out << ChildChange{ChildChange::Kind::Insert, 0, {}, std::move(now)};
            else if (const auto found = m_stored.constFind(key); found == m_stored.cend())
                out << ChildChange{ChildChange::Kind::Attach, key, {}, std::move(now)};
            else if (*found != now)
                out << ChildChange{ChildChange::Kind::Update, key, *found, std::move(now)};
        }
        return out;
    }

private:
    QString newRowKey(qint32 key)
    {
        const qint64 n = qMax<qint64>(0, key);
        const QString stem = m_prefix + m_level + QStringLiteral("%1%1").arg(n, 8, 10, QLatin1Char('0'));
        for (int counter = 1; counter <= 9999; ++counter) {
            QString candidate = stem + QStringLiteral("%1").arg(counter, 4, 10, QLatin1Char('0'));
            if (!m_used.contains(candidate)) {
                m_used.insert(candidate);
                return candidate;
            }
        }
        return {};
    }
    // A replacing entry keeps the stored key of the row it replaces (an editor hands back what it shows).
    void restoreKey(Entry &entry, qint32 key)
    {
        if (m_columns.key(entry) != key && m_columns.setKey)
            m_columns.setKey(entry, key);
    }

    ChildColumns<Entry> m_columns;
    QString m_prefix, m_level;
    QList<Entry> m_entries;
    QHash<qint32, QVariantList> m_stored; // stored key -> the values read
    QList<qint32> m_storedOrder;
    QSet<QString> m_used;
    std::function<bool(const Entry &)> m_filter;
    bool m_modified = false;
};

// The changes that make the stored rows `stored` those of `wanted`, as a copy loaded with `stored` and
// edited into `wanted` would give them: an entry of `wanted` is the stored row with its key, a new row
// when its key is 0 or not stored; locked rows stay as stored.
template<typename Entry>
QList<forms::ChildChange> changesTo(const forms::ChildColumns<Entry> &columns, const QList<Entry> &stored,
                                    const QList<Entry> &wanted)
{
    forms::ChildRows<Entry> rows(columns);
    rows.load(stored);
    QSet<qint32> kept;
    for (const Entry &e : wanted)
        kept.insert(columns.key(e));
    for (int i = rows.size() - 1; i >= 0; --i)
        if (!kept.contains(columns.key(rows.at(i))))
            rows.removeAt(i);
    for (Entry e : wanted) {
        int found = -1;
        for (int i = 0; i < rows.size() && columns.key(e) > 0; ++i)
            if (columns.key(rows.at(i)) == columns.key(e))
                found = i;
        if (found >= 0) {
            rows.replace(rows.rowKeyOf(rows.at(found)), e);
        } else {
            columns.setKey(e, 0);
            rows.add(e);
        }
    }
    return rows.changes();
}

} // namespace forms
