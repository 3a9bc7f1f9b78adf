// RecordForm, frame: the window's chrome (title band, toolbar, field area, sections), its buttons and
// shortcuts, its texts and pictures, the focus and the events.

#include "ui/forms/RecordForm.h"
#include "ui/forms/RecordFormParts.h"

#include "base/AppSettings.h"
#include "core/LanguageSection.h"
#include "core/Messages.h"
#include "core/ValueHelpers.h"
#include "ui/FieldEditing.h"
#include "ui/forms/ImageButton.h"
#include "ui/frame/FieldGridLayout.h"
#include "ui/frame/FormFrame.h"
#include "ui/frame/WindowShortcuts.h"
#include "ui/KeyFilter.h"
#include "ui/MessageService.h"
#include "ui/pickers/frmCalendar.h"
#include "ui/ShellService.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QShortcut>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

using namespace forms::recordform;

namespace {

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

} // namespace

// ---- RecordForm ----------------------------------------------------------------------------------

const QStringList &RecordForm::wideButtons()
{
    static const QStringList names{QStringLiteral("Nuovo"), QStringLiteral("Modifica"), QStringLiteral("Annulla"),
                                   QStringLiteral("Salva"), QStringLiteral("Elimina"), QStringLiteral("Stampa")};
    return names;
}

const QStringList &RecordForm::narrowButtons()
{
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
    dcMain.setAuditWindow(spec.name); // the activity register names the window of its saves and reads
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
    for (const SectionSpec &section : std::as_const(m_spec.sections))
        cmbSezione->addItem(section.labelDefault.isEmpty() ? section.labelKey : section.labelDefault);
    cmbSezione->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    label->setBuddy(cmbSezione);
    row->addWidget(label);
    row->addWidget(cmbSezione);
    row->addStretch(1);
    main->addLayout(row);
    connect(cmbSezione, &QComboBox::activated, this, [this](int index) { fnShowSection(index); });
    for (int i = 0; i < m_sectionLayouts.size(); ++i) // the panels keep their fields at the top
        static_cast<QVBoxLayout *>(sectionPanel(i)->layout())->addStretch(m_spec.gridSection == i ? 0 : 1);
}

void RecordForm::fnShowSection(int index)
{
    if (!m_sections || index < 0 || index >= m_sections->count())
        return;
    m_sections->setCurrentIndex(index);
    cmbSezione->setCurrentIndex(index);
}

int RecordForm::currentSection() const
{
    return m_sections ? m_sections->currentIndex() : -1;
}

QWidget *RecordForm::sectionPanel(int index) const
{
    return m_sections && index >= 0 && index < m_sections->count() ? m_sections->widget(index) : nullptr;
}

QGridLayout *RecordForm::sectionLayout(int index) const
{
    return index >= 0 && index < m_sectionLayouts.size() ? m_sectionLayouts[index] : nullptr;
}

void RecordForm::buildToolbar(QHBoxLayout *toolbar)
{
    QStringList names = m_spec.buttons;
    if (names.isEmpty())
        names = wideButtons() + narrowButtons();
    m_buttons = m_frame->buildToolbar(toolbar, names, narrowButtons());
    connect(m_frame, &ui::FormFrame::buttonClicked, this, &RecordForm::onButtonClicked);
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

void RecordForm::setButtonState(const QString &name, bool enabled)
{
    if (ImageButton *b = button(name))
        b->setEnabled(enabled);
}

void RecordForm::onFieldButton(const Bound &b)
{
    switch (b.spec.button) {
    case FieldSpec::Button::Action:
        fnFieldButton(b.spec.buttonName);
        break;
    case FieldSpec::Button::Date: {
        frmCalendar calendar(this);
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

void RecordForm::fnAiuto()
{
    m_frame->openHelp();
}

QWidget *RecordForm::firstField() const
{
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
    const QString text = m_labelTexts.value(labelKey.toLower());
    return text.isEmpty() ? labelKey : text;
}

ImageButton *RecordForm::button(const QString &name) const
{
    return m_buttons.value(name);
}

QLabel *RecordForm::addLabel(const QString &objectName, const QString &textKey, const QString &defaultText)
{
    auto *label = new QLabel(m_fieldArea);
    label->setObjectName(objectName);
    ui::setTextKey(label, textKey, defaultText);
    return label;
}

// ---- events --------------------------------------------------------------------------------------

void RecordForm::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    m_frame->paintBackground(painter);
}

void RecordForm::mouseMoveEvent(QMouseEvent *event)
{
    fnResetHover(nullptr);
    QWidget::mouseMoveEvent(event);
}

void RecordForm::closeEvent(QCloseEvent *event)
{
    m_frame->closeRequested(event);
}
