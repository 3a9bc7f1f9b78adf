#pragma once

#include <QStringList>

// "Odonix5 --create-server-archive --user NAME [--municipalities FILE]": makes a fresh archive in the
// empty server database the settings name, with the rows of a new archive file. The login password is
// read from standard input, as for --create-archive; a database that holds any table is refused.
namespace CreateServerArchiveCommand {

bool handles(const QStringList &arguments);
// Returns the process exit code: 0 made, 1 refused or failed, 2 wrong use.
int run(const QStringList &arguments, const QString &programFolder);

} // namespace CreateServerArchiveCommand
