#include "base/PracticeFolder.h"

#include "base/AppSettings.h"
#include "base/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

namespace practice {

namespace {

QString clean(const QString &folder)
{
    QString f = QDir::cleanPath(folder);
    while (f.size() > 1 && f.endsWith(QLatin1Char('/')))
        f.chop(1);
    return f;
}

// A folder this user can create files in: tried, not guessed from the permission bits (ACLs, read-only
// mounts, a group the user is not in).
bool canWriteIn(const QString &folder)
{
    if (!QFileInfo(folder).isDir())
        return false;
    QTemporaryFile probe(folder + QLatin1String("/.clinora5-probe-XXXXXX"));
    return probe.open();
}

} // namespace

Inputs systemInputs(const QString &programFolder)
{
    Inputs in;
    in.programFolder = programFolder;
    in.configFile = QLatin1String(ConfigFile);
    in.dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    in.home = QDir::homePath();
    return in;
}

bool holdsPractice(const QString &folder)
{
    const QDir dir(folder);
    if (dir.exists(QLatin1String(MovedMarker)))
        return false;
    return dir.exists(QLatin1String(settings::IniFileName))
           || dir.exists(QLatin1String("Data/") + QLatin1String(settings::ArchiveFileName));
}

Resolution resolveOutsideProgramFolder(const Inputs &in)
{
    Resolution r;
    if (QFileInfo::exists(in.configFile)) {
        const QString named = fnReadIni(QLatin1String(ConfigSection), QLatin1String(ConfigFolderKey), QString(), in.configFile)
                                  .trimmed();
        if (!named.isEmpty()) {
            r.kind = Resolution::Kind::Shared;
            if (!QDir::isAbsolutePath(named)) {
                r.error = QStringLiteral("La cartella dello studio indicata in %1 (%2) non è un percorso assoluto.")
                              .arg(in.configFile, named);
                return r;
            }
            const QString folder = clean(named);
            if (!QFileInfo(folder).isDir()) {
                r.error = QStringLiteral("La cartella dello studio %1, indicata in %2, non esiste. "
                                         "L'amministratore del sistema deve crearla, scrivibile dal gruppo dello studio.")
                              .arg(folder, in.configFile);
                return r;
            }
            if (!canWriteIn(folder)) {
                r.error = QStringLiteral("La cartella dello studio %1, indicata in %2, non è scrivibile da questo utente. "
                                         "L'amministratore del sistema deve renderla scrivibile dal gruppo dello studio.")
                              .arg(folder, in.configFile);
                return r;
            }
            r.folder = folder;
            return r;
        }
    }

    r.kind = Resolution::Kind::User;
    QString base = in.dataHome;
    if (base.isEmpty() || !QDir::isAbsolutePath(base)) // as the XDG rules say, a relative value is ignored
        base = in.home + QLatin1String("/.local/share");
    const QString folder = clean(base + QLatin1Char('/') + QLatin1String(FolderName));
    if (!QFileInfo(folder).isDir()) {
        if (!QDir().mkpath(folder)) {
            r.error = QStringLiteral("Impossibile creare la cartella dello studio %1.").arg(folder);
            return r;
        }
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    if (!canWriteIn(folder)) {
        r.error = QStringLiteral("La cartella dello studio %1 non è scrivibile da questo utente.").arg(folder);
        return r;
    }
    r.folder = folder;
    return r;
}

Resolution resolve(const Inputs &in)
{
    const QString program = clean(in.programFolder);
    const QDir dir(program);
    if (!dir.exists(QLatin1String(InstalledMarker)) && !dir.exists(QLatin1String(MovedMarker))) {
        Resolution r;
        r.kind = Resolution::Kind::ProgramFolder;
        r.folder = program;
        return r;
    }
    return resolveOutsideProgramFolder(in);
}

} // namespace practice
