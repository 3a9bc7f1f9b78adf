/*
 * Completes a target with its prefix and hands it to the installed handler, or to the desktop when
 * none is set.
 */
#include "ui/ShellService.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace ui {
namespace {

bool defaultOpen(const QString &target)
{
    const QUrl asUrl(target, QUrl::StrictMode);
    // A bare name such as "notes.txt" has an empty scheme, so it counts as a path and is resolved
    // against the current directory. "http" is long enough to remain a URL.
    const bool looksLikePath = QDir::isAbsolutePath(target) || QFileInfo::exists(target)
                               || !asUrl.isValid() || asUrl.scheme().size() < 2; // "C:" is a drive
    const QUrl url = looksLikePath ? QUrl::fromLocalFile(QFileInfo(target).absoluteFilePath()) : asUrl;
    return QDesktopServices::openUrl(url);
}

ShellOpenHandler &handler()
{
    static ShellOpenHandler h;
    return h;
}

} // namespace

QString shellTarget(const QString &target, const QString &prefix)
{
    const QString t = target.trimmed();
    if (t.isEmpty() || prefix.isEmpty() || t.startsWith(prefix, Qt::CaseInsensitive))
        return t;
    if (prefix.compare(QLatin1String("http://"), Qt::CaseInsensitive) == 0
        && t.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        return t;
    return prefix + t;
}

bool fnShellOpen(const QString &target, const QString &prefix)
{
    const QString t = shellTarget(target, prefix);
    if (t.isEmpty())
        return false;
    return handler() ? handler()(t) : defaultOpen(t);
}

void setShellOpenHandler(ShellOpenHandler h)
{
    handler() = std::move(h);
}

} // namespace ui
