#include "app/mainwindow/mdiMain.h"
#include "app/system/ScreenGeometry.h"


#include "app/liveupdate/LiveUpdateCommand.h"
#include "app/mainwindow/Commands.h"
#include "base/AppSettings.h"
#include "base/IniFile.h"
#include "app/system/Pictures.h"
#include "app/system/PrinterSetup.h"
#include "ui/ShellService.h"
#include "ui/help/HelpWindow.h"
#include "app/today/ui/frmLeft.h"
#include "core/LanguageSection.h"
#include "core/Messages.h"
#include "ui/MessageService.h"
#include <QMdiArea> // before WindowManager.h, which holds a QPointer<QMdiArea>
#include "ui/WindowManager.h"

#include <QAction>
#include <QCloseEvent>
#include <QDockWidget>
#include <QFileInfo>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

#ifndef CLINORA_VERSION
// Used when the build does not define the version. A definition from the build must be a quoted
// string, because it is placed inside QStringLiteral.
#define CLINORA_VERSION "5.0.0"
#endif

namespace app {

namespace {
// A part that is absent or not a number counts as 0: "5.1" gives 5, 1 and 0.
int versionPart(int index)
{
    const QStringList parts = QStringLiteral(CLINORA_VERSION).split(QLatin1Char('.'));
    return index < parts.size() ? parts.at(index).toInt() : 0;
}
} // namespace

int versionMajor() { return versionPart(0); }
int versionMinor() { return versionPart(1); }
int versionRevision() { return versionPart(2); }
// Put together from the parsed parts, so it has three numbers even when the definition is shorter:
// "5.1" is shown as "5.1.0".
QString versionText()
{
    return QStringLiteral("%1.%2.%3").arg(versionMajor()).arg(versionMinor()).arg(versionRevision());
}


} // namespace app

namespace {
constexpr int MinimumWidth = 800;
constexpr int MinimumHeight = 600;
constexpr int PanelWidth = 210;

// Turns "Aliquote &I.V.A." into "Aliquote I.V.A." for the toolbar. The parameter is a copy, so the
// caller can still use the caption with its access key.
QString stripAccessKeys(QString caption)
{
    return caption.remove(QLatin1Char('&'));
}
} // namespace

mdiMain::mdiMain(QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("mdiMain"));
    setWindowTitle(QString::fromUtf8(settings::AppTitle));

    m_workArea = new QMdiArea(this);
    m_workArea->setObjectName(QStringLiteral("mdiWorkArea"));
    // A document window larger than the work area (800 x 600 with the today panel) scrolls.
    m_workArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_workArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // A calm, light work area in the theme's colours rather than the platform's dark grey.
    m_workArea->setBackground(QColor(0xE4, 0xEB, 0xF1));
    setCentralWidget(m_workArea);

    menuBar()->setObjectName(QStringLiteral("mnuMain"));
    buildMenus();
    tlbMain = new QToolBar(this);
    tlbMain->setObjectName(QStringLiteral("tlbMain"));
    tlbMain->setMovable(false);
    tlbMain->setFloatable(false);
    tlbMain->setIconSize(QSize(16, 16));
    tlbMain->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    tlbMain->toggleViewAction()->setVisible(false);
    addToolBar(Qt::TopToolBarArea, tlbMain);
    buildToolbar();
    setContextMenuPolicy(Qt::NoContextMenu);

    tlbLeft = new QDockWidget(this);
    tlbLeft->setObjectName(QStringLiteral("tlbLeft"));
    tlbLeft->setFeatures(QDockWidget::NoDockWidgetFeatures);
    tlbLeft->setAllowedAreas(Qt::LeftDockWidgetArea);
    tlbLeft->setTitleBarWidget(new QWidget(tlbLeft));
    addDockWidget(Qt::LeftDockWidgetArea, tlbLeft);

    WindowManager::instance().setWorkArea(m_workArea);
    WindowManager::instance().setMainWindow(this);
    fnRefreshCommands();
}

mdiMain::~mdiMain()
{
    // Clears the registration only if it still refers to this window, so a main window registered
    // later is not dropped by the destruction of this one.
    if (WindowManager::instance().mainWindow() == this)
        WindowManager::instance().setMainWindow(nullptr);
}

void mdiMain::buildMenus()
{
    for (const app::MenuDef &def : app::menuDefs()) {
        auto *menu = new QMenu(menuBar());
        menu->setObjectName(def.popup);
        menu->menuAction()->setObjectName(def.name);
        menuBar()->addMenu(menu);
        m_menus.insert(def.name, menu);
        // Windows may be registered after this window is built, so the states are worked out again
        // whenever a menu opens. The toolbar buttons are brought up to date by the same call.
        connect(menu, &QMenu::aboutToShow, this, &mdiMain::fnRefreshCommands);
    }
    for (const app::CommandDef &def : app::commandDefs()) {
        QMenu *menu = m_menus.value(def.menu);
        if (def.name == QLatin1String("mnuFLQuit") || def.name == QLatin1String("mnuHLInformazioni"))
            menu->addSeparator();
        auto *action = new QAction(menu);
        action->setObjectName(def.name);
        // Keeps Qt from moving entries to another menu because of their text, as it otherwise does
        // on macOS for entries such as quit or about.
        action->setMenuRole(QAction::NoRole);
        menu->addAction(action);
        m_commands.insert(def.name, action);
        // The name is captured by value and looked up again at the click, so the handler holds no
        // reference to the loop variable.
        connect(action, &QAction::triggered, this, [this, name = def.name] { fnDispatch(name); });
    }
}

void mdiMain::buildToolbar()
{
    for (const QString &name : app::toolbarLayout()) {
        if (name.isEmpty()) {
            tlbMain->addSeparator();
            continue;
        }
        // A new action, not the one from the menu, because the two carry different texts. Its
        // parent, tlbMain, is what fnApplyLanguage uses to tell them apart.
        auto *action = new QAction(tlbMain);
        action->setObjectName(name);
        tlbMain->addAction(action);
        if (auto *button = qobject_cast<QToolButton *>(tlbMain->widgetForAction(action))) {
            button->setObjectName(name);
        }
        m_commands.insert(name, action);
        connect(action, &QAction::triggered, this, [this, name] { fnDispatch(name); });
    }
}

QList<QAction *> mdiMain::commandActions(const QString &name) const
{
    return m_commands.values(name);
}

QString mdiMain::windowTitleFor(int major, int minor, int revision, const QString &betaText)
{
    const QString title = QString::fromUtf8(settings::AppTitle);
    // From version 5 on the title stands alone. Version 4.9.1 would append " - v4.9.1 [ *****
    // VERSIONE DI TEST ***** ]" when the default notice is used.
    if (major >= 5)
        return title;
    return title + QStringLiteral(" - v%1.%2.%3").arg(major).arg(minor).arg(revision) + QLatin1String(" [ ***** ")
           + betaText + QLatin1String(" ***** ]");
}

// The order matters: fnLoadGraphics fills m_imlMain, which the panel receives right after it is
// created, and the toolbar can be measured only once captions and icons are in place.
void mdiMain::fnInit(const QVariant &)
{
    fnApplyLanguage(AppSettings.LanguageFile);
    fnLoadGraphics(AppSettings.ThemeFolder);
    m_left = new frmLeft(tlbLeft);
    m_left->setImageList(m_imlMain);
    tlbLeft->setWidget(m_left);
    m_left->setMinimumWidth(160);
    resizeDocks({tlbLeft}, {PanelWidth}, Qt::Horizontal);
    m_left->fnInit();
    fnRefreshCommands();
    // Resize events may already have measured the toolbar without its captions. Zero marks the
    // width as unknown and makes fitToolbar measure it again.
    m_toolbarTextWidth = 0;
    fitToolbar();
    const QCursor hand = app::linkCursor();
    for (QToolButton *button : tlbMain->findChildren<QToolButton *>())
        button->setCursor(hand);
}

void mdiMain::fnApplyLanguage(const QString &languageFile)
{
    const core::LanguageSection lang(objectName(), languageFile);
    setWindowTitle(windowTitleFor(app::versionMajor(), app::versionMinor(), app::versionRevision(),
                                  lang.text(QStringLiteral("Beta Version"), QStringLiteral("VERSIONE DI TEST"))));
    for (const app::MenuDef &def : app::menuDefs())
        m_menus.value(def.name)->setTitle(lang.text(def.key, def.caption));
    for (const app::CommandDef &def : app::commandDefs()) {
        const QString caption = lang.text(def.key, def.caption);
        for (QAction *action : m_commands.values(def.name)) {
            if (action->parent() == tlbMain) {
                const QString plain = stripAccessKeys(caption);
                action->setText(def.kind == app::CommandKind::Quit ? QLatin1String("[--- ") + plain + QLatin1String(" ---]")
                                                                     : plain);
                action->setIconText(action->text());
                action->setToolTip(action->text());
            } else {
                action->setText(caption);
            }
        }
    }
}

void mdiMain::fnLoadGraphics(const QString &themeFolder)
{
    const QString background = themeFolder + QLatin1String("jpgToolbar.jpg");
    if (QFileInfo(background).isFile()) {
        // The path is made absolute because a relative one in a style sheet is resolved from the
        // working directory, not from the theme folder.
        const QString url = QFileInfo(background).absoluteFilePath();
        menuBar()->setStyleSheet(QStringLiteral("QMenuBar#mnuMain { border-image: url(\"%1\") 0 0 0 0 stretch stretch; }"
                                                "QMenuBar#mnuMain::item { background: transparent; padding: 3px 8px; }"
                                                "QMenuBar#mnuMain::item:selected { background: rgba(255,255,255,90); }")
                                     .arg(url));
        tlbMain->setStyleSheet(QStringLiteral("QToolBar#tlbMain { border-image: url(\"%1\") 0 0 0 0 stretch stretch; "
                                              "padding: 2px; spacing: 2px; }")
                                   .arg(url));
    } else {
        // Without this, changing to a theme that has no toolbar picture would leave the previous
        // theme's picture in place.
        menuBar()->setStyleSheet(QString());
        tlbMain->setStyleSheet(QString());
    }
    for (const app::CommandDef &def : app::commandDefs()) {
        const QIcon icon = def.icon.isEmpty() ? QIcon() : app::loadIcon(AppSettings.IconsPath + def.icon);
        for (QAction *action : m_commands.values(def.name))
            action->setIcon(icon);
    }
    setWindowIcon(app::programIcon());
    // The position in the list is what the panel goes by: folder first, appointment second.
    m_imlMain = {app::loadIcon(AppSettings.IconsPath + QLatin1String("gifCartella.gif")),
                 app::loadIcon(AppSettings.IconsPath + QLatin1String("gifAppuntamento.gif"))};
    // On the first call, from fnInit, the panel does not exist yet and gets the list there; later
    // calls pass the new icons on from here.
    if (m_left)
        m_left->setImageList(m_imlMain);
}

void mdiMain::fnRefreshCommands()
{
    const WindowManager &windows = WindowManager::instance();
    for (const app::CommandDef &def : app::commandDefs()) {
        const bool opensWindow = def.kind == app::CommandKind::Document || def.kind == app::CommandKind::Dialog;
        const bool enabled = !opensWindow || windows.mayOpen(def.window);
        for (QAction *action : m_commands.values(def.name)) {
            action->setVisible(true);
            action->setEnabled(enabled);
        }
    }
}

void mdiMain::openHelp(const QString &page)
{
    ui::fnShowHelp(page);
}

void mdiMain::fnDispatch(const QString &name)
{
    const app::CommandDef *def = app::findCommand(name);
    if (!def)
        return;
    switch (def->kind) {
    case app::CommandKind::Document:
    case app::CommandKind::Dialog:
        // Tested again although the entry would be disabled, because fnDispatch is public and can
        // be called without a click.
        if (WindowManager::instance().isRegistered(def->window))
            WindowManager::instance().fnOpenForm(def->window, def->kind == app::CommandKind::Dialog);
        break;
    case app::CommandKind::PrinterSetup:
        app::fnPrinterSetup(this);
        break;
    case app::CommandKind::Quit:
        // Goes through closeEvent, so quitting by command asks the same questions as closing the
        // window by its frame.
        close();
        break;
    case app::CommandKind::Help:
        openHelp(def->window);
        break;
    case app::CommandKind::LiveUpdate:
        fnLiveUpdate();
        break;
    }
}

void mdiMain::closeEvent(QCloseEvent *event)
{
    if (fnMessage(QLatin1String(msg::Esci), QString(), this) != 6) {
        event->ignore();
        return;
    }
    // A window in the middle of an edit is asked as when it is left for another one: No keeps the
    // program running with the edit as it was.
    if (!WindowManager::instance().fnConfirmLeave(WindowManager::instance().CurrentDocument())) {
        event->ignore();
        return;
    }
    WindowManager::instance().fnUnloadAll(this);
    fnSaveWindowState();
    event->accept();
}

namespace {
const QString WindowSection = QStringLiteral("mdiMain");
const QString MaximisedKey = QStringLiteral("Massimizzata");
const QString WidthKey = QStringLiteral("Larghezza");
const QString HeightKey = QStringLiteral("Altezza");
} // namespace

void mdiMain::fnSaveWindowState() const
{
    const bool maximised = isMaximized();
    fnWriteIni(WindowSection, MaximisedKey, maximised ? QStringLiteral("1") : QStringLiteral("0"), AppSettings.IniFile);
    const QSize size = maximised ? normalGeometry().size() : this->size();
    if (size.isValid() && !size.isEmpty()) {
        fnWriteIni(WindowSection, WidthKey, QString::number(size.width()), AppSettings.IniFile);
        fnWriteIni(WindowSection, HeightKey, QString::number(size.height()), AppSettings.IniFile);
    }
}

bool mdiMain::fnRestoreWindowState(const QSize &screen)
{
    bool wOk = false, hOk = false;
    const int width = fnReadIni(WindowSection, WidthKey, QString(), AppSettings.IniFile).trimmed().toInt(&wOk);
    const int height = fnReadIni(WindowSection, HeightKey, QString(), AppSettings.IniFile).trimmed().toInt(&hOk);
    if (wOk && hOk && width > 0 && height > 0)
        resize(qBound(800, width, qMax(800, screen.width())), qBound(600, height, qMax(600, screen.height())));
    return fnReadIni(WindowSection, MaximisedKey, QStringLiteral("0"), AppSettings.IniFile).trimmed() == QLatin1String("1");
}

void mdiMain::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    // The window manager's frame is known once it has framed the window: then the whole window is
    // brought within the screen, and centred again with its frame when it was centred, once.
    if (!m_fittedOnScreen && frameGeometry().size() != size()) {
        m_fittedOnScreen = true;
        app::fnFitOnScreen(this);
        if (m_centred)
            app::fnCenterForm(this);
    }
}

void mdiMain::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    // May resize the window and so cause another resize event. That ends by itself, because the
    // second time both sides already meet the minimum.
    app::fnMinimumSize(this, MinimumWidth, MinimumHeight);
    fitToolbar();
}

// The width with captions is measured once and kept. It could not be read from the toolbar while
// only icons are shown, as the size hint would then be the smaller one. With a kept width of 1400,
// a window 1280 wide shows icons alone and one 1400 wide shows the captions.
void mdiMain::fitToolbar()
{
    // Captions beside the icons when they all fit, else the icons alone (the tool tips keep the captions).
    if (m_toolbarTextWidth == 0) {
        tlbMain->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        m_toolbarTextWidth = tlbMain->sizeHint().width();
    }
    tlbMain->setToolButtonStyle(width() >= m_toolbarTextWidth ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
}
