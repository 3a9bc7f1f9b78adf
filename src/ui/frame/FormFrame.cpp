#include "ui/frame/FormFrame.h"

#include "ui/frame/HeaderFit.h"
#include "ui/frame/WrappingRowLayout.h"

#include "base/AppSettings.h"
#include "core/LanguageSection.h"
#include "core/Messages.h"
#include "ui/ShellService.h"
#include "ui/help/HelpWindow.h"
#include "ui/WindowManager.h"
#include "ui/frame/WindowShortcuts.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace ui {

namespace {
// These properties live on the widget, so a deleted control takes its keys with it and no separate
// list has to be kept in step.
constexpr auto TextKey = "textKey";
constexpr auto TextDefault = "textDefault";
constexpr auto ButtonKey = "buttonTextKey";
constexpr auto TipKey = "toolTipKey";
constexpr auto TipDefault = "toolTipDefault";

// QAbstractButton also covers check boxes, radio buttons and ImageButton. A widget of another type
// is left unchanged.
void setCaption(QWidget *w, const QString &text)
{
    if (auto *label = qobject_cast<QLabel *>(w))
        label->setText(text);
    else if (auto *button = qobject_cast<QAbstractButton *>(w))
        button->setText(text);
    else if (auto *group = qobject_cast<QGroupBox *>(w))
        group->setTitle(text);
}
} // namespace

void setTextKey(QWidget *control, const QString &key, const QString &defaultText)
{
    // The default is stored with the key because applyLanguage() needs it again for each language
    // file. Without one, the key itself is the caption.
    control->setProperty(TextKey, key);
    control->setProperty(TextDefault, defaultText.isEmpty() ? key : defaultText);
    setCaption(control, defaultText.isEmpty() ? key : defaultText);
}

void setButtonTextKey(QWidget *control, const QString &key)
{
    // A control that also has a text key follows that one, since applyLanguage() tests it first.
    control->setProperty(ButtonKey, key);
    setCaption(control, fnButtonText(key));
}

void setToolTipKey(QWidget *control, const QString &key, const QString &defaultText)
{
    control->setProperty(TipKey, key);
    control->setProperty(TipDefault, defaultText.isEmpty() ? key : defaultText);
    control->setToolTip(defaultText.isEmpty() ? key : defaultText);
}

QCursor linkCursor()
{
    return ImageButton::linkCursor();
}

FormFrame::FormFrame(QWidget *window, const QString &name, const QString &defaultTitle)
    : QObject(window), m_window(window), m_name(name), m_defaultTitle(defaultTitle)
{
    m_title = new QLabel(defaultTitle, window);
    m_title->setObjectName(QStringLiteral("lblFrmTitle"));
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    keepHeadersWhole(window); // the column captions of its lists and grids never cut where there is room
}

QFrame *FormFrame::titleBand(double titleScale, int iconSize)
{
    auto *band = new QFrame(m_window);
    band->setObjectName(QStringLiteral("fraTitle"));
    auto *layout = new QHBoxLayout(band);
    layout->setContentsMargins(10, 6, 10, 6);
    m_icon = new QLabel(band);
    m_icon->setObjectName(QStringLiteral("picIcon"));
    m_icon->setFixedSize(iconSize, iconSize);
    m_icon->setScaledContents(true);
    // Hidden until loadGraphics() finds a picture, so a missing icon leaves no empty square.
    m_icon->hide();
    m_title->setParent(band);
    QFont font = m_title->font();
    // Multiplies the label's present size: 10 points at 1.35 become 13.5. A second call would
    // scale that result again, so call this once per window.
    font.setPointSizeF(font.pointSizeF() * titleScale);
    m_title->setFont(font);
    layout->addWidget(m_icon);
    layout->addWidget(m_title, 1);
    return band;
}

void FormFrame::openHelp() const
{
    if (!m_helpPage.isEmpty())
        fnShowHelp(m_helpPage);
}

void FormFrame::applyLanguage(const QString &languageFile)
{
    m_language = std::make_shared<const core::LanguageSection>(m_name, languageFile);
    const QString title = m_language->title(m_defaultTitle);
    m_window->setWindowTitle(title);
    m_title->setText(title);
    const auto controls = m_window->findChildren<QWidget *>();
    for (QWidget *w : controls) {
        if (const QVariant key = w->property(TextKey); key.isValid())
            setCaption(w, m_language->text(key.toString(), w->property(TextDefault).toString()));
        else if (const QVariant button = w->property(ButtonKey); button.isValid())
            setCaption(w, fnButtonText(button.toString()));
        if (const QVariant tip = w->property(TipKey); tip.isValid())
            w->setToolTip(m_language->text(tip.toString(), w->property(TipDefault).toString()));
    }
}

QString FormFrame::text(const QString &key, const QString &defaultText) const
{
    return m_language ? m_language->text(key, defaultText) : defaultText;
}

void FormFrame::loadGraphics(const QString &themeFolder)
{
    // The mode is read here, so setBackground() must come first. An empty folder becomes an empty
    // path rather than a bare file name, which could be looked up in the working directory.
    switch (m_background) {
    case Background::None:
        m_picture = QPixmap();
        break;
    case Background::Child:
        m_picture = ImageButton::themePicture(themeFolder.isEmpty() ? QString() : themeFolder + QLatin1String("jpgChild.jpg"));
        break;
    case Background::Toolbar:
    case Background::ToolbarStretched:
        m_picture = ImageButton::themePicture(themeFolder.isEmpty() ? QString() : themeFolder + QLatin1String("jpgToolbar.jpg"));
        break;
    }
    if (!m_iconFile.isEmpty()) {
        const QPixmap icon = ImageButton::themePicture(AppSettings.IconsPath.isEmpty() ? QString()
                                                                                        : AppSettings.IconsPath + m_iconFile);
        // The label exists only after titleBand(); without it the picture still serves as window
        // icon. A picture that fails to load leaves the window's previous icon.
        if (m_icon) {
            m_icon->setPixmap(icon);
            m_icon->setVisible(!icon.isNull());
        }
        if (!icon.isNull())
            m_window->setWindowIcon(QIcon(icon));
    }
    m_window->update();
}

void FormFrame::applyLinkCursor()
{
    // The window's own icon wins in either order of calls: this fills a null icon, while
    // loadGraphics() overwrites what is there.
    if (QWidget *main = WindowManager::instance().mainWindow(); main && m_window->windowIcon().isNull())
        m_window->setWindowIcon(main->windowIcon());
    const QCursor cursor = linkCursor();
    const auto controls = m_window->findChildren<QWidget *>();
    for (QWidget *w : controls)
        if (w->property("link").toBool())
            w->setCursor(cursor);
}

void FormFrame::paintBackground(QPainter &painter) const
{
    if (m_picture.isNull())
        return;
    const QRect area = m_window->rect();
    switch (m_background) {
    case Background::Child: {
        // The picture covers the window, cut rather than stretched.
        const QSize source = area.size().scaled(m_picture.size(), Qt::KeepAspectRatio);
        // `source` is the largest area with the window's proportions that fits in the picture. For
        // an 800x600 picture and a 400x400 window it is 600x600, so the right 200 columns are cut.
        painter.drawPixmap(area, m_picture, QRect(QPoint(0, 0), source));
        break;
    }
    case Background::Toolbar:
        painter.drawTiledPixmap(area, m_picture);
        break;
    case Background::ToolbarStretched:
        painter.drawPixmap(area, m_picture);
        break;
    case Background::None:
        break;
    }
}

void FormFrame::closeRequested(QCloseEvent *event)
{
    WindowManager &windows = WindowManager::instance();
    // Asked first, because a refusal must leave the window open and still loaded.
    if (!windows.fnConfirmLeave(m_window)) {
        event->ignore();
        return;
    }
    event->accept();
    // The name alone is not enough, as another window may be loaded under it; the pointer
    // comparison makes sure it is this one.
    if (windows.fnIsLoaded(m_window->objectName()) && windows.loadedForm(m_window->objectName()) == m_window)
        windows.fnUnloadForm(m_window);
}

void FormFrame::trackHover(ImageButton *button)
{
    // Leaving a button passes null, which restores it with no other taking its place.
    connect(button, &ImageButton::hoverChanged, this,
            [this](ImageButton *b, bool entered) { resetHover(entered ? b : nullptr); });
}

void FormFrame::resetHover(QWidget *control)
{
    // The QPointer turns null if the hovered control is deleted, so this does not touch a dead
    // widget.
    if (m_lastHovered && m_lastHovered != control) {
        if (auto *b = qobject_cast<ImageButton *>(m_lastHovered.data())) {
            b->setHovered(false);
        } else if (auto *label = qobject_cast<QLabel *>(m_lastHovered.data())) {
            // Bold and underline are only taken off here; this method does not put them on.
            QFont f = label->font();
            f.setBold(false);
            f.setUnderline(false);
            label->setFont(f);
        }
        m_lastHovered = nullptr;
    }
    // The old control is restored before this test, so moving onto a disabled one still clears the
    // highlight.
    if (!control || !control->isEnabled())
        return;
    if (auto *b = qobject_cast<ImageButton *>(control))
        b->setHovered(true);
    m_lastHovered = control;
}

QHash<QString, ImageButton *> FormFrame::buildToolbar(QHBoxLayout *toolbar, const QStringList &names,
                                                      const QStringList &narrowNames)
{
    QHash<QString, ImageButton *> buttons;
    // Three groups (the wide buttons, the narrow ones, Aiuto and what follows it) that go on a second row
    // where the window is too narrow for them side by side.
    auto *groups = new WrappingRowLayout;
    groups->setSpacing(14);
    toolbar->addLayout(groups, 1);
    QHBoxLayout *group = nullptr;
    bool narrowSeen = false;
    for (const QString &name : names) {
        const bool narrow = narrowNames.contains(name);
        if (!group || (narrow && !narrowSeen) || name == QLatin1String("Aiuto")) {
            group = new QHBoxLayout;
            group->setSpacing(toolbar->spacing());
            groups->addLayout(group);
        }
        narrowSeen = narrowSeen || narrow;
        auto *b = new ImageButton(name, narrow ? ImageButton::Size::Narrow : ImageButton::Size::Wide, m_window);
        buttons.insert(name, b);
        connect(b, &QAbstractButton::clicked, this, [this, b] { emit buttonClicked(b); });
        trackHover(b);
        group->addWidget(b);
    }
    if (ImageButton *help = buttons.value(QStringLiteral("Aiuto")))
        help->setFixedPicture(true);
    return buttons;
}

QFrame *FormFrame::helpAndCloseBar(QHash<QString, ImageButton *> *buttons)
{
    auto *bar = new QFrame(m_window);
    bar->setObjectName(QStringLiteral("fraToolbar"));
    bar->setStyleSheet(QStringLiteral("QFrame#fraToolbar { background: rgba(255, 255, 255, 120); border: 1px solid "
                                      "rgba(0, 0, 0, 25); border-radius: 6px; }"));
    auto *toolbar = new QHBoxLayout(bar);
    toolbar->setContentsMargins(6, 4, 6, 4);
    const QStringList names{QStringLiteral("Aiuto"), QStringLiteral("Chiudi")};
    const QHash<QString, ImageButton *> made = buildToolbar(toolbar, names, names);
    if (buttons)
        *buttons = made;
    QWidget *window = m_window;
    connect(this, &FormFrame::buttonClicked, this, [this, window](ImageButton *b) {
        if (b->name() == QLatin1String("Aiuto"))
            openHelp();
        else if (b->name() == QLatin1String("Chiudi"))
            WindowManager::instance().fnUnloadForm(window);
    });
    WindowShortcuts::of(window)->add(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C),
                                     [window] { WindowManager::instance().fnUnloadForm(window); }, false);
    return bar;
}

QFrame *FormFrame::choicesPanel(const QString &name)
{
    auto *panel = new QFrame(m_window);
    panel->setObjectName(name);
    panel->setStyleSheet(QStringLiteral("QFrame#%1 { background: rgba(255, 255, 255, 205); border: 1px solid rgba(0, 0, 0, 35); "
                                        "border-radius: 6px; } QFrame#%1 QLabel { background: transparent; }")
                             .arg(name));
    return panel;
}

} // namespace ui
