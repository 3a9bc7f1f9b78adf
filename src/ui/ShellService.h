#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace ui {

// Opening a file, a help page, a web or mail address with the desktop's default handler, for the windows
// of every subsystem. Tests replace the handler and see what would have been opened.
//
// When `prefix` is given ("http://", "mailto:") and `target` does not already begin with it (for
// "http://" also "https://"), the prefix is put in front. An empty target does nothing and answers false.
// Returns what the handler answers; failures are the handler's to report.
bool fnShellOpen(const QString &target, const QString &prefix = QString());

// The target as handed to the handler.
QString shellTarget(const QString &target, const QString &prefix);

// The handler receives the final target. An empty function restores the default: QDesktopServices, with
// an existing local path (or one that looks like a path) as a file URL and anything else as a URL.
using ShellOpenHandler = std::function<bool(const QString &target)>;
void setShellOpenHandler(ShellOpenHandler handler);

} // namespace ui
