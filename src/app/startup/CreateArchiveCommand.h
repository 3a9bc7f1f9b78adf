#pragma once

#include <QStringList>

class QTextStream;

namespace archive {
struct NewArchive;
}

// "Odonix5 --create-archive FILE --user NAME [--municipalities FILE]": makes a fresh archive. The login
// password is read from standard input (asked for without echo on a terminal), never from the command
// line; the archive password is the installation's setting. A user name or password that the login
// window could not type is refused, so no archive is made that nobody can enter.
namespace CreateArchiveCommand {

// The login window's fields: at most 10 characters, through the "CodFisc" filter (capitals and digits;
// small letters are typed as capitals).
inline constexpr int LoginFieldLength = 10;
inline constexpr auto LoginFieldTag = "CodFisc";

// Why `text` cannot be typed into a login field (`label` names the field), or empty when it can.
QString loginTextProblem(const QString &label, const QString &text);
// `text` as the login field turns it while it is typed (small letters in capitals).
QString loginText(const QString &text);

// For the commands that make a new archive: the login of `user` with its password read from standard
// input, and the municipalities file (`municipalities`, or the one shipped in the data folder), into
// `spec`. 0 when they can be used, else the exit code, the reason written to `err`.
int readAccountAndPlaces(const QString &user, const QString &municipalities, archive::NewArchive &spec, QTextStream &err);

bool handles(const QStringList &arguments);
// Returns the process exit code.
int run(const QStringList &arguments, const QString &programFolder);

} // namespace CreateArchiveCommand
