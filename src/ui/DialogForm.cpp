#include "ui/DialogForm.h"

#include "base/AppSettings.h"
#include "base/IniFile.h"
#include "ui/KeyFilter.h"
#include "ui/KeyValidator.h"
#include "core/LanguageSection.h"
#include "core/Messages.h"
#include "ui/ShellService.h"
#include "ui/frame/FormFrame.h"

#include <QComboBox>
#include <QFileInfo>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>
#include <QPalette>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

DialogForm::DialogForm(const QString &name, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_frame(new ui::FormFrame(this, name, QString()))
{
    setObjectName(name);
    setModal(true);
    // Closing just hides the dialog, so its fields can still be read afterwards and its owner
    // decides when it is destroyed.
    setAttribute(Qt::WA_DeleteOnClose, false);
    m_frame->setBackground(ui::FormFrame::Background::Toolbar);

    lblFrmTitle = m_frame->titleLabel();
    lblFrmTitle->clear();

    cmdOK = new QPushButton(this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    ui::setButtonTextKey(cmdOK, QStringLiteral("OK"));
    cmdAnnulla = new QPushButton(this);
    cmdAnnulla->setObjectName(QStringLiteral("cmdAnnulla"));
    ui::setButtonTextKey(cmdAnnulla, QStringLiteral("Annulla"));
    cmdAiuto = new QPushButton(QStringLiteral("?"), this);
    cmdAiuto->setObjectName(QStringLiteral("cmdAiuto"));
    cmdAiuto->setFixedWidth(28);
    // Without this, the help button would become the default while focused, and Enter would open
    // the help instead of pressing OK.
    cmdAiuto->setAutoDefault(false);
    // Stays hidden until setHelpPage gets a page that isn't empty.
    cmdAiuto->hide();

    // Watches the widgets the derived dialog adds later too.
    ui::KeyFilter::install(this);

    connect(cmdOK, &QPushButton::clicked, this, [this] { onOk(); });
    connect(cmdAnnulla, &QPushButton::clicked, this, &DialogForm::fnCallUnload);
    connect(cmdAiuto, &QPushButton::clicked, m_frame, &ui::FormFrame::openHelp);
}

void DialogForm::fnApplyLanguage(const QString &languageFile)
{
    // The default title is handed over before the language is applied, so the frame already has it
    // at that point.
    m_frame->setDefaultTitle(m_defaultTitle);
    m_frame->applyLanguage(languageFile);
    cmdAiuto->setText(QStringLiteral("?"));
}

void DialogForm::fnLoadGraphics(const QString &themeFolder)
{
    m_frame->setBackground(m_fill == BackgroundFill::Stretched ? ui::FormFrame::Background::ToolbarStretched
                                                               : ui::FormFrame::Background::Toolbar);
    m_frame->loadGraphics(themeFolder);
    m_frame->applyLinkCursor();
    // imgIcon is created by setBodyLayout, so a dialog that arranges itself otherwise has none. A
    // missing picture file clears the label.
    if (imgIcon) {
        const QString icon = AppSettings.IconsPath + m_bandIconFile;
        imgIcon->setPixmap(QFileInfo(icon).isFile() ? QPixmap(icon) : QPixmap());
    }
}

void DialogForm::setHelpPage(const QString &page)
{
    m_frame->setHelpPage(page);
    cmdAiuto->setVisible(!page.isEmpty());
}

QString DialogForm::helpPage() const
{
    return m_frame->helpPage();
}

void DialogForm::setIconFile(const QString &file)
{
    const QString path = AppSettings.IconsPath + file;
    // With an empty IconsPath the bare file name would be looked up in the working directory, so
    // the icon is left alone.
    if (!AppSettings.IconsPath.isEmpty() && fnFileExists(path))
        setWindowIcon(QIcon(path));
}

QHBoxLayout *DialogForm::createButtonRow()
{
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdAiuto);
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdAnnulla);
    return buttons;
}

// Call it once, after the fields exist: a widget accepts only one top-level layout, and each call
// would enlarge the title font again, from 10 to 12 points and then to 14.4. Fields created later
// would come after the buttons in the tab order.
void DialogForm::setBodyLayout(QLayout *body, const QString &bandIconFile)
{
    m_bandIconFile = bandIconFile;
    imgIcon = new QLabel(this);
    imgIcon->setObjectName(QStringLiteral("imgIcon"));
    imgIcon->setFixedSize(16, 16);
    QFont title = lblFrmTitle->font();
    title.setPointSizeF(title.pointSizeF() * 1.2);
    lblFrmTitle->setFont(title);
    for (QPushButton *button : {cmdOK, cmdAnnulla}) {
        button->setProperty("link", true);
        button->setMinimumWidth(90);
    }

    auto *band = new QHBoxLayout;
    band->addWidget(imgIcon);
    band->addWidget(lblFrmTitle, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 10, 14, 12);
    layout->setSpacing(10);
    layout->addLayout(band);
    layout->addLayout(body);
    layout->addStretch(1);
    layout->addLayout(createButtonRow());

    placeButtonsLastInTabOrder();
}

QLabel *DialogForm::newLabel(const char *name)
{
    auto *label = new QLabel(this);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

QLineEdit *DialogForm::newField(const char *name, const char *tag, int maxLength)
{
    auto *field = new QLineEdit(this);
    field->setObjectName(QString::fromLatin1(name));
    field->setMaxLength(maxLength);
    cKeyValidator::setTag(field, QString::fromLatin1(tag));
    return field;
}

QLineEdit *DialogForm::newKeyField(const char *name)
{
    QLineEdit *field = newField(name, "Integer", 10);
    field->setVisible(false);
    return field;
}

QLineEdit *DialogForm::newNumberField(const char *name, const char *tag, int maxLength)
{
    QLineEdit *field = newField(name, tag, maxLength);
    field->setAlignment(Qt::AlignRight);
    return field;
}

QLineEdit *DialogForm::newTotalField(const char *name, int maxLength)
{
    QLineEdit *field = newNumberField(name, "Locked", maxLength);
    field->setReadOnly(true);
    field->setStyleSheet(QStringLiteral("QLineEdit { background: #d9d9d9; }"));
    return field;
}

QComboBox *DialogForm::newCombo(const char *name)
{
    auto *combo = new QComboBox(this);
    combo->setObjectName(QString::fromLatin1(name));
    return combo;
}

// Moves the buttons behind the fields while keeping the fields' own order. With OK, Annulla, help,
// A, B in the chain, the five calls below end at A, B, OK, Annulla, help.
void DialogForm::placeButtonsLastInTabOrder()
{
    const auto isField = [this](const QWidget *w) {
        return w->focusPolicy() != Qt::NoFocus && w != cmdOK && w != cmdAnnulla && w != cmdAiuto;
    };
    // The focus chain is a ring that includes the dialog itself, so coming back to it means that
    // no field was found.
    QWidget *first = nextInFocusChain();
    while (first != this && !isField(first))
        first = first->nextInFocusChain();
    if (first == this)
        return; // nothing but the buttons
    // This search needs no stop at the dialog, because at least one field is known to exist by
    // now.
    QWidget *last = previousInFocusChain();
    while (!isField(last))
        last = last->previousInFocusChain();
    // The tab order is a ring and setTabOrder leaves alone a widget that already follows the one asked
    // for around it: the first field goes in front of OK in two steps, then the buttons after the last.
    setTabOrder(cmdOK, first);
    setTabOrder(first, cmdOK);
    setTabOrder(last, cmdOK);
    setTabOrder(cmdOK, cmdAnnulla);
    setTabOrder(cmdAnnulla, cmdAiuto);
}

// Half of the spare space goes on each side: in an area starting at x 100 and 800 wide, a dialog
// 300 wide is placed at x 350. One larger than the area sticks out on both sides.
void DialogForm::centreIn(const QRect &area)
{
    move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
}

void DialogForm::centreOnScreen()
{
    const QScreen *screen = this->screen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    resize(size().boundedTo(area.size()));
    centreIn(area);
}

void DialogForm::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    m_frame->paintBackground(painter);
    // Only one painter may be active on a widget, so this one ends before the base class gets its
    // turn.
    painter.end();
    QDialog::paintEvent(event);
}

// Accepts ASCII letters, digits and underscores with no leading digit: "a_1" passes, while "1a",
// "a-b" and an empty name don't.
bool DialogForm::isPlainName(const QString &name)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(name).hasMatch();
}
