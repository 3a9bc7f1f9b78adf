#pragma once

#include "ui/FormProtocol.h"

#include <QHash>
#include <QIcon>
#include <QMainWindow>
#include <QVector>

class QAction;
class QDockWidget;
class QMdiArea;
class QMenu;
class QToolBar;
class frmLeft;

// The main window: menu bar of eight menus, the toolbar, the today panel docked at the left and the
// work area in which the document windows open. Every command is dispatched by its name.
class mdiMain : public QMainWindow, public FormProtocol
{
    Q_OBJECT
public:
    explicit mdiMain(QWidget *parent = nullptr);
    ~mdiMain() override;

    // Texts, pictures, the today panel; called once before the window is shown.
    void fnInit(const QVariant &argument = QVariant()) override;
    void fnApplyLanguage(const QString &languageFile);
    void fnLoadGraphics(const QString &themeFolder);

    // Runs the command `name` as a click on its menu or toolbar entry would.
    void fnDispatch(const QString &name);

    // Enables the window commands whose window is registered with the window manager (the others stay
    // visible but disabled).
    void fnRefreshCommands();

    // The image list of the today panel's tree: "Cartella" (1) and "Appuntamento" (2).
    const QVector<QIcon> &imlMain() const { return m_imlMain; }

    QMdiArea *workArea() const { return m_workArea; }
    frmLeft *todayPanel() const { return m_left; }
    // Every entry (menu and toolbar) that carries the command `name`.
    QList<QAction *> commandActions(const QString &name) const;

    // The title for a version: "Clinora 5" from major version 5 on, else with the version and the test
    // notice.
    static QString windowTitleFor(int major, int minor, int revision, const QString &betaText);

    // The window as it was left on this workstation (section "mdiMain" of the settings file): its size,
    // within `screen`, or maximised. Returns whether it is to be shown maximised; false, and nothing
    // changed, when the settings hold none.
    bool fnRestoreWindowState(const QSize &screen);
    // Writes the window's state for the next start: maximised, or the size it has when not maximised.
    void fnSaveWindowState() const;

    // The start-up centred the window (fnCenterForm): centred again once the window manager has framed it.
    void setCentred(bool centred) { m_centred = centred; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildMenus();
    void buildToolbar();
    void openHelp(const QString &page);
    void fitToolbar();

    QMdiArea *m_workArea;
    QToolBar *tlbMain;
    QDockWidget *tlbLeft;
    frmLeft *m_left = nullptr;
    QHash<QString, QMenu *> m_menus;            // by menu name (mnuFile ...)
    QMultiHash<QString, QAction *> m_commands;  // by command name, menu and toolbar entries
    QVector<QIcon> m_imlMain;
    int m_toolbarTextWidth = 0; // the toolbar's width with captions beside the icons
    bool m_fittedOnScreen = false; // brought within the screen once its frame was known
    bool m_centred = false;
};

namespace app {
// The program version as major, minor, revision.
int versionMajor();
int versionMinor();
int versionRevision();
QString versionText();
}
