#include "ui/forms/RecordForm.h"

#include "base/AppSettings.h"
#include "base/IniFile.h"
#include "archive/ArchiveHelpers.h"
#include "base/Log.h"
#include "base/Values.h"
#include "core/FieldText.h"
#include "ui/KeyFilter.h"
#include "ui/KeyValidator.h"
#include "core/LanguageSection.h"
#include "core/Messages.h"
#include "ui/MessageService.h"
#include "core/NotificationHub.h"
#include "ui/ShellService.h"
#include "core/ValueHelpers.h"
#include "ui/FieldEditing.h"
#include "ui/WindowManager.h"
#include "ui/forms/ImageButton.h"
#include "ui/frame/FormFrame.h"
#include "ui/frame/FieldGridLayout.h"
#include "ui/frame/WindowShortcuts.h"
#include "ui/pickers/frmCalendar.h"
#include "ui/pickers/ListHelpers.h"
#include "ui/pickers/frmCerca.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QStackedWidget>
#include <QStyle>
#include <QSet>
#include <QTableView>
#include <QVBoxLayout>

#include <cmath>

// The grid's model: numbers of declared fields shown with the field's decimals; amounts (FieldSpec::amount)
// as amounts are read, with two decimals and thousands separators (1.200,00).
class GridModel : public DataSourceModel
{
public:
    using DataSourceModel::DataSourceModel;

    QHash<int, int> decimals; // shown column -> decimals (-1: as many as needed)
    QSet<int> amounts;        // shown columns of amounts

    QVariant data(const QModelIndex &index, int role) const override
    {
        const bool number = decimals.contains(index.column()) || amounts.contains(index.column());
        if (role == Qt::TextAlignmentRole && number)
            return QVariant(Qt::AlignRight | Qt::AlignVCenter); // numbers line up on their last digit
        if (role == Qt::DisplayRole && number) {
            const QVariant v = DataSourceModel::data(index, Qt::EditRole);
            if (v.isNull())
                return {};
            if (amounts.contains(index.column()))
                return values::formatAmount(v.toDouble(), 2);
            return forms::fnFieldText(FieldKind::Double, v, decimals.value(index.column()));
        }
        return DataSourceModel::data(index, role);
    }
};

namespace {

// The [locked="true"] rules depend on the dynamic property that buildFields and fnLockFields set,
// and the # rules on the object names given while building. Renaming either one silently drops the
// styling.
constexpr auto StyleSheet = R"(
QFrame#fraTitle { background: rgba(255, 255, 255, 170); border: 1px solid rgba(0, 0, 0, 35); border-radius: 6px; }
QFrame#fraToolbar { background: rgba(255, 255, 255, 120); border: 1px solid rgba(0, 0, 0, 25); border-radius: 6px; }
QFrame#fraFields { background: rgba(255, 255, 255, 205); border: 1px solid rgba(0, 0, 0, 35); border-radius: 6px; }
QFrame#fraFields QLabel { background: transparent; }
QStackedWidget#stkSezioni > QFrame { background: rgba(255, 255, 255, 205); border: 1px solid rgba(0, 0, 0, 35); border-radius: 6px; }
QStackedWidget#stkSezioni QLabel { background: transparent; }
QLineEdit[locked="true"], QPlainTextEdit[locked="true"] { background: #f4f4f2; }
QLineEdit#txtID { background: #dcdcdc; color: #202020; }
QTableView#grdMain { background: white; alternate-background-color: #f3f6fa; }
)";

QString labelName(const QString &labelKey)
{
    // Spaces are removed so that the key makes a usable object name: "Data Nascita" gives
    // "lblDataNascita".
    QString n = labelKey;
    n.remove(QLatin1Char(' '));
    return QLatin1String("lbl") + n;
}

// A line edit whose preferred width is the width of the text it holds, not the platform's default.
class FieldLineEdit : public QLineEdit
{
public:
    using QLineEdit::QLineEdit;
    // Must be called before the edit goes into a layout, as buildFields does: no updateGeometry
    // follows, so a layout already computed would keep the old width.
    void setNaturalWidth(int width) { m_natural = width; }
    QSize sizeHint() const override
    {
        // The height stays the one of the platform; only the width is replaced, and 0 leaves the
        // platform's width too.
        QSize s = QLineEdit::sizeHint();
        if (m_natural > 0)
            s.setWidth(m_natural);
        return s;
    }

private:
    int m_natural = 0;
};

int charsWidth(const QWidget *w, int chars)
{
    // An average width plus 18 pixels for what surrounds the text: with an average of 7 pixels, 8
    // characters give 7 * 8 + 18 = 74.
    return w->fontMetrics().averageCharWidth() * chars + 18;
}

// The width of `chars` characters of what a field of filter `tag` holds, in the field's own font (bold
// included): digits for the numeric filters, capitals for the capital ones, and for free text the wider
// of the average letter and the average capital, so that a text typed in capitals shows whole too.
int fieldWidth(const QWidget *w, int chars, const QString &tag)
{
    // The tags are compared exactly and with case; a tag in neither list is measured as free text.
    static const QStringList digits{"Integer", "Phone", "Currency", "Date", "Time", "Serial"};
    static const QStringList capitals{"UCase", "CodFisc"};
    const QFontMetricsF fm(w->font());
    const QString upper = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    double perChar = 0;
    if (digits.contains(tag))
        perChar = fm.horizontalAdvance(QLatin1Char('0'));
    else if (capitals.contains(tag))
        perChar = fm.horizontalAdvance(upper) / upper.size();
    else
        perChar = qMax<double>(fm.averageCharWidth(), fm.horizontalAdvance(upper) / upper.size());
    // Rounded up before the margin is added, so the last character is not cut: 6 digits of 7.2
    // pixels are 43.2, which becomes 44 + 18 = 62.
    return int(std::ceil(perChar * chars)) + 18;
}

void repolish(QWidget *w)
{
    // Qt evaluates property selectors only when a widget is polished, so a changed "locked"
    // property would not show without this pair of calls.
    w->style()->unpolish(w);
    w->style()->polish(w);
}

} // namespace

// ---- FieldSpec -----------------------------------------------------------------------------------

FieldSpec FieldSpec::key(const QString &field, const QString &labelKey)
{
    // The key takes a fixed control name because the style sheet addresses #txtID. isKey makes
    // buildFields set the field read-only and keeps it out of locking, validation and writing.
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
    // The width is not set here: a caller that wants something other than the width derived from
    // maxLength sets it on the returned spec.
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
    // No tag and no maximum length: neither a tick nor a list choice is typed text, which is why
    // combo() starts from this same spec.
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
    // Only the kind differs from a check. The caller then sets listSource or listEntries on the
    // result; with neither, fillLists leaves the combo alone.
    FieldSpec f = check(control, field, labelKey, labelDefault);
    f.kind = Kind::Combo;
    return f;
}

// ---- RecordForm ----------------------------------------------------------------------------------

const QStringList &RecordForm::wideButtons()
{
    // These names are the keys of m_buttons and the words onButtonClicked compares, and their
    // order is the toolbar's order when the spec lists no buttons.
    static const QStringList names{QStringLiteral("Nuovo"), QStringLiteral("Modifica"), QStringLiteral("Annulla"),
                                   QStringLiteral("Salva"), QStringLiteral("Elimina"), QStringLiteral("Stampa")};
    return names;
}

const QStringList &RecordForm::narrowButtons()
{
    // Used twice by buildToolbar: as the second half of the default toolbar, and to tell the frame
    // which of the requested names are narrow.
    static const QStringList names{QStringLiteral("Primo"),  QStringLiteral("Precedente"), QStringLiteral("Successivo"),
                                   QStringLiteral("Ultimo"), QStringLiteral("Aiuto"),      QStringLiteral("Chiudi")};
    return names;
}

RecordForm::RecordForm(const FormSpec &spec, QWidget *parent)
    : QWidget(parent)
    , m_spec(spec)
    , m_frame(new ui::FormFrame(this, spec.name, spec.title))
{
    m_frame->setIconFile(spec.iconFile);
    m_frame->setHelpPage(spec.helpPage);
    m_frame->setBackground(ui::FormFrame::Background::Child);
    setObjectName(spec.name);
    setWindowTitle(spec.title);
    setMouseTracking(true);
    setAttribute(Qt::WA_StyledBackground, false);
    setStyleSheet(QString::fromLatin1(StyleSheet));
    // No minimum of its own: the layout's minimum holds, so that a narrow work area scrolls the window
    // instead of laying its fields and labels over each other.
    buildLayout();
    buildShortcuts();
    ui::KeyFilter::install(this);

    connect(&dcMain, &DataSource::currentChanged, this, [this] { onCurrentChanged(); });
}

RecordForm::~RecordForm() = default;

void RecordForm::buildLayout()
{
    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(12, 10, 16, 16);
    main->setSpacing(8);

    // Title band: the window's icon and its bold title.
    main->addWidget(m_frame->titleBand());

    // Toolbar.
    auto *toolbarFrame = new QFrame(this);
    toolbarFrame->setObjectName(QStringLiteral("fraToolbar"));
    auto *toolbar = new QHBoxLayout(toolbarFrame);
    toolbar->setContentsMargins(6, 4, 6, 4);
    toolbar->setSpacing(3);
    buildToolbar(toolbar);
    main->addWidget(toolbarFrame);

    // Field area.
    m_fieldArea = new QFrame(this);
    m_fieldArea->setObjectName(QStringLiteral("fraFields"));
    m_fieldLayout = new ui::FieldGridLayout(m_fieldArea);
    m_fieldLayout->setContentsMargins(12, 10, 12, 10);
    m_fieldLayout->setHorizontalSpacing(10);
    m_fieldLayout->setVerticalSpacing(6);
    if (!m_spec.sections.isEmpty()) {
        m_sections = new QStackedWidget(this);
        m_sections->setObjectName(QStringLiteral("stkSezioni"));
        for (const SectionSpec &section : std::as_const(m_spec.sections)) {
            auto *panel = new QFrame(m_sections);
            panel->setObjectName(section.panel);
            auto *column = new QVBoxLayout(panel);
            column->setContentsMargins(12, 10, 12, 10);
            auto *grid = new ui::FieldGridLayout;
            grid->setHorizontalSpacing(10);
            grid->setVerticalSpacing(6);
            column->addLayout(grid);
            m_sectionLayouts << grid;
            m_sections->addWidget(panel);
        }
    }
    buildFields();
    main->addWidget(m_fieldArea);

    m_extraBand = new QHBoxLayout;
    m_extraBand->setSpacing(10);
    main->addLayout(m_extraBand);
    m_detailBand = new QVBoxLayout;
    m_detailBand->setSpacing(6);
    main->addLayout(m_detailBand, m_spec.hasGrid ? 0 : 1);

    if (m_sections) {
        buildSections(main);
        main->addWidget(m_sections, 1);
    }
    if (m_spec.hasGrid) {
        buildGrid();
        if (m_sections && m_spec.gridSection >= 0 && m_spec.gridSection < m_sectionLayouts.size())
            static_cast<QVBoxLayout *>(sectionPanel(m_spec.gridSection)->layout())->addWidget(grdMain, 1);
        else
            main->addWidget(grdMain, 1);
    } else if (!m_sections) {
        main->addStretch(1);
    }
}

void RecordForm::buildSections(QVBoxLayout *main)
{
    auto *row = new QHBoxLayout;
    auto *label = new QLabel(this);
    label->setObjectName(QStringLiteral("lblSezione"));
    ui::setTextKey(label, QStringLiteral("Sezione"));
    cmbSezione = new QComboBox(this);
    cmbSezione->setObjectName(QStringLiteral("cmbSezione"));
    // One entry per section, in the order of the spec: the combo index, the stack index and the
    // index in m_sectionLayouts are the same number.
    for (const SectionSpec &section : std::as_const(m_spec.sections))
        cmbSezione->addItem(section.labelDefault.isEmpty() ? section.labelKey : section.labelDefault);
    cmbSezione->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    label->setBuddy(cmbSezione);
    row->addWidget(label);
    row->addWidget(cmbSezione);
    row->addStretch(1);
    main->addLayout(row);
    // `activated` comes only from a choice of the user, so the setCurrentIndex in fnShowSection
    // does not call back here.
    connect(cmbSezione, &QComboBox::activated, this, [this](int index) { fnShowSection(index); });
    // The section that holds the grid gets a stretch of 0, so the grid added later with factor 1
    // takes all the spare height.
    for (int i = 0; i < m_sectionLayouts.size(); ++i) // the panels keep their fields at the top
        static_cast<QVBoxLayout *>(sectionPanel(i)->layout())->addStretch(m_spec.gridSection == i ? 0 : 1);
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
            fnSetRecordSource(rows, b.spec.listSource);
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

void RecordForm::fnShowSection(int index)
{
    // An index out of range, or a window without sections, is ignored, so callers need not check.
    // Past this test cmbSezione exists, since buildSections creates it whenever there is a stack.
    if (!m_sections || index < 0 || index >= m_sections->count())
        return;
    m_sections->setCurrentIndex(index);
    cmbSezione->setCurrentIndex(index);
}

int RecordForm::currentSection() const
{
    // -1 means that the window has no sections.
    return m_sections ? m_sections->currentIndex() : -1;
}

QWidget *RecordForm::sectionPanel(int index) const
{
    // Null for an index without a panel; addDetailList relies on this to place its list in the
    // band under the fields.
    return m_sections && index >= 0 && index < m_sections->count() ? m_sections->widget(index) : nullptr;
}

QGridLayout *RecordForm::sectionLayout(int index) const
{
    return index >= 0 && index < m_sectionLayouts.size() ? m_sectionLayouts[index] : nullptr;
}

void RecordForm::buildToolbar(QHBoxLayout *toolbar)
{
    // A spec that names no buttons gets all twelve, wide ones first. A shorter list is fine,
    // because setButtonState and the shortcuts skip names that have no button.
    QStringList names = m_spec.buttons;
    if (names.isEmpty())
        names = wideButtons() + narrowButtons();
    m_buttons = m_frame->buildToolbar(toolbar, names, narrowButtons());
    connect(m_frame, &ui::FormFrame::buttonClicked, this, &RecordForm::onButtonClicked);
}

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
    // -1 stays when no column counts as text, and then the last column is stretched instead.
    int widest = -1, widestChars = 0;
    for (int i = 0; i < m_spec.gridColumns.size() && i < m_model->columnCount(); ++i) {
        const GridColumn &c = m_spec.gridColumns[i];
        int chars = c.chars;
        bool text = false;
        if (chars == 0) {
            // The fallback for a column that matches no declared field. Such a column is not
            // marked as text, so it never becomes the stretched one.
            chars = 10;
            for (const FieldSpec &f : std::as_const(m_spec.fields))
                if (f.field.compare(c.field, Qt::CaseInsensitive) == 0) {
                    // Seven characters for the key, otherwise the field's length held between 4
                    // and 36: a text of 100 counts as 36.
                    chars = f.isKey ? 7 : qBound(4, f.maxLength, 36);
                    text = !f.isKey && !f.isNumeric;
                }
        } else {
            text = true;
        }
        const QString heading = m_model->headerData(i, Qt::Horizontal).toString();
        // The heading can be the wider of the two: a field of 4 characters under a long heading
        // takes the heading's width plus 24 pixels.
        const int width = qMax(charsWidth(grdMain, chars), grdMain->fontMetrics().horizontalAdvance(heading) + 24);
        // The method runs again after a change of language, so a column stretched by the earlier
        // run must first go back to a mode in which its width can be set.
        header->setSectionResizeMode(i, QHeaderView::Interactive);
        grdMain->setColumnWidth(i, width);
        // The strict comparison gives the room to the leftmost of equal columns: with 7 for the
        // key, then texts of 30, 36 and 36, the third column is stretched.
        if (text && chars > widestChars) {
            widest = i;
            widestChars = chars;
        }
    }
    header->setStretchLastSection(widest < 0);
    if (widest >= 0)
        header->setSectionResizeMode(widest, QHeaderView::Stretch);
}

void RecordForm::buildShortcuts()
{
    const QList<QPair<int, QString>> keys{
        {Qt::Key_N, QStringLiteral("Nuovo")},      {Qt::Key_M, QStringLiteral("Modifica")},
        {Qt::Key_A, QStringLiteral("Annulla")},    {Qt::Key_S, QStringLiteral("Salva")},
        {Qt::Key_E, QStringLiteral("Elimina")},    {Qt::Key_P, QStringLiteral("Stampa")},
        {Qt::Key_7, QStringLiteral("Primo")},      {Qt::Key_8, QStringLiteral("Precedente")},
        {Qt::Key_9, QStringLiteral("Successivo")}, {Qt::Key_0, QStringLiteral("Ultimo")},
        {Qt::Key_C, QStringLiteral("Chiudi")},
    };
    // Ctrl+Shift+1 to 6 choose the first six sections (7 to 0 are the navigation's).
    ui::WindowShortcuts *shortcuts = ui::WindowShortcuts::of(this);
    for (int i = 0; i < qMin<int>(6, m_spec.sections.size()); ++i)
        shortcuts->add(QKeySequence(Qt::CTRL | Qt::SHIFT | (Qt::Key_1 + i)), [this, i] { fnShowSection(i); });
    for (const auto &[key, name] : keys) {
        const QString buttonName = name;
        shortcuts->add(QKeySequence(Qt::CTRL | Qt::SHIFT | key), [this, buttonName] {
            ImageButton *b = button(buttonName);
            if (!b || !b->isEnabled() || !b->isVisible())
                return;
            if (buttonName == QLatin1String("Stampa"))
                fnStampa(false);
            else
                onButtonClicked(b);
        }, false);
    }
}

void RecordForm::onButtonClicked(ImageButton *b)
{
    if (!b->isEnabled())
        return;
    const QString name = b->name();
    if (name == QLatin1String("Nuovo"))
        fnNuovo();
    else if (name == QLatin1String("Modifica"))
        fnModifica();
    else if (name == QLatin1String("Annulla"))
        fnAnnulla();
    else if (name == QLatin1String("Salva"))
        fnSalva();
    else if (name == QLatin1String("Elimina"))
        fnElimina();
    else if (name == QLatin1String("Stampa"))
        fnStampa(b->clickModifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
    else if (name == QLatin1String("Primo"))
        fnMove(-2);
    else if (name == QLatin1String("Precedente"))
        fnMove(-1);
    else if (name == QLatin1String("Successivo"))
        fnMove(1);
    else if (name == QLatin1String("Ultimo"))
        fnMove(2);
    else if (name == QLatin1String("Aiuto"))
        fnAiuto();
    else if (name == QLatin1String("Chiudi"))
        fnChiudi();
    else if (name == QLatin1String("ID"))
        fnFindByCode();
    else
        onToolButton(name);
    keepFocusInside();
}

// ---- public operations ---------------------------------------------------------------------------

void RecordForm::fnInit(const QVariant &argument)
{
    // The order matters: the record source comes before the lists, whose blank keys need the field
    // kinds, and the lists before the row, whose combos are matched against them. Buttons and
    // locks come last because they depend on the current row and on m_operation.
    Q_UNUSED(argument);
    m_operation = 0;
    fnApplyLanguage(AppSettings.LanguageFile);
    fnLoadGraphics(AppSettings.ThemeFolder);
    fnApplyLinkCursor();
    fnSetRecordSource(dcMain, recordSource());
    fillLists();
    showCurrentRow();
    fnSetButtons();
    fnLockFields();
}

void RecordForm::fnApplyLanguage(const QString &languageFile)
{
    m_frame->applyLanguage(languageFile);
    const core::LanguageSection &lang = m_frame->language();

    m_labelTexts.clear();
    for (Bound &b : m_bound) {
        if (b.spec.labelKey.isEmpty())
            continue;
        const QString text =
            lang.text(b.spec.labelKey, b.spec.labelDefault.isEmpty() ? b.spec.labelKey : b.spec.labelDefault);
        m_labelTexts.insert(b.spec.labelKey.toLower(), text);
        if (b.label)
            b.label->setText(text);
        if (auto *check = qobject_cast<QCheckBox *>(b.control))
            check->setText(text);
        if (b.button)
            b.button->setToolTip(fnExecuteTip(text));
    }
    if (m_model) {
        QStringList fields, headers;
        for (const GridColumn &c : std::as_const(m_spec.gridColumns)) {
            QString text = m_labelTexts.value(c.labelKey.toLower());
            if (text.isEmpty()) {
                text = lang.text(c.labelKey, c.labelDefault.isEmpty() ? c.labelKey : c.labelDefault);
                m_labelTexts.insert(c.labelKey.toLower(), text);
            }
            fields << c.field;
            headers << text;
        }
        m_model->setColumns(fields, headers);
        applyColumnWidths();
    }

    for (int i = 0; cmbSezione && i < m_spec.sections.size(); ++i) {
        const SectionSpec &section = m_spec.sections[i];
        cmbSezione->setItemText(i, lang.text(section.labelKey, section.labelDefault.isEmpty() ? section.labelKey
                                                                                              : section.labelDefault));
    }
    for (forms::DetailList *list : std::as_const(m_details))
        list->applyTexts([&lang](const QString &key, const QString &text) { return lang.text(key, text); });
    m_changedText = lang.text(QStringLiteral("Riga Modificata"), QStringLiteral("Cambiato da un'altra postazione"));
    m_removedText = lang.text(QStringLiteral("Riga Eliminata"), QStringLiteral("Eliminato da un'altra postazione"));

    for (auto it = m_buttons.cbegin(); it != m_buttons.cend(); ++it) {
        if (it.key() == QLatin1String("ID"))
            it.value()->setToolTip(fnExecuteTip(labelText(QStringLiteral("Codice"))));
        else if (it.value()->buttonSize() != ImageButton::Size::Small) {
            it.value()->setToolTip(fnButtonText(it.key()));
            it.value()->setText(fnButtonText(it.key()));
        }
    }
    languageApplied(lang);
}

void RecordForm::fnLoadGraphics(const QString &themeFolder)
{
    m_frame->loadGraphics(themeFolder);
    for (ImageButton *b : std::as_const(m_buttons))
        b->update();
}

void RecordForm::fnApplyLinkCursor()
{
    m_frame->applyLinkCursor();
}

void RecordForm::fnResetHover(QWidget *control)
{
    m_frame->resetHover(control);
}

void RecordForm::fnCancelUpdate()
{
    // Drops the edit without asking and reads the rows again, unlike confirmDropEdit, which asks
    // first and only shows the current row once more.
    if (dcMain.editMode() != DataSource::EditMode::None)
        dcMain.cancelUpdate();
    requery();
    m_operation = 0;
    fnSetButtons();
    fnLockFields();
}

bool RecordForm::confirmDropEdit()
{
    // Only the answer 6 drops the edit. With any other answer nothing has changed yet, and the
    // false tells fnCallFindRecord to stay where it is.
    if (fnMessage(QString::fromLatin1(msg::Confermi), fnButtonText(QStringLiteral("Annulla")), this) != 6)
        return false;
    // The edit must be cancelled before showCurrentRow, which would otherwise show the values
    // still held by the edit instead of the stored ones.
    dcMain.cancelUpdate();
    m_operation = 0;
    showCurrentRow();
    fnSetButtons();
    fnLockFields();
    return true;
}

void RecordForm::fnCallFindRecord(const QVariant &key)
{
    // A pending edit is settled before the key is looked at; when the user keeps the edit, the
    // search is given up.
    if (m_operation != 0 && !confirmDropEdit())
        return;
    bool ok = false;
    const qlonglong id = key.toLongLong(&ok);
    if (!ok)
        return;
    // A key that is not in the list (deleted meanwhile) leaves the row shown before.
    const int before = dcMain.position();
    // The condition reads like "[ID] = 42" when the key field is ID. It can be joined without
    // quotes because the key was turned into a number first. An empty result is taken as not
    // found.
    if (fnFindRecord(dcMain, QLatin1Char('[') + dcMain.keyField() + QLatin1String("] = ") + QString::number(id)).isEmpty()
        && before >= 0 && before < dcMain.recordCount())
        dcMain.moveTo(before);
    fnSetButtons();
}

// ---- state procedures ----------------------------------------------------------------------------

bool RecordForm::hasCurrentRecord() const
{
    return dcMain.hasCurrent();
}

void RecordForm::setButtonState(const QString &name, bool enabled)
{
    // A name without a button is skipped, so fnSetButtons can list them all for a window that
    // shows only some.
    if (ImageButton *b = button(name))
        b->setEnabled(enabled);
}

void RecordForm::fnSetButtons()
{
    // While browsing, Nuovo is always offered, and Modifica, Elimina, printing, moving and the
    // search need a current row. During an edit only Salva, Annulla and Aiuto stay on, so the edit
    // cannot be left by moving or closing.
    const bool browse = m_operation == 0;
    const bool current = hasCurrentRecord();
    setButtonState(QStringLiteral("Nuovo"), browse);
    setButtonState(QStringLiteral("Modifica"), browse && current);
    setButtonState(QStringLiteral("Annulla"), !browse);
    setButtonState(QStringLiteral("Salva"), !browse);
    setButtonState(QStringLiteral("Elimina"), browse && current);
    setButtonState(QStringLiteral("Stampa"), browse && current && hasPrint());
    for (const char *name : {"Primo", "Precedente", "Successivo", "Ultimo"})
        setButtonState(QString::fromLatin1(name), browse && current);
    setButtonState(QStringLiteral("Chiudi"), browse);
    setButtonState(QStringLiteral("Aiuto"), true);
    setButtonState(QStringLiteral("ID"), browse && current);
    // Comes after the general rules, so a button the spec disables stays off in every state.
    for (const QString &name : std::as_const(m_spec.disabledButtons))
        setButtonState(name, false);
    setFieldButtons();
}

void RecordForm::setFieldButtons()
{
    const bool editing = m_operation != 0;
    for (const Bound &b : std::as_const(m_bound)) {
        if (!b.button)
            continue;
        // Blanks do not count as content: a field holding only spaces has nothing to open.
        const bool filled = !controlText(b.control).trimmed().isEmpty();
        // During an edit every field button works. While browsing, only an Open button with
        // something to open does, since the others belong to changing the field.
        b.button->setEnabled(editing || (b.spec.button == FieldSpec::Button::Open && filled));
    }
}

void RecordForm::onFieldButton(const Bound &b)
{
    // Takes its data from the Bound, so the one handler serves all the field buttons whatever
    // section they are in.
    switch (b.spec.button) {
    case FieldSpec::Button::Action:
        fnFieldButton(b.spec.buttonName);
        break;
    case FieldSpec::Button::Date: {
        frmCalendar calendar(this);
        // The calendar is handed the control itself, not its text, so it knows which field it was
        // opened for.
        calendar.fnInit(QVariant::fromValue<QObject *>(b.control));
        calendar.exec();
        break;
    }
    case FieldSpec::Button::Open:
        ui::fnShellOpen(controlText(b.control).trimmed(), b.spec.openPrefix);
        break;
    case FieldSpec::Button::None:
        break;
    }
}

void RecordForm::fnLockFields()
{
    const bool locked = m_operation == 0;
    for (const Bound &b : std::as_const(m_bound)) {
        // These fields stay as buildFields left them, whatever the state.
        if (b.spec.isKey || b.spec.isHidden || b.spec.isDisplayOnly)
            continue;
        // Text fields are set read-only instead of disabled, so their text can still be selected
        // and copied while browsing; the remaining kinds have no such mode.
        if (auto *edit = qobject_cast<QLineEdit *>(b.control))
            edit->setReadOnly(locked);
        else if (auto *memo = qobject_cast<QPlainTextEdit *>(b.control))
            memo->setReadOnly(locked);
        else
            b.control->setEnabled(!locked);
        b.control->setProperty("locked", locked);
        repolish(b.control);
    }
    // The grid is the mirror image of the fields: off during an edit, so a click cannot move
    // dcMain away from the row being edited.
    if (grdMain)
        grdMain->setEnabled(locked);
    for (forms::DetailList *list : std::as_const(m_details))
        list->setEditable(!locked);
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

// ---- button actions ------------------------------------------------------------------------------

void RecordForm::fnNuovo()
{
    // prepareNew can refuse before any state has changed.
    if (!prepareNew())
        return;
    // Set before addNew, so that a currentChanged sent by it does not reset the buttons to their
    // browsing state.
    m_operation = 1;
    fnSetButtons();
    fnLockFields();
    dcMain.addNew();
    showCurrentRow();
    // Comes after fnLockFields because a combo or check box still disabled could not take the
    // focus.
    focusFirstField();
    newStarted();
}

void RecordForm::fnModifica()
{
    if (!hasCurrentRecord())
        return;
    // The fields are not filled again: they already show the current row, and only their locks
    // change.
    m_operation = 2;
    fnSetButtons();
    fnLockFields();
    dcMain.edit();
    focusFirstField();
}

void RecordForm::fnAnnulla()
{
    confirmDropEdit();
}

void RecordForm::fnSalva()
{
    if (m_operation == 0 || !fnValidate())
        return;
    if (asksSaveQuestion() && fnMessage(QString::fromLatin1(msg::Confermi), fnButtonText(QStringLiteral("Salva")), this) != 6)
        return;
    if (!confirmSave())
        return;
    writeFields();
    const QString table = m_spec.table;
    m_pipeline.hooks.checkBeforeWrite = [this](Connection &c, qint32 key) { return checkBeforeWrite(c, key); };
    m_pipeline.hooks.writeDetails = [this](Connection &c, qint32 key) { return writeDetails(c, key); };
    m_pipeline.hooks.deleteDetails = {};
    m_pipeline.hooks.refresh = [this](qint32 key) { showSavedRow(key); };
    m_pipeline.hooks.notify = [this, table](qint32 key) {
        NotificationHub::instance().notifyTableChanged(table);
        rowSaved(key);
    };
    m_saving = true;
    forms::SaveOutcome outcome = m_pipeline.save();
    if ((outcome == forms::SaveOutcome::Failed || outcome == forms::SaveOutcome::NoKey)
        && m_pipeline.failureCause() == ArchiveError::Busy) {
        // Another workstation held the archive for longer than the engine waits: once more before the
        // user is told (the failed attempt left the data source editing again, the fields are written anew).
        qCInfo(lcArchive) << "save of" << m_spec.table << "found the archive busy; trying once more";
        writeFields();
        outcome = m_pipeline.save();
    }
    m_saving = false;
    if (outcome != forms::SaveOutcome::Saved)
        showRefusal(outcome, true);
}

bool RecordForm::asksSaveQuestion() const
{
    return !m_spec.saveQuestionOptional || askBeforeSave();
}

bool RecordForm::askBeforeSave()
{
    return fnReadIni(QString::fromLatin1(PreferencesSection), QString::fromLatin1(AskBeforeSaveKey), QStringLiteral("1"),
                     AppSettings.IniFile)
               .trimmed()
           != QLatin1String("0");
}

bool RecordForm::setAskBeforeSave(bool ask)
{
    return fnWriteIni(QString::fromLatin1(PreferencesSection), QString::fromLatin1(AskBeforeSaveKey),
                      ask ? QStringLiteral("1") : QStringLiteral("0"), AppSettings.IniFile);
}

void RecordForm::showSavedRow(qint32 key)
{
    // The saved row is already current as the archive holds it (the data source read it back inside the
    // save, and appended a new one); a window may keep its list then instead of listing it again.
    const bool added = m_operation == 1;
    // Must come after `added` is read, and before the buttons and locks below, which are to show
    // the browsing state.
    m_operation = 0;
    // The short way needs both conditions: the window accepts its list as it is, and the current
    // row really is the one saved. Otherwise the list is read again and the key searched in it.
    if (!relistAfterSave(added) && dcMain.value(dcMain.keyField()).toLongLong() == key) {
        showCurrentRow();
        fnSetButtons();
        fnLockFields();
        return;
    }
    dcMain.refresh();
    // A saved row that the list does not hold (outside its selection) leaves the first row current.
    if (fnFindRecord(dcMain, QLatin1Char('[') + dcMain.keyField() + QLatin1String("] = ") + QString::number(key)).isEmpty()
        && dcMain.recordCount() > 0)
        dcMain.moveFirst();
    showCurrentRow();
    fnSetButtons();
    fnLockFields();
}

void RecordForm::showRefusal(forms::SaveOutcome outcome, bool saving)
{
    using forms::SaveOutcome;
    const RefusalMessage own = messageForOutcome(outcome, saving);
    if (outcome == SaveOutcome::Changed || outcome == SaveOutcome::Deleted) {
        // Another workstation got there first: the window shows what the archive holds now.
        if (!own.message.isEmpty())
            fnMessage(own.message, own.detail, this);
        else
            fnMessage(QString::fromLatin1(msg::NonRiuscita),
                      windowTitle() + QLatin1String(" - ") + (outcome == SaveOutcome::Changed ? m_changedText : m_removedText),
                      this);
        dcMain.cancelUpdate();
        if (outcome == SaveOutcome::Deleted || !dcMain.reloadCurrent())
            dcMain.refresh();
        m_operation = 0;
        showCurrentRow();
        fnSetButtons();
        fnLockFields();
        refusalShown(outcome, saving);
        return;
    }
    if (!own.message.isEmpty())
        fnMessage(own.message, own.detail, this);
    else
        fnMessageWithReason(QString::fromLatin1(outcome == SaveOutcome::Duplicate ? msg::RecordDuplicato : msg::NonRiuscita),
                            windowTitle(), forms::failureCauseText(m_pipeline.failureCause(), dcMain.connection() ? dcMain.connection()->fileName() : QString()), this);
    if (saving) {
        // The window stays in its state with the typed values; the record set shows the archive's rows.
        fnSetButtons();
        fnLockFields();
    } else {
        showCurrentRow();
        fnSetButtons();
    }
    refusalShown(outcome, saving);
}

void RecordForm::fnElimina()
{
    if (!hasCurrentRecord() || !prepareDelete())
        return;
    if (fnMessage(QString::fromLatin1(msg::Confermi), fnButtonText(QStringLiteral("Elimina")), this) != 6)
        return;
    if (!confirmDelete())
        return;
    const QString table = m_spec.table;
    m_pipeline.hooks.checkBeforeWrite = {};
    m_pipeline.hooks.writeDetails = {};
    m_pipeline.hooks.deleteDetails = [this](Connection &c, qint32 key) { return deleteDetails(c, key); };
    m_pipeline.hooks.refresh = [this](qint32) {
        requery();
        fnSetButtons();
    };
    m_pipeline.hooks.notify = [table](qint32) { NotificationHub::instance().notifyTableChanged(table); };
    m_saving = true;
    forms::SaveOutcome outcome = m_pipeline.remove();
    if (outcome == forms::SaveOutcome::Failed && m_pipeline.failureCause() == ArchiveError::Busy) {
        qCInfo(lcArchive) << "delete from" << m_spec.table << "found the archive busy; trying once more";
        outcome = m_pipeline.remove();
    }
    m_saving = false;
    if (outcome != forms::SaveOutcome::Saved)
        showRefusal(outcome, false);
}

bool RecordForm::writeDetails(Connection &connection, qint32 key)
{
    // The lists are written in the order they were added, on the connection the pipeline passes
    // in. The first failure ends the loop and is reported to the pipeline as false.
    for (forms::DetailList *list : std::as_const(m_details))
        if (!list->rows().write(connection, key))
            return false;
    return true;
}

bool RecordForm::deleteDetails(Connection &connection, qint32 key)
{
    // Same rule as writeDetails: the first list that fails stops the loop.
    for (forms::DetailList *list : std::as_const(m_details))
        if (!list->rows().removeStored(connection, key))
            return false;
    return true;
}

forms::DetailList *RecordForm::addDetailList(const forms::DetailSpec &spec, int section)
{
    auto *list = new forms::DetailList(spec, this);
    m_details << list;
    // Without a valid section the list goes in the band between the fields and the sections, so -1
    // suits a window that has none.
    if (QWidget *panel = sectionPanel(section)) {
        auto *column = static_cast<QVBoxLayout *>(panel->layout());
        column->insertWidget(column->count() - 1, list, 1); // before the panel's closing stretch
    } else {
        m_detailBand->addWidget(list, 1);
    }
    // A list may be added at any time, so it takes the current state at once instead of waiting
    // for the next fnLockFields.
    list->setEditable(m_operation != 0);
    return list;
}

forms::DetailList *RecordForm::detailList(const QString &name) const
{
    // The name is compared exactly, with case; an unknown name gives null.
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
    // A new row has no stored key yet, and neither has an empty list, so the details are loaded
    // for key 0.
    const qint32 key = dcMain.editMode() != DataSource::EditMode::Adding && dcMain.hasCurrent()
                           ? dcMain.value(dcMain.keyField()).toInt()
                           : 0;
    for (forms::DetailList *list : std::as_const(m_details)) {
        // Without a connection the lists are emptied, so they do not keep showing the details of
        // the row before.
        if (connection)
            list->rows().load(*connection, key);
        else
            list->rows().clear();
        list->fill();
    }
}

void RecordForm::fnStampa(bool designer)
{
    // Repeats the conditions under which fnSetButtons enables Stampa, for callers that do not come
    // from the button.
    if (!hasPrint() || m_operation != 0 || !hasCurrentRecord())
        return;
    fnPrint(designer);
}

void RecordForm::fnMove(int direction)
{
    // Steps of -1 and 1 go to the neighbouring row, -2 and 2 to the ends. The fields follow
    // through currentChanged, not from here.
    fnMoveRecord(dcMain, direction);
    fnSetButtons();
}

void RecordForm::fnChiudi()
{
    // A window with a pending edit is not closed: the user has to save or cancel first.
    if (m_operation != 0)
        return;
    WindowManager::instance().fnUnloadForm(this);
}

void RecordForm::fnAiuto()
{
    m_frame->openHelp();
}

void RecordForm::fnFindByCode()
{
    // The dialog is modal and searches the key field of the table as a number. It gets this window
    // as its source, and nothing is read back here after it closes.
    frmCerca search(this);
    search.SourceForm = this;
    search.SearchTable = m_spec.table;
    search.SearchField = search.MainField = dcMain.keyField();
    search.ValType = frmCerca::Numeric;
    search.fnInit();
    search.exec();
}

// ---- fields --------------------------------------------------------------------------------------

QString RecordForm::recordSource() const
{
    return m_spec.table;
}

QWidget *RecordForm::firstField() const
{
    // Skips the same fields as fnLockFields, so the focus lands on one the user can change; null
    // when there is none, which focusFirstField accepts.
    for (const Bound &b : m_bound)
        if (!b.spec.isKey && !b.spec.isHidden && !b.spec.isDisplayOnly)
            return b.control;
    return nullptr;
}

void RecordForm::focusFirstField()
{
    if (QWidget *w = firstField(); w && !w->hasFocus())
        w->setFocus(Qt::OtherFocusReason);
}

bool RecordForm::fnFocusFirstField()
{
    const auto takesFocus = [this](QWidget *w) {
        return w && w->isEnabled() && w->isVisibleTo(this) && (w->focusPolicy() & Qt::TabFocus);
    };
    QWidget *target = firstField();
    if (!takesFocus(target) && grdMain && takesFocus(grdMain))
        target = grdMain;
    if (!takesFocus(target))
        return false;
    target->setFocus(Qt::OtherFocusReason);
    return true;
}

void RecordForm::keepFocusInside()
{
    QWidget *focus = QApplication::focusWidget();
    if (isVisible() && isActiveWindow() && (!focus || (focus != this && !isAncestorOf(focus))))
        fnFocusFirstField();
}

QString RecordForm::labelText(const QString &labelKey) const
{
    // An unknown key comes back as it is, so messages always have a name to show, even before a
    // language has been applied.
    const QString text = m_labelTexts.value(labelKey.toLower());
    return text.isEmpty() ? labelKey : text;
}

ImageButton *RecordForm::button(const QString &name) const
{
    // Null when the toolbar does not have the button; callers must test it.
    return m_buttons.value(name);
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
    // Null also for a known control that has no label of its own, such as a check box, a hidden
    // field or one without a label key.
    for (const Bound &b : m_bound)
        if (b.spec.control == control)
            return b.label;
    return nullptr;
}

QLabel *RecordForm::addLabel(const QString &objectName, const QString &textKey, const QString &defaultText)
{
    // The label belongs to the field area but is in no layout yet; the caller has to place it.
    auto *label = new QLabel(m_fieldArea);
    label->setObjectName(objectName);
    ui::setTextKey(label, textKey, defaultText);
    return label;
}

QString RecordForm::controlText(const QWidget *control) const
{
    // A check box has no text here and gives an empty string, so code that tests for emptiness
    // must treat it apart.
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
    // Combos and check boxes are ignored: showCurrentRow sets them by key and by state.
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
    // A new row counts as something to show even when the list is empty and has no current record.
    const bool any = dcMain.hasCurrent() || dcMain.editMode() != DataSource::EditMode::None;
    for (const Bound &b : std::as_const(m_bound)) {
        // A computed field gets its text from its function and is not looked up in dcMain under
        // its field name.
        if (b.spec.compute) {
            setControlText(b.control, any ? b.spec.compute(dcMain) : QString());
            continue;
        }
        const QVariant v = any ? dcMain.value(b.spec.field) : QVariant();
        switch (b.spec.kind) {
        case FieldSpec::Kind::Line:
        case FieldSpec::Kind::Memo:
            setControlText(b.control, displayValue(b, v));
            // setText leaves the cursor at the end, which would show only the tail of a text
            // longer than its field.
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
                // A stored 3 matches a key "3" because both are compared as text. An empty value
                // also matches key 0, the blank entry of fields that are not text. The first match
                // wins.
                if (text == stored || (stored.isEmpty() && text == QLatin1String("0")))
                    index = i;
            }
            // With no match the index is -1 and the combo shows nothing, rather than a wrong
            // entry.
            combo->setCurrentIndex(index);
            break;
        }
        }
    }
    // The selection follows only while browsing; during an edit the grid is disabled and keeps the
    // row it had.
    if (grdMain && dcMain.hasCurrent() && dcMain.editMode() == DataSource::EditMode::None) {
        // Without this flag the selection change would come back through onGridRowChanged as if
        // the user had clicked.
        m_syncingGrid = true;
        const QModelIndex index = m_model->index(dcMain.position(), 0);
        grdMain->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        grdMain->scrollTo(index);
        m_syncingGrid = false;
    } else if (grdMain && !dcMain.hasCurrent()) {
        grdMain->clearSelection();
    }
    // While a stored row is being edited its detail lists may hold unsaved changes, which loading
    // would throw away. A new row does load, to start with its own lists.
    if (dcMain.editMode() != DataSource::EditMode::Editing)
        loadDetails();
    currentRowShown();
}

void RecordForm::writeFields()
{
    // Only fills the edit buffer of dcMain; nothing reaches the archive until the pipeline runs.
    // Fields the user cannot type in are left out, so they keep the values dcMain holds.
    for (const Bound &b : std::as_const(m_bound)) {
        if (b.spec.isKey || b.spec.isHidden || b.spec.isDisplayOnly)
            continue;
        QVariant value;
        switch (b.spec.kind) {
        case FieldSpec::Kind::Line:
        case FieldSpec::Kind::Memo: {
            // The conversion result is not checked here, so fnValidate must have accepted the
            // texts first.
            value = forms::fnFieldValue(dcMain.fieldKind(b.spec.field), controlText(b.control));
            break;
        }
        case FieldSpec::Kind::Check:
            value = static_cast<QCheckBox *>(b.control)->isChecked();
            break;
        case FieldSpec::Kind::Combo:
            // Stores the key, not the text shown; with nothing selected the value is an invalid
            // variant.
            value = static_cast<QComboBox *>(b.control)->currentData();
            break;
        }
        dcMain.setValue(b.spec.field, value);
    }
}

bool RecordForm::requery()
{
    // The row is shown even when the refresh fails, so the fields agree with whatever dcMain holds
    // then; the result tells the caller which it was.
    const bool ok = dcMain.refresh();
    showCurrentRow();
    return ok;
}

void RecordForm::onCurrentChanged()
{
    if (m_saving)
        return; // the fields keep what was typed until the save step ends
    showCurrentRow();
    // During a new row or an edit the buttons were already set when it began.
    if (m_operation == 0)
        fnSetButtons();
}

void RecordForm::onGridRowChanged(int row)
{
    // Ends the circle between grid and data source: a click moves dcMain, which shows the row,
    // which selects it in the grid. A negative row comes when the selection is lost, for instance
    // on a model reset.
    if (m_syncingGrid || m_operation != 0 || row < 0 || row == dcMain.position())
        return;
    dcMain.moveTo(row);
}

// ---- events --------------------------------------------------------------------------------------

void RecordForm::paintEvent(QPaintEvent *)
{
    // The palette colour goes down first, so parts the frame's background does not cover still
    // have a defined colour.
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    m_frame->paintBackground(painter);
}

void RecordForm::mouseMoveEvent(QMouseEvent *event)
{
    // A move that reaches the window itself is over no button, so whichever button still shows its
    // hover picture is reset.
    fnResetHover(nullptr);
    QWidget::mouseMoveEvent(event);
}

void RecordForm::closeEvent(QCloseEvent *event)
{
    // Whether the window may close is decided by the frame, which gets the event to accept or
    // ignore.
    m_frame->closeRequested(event);
}
