#pragma once

#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class QShortcut;
class QWidget;

namespace ui {

// The keyboard shortcuts of one window (its Ctrl+Shift toolbar keys), active wherever the focus is in
// the top-level window that shows it. A document window shown in the main window's work area would
// otherwise hear its keys only while the focus is inside it, and not after a click in the today panel or
// on the main toolbar: while the window is shown there its shortcuts belong to the main window, and go
// back to the window itself when it is hidden, so a window on its way out never answers them.
class WindowShortcuts : public QObject
{
    Q_OBJECT
public:
    // Made once per window (a child of it; a second call returns the same).
    static WindowShortcuts *of(QWidget *window);
    ~WindowShortcuts() override;

    QShortcut *add(const QKeySequence &key, std::function<void()> action, bool autoRepeat = true);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit WindowShortcuts(QWidget *window);
    void placeShortcuts(bool shown);

    QWidget *m_window;
    QList<QPointer<QShortcut>> m_shortcuts;
};

} // namespace ui
