#pragma once

#include <QStringList>

// "Odonix5 --copy-archive-to-server FILE": copies the embedded archive FILE (opened with the
// installation's archive password, only read) into the empty server database the settings name
// ([ARCHIVIO] Motore=postgresql, Server, Porta, Database, Utente, SSLMode), then prints the rows and the
// sums of every numeric column of each table on both sides. A database that is not empty is refused and
// left as it is; a copy whose tallies differ is rolled back.
namespace CopyArchiveToServerCommand {

bool handles(const QStringList &arguments);
// Returns the process exit code: 0 copied, 1 refused or failed, 2 wrong use.
int run(const QStringList &arguments, const QString &programFolder);

} // namespace CopyArchiveToServerCommand
