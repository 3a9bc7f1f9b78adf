#pragma once

#include <QString>

// Where the practice's own files live: the settings file, the archive and the print archive, the
// templates saved in the report designer, the backups. What ships with the program (the executable, the
// libraries, Language, Images, the shipped templates and municipalities) is read from the program folder.
//
// A build tree, a folder a test or a tool assembles, an installation made before the two were split: the
// program folder is its own practice folder, as it always was. An installed program folder (it holds
// InstalledMarker, which the package ships) never is, nor one whose practice files were moved away (it
// holds MovedMarker): then the folder named by the installation's configuration file (a practice whose
// system users share one installation) or, without one, the user's own data folder
// ($XDG_DATA_HOME/Clinora5).
namespace practice {

inline constexpr auto ConfigFile = "/etc/clinora5/clinora5.conf";
inline constexpr auto ConfigSection = "Studio";
inline constexpr auto ConfigFolderKey = "Cartella";
inline constexpr auto FolderName = "Clinora5";
// Shipped in the installed program folder.
inline constexpr auto InstalledMarker = "clinora5.installed";
// Left in a program folder whose practice files were moved to a practice folder (it names that folder):
// from then on the program folder no longer counts as one, whatever it still holds.
inline constexpr auto MovedMarker = ".cartella-studio-spostata";

// What the resolution depends on, so that it can be tried without touching the real system.
struct Inputs
{
    QString programFolder; // the folder of the executable
    QString configFile;    // the installation's configuration file (may be missing)
    QString dataHome;      // $XDG_DATA_HOME, or empty
    QString home;          // the user's home folder
};

struct Resolution
{
    enum class Kind { ProgramFolder, Shared, User };
    Kind kind = Kind::User;
    QString folder; // without a trailing '/'; empty when refused
    QString error;  // why no practice folder can be used (Italian, for the user); empty on success
    bool ok() const { return error.isEmpty() && !folder.isEmpty(); }
};

// The inputs of this process: the configuration file at its fixed place, the environment's folders.
Inputs systemInputs(const QString &programFolder);

// True when `folder` holds the files of a practice (settings file, archive) and was not moved away.
bool holdsPractice(const QString &folder);

// Chooses the practice folder. The user's own folder is made when missing (private to the user); a shared
// folder is never made: the administrator makes it, writable by the practice's group.
Resolution resolve(const Inputs &inputs);

// The practice folder `resolve` would choose if the program folder did not count (the target of a move).
Resolution resolveOutsideProgramFolder(const Inputs &inputs);

} // namespace practice
