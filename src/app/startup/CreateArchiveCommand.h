#pragma once

#include <QStringList>

// "Odonix5 --create-archive FILE --user NAME [--municipalities FILE]": makes a fresh archive. The login
// password is read from standard input (asked for without echo on a terminal), never from the command
// line; the archive password is the installation's setting.
namespace CreateArchiveCommand {

bool handles(const QStringList &arguments);
// Returns the process exit code.
int run(const QStringList &arguments, const QString &programFolder);

} // namespace CreateArchiveCommand
