#include "ui/forms/DetailList.h"

#include "base/AppSettings.h"
#include "base/Values.h"
#include "ui/KeyValidator.h"
#include "core/Messages.h"
#include "ui/MessageService.h"
#include "core/FieldText.h"
#include "ui/forms/ImageButton.h"
#include "ui/pickers/ListHelpers.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace forms {

namespace {
// Role, in column 0, of the item's row index in the working copy.
constexpr int RowRole = Qt::UserRole + 1;

// The key doubles as the text, so a column declared without a default still gets a heading.
QString defaultText(const DetailColumn &c)
{
    return c.labelDefault.isEmpty() ? c.labelKey : c.labelDefault;
}
} // namespace

// The list starts empty, locked and with the built-in texts. Rows appear once the owner has loaded
// the copy and called fill.
DetailList::DetailList(const DetailSpec &spec, QWidget *parent)
    : QWidget(parent), m_spec(spec), m_rows(spec.table, spec.parentField)
{
    setObjectName(QStringLiteral("fra") + spec.name);
    m_view = new QTreeWidget(this);
    m_view->setObjectName(spec.name);
    m_view->setRootIsDecorated(false);
    m_view->setUniformRowHeights(true);
    m_view->setAllColumnsShowFocus(true);
    m_view->setColumnCount(int(spec.columns.size()));
    m_view->header()->setStretchLastSection(true);

    // "lvwVoci" leaves "Voci", so the add button is named "InserisciVoci" and its objectName
    // becomes "imgBtnInserisciVoci". The picture name is passed without the suffix, so lists share
    // one set of pictures. A name without the prefix is used whole.
    QString suffix = spec.name;
    if (suffix.startsWith(QLatin1String("lvw")))
        suffix = suffix.mid(3);
    auto button = [this, &suffix](const char *picture) {
        auto *b = new ImageButton(QString::fromLatin1(picture) + suffix, ImageButton::Size::Small, this,
                                  QString::fromLatin1(picture));
        b->setToolTip(fnButtonText(QString::fromLatin1(picture)));
        return b;
    };
    m_add = button("Inserisci");
    m_edit = button("Proprieta");
    m_remove = button("Rimuovi");
    connect(m_add, &QAbstractButton::clicked, this, &DetailList::addRow);
    // With no current item selectedRow gives -1, which editRow and removeRow turn down.
    connect(m_edit, &QAbstractButton::clicked, this, [this] { editRow(selectedRow()); });
    connect(m_remove, &QAbstractButton::clicked, this, [this] { removeRow(selectedRow()); });
    // The view stays enabled while the list is locked, so a double click still arrives here; the
    // check in editRow is what stops it.
    connect(m_view, &QTreeWidget::itemDoubleClicked, this, [this] { editRow(selectedRow()); });

    auto *buttons = new QVBoxLayout;
    buttons->setSpacing(4);
    buttons->addWidget(m_add);
    buttons->addWidget(m_edit);
    buttons->addWidget(m_remove);
    buttons->addStretch(1);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(m_view, 1);
    layout->addLayout(buttons);

    applyTexts([](const QString &, const QString &text) { return text; });
    setEditable(false);
}

// Sets the headings and rebuilds the map that labelText reads, so a row dialog opened later shows
// the same words as the list.
void DetailList::applyTexts(const std::function<QString(const QString &, const QString &)> &text)
{
    QStringList headings;
    m_texts.clear();
    for (const DetailColumn &c : std::as_const(m_spec.columns)) {
        const QString t = text(c.labelKey, defaultText(c));
        m_texts.insert(c.labelKey.toLower(), t);
        headings << t;
    }
    m_view->setHeaderLabels(headings);
}

// Looks the key up without letter case. A key that no column declares comes back unchanged.
QString DetailList::labelText(const QString &labelKey) const
{
    return m_texts.value(labelKey.toLower(), labelKey);
}

void DetailList::setEditable(bool editable)
{
    m_editable = editable;
    m_add->setEnabled(editable);
    setRowButtons();
}

void DetailList::setRowButtons()
{
    // Proprietà and Rimuovi need a row to act on.
    const bool rows = m_rows.count() > 0;
    m_edit->setEnabled(m_editable && rows);
    m_remove->setEnabled(m_editable && rows);
}

void DetailList::fill()
{
    setRowButtons();
    m_view->clear();
    for (int r = 0; r < m_rows.count(); ++r) {
        auto *item = new QTreeWidgetItem(m_view);
        for (int c = 0; c < m_spec.columns.size(); ++c) {
            const DetailColumn &column = m_spec.columns[c];
            const FieldKind kind = m_rows.fieldKind(column.field);
            const QVariant value = m_rows.value(r, column.field);
            // Amounts as amounts are read (1.200,00), whatever decimals they have.
            item->setText(c, column.amount && kind == FieldKind::Double && !value.isNull()
                                 ? values::formatAmount(value.toDouble(), 2)
                                 : fnFieldText(kind, value));
        }
        item->setData(0, RowRole, r);
    }
    // Keys once the items are there: the stored key (0 for a row not yet saved) and the row's place.
    for (int r = 0; r < m_view->topLevelItemCount(); ++r) {
        QTreeWidgetItem *item = m_view->topLevelItem(r);
        fnSetItemKey(item, fnListKey(m_view, m_spec.keyPrefix, QStringLiteral("00"),
                                     qMax(0, m_rows.value(r, m_rows.keyField()).toInt()), r + 1));
    }
}

int DetailList::selectedRow() const
{
    const QTreeWidgetItem *item = m_view->currentItem();
    return item ? item->data(0, RowRole).toInt() : -1;
}

// Both editors work on the row in place, by index, so the row must already exist in the copy.
// False means the user gave up.
bool DetailList::runEditor(int row)
{
    if (m_spec.editor)
        return m_spec.editor(this, m_rows, row);
    frmRigaDettaglio dialog(*this, m_rows, row, this);
    dialog.fnInit();
    return dialog.exec() == QDialog::Accepted;
}

void DetailList::addRow()
{
    if (!m_editable)
        return;
    // The row is appended before the editor runs because the editor needs an index to write to.
    // Giving up takes it out again; being the last row, its removal shifts no other index.
    const int row = m_rows.append();
    if (!runEditor(row)) {
        m_rows.remove(row);
        return;
    }
    fill();
    m_view->setCurrentItem(m_view->topLevelItem(row));
    emit changed();
}

void DetailList::editRow(int row)
{
    if (!m_editable || row < 0 || row >= m_rows.count())
        return;
    if (!runEditor(row))
        return;
    fill();
    // Editing does not reorder the copy, so the same index finds the row after the rebuild.
    m_view->setCurrentItem(m_view->topLevelItem(row));
    emit changed();
}

void DetailList::removeRow(int row)
{
    if (!m_editable || row < 0 || row >= m_rows.count())
        return;
    // The rows behind the removed one move down by one. The rebuild renews the indexes stored in
    // the items, which would otherwise point one row too far.
    m_rows.remove(row);
    fill();
    emit changed();
}

// ---- the generic row dialog ----------------------------------------------------------------------

frmRigaDettaglio::frmRigaDettaglio(const DetailList &list, DetailRows &rows, int row, QWidget *parent)
    : DialogForm(QStringLiteral("frmRigaDettaglio"), parent), m_list(list), m_rows(rows), m_row(row)
{
    setDefaultTitle(QStringLiteral("Riga"));
    auto *form = new QFormLayout;
    for (const DetailColumn &c : list.spec().columns) {
        auto *edit = new QLineEdit(this);
        // Drops the first letter of the field name: "sDescrizione" gives "txtDescrizione".
        edit->setObjectName(QStringLiteral("txt") + c.field.mid(1));
        // A length of 0 leaves the line edit's own limit. The limit is set before the text, so a
        // longer stored value is cut when shown.
        if (c.maxLength > 0)
            edit->setMaxLength(c.maxLength);
        if (!c.tag.isEmpty())
            cKeyValidator::setTag(edit, c.tag);
        edit->setText(fnFieldText(rows.fieldKind(c.field), rows.value(row, c.field)));
        auto *label = new QLabel(list.labelText(c.labelKey), this);
        label->setBuddy(edit);
        form->addRow(label, edit);
        // One edit per column in declared order; field and onOk pair edits and columns by index.
        m_edits << edit;
    }
    setBodyLayout(form, QString());
    setMinimumWidth(360);
}

void frmRigaDettaglio::fnInit(const QVariant &)
{
    fnApplyLanguage(AppSettings.LanguageFile);
    fnLoadGraphics(AppSettings.ThemeFolder);
    if (!m_edits.isEmpty())
        m_edits.first()->setFocus();
}

// Finds the edit by its column's field name without letter case, or null when no column has that
// name.
QLineEdit *frmRigaDettaglio::field(const QString &name) const
{
    for (int i = 0; i < m_edits.size(); ++i)
        if (m_list.spec().columns[i].field.compare(name, Qt::CaseInsensitive) == 0)
            return m_edits[i];
    return nullptr;
}

// Works in two passes: the first reads and checks each field, the second writes. A failure in the
// third field therefore leaves the row as it was, with the dialog open and the focus on the field
// to correct.
void frmRigaDettaglio::onOk()
{
    QVariantList read;
    for (int i = 0; i < m_edits.size(); ++i) {
        const DetailColumn &c = m_list.spec().columns[i];
        QLineEdit *edit = m_edits[i];
        // Trimming comes before the required check, so a field of blanks counts as empty.
        edit->setText(edit->text().trimmed());
        const QString label = m_list.labelText(c.labelKey);
        if (c.required && edit->text().isEmpty()) {
            fnMessage(QString::fromLatin1(msg::CampoOmesso), label, this);
            edit->setFocus();
            return;
        }
        bool ok = true;
        // An optional empty field reads as a null value with ok true, and is stored as null in the
        // row.
        read << fnFieldValue(m_rows.fieldKind(c.field), edit->text(), &ok);
        if (!ok) {
            fnMessage(QString::fromLatin1(msg::FormatoDati), label, this);
            edit->setFocus();
            return;
        }
    }
    for (int i = 0; i < m_edits.size(); ++i)
        m_rows.setValue(m_row, m_list.spec().columns[i].field, read[i]);
    accept();
}

} // namespace forms
