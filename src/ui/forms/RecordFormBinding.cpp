// RecordForm, binding: the declared fields made into controls, filled from dcMain's current row and
// written back into its buffer, checked by fnValidate; the combo lists, the grid over dcMain and the
// detail lists.

#include "ui/forms/RecordForm.h"
#include "ui/forms/RecordFormParts.h"

#include "archive/ArchiveHelpers.h"
#include "base/Values.h"
#include "core/Messages.h"
#include "core/ValueHelpers.h"
#include "ui/FieldEditing.h"
#include "ui/forms/ImageButton.h"
#include "ui/frame/FormFrame.h"
#include "ui/KeyValidator.h"
#include "ui/MessageService.h"
#include "ui/pickers/ListHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QVBoxLayout>

using namespace forms::recordform;

// ---- FieldSpec -----------------------------------------------------------------------------------

FieldSpec FieldSpec::key(const QString &field, const QString &labelKey)
{
    FieldSpec f;
    f.control = QStringLiteral("txtID");
    f.field = field;
    f.tag = QStringLiteral("Locked");
    f.labelKey = labelKey;
    f.isKey = true;
    f.alignment = Qt::AlignCenter;
    f.width = 8;
    return f;
}

FieldSpec FieldSpec::line(const QString &control, const QString &field, const QString &tag, int maxLength,
                          const QString &labelKey, const QString &labelDefault)
{
    FieldSpec f;
    f.control = control;
    f.field = field;
    f.tag = tag;
    f.maxLength = maxLength;
    f.labelKey = labelKey;
    f.labelDefault = labelDefault;
    return f;
}

FieldSpec FieldSpec::memo(const QString &control, const QString &field, const QString &tag, int maxLength,
                          const QString &labelKey, const QString &labelDefault)
{
    FieldSpec f = line(control, field, tag, maxLength, labelKey, labelDefault);
    f.kind = Kind::Memo;
    f.alignment = Qt::AlignLeft | Qt::AlignTop;
    return f;
}

FieldSpec FieldSpec::check(const QString &control, const QString &field, const QString &labelKey,
                           const QString &labelDefault)
{
    FieldSpec f;
    f.kind = Kind::Check;
    f.control = control;
    f.field = field;
    f.labelKey = labelKey;
    f.labelDefault = labelDefault;
    return f;
}

FieldSpec FieldSpec::combo(const QString &control, const QString &field, const QString &labelKey,
                           const QString &labelDefault)
{
    FieldSpec f = check(control, field, labelKey, labelDefault);
    f.kind = Kind::Combo;
    return f;
}

// ---- RecordForm: fields ------------------------------------------------------------------------

void RecordForm::buildFields()
{
    QHash<QGridLayout *, int> nextRows, lastColumns; // per field grid: the header's and each section's
    for (const FieldSpec &spec : std::as_const(m_spec.fields)) {
        Bound b;
        b.spec = spec;
        QWidget *control = nullptr;
        switch (spec.kind) {
        case FieldSpec::Kind::Line: {
            auto *edit = new FieldLineEdit(m_fieldArea);
            if (spec.maxLength > 0)
                edit->setMaxLength(spec.maxLength);
            edit->setAlignment(spec.alignment);
            if (spec.isBold) {
                QFont f = edit->font();
                f.setBold(true);
                edit->setFont(f);
            }
            const int chars = spec.width > 0 ? spec.width : qBound(3, spec.maxLength, 40);
            if (spec.maxLength > 0 && spec.maxLength <= 6 && spec.width == 0) {
                edit->setFixedWidth(fieldWidth(edit, qMax(chars, 4), spec.tag));
            } else {
                // Longer fields show their natural width where there is room and give way on a narrow screen.
                edit->setNaturalWidth(fieldWidth(edit, qMin(chars, 40) + 1, spec.tag));
                edit->setMinimumWidth(fieldWidth(edit, qMin(chars, 10), spec.tag));
                edit->setMaximumWidth(fieldWidth(edit, qMin(chars, 40) + 1, spec.tag));
                edit->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
            }
            if (spec.isKey) {
                edit->setReadOnly(true);
                edit->setFocusPolicy(Qt::NoFocus);
                edit->setFixedWidth(charsWidth(edit, chars));
                txtID = edit;
            }
            control = edit;
            break;
        }
        case FieldSpec::Kind::Memo: {
            auto *edit = new QPlainTextEdit(m_fieldArea);
            edit->setTabChangesFocus(true);
            edit->setFixedHeight(edit->fontMetrics().lineSpacing() * 4 + 14);
            edit->setMinimumWidth(charsWidth(edit, 50));
            if (spec.maxLength > 0)
                fnLimitLength(edit, spec.maxLength);
            control = edit;
            break;
        }
        case FieldSpec::Kind::Check:
            control = new QCheckBox(spec.labelDefault.isEmpty() ? spec.labelKey : spec.labelDefault, m_fieldArea);
            break;
        case FieldSpec::Kind::Combo: {
            auto *combo = new QComboBox(m_fieldArea);
            combo->setMinimumWidth(charsWidth(combo, 20));
            control = combo;
            break;
        }
        }
        control->setObjectName(spec.control);
        if (spec.isDisplayOnly) {
            if (auto *edit = qobject_cast<QLineEdit *>(control))
                edit->setReadOnly(true);
            else if (auto *memo = qobject_cast<QPlainTextEdit *>(control))
                memo->setReadOnly(true);
            else
                control->setEnabled(false);
            control->setFocusPolicy(Qt::NoFocus);
            control->setProperty("locked", true);
        }
        if (!spec.tag.isEmpty())
            cKeyValidator::setTag(control, spec.tag);
        if (spec.isBold) {
            QFont f = control->font();
            f.setBold(true);
            control->setFont(f);
        }
        b.control = control;

        if (spec.isHidden) {
            control->hide();
        } else {
            QGridLayout *layout = spec.section >= 0 && spec.section < m_sectionLayouts.size() ? m_sectionLayouts[spec.section]
                                                                                                : m_fieldLayout;
            const int row = spec.row >= 0 ? spec.row : nextRows.value(layout);
            const int col = spec.column * 2;
            if (spec.kind != FieldSpec::Kind::Check && !spec.labelKey.isEmpty()) {
                b.label = new QLabel(spec.labelDefault.isEmpty() ? spec.labelKey : spec.labelDefault, m_fieldArea);
                b.label->setObjectName(labelName(spec.labelKey));
                b.label->setBuddy(control);
                layout->addWidget(b.label, row, col,
                                         spec.kind == FieldSpec::Kind::Memo ? Qt::AlignLeft | Qt::AlignTop
                                                                             : Qt::AlignLeft | Qt::AlignVCenter);
                if (spec.kind == FieldSpec::Kind::Memo)
                    b.label->setContentsMargins(0, 4, 0, 0);
            }
            QHBoxLayout *cell = nullptr;
            if (spec.isKey && m_spec.findByCode) {
                cell = new QHBoxLayout;
                cell->setSpacing(4);
                cell->addWidget(control);
                auto *find = new ImageButton(QStringLiteral("ID"), ImageButton::Size::Small, this);
                m_buttons.insert(QStringLiteral("ID"), find);
                connect(find, &QAbstractButton::clicked, this, [this, find] { onButtonClicked(find); });
                m_frame->trackHover(find);
                cell->addWidget(find);
                cell->addStretch(1);
                layout->addLayout(cell, row, col + 1, spec.rowSpan, spec.columnSpan * 2 - 1);
            } else if (spec.button != FieldSpec::Button::None) {
                cell = new QHBoxLayout;
                cell->setSpacing(4);
                cell->addWidget(control, 1);
                b.button = new ImageButton(spec.buttonName, ImageButton::Size::Small, this);
                m_frame->trackHover(b.button);
                cell->addWidget(b.button);
                cell->addStretch(0); // a field narrower than its cell keeps its button beside it
                layout->addLayout(cell, row, col + 1, spec.rowSpan, spec.columnSpan * 2 - 1);
                if (auto *edit = qobject_cast<QLineEdit *>(control); edit && spec.button == FieldSpec::Button::Open)
                    connect(edit, &QLineEdit::textChanged, this, [this] { setFieldButtons(); });
            } else {
                const bool shortField = qobject_cast<QLineEdit *>(control)
                                        && control->minimumWidth() == control->maximumWidth();
                layout->addWidget(control, row, col + 1, spec.rowSpan, spec.columnSpan * 2 - 1,
                                         shortField ? Qt::AlignLeft | Qt::AlignVCenter : Qt::Alignment());
            }
            nextRows[layout] = row + spec.rowSpan;
            lastColumns[layout] = qMax(lastColumns.value(layout), spec.column + spec.columnSpan - 1);
        }
        m_bound.append(b);
        if (b.button) {
            const int index = int(m_bound.size()) - 1;
            connect(b.button, &QAbstractButton::clicked, this, [this, index] { onFieldButton(m_bound.at(index)); });
        }
    }
    // The pairs keep their natural widths side by side; the room left on wide screens stays on the right.
    for (QGridLayout *layout : m_sectionLayouts + QList<QGridLayout *>{m_fieldLayout})
        layout->setColumnStretch((lastColumns.value(layout) + 1) * 2 + 4, 1);
}

void RecordForm::fillLists()
{
    for (const Bound &b : std::as_const(m_bound)) {
        auto *combo = qobject_cast<QComboBox *>(b.control);
        if (!combo || (b.spec.listSource.isEmpty() && b.spec.listEntries.isEmpty()))
            continue;
        const QSignalBlocker block(combo);
        if (!b.spec.listSource.isEmpty()) {
            DataSource rows;
            fnSetRecordSource(rows, fnListColumnsSource(b.spec.listSource, b.spec.listKey, b.spec.listDisplay));
            fnFillComboFromRows(combo, rows, b.spec.listKey, b.spec.listDisplay);
        } else {
            combo->clear();
            const FieldKind kind = dcMain.fieldKind(b.spec.field);
            combo->addItem(QString(), kind == FieldKind::Text || kind == FieldKind::Memo ? QVariant(QString()) : QVariant(0));
            for (const auto &[key, text] : b.spec.listEntries)
                combo->addItem(text, key);
        }
        combo->setCurrentIndex(-1);
    }
}

bool RecordForm::fnValidate()
{
    // Every text field is trimmed first (a time typed "9.30" written 09.30), then the rules in the
    // window's field order.
    for (const Bound &b : std::as_const(m_bound)) {
        if (b.spec.kind == FieldSpec::Kind::Line || b.spec.kind == FieldSpec::Kind::Memo) {
            const QString text = controlText(b.control);
            QString written = text.trimmed();
            if (b.spec.tag == QLatin1String("Time") && !fnNormalTime(written).isEmpty())
                written = fnNormalTime(written);
            if (text != written)
                setControlText(b.control, written);
        }
    }
    QList<const Bound *> order;
    for (const QString &control : std::as_const(m_spec.checkOrder))
        for (const Bound &b : std::as_const(m_bound))
            if (b.spec.control == control)
                order << &b;
    for (const Bound &b : std::as_const(m_bound))
        if (!order.contains(&b))
            order << &b;
    for (const Bound *bound : std::as_const(order)) {
        const Bound &b = *bound;
        if (b.spec.isKey || b.spec.isHidden || b.spec.isDisplayOnly)
            continue;
        const QString text = controlText(b.control);
        const QString label = labelText(b.spec.labelKey);
        if (b.spec.isRequired) {
            const QVariant chosen = b.spec.kind == FieldSpec::Kind::Combo ? static_cast<QComboBox *>(b.control)->currentData()
                                                                           : QVariant();
            const bool empty = b.spec.kind == FieldSpec::Kind::Combo
                                   ? !chosen.isValid() || chosen.toString().isEmpty() || chosen.toString() == QLatin1String("0")
                                   : text.isEmpty();
            if (empty) {
                fnMessage(QString::fromLatin1(msg::CampoOmesso), label, this);
                b.control->setFocus();
                return false;
            }
        }
        if (text.isEmpty())
            continue;
        bool ok = true;
        if (b.spec.isNumeric && b.spec.tag == QLatin1String("Currency"))
            values::parseAmount(text, &ok); // an amount field is limited in value
        else if (b.spec.isNumeric)
            forms::fnFieldValue(FieldKind::Double, text, &ok);
        if (b.spec.isDate && ok)
            forms::fnFieldValue(FieldKind::Date, text, &ok);
        if (!ok) {
            fnMessage(QString::fromLatin1(msg::FormatoDati), label, this);
            b.control->setFocus();
            return false;
        }
    }
    return true;
}

QString RecordForm::recordSource() const
{
    return m_spec.table;
}

QWidget *RecordForm::fieldControl(const QString &control) const
{
    for (const Bound &b : m_bound)
        if (b.spec.control == control)
            return b.control;
    return nullptr;
}

QLabel *RecordForm::fieldLabel(const QString &control) const
{
    for (const Bound &b : m_bound)
        if (b.spec.control == control)
            return b.label;
    return nullptr;
}

QString RecordForm::controlText(const QWidget *control) const
{
    if (auto *edit = qobject_cast<const QLineEdit *>(control))
        return edit->text();
    if (auto *memo = qobject_cast<const QPlainTextEdit *>(control))
        return memo->toPlainText();
    if (auto *combo = qobject_cast<const QComboBox *>(control))
        return combo->currentText();
    return QString();
}

void RecordForm::setControlText(QWidget *control, const QString &text)
{
    if (auto *edit = qobject_cast<QLineEdit *>(control))
        edit->setText(text);
    else if (auto *memo = qobject_cast<QPlainTextEdit *>(control))
        memo->setPlainText(text);
}

QString RecordForm::displayValue(const Bound &b, const QVariant &v) const
{
    return forms::fnFieldText(dcMain.fieldKind(b.spec.field), v, b.spec.decimals);
}

void RecordForm::showCurrentRow()
{
    const bool any = dcMain.hasCurrent() || dcMain.editMode() != DataSource::EditMode::None;
    for (const Bound &b : std::as_const(m_bound)) {
        if (b.spec.compute) {
            setControlText(b.control, any ? b.spec.compute(dcMain) : QString());
            continue;
        }
        const QVariant v = any ? dcMain.value(b.spec.field) : QVariant();
        switch (b.spec.kind) {
        case FieldSpec::Kind::Line:
        case FieldSpec::Kind::Memo:
            setControlText(b.control, displayValue(b, v));
            if (auto *edit = qobject_cast<QLineEdit *>(b.control))
                edit->setCursorPosition(0);
            break;
        case FieldSpec::Kind::Check:
            static_cast<QCheckBox *>(b.control)->setChecked(v.toBool());
            break;
        case FieldSpec::Kind::Combo: {
            // The entry whose key is the stored value, compared as text so that keys of any kind match
            // (a null value is the empty entry).
            auto *combo = static_cast<QComboBox *>(b.control);
            const QString stored = v.isNull() ? QString() : v.toString();
            int index = -1;
            for (int i = 0; i < combo->count() && index < 0; ++i) {
                const QVariant key = combo->itemData(i);
                const QString text = key.isNull() ? QString() : key.toString();
                if (text == stored || (stored.isEmpty() && text == QLatin1String("0")))
                    index = i;
            }
            combo->setCurrentIndex(index);
            break;
        }
        }
    }
    if (grdMain && dcMain.hasCurrent() && dcMain.editMode() == DataSource::EditMode::None) {
        m_syncingGrid = true;
        const QModelIndex index = m_model->index(dcMain.position(), 0);
        grdMain->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        grdMain->scrollTo(index);
        m_syncingGrid = false;
    } else if (grdMain && !dcMain.hasCurrent()) {
        grdMain->clearSelection();
    }
    if (dcMain.editMode() != DataSource::EditMode::Editing)
        loadDetails();
    currentRowShown();
}

void RecordForm::writeFields()
{
    for (const Bound &b : std::as_const(m_bound)) {
        if (b.spec.isKey || b.spec.isHidden || b.spec.isDisplayOnly)
            continue;
        QVariant value;
        switch (b.spec.kind) {
        case FieldSpec::Kind::Line:
        case FieldSpec::Kind::Memo: {
            value = forms::fnFieldValue(dcMain.fieldKind(b.spec.field), controlText(b.control));
            break;
        }
        case FieldSpec::Kind::Check:
            value = static_cast<QCheckBox *>(b.control)->isChecked();
            break;
        case FieldSpec::Kind::Combo:
            value = static_cast<QComboBox *>(b.control)->currentData();
            break;
        }
        dcMain.setValue(b.spec.field, value);
    }
}

bool RecordForm::requery()
{
    const bool ok = dcMain.refresh();
    showCurrentRow();
    return ok;
}

void RecordForm::onCurrentChanged()
{
    if (m_running)
        return; // the fields keep what was typed until the save step ends
    showCurrentRow();
    if (m_state == State::Browse)
        fnSetButtons();
}

void RecordForm::onGridRowChanged(int row)
{
    if (m_syncingGrid || m_state != State::Browse || row < 0 || row == dcMain.position())
        return;
    dcMain.moveTo(row);
}

void RecordForm::buildGrid()
{
    grdMain = new QTableView(this);
    grdMain->setObjectName(QStringLiteral("grdMain"));
    m_model = new GridModel(&dcMain, grdMain);
    QStringList fields, headers;
    for (int i = 0; i < m_spec.gridColumns.size(); ++i) {
        const GridColumn &c = m_spec.gridColumns[i];
        fields << c.field;
        headers << (c.labelDefault.isEmpty() ? c.labelKey : c.labelDefault);
        for (const FieldSpec &f : std::as_const(m_spec.fields))
            if (f.field.compare(c.field, Qt::CaseInsensitive) == 0) {
                if (f.isAmount)
                    m_model->amounts.insert(i);
                else if (f.isNumeric)
                    m_model->decimals.insert(i, f.decimals);
            }
    }
    m_model->setColumns(fields, headers);
    grdMain->setModel(m_model);
    grdMain->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdMain->setSelectionMode(QAbstractItemView::SingleSelection);
    grdMain->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdMain->setAlternatingRowColors(true);
    grdMain->setWordWrap(false);
    grdMain->setCornerButtonEnabled(false);
    grdMain->verticalHeader()->hide();
    grdMain->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grdMain->verticalHeader()->setDefaultSectionSize(grdMain->fontMetrics().height() + 8);
    grdMain->horizontalHeader()->setHighlightSections(false);
    grdMain->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    applyColumnWidths();
    connect(grdMain->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) { onGridRowChanged(current.row()); });
    connect(&dcMain, &DataSource::rowsReset, this, [this] {
        // The model is reset before the data source moves: the selection follows currentChanged.
    });
}

void RecordForm::applyColumnWidths()
{
    // Each column as wide as its field (and its heading); the widest text column takes the room left.
    QHeaderView *header = grdMain->horizontalHeader();
    int widest = -1, widestChars = 0;
    for (int i = 0; i < m_spec.gridColumns.size() && i < m_model->columnCount(); ++i) {
        const GridColumn &c = m_spec.gridColumns[i];
        int chars = c.chars;
        bool text = false;
        if (chars == 0) {
            chars = 10;
            for (const FieldSpec &f : std::as_const(m_spec.fields))
                if (f.field.compare(c.field, Qt::CaseInsensitive) == 0) {
                    chars = f.isKey ? 7 : qBound(4, f.maxLength, 36);
                    text = !f.isKey && !f.isNumeric;
                }
        } else {
            text = true;
        }
        const QString heading = m_model->headerData(i, Qt::Horizontal).toString();
        const int width = qMax(charsWidth(grdMain, chars), grdMain->fontMetrics().horizontalAdvance(heading) + 24);
        header->setSectionResizeMode(i, QHeaderView::Interactive);
        grdMain->setColumnWidth(i, width);
        if (text && chars > widestChars) {
            widest = i;
            widestChars = chars;
        }
    }
    header->setStretchLastSection(widest < 0);
    if (widest >= 0)
        header->setSectionResizeMode(widest, QHeaderView::Stretch);
}

bool RecordForm::writeDetails(forms::RecordSave &save, Connection &connection, qint32 key)
{
    Q_UNUSED(save);
    for (forms::DetailList *list : std::as_const(m_details))
        if (!list->rows().write(connection, key))
            return false;
    return true;
}

bool RecordForm::deleteDetails(Connection &connection, qint32 key)
{
    for (forms::DetailList *list : std::as_const(m_details))
        if (!list->rows().removeStored(connection, key))
            return false;
    return true;
}

forms::DetailList *RecordForm::addDetailList(const forms::DetailSpec &spec, int section)
{
    auto *list = new forms::DetailList(spec, this);
    m_details << list;
    if (QWidget *panel = sectionPanel(section)) {
        auto *column = static_cast<QVBoxLayout *>(panel->layout());
        column->insertWidget(column->count() - 1, list, 1); // before the panel's closing stretch
    } else {
        m_detailBand->addWidget(list, 1);
    }
    list->setEditable(m_state != State::Browse);
    return list;
}

forms::DetailList *RecordForm::detailList(const QString &name) const
{
    for (forms::DetailList *list : m_details)
        if (list->spec().name == name)
            return list;
    return nullptr;
}

void RecordForm::loadDetails()
{
    if (m_details.isEmpty())
        return;
    const ConnectionPtr connection = dcMain.connection();
    const qint32 key = dcMain.editMode() != DataSource::EditMode::Adding && dcMain.hasCurrent()
                           ? dcMain.value(dcMain.keyField()).toInt()
                           : 0;
    for (forms::DetailList *list : std::as_const(m_details)) {
        if (connection)
            list->rows().load(*connection, key);
        else
            list->rows().clear();
        list->fill();
    }
}
