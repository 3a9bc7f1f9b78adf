#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Moves the practice's files of a program folder that is its own practice folder (a build tree, an
// older installation) into a practice folder: the settings file and everything the practice made under
// Data/, REPORT/ and Reports/ (the files a build shipped unchanged stay: the program reads those from
// its own folder). The files are first copied into a staging folder inside the target, checked against
// the originals, then put in place; only then does the program folder get its mark (see
// practice::MovedMarker), which is the moment the installation changes. Interrupted anywhere before
// the mark, the program folder is still the practice folder, complete; after it, the practice folder is.
// Run again after an interruption, the move goes on where it stopped. The originals are never deleted.
namespace practice {

struct MoveResult
{
    bool ok = false;
    QString error;      // why nothing changed (Italian, for the user)
    QStringList moved;  // the files copied, relative to the folders
};

// `step` is called before each step with its name; answering false stops the move there (tests break
// the move at every step with it).
using MoveStep = std::function<bool(const QString &step)>;

// The files of `programFolder` that are the practice's (relative paths).
QStringList practiceFiles(const QString &programFolder);

MoveResult moveInstallation(const QString &programFolder, const QString &practiceFolder, bool shared,
                            const MoveStep &step = {});

} // namespace practice
