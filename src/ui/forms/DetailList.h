#pragma once

#include "ui/DialogForm.h"
#include "ui/forms/DetailRows.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class ImageButton;
class QLineEdit;
class QTreeWidget;

namespace forms {

// A column of a detail list and the field of the child row it shows; the same declaration gives the
// field of the row dialog.
struct DetailColumn
{
    QString field;        // "sDescrizione"
    QString labelKey;     // key of the window's language section, heading and dialog label
    QString labelDefault; // built-in text (the key when empty)
    QString tag;          // keystroke filter of the dialog's field ("Standard", "Currency", ...)
    int maxLength = 0;
    bool required = false;
    bool amount = false;  // money: listed with two decimals and thousands separators (1.200,00)
};

// What a window declares for a list of child rows.
struct DetailSpec
{
    QString name;        // the list's objectName ("lvwVoci"); its buttons are imgBtnInserisci + name without "lvw", ...
    QString table;       // child table
    QString parentField; // its field holding the parent's key
    QString keyPrefix;   // three letters of the items' list keys ("VOC")
    QList<DetailColumn> columns;
    // Edits row `row` of `rows` (a new row when the dialog adds one) and answers true on OK. Empty: the
    // generic dialog over the declared columns (frmRigaDettaglio).
    std::function<bool(QWidget *parent, DetailRows &rows, int row)> editor;
};

// The list view of a window's child rows over its working copy: a QTreeWidget whose top-level items carry
// list keys (prefix, level "00", the child's stored key or 0 for a row not yet saved, the row's place), and
// three small buttons to add (Inserisci), change (Proprieta, or a double click) and remove (Rimuovi) a row,
// usable while the window edits. The copy is written by the record form's save, inside its transaction.
class DetailList : public QWidget
{
    Q_OBJECT
public:
    DetailList(const DetailSpec &spec, QWidget *parent = nullptr);

    const DetailSpec &spec() const { return m_spec; }
    DetailRows &rows() { return m_rows; }
    QTreeWidget *view() const { return m_view; }

    // Headings (and dialog labels) from the window's texts: `text(labelKey, default)`.
    void applyTexts(const std::function<QString(const QString &, const QString &)> &text);
    // The list is changed only while `editable`.
    void setEditable(bool editable);
    bool isEditable() const { return m_editable; }
    // Shows the copy again (after a load or a change).
    void fill();

    // The actions of the three buttons (also for tests and windows).
    void addRow();
    void editRow(int row);
    void removeRow(int row);
    // The row of the selected item, -1 when none.
    int selectedRow() const;

    QString labelText(const QString &labelKey) const;

signals:
    void changed();

private:
    void setRowButtons();
    bool runEditor(int row);

    DetailSpec m_spec;
    DetailRows m_rows;
    QTreeWidget *m_view;
    ImageButton *m_add;
    ImageButton *m_edit;
    ImageButton *m_remove;
    bool m_editable = false;
    QHash<QString, QString> m_texts; // label key (lower case) -> text
};

// The generic dialog of a child row: one line per declared column, checked on OK (required fields and
// numbers by the field's kind), the values written into the row only then.
class frmRigaDettaglio : public DialogForm
{
    Q_OBJECT
public:
    frmRigaDettaglio(const DetailList &list, DetailRows &rows, int row, QWidget *parent = nullptr);

    void fnInit(const QVariant &argument = QVariant()) override;
    QLineEdit *field(const QString &name) const;

protected:
    void onOk() override;

private:
    const DetailList &m_list;
    DetailRows &m_rows;
    int m_row;
    QList<QLineEdit *> m_edits;
    ConnectionPtr m_connection;
};

} // namespace forms
