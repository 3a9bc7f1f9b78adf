#pragma once

#include <QStringList>

// "Odonix5 --move-to-practice-folder": moves the practice's files out of a program folder that is its
// own practice folder (a build tree, an installation made before the two were split) into the practice
// folder the installation names (see base/PracticeMove.h). Refused while Clinora 5 runs on the archive.
namespace MoveToPracticeFolderCommand {

bool handles(const QStringList &arguments);
// 0 moved, 1 refused or failed (the program folder still in use, complete), 2 wrong usage.
int run(const QStringList &arguments, const QString &programFolder);

} // namespace MoveToPracticeFolderCommand
