#include "ui/frame/WindowShortcuts.h"

#include <QEvent>
#include <QMdiSubWindow>
#include <QShortcut>
#include <QWidget>

namespace ui {

WindowShortcuts *WindowShortcuts::of(QWidget *window)
{
    if (!window)
        return nullptr;
    if (auto *existing = window->findChild<WindowShortcuts *>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    return new WindowShortcuts(window);
}

WindowShortcuts::WindowShortcuts(QWidget *window) : QObject(window), m_window(window)
{
    window->installEventFilter(this);
}

WindowShortcuts::~WindowShortcuts()
{
    // Shortcuts lent to the main window go with the window that owns them.
    for (const QPointer<QShortcut> &shortcut : std::as_const(m_shortcuts))
        if (shortcut && shortcut->parent() != m_window)
            delete shortcut.data();
}

QShortcut *WindowShortcuts::add(const QKeySequence &key, std::function<void()> action, bool autoRepeat)
{
    auto *shortcut = new QShortcut(key, m_window);
    shortcut->setContext(Qt::WindowShortcut);
    shortcut->setAutoRepeat(autoRepeat);
    connect(shortcut, &QShortcut::activated, this, [action = std::move(action)] { action(); });
    m_shortcuts << shortcut;
    placeShortcuts(m_window->isVisible());
    return shortcut;
}

bool WindowShortcuts::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && (event->type() == QEvent::Show || event->type() == QEvent::Hide))
        placeShortcuts(event->type() == QEvent::Show);
    return false;
}

void WindowShortcuts::placeShortcuts(bool shown)
{
    QWidget *host = m_window;
    if (shown) {
        for (QWidget *w = m_window->parentWidget(); w; w = w->parentWidget())
            if (qobject_cast<QMdiSubWindow *>(w)) {
                host = w->window();
                break;
            }
    }
    for (const QPointer<QShortcut> &shortcut : std::as_const(m_shortcuts))
        if (shortcut && shortcut->parent() != host)
            shortcut->setParent(host);
}

} // namespace ui
