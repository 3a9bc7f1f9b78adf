#include "app/system/ScreenGeometry.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace app {
namespace {
QSize &screenOverride()
{
    static QSize size;
    return size;
}
} // namespace

QSize screenSize()
{
    if (screenOverride().isValid())
        return screenOverride();
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        return screen->geometry().size();
    return QSize(0, 0);
}

int fnScreenWidth()
{
    return screenSize().width();
}

void fnFitOnScreen(QWidget *window)
{
    const QScreen *screen = window->screen();
    if (!screen || (window->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)))
        return;
    const QRect free = screenOverride().isValid() ? QRect(QPoint(0, 0), screenOverride()) : screen->availableGeometry();
    const QSize frame = window->frameGeometry().size() - window->size();
    const QSize fits = window->size().boundedTo(free.size() - frame);
    if (fits != window->size())
        window->resize(fits);
    const QRect outer = window->frameGeometry();
    if (!free.contains(outer))
        window->move(qBound(free.left(), outer.left(), qMax(free.left(), free.right() - outer.width() + 1)),
                     qBound(free.top(), outer.top(), qMax(free.top(), free.bottom() - outer.height() + 1)));
}

void setScreenSizeOverride(const QSize &size)
{
    screenOverride() = size;
}

void fnCenterForm(QWidget *window)
{
    if (!window)
        return;
    const QSize screen = screenSize();
    const QSize frame = window->frameGeometry().size();
    window->move((screen.width() - frame.width()) / 2, (screen.height() - frame.height()) / 2);
}

void fnMinimumSize(QWidget *window, int width, int height)
{
    if (!window || (window->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)))
        return;
    // The minimum is the whole window's, the frame the window manager draws included, so that an
    // 800 x 600 window fits an 800 x 600 screen.
    const QSize frame = window->frameGeometry().size() - window->size();
    const QSize size = window->size();
    const QSize least(width - frame.width(), height - frame.height());
    if (size.width() < least.width() || size.height() < least.height())
        window->resize(size.expandedTo(least));
}

} // namespace app
