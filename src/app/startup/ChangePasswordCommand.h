#pragma once

#include <QStringList>

#include <functional>

class QTextStream;

// "Odonix5 --change-archive-password": changes the password the archive and the print archive are
// encrypted with. The current and the new password are read from standard input, one a line (asked for
// without echo on a terminal, the new one twice), never from the command line. The archive is re-keyed
// first, then the print archive, and only then is the new password written to the settings file; a wrong
// current password changes nothing. Before re-keying, the command checks that it can write the settings
// file and the print archive; when the settings file still cannot be written afterwards, both archives
// are re-keyed back, so the password in the settings always opens the archive. The program must not be
// running on the archive meanwhile.
namespace ChangePasswordCommand {

bool handles(const QStringList &arguments);
// Returns the process exit code: 0 done, 1 refused or failed (nothing changed), 2 wrong usage.
int run(const QStringList &arguments, const QString &programFolder);

// The change itself, once the passwords are known: re-keys `archiveFile` and, when it is there,
// `printFile` from `current` to `next`, then `recordPassword()` stores `next` where the program reads it;
// when that answers false, both archives go back to `current`. 0 when changed, else 1 with the reason
// written to `err` (nothing changed, but for the case `err` calls serious).
int changeArchiveKeys(const QString &archiveFile, const QString &printFile, const QString &current,
                      const QString &next, const std::function<bool()> &recordPassword, QTextStream &err);

} // namespace ChangePasswordCommand
