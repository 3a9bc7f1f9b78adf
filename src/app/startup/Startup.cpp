#include "app/startup/Startup.h"

#include "base/AppSettings.h"
#include "base/IniFile.h"
#include "archive/ArchiveHelpers.h"
#include "ui/MessageService.h"
#include "ui/Messages.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

Startup::Startup(const QString &programFolder)
    : m_programFolder(programFolder.isEmpty() ? settings::defaultProgramFolder() : programFolder)
{
}

Startup::~Startup() = default;

QString Startup::lockFilePath(const QString &programFolder)
{
    // One instance per program folder and user.
    const QByteArray id = QCryptographicHash::hash(QDir(programFolder).absolutePath().toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    return dir + QLatin1String("/Odonix5-") + QString::fromLatin1(id) + QLatin1String(".lock");
}

bool Startup::acquireSingleInstance()
{
    if (m_lock && m_lock->isLocked())
        return true;
    m_lock = std::make_unique<QLockFile>(lockFilePath(m_programFolder));
    m_lock->setStaleLockTime(0); // a lock left by a crashed instance is taken over (its process is gone)
    return m_lock->tryLock(0);
}

Startup::Outcome Startup::run()
{
    if (!acquireSingleInstance())
        return Outcome::AnotherInstance;

    fnLoadPreferences(m_programFolder);
    fnLoadMessages(AppSettings.LanguageFile);
    fnUpdateSchema();

    QString openError;
    switch (fnCleanArchive(&openError)) {
    case CleanResult::Cleaned:
        return Outcome::Ready;
    case CleanResult::ArchiveMissing:
        fnMessage(QStringLiteral("File non Trovato"), AppSettings.DatabaseFile);
        // The next start falls back to the default paths.
        if (QFile::exists(AppSettings.IniFile))
            QFile::remove(AppSettings.IniFile);
        return Outcome::ArchiveMissing;
    case CleanResult::OpenFailed:
        ui::showMessageBox(QLatin1String(settings::AppTitle), openError, ui::MessageIcon::Critical);
        return Outcome::ArchiveUnusable;
    }
    return Outcome::ArchiveUnusable;
}
