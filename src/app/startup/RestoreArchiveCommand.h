#pragma once

#include <QStringList>

// "Odonix5 --restore-archive BACKUP": puts a backup back in the archive's place (see
// backup::restoreArchive). The backup's own password, when it has one, is read from standard input
// (asked for without echo on a terminal). Refused while Clinora 5 runs on the archive anywhere.
namespace RestoreArchiveCommand {

bool handles(const QStringList &arguments);
// Returns the process exit code: 0 restored, 1 refused or failed (nothing changed), 2 wrong usage.
int run(const QStringList &arguments, const QString &programFolder);

} // namespace RestoreArchiveCommand
