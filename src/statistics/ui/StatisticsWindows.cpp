/*
 * Registers a factory under the name frmStatistiche, so the window manager can build the form with
 * whatever parent it supplies.
 */
#include "statistics/ui/StatisticsWindows.h"

#include "statistics/ui/frmStatistiche.h"
#include "ui/WindowManager.h"

namespace statistics {

void registerWindows(WindowManager &windows)
{
    windows.registerForm(QStringLiteral("frmStatistiche"), WindowManager::Kind::Document,
                         [](QWidget *parent) -> QWidget * { return new frmStatistiche(parent); });
}

} // namespace statistics
