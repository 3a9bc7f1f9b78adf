#pragma once

#include "core/ChildRows.h"

#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class ImageButton;
class QBoxLayout;
class QTreeWidget;

namespace forms {

// The list view of a record's child rows and its three small buttons: add (Inserisci), change
// (Proprieta, or a double click) and remove (Rimuovi), usable while the window edits. The buttons are
// named imgBtnInserisci + suffix, ...; placed beside the list (Column) or in a row above it (Row), where
// the window may put a title (and a stretch) before them and buttons of its own after them (head()). The panel holds no
// rows: ChildRowList shows a ChildRows copy in it.
class ChildRowPanel : public QWidget
{
    Q_OBJECT
public:
    enum class Placement { Column, Row };

    ChildRowPanel(const QString &listName, const QString &buttonSuffix, Placement placement, int columns,
                  QWidget *parent = nullptr);

    QTreeWidget *view() const { return m_view; }
    QBoxLayout *head() const { return m_head; }
    ImageButton *addButton() const { return m_add; }
    ImageButton *editButton() const { return m_edit; }
    ImageButton *removeButton() const { return m_remove; }

    // The list is changed only while `editable`.
    void setEditable(bool editable);
    bool isEditable() const { return m_editable; }
    // Proprietà and Rimuovi need a row to act on.
    void setHasRows(bool rows);

    // The items shown: one per row, its texts and list key; the current item kept at its place when
    // `keepCurrent`, none otherwise.
    void show(const QList<QStringList> &texts, const QStringList &rowKeys, bool keepCurrent);
    // The index of the current item among those shown; -1 when none.
    int currentIndex() const;
    void setCurrentIndex(int index);
    // The alignment of a column's texts.
    void setColumnAlignment(int column, Qt::Alignment alignment);

    std::function<void()> onAdd, onEdit, onRemove;

signals:
    void currentChanged();

private:
    QTreeWidget *m_view;
    QBoxLayout *m_head;
    ImageButton *m_add, *m_edit, *m_remove;
    QHash<int, Qt::Alignment> m_alignments;
    bool m_editable = false;
    bool m_hasRows = false;
};

// A child-row copy shown in a panel, with the editor the buttons open: `editor` is given the row's entry
// (an empty one for a new row) and answers the entry to take, or nothing (Annulla). `cells` gives the
// texts of an entry's columns. A row that may not be rewritten (locked) is never edited or removed.
template<typename Entry>
class ChildRowList
{
public:
    ChildRowList(ChildRowPanel *panel, ChildColumns<Entry> columns)
        : m_panel(panel), m_rows(std::move(columns))
    {
        m_panel->onAdd = [this] { addRow(); };
        m_panel->onEdit = [this] { editRow(m_rows.rowOfVisible(m_panel->currentIndex())); };
        m_panel->onRemove = [this] { removeRow(m_rows.rowOfVisible(m_panel->currentIndex())); };
    }
    ChildRowList(const ChildRowList &) = delete;
    ChildRowList &operator=(const ChildRowList &) = delete;

    std::function<std::optional<Entry>(QWidget *parent, const Entry &entry)> editor;
    std::function<QStringList(const Entry &)> cells;
    // After every fill of the view (a load, a change); and after every change of the rows (added,
    // replaced, removed) once the view shows it.
    std::function<void()> changed;
    std::function<void()> edited;

    ChildRows<Entry> &rows() { return m_rows; }
    const ChildRows<Entry> &rows() const { return m_rows; }
    ChildRowPanel *panel() const { return m_panel; }

    // The stored rows as read, shown.
    void load(const QList<Entry> &entries)
    {
        m_rows.load(entries);
        fill(false);
    }
    void setEditable(bool editable) { m_panel->setEditable(editable); }
    // An entry with an empty row key added, otherwise the row with its key replaced; shown, and the
    // changed row made current. False (the list as it was) when it cannot be taken or the list is not
    // being edited.
    bool take(const Entry &entry)
    {
        if (!m_panel->isEditable() || !m_rows.take(entry))
            return false;
        fill();
        if (edited)
            edited();
        return true;
    }
    // The entry the current item shows; nullptr when none.
    const Entry *current() const
    {
        const int row = m_rows.rowOfVisible(m_panel->currentIndex());
        return row < 0 ? nullptr : &m_rows.at(row);
    }

    void addRow()
    {
        if (!m_panel->isEditable() || !editor)
            return;
        if (const std::optional<Entry> e = editor(m_panel, Entry{})) {
            const QString rowKey = m_rows.add(*e);
            if (!rowKey.isEmpty())
                showChanged(m_rows.indexOf(rowKey));
        }
    }
    void editRow(int row)
    {
        if (!m_panel->isEditable() || !editor || row < 0 || row >= m_rows.size() || m_rows.isLocked(row))
            return;
        const Entry before = m_rows.at(row);
        if (const std::optional<Entry> e = editor(m_panel, before)) {
            const QString rowKey = m_rows.rowKeyOf(before);
            if (m_rows.replace(rowKey, *e))
                showChanged(m_rows.indexOf(rowKey));
        }
    }
    void removeRow(int row)
    {
        if (!m_panel->isEditable() || !m_rows.removeAt(row))
            return;
        fill();
        if (edited)
            edited();
    }

    // Shows the copy again (after a load, a change, or the filter changed).
    void fill(bool keepCurrent = true)
    {
        const QList<Entry> shown = m_rows.visible();
        QList<QStringList> texts;
        QStringList keys;
        texts.reserve(shown.size());
        keys.reserve(shown.size());
        for (const Entry &e : shown) {
            texts << (cells ? cells(e) : QStringList());
            keys << m_rows.rowKeyOf(e);
        }
        m_panel->show(texts, keys, keepCurrent);
        m_panel->setHasRows(!shown.isEmpty());
        if (changed)
            changed();
    }

private:
    void showChanged(int row)
    {
        fill();
        m_panel->setCurrentIndex(visibleIndexOf(row));
        if (edited)
            edited();
    }
    int visibleIndexOf(int row) const
    {
        for (int index = 0;; ++index) {
            const int r = m_rows.rowOfVisible(index);
            if (r < 0)
                return -1;
            if (r == row)
                return index;
        }
    }

    ChildRowPanel *m_panel;
    ChildRows<Entry> m_rows;
};

} // namespace forms
