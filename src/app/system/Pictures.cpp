/*
 * Loads pictures from files, with the icons going through loadPicture's file check, and puts the
 * program icon and the link pointer on a window and its widgets.
 */
#include "app/system/Pictures.h"

#include "base/AppSettings.h"
#include "ui/forms/ImageButton.h"

#include <QFileInfo>
#include <QWidget>

namespace app {

QPixmap loadPicture(const QString &file)
{
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return QPixmap();
    return QPixmap(file);
}

QIcon loadIcon(const QString &file)
{
    const QPixmap picture = loadPicture(file);
    return picture.isNull() ? QIcon() : QIcon(picture);
}

QCursor linkCursor()
{
    return ImageButton::linkCursor();
}

QIcon programIcon()
{
    return loadIcon(AppSettings.IconsPath + QLatin1String("gifAzienda.gif"));
}

void applyLinkCursor(QWidget *window)
{
    if (!window)
        return;
    window->setWindowIcon(programIcon());
    const QCursor cursor = linkCursor();
    // findChildren goes through all levels below the window but leaves out the window itself; a
    // widget without the property reads as false.
    const auto widgets = window->findChildren<QWidget *>();
    for (QWidget *w : widgets) {
        if (w->property("link").toBool())
            w->setCursor(cursor);
    }
}

} // namespace app
