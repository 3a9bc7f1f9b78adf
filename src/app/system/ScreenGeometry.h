#pragma once

#include <QSize>

class QWidget;

// The screen and the size and place of the program's top-level windows (the main window, the start-up's
// windows).
namespace app {
// The desktop's size in pixels (fnScreenWidth is its width). Tests set another size; an empty size
// restores the primary screen's.
QSize screenSize();
int fnScreenWidth();
void setScreenSizeOverride(const QSize &size);

// Brings the whole window, the frame the window manager draws included, within the screen's free area
// (made smaller, then moved), unless it is minimised or maximised.
void fnFitOnScreen(QWidget *window);
// Places `window` in the middle of the screen: ((screen - window) / 2, in whole pixels).
void fnCenterForm(QWidget *window);
// The window's minimum-size rule: in normal state, width and height are raised to the minimum.
void fnMinimumSize(QWidget *window, int width, int height);
} // namespace app
