#pragma once

#include <QCursor>
#include <QIcon>
#include <QPixmap>
#include <QString>

class QWidget;

// Picture helpers of the application windows. A missing or unreadable file gives an empty picture and
// never an error.
namespace app {

QPixmap loadPicture(const QString &file);
QIcon loadIcon(const QString &file);

// The hand pointer "icoLink.ico" of the icons folder, or the default pointer when it is missing.
QCursor linkCursor();

// The program icon every window carries (the practice icon of the icons folder).
QIcon programIcon();

// Gives every widget of `window` whose dynamic property "link" is true the hand pointer, and the window
// the program icon.
void applyLinkCursor(QWidget *window);

} // namespace app
