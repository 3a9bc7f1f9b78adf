#pragma once

#include <QStringList>

// "Odonix5 --change-archive-password": changes the password the archive and the print archive are
// encrypted with. The current and the new password are read from standard input, one a line (asked for
// without echo on a terminal, the new one twice), never from the command line. The archive is re-keyed
// first, then the print archive, and only then is the new password written to the settings file; a wrong
// current password changes nothing. The program must not be running on the archive meanwhile.
namespace ChangePasswordCommand {

bool handles(const QStringList &arguments);
// Returns the process exit code: 0 done, 1 refused or failed (nothing changed), 2 wrong usage.
int run(const QStringList &arguments, const QString &programFolder);

} // namespace ChangePasswordCommand
