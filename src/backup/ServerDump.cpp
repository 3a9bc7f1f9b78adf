#include "backup/ServerDump.h"

#include "archive/FileBackup.h"
#include "backup/Rotation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace backup {

namespace {

// Debian keeps the versioned tools outside PATH too.
QString tool(const QString &name)
{
    QString found = QStandardPaths::findExecutable(name);
    if (found.isEmpty()) {
        const QStringList versions = QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot,
                                                                                            QDir::Name | QDir::Reversed);
        for (const QString &v : versions) {
            const QString candidate = QStringLiteral("/usr/lib/postgresql/%1/bin/%2").arg(v, name);
            if (QFileInfo(candidate).isExecutable())
                return candidate;
        }
    }
    return found;
}

QStringList connectionArguments(const archive::ConnectionSettings &s)
{
    QStringList a;
    if (!s.host.isEmpty())
        a << QStringLiteral("--host") << s.host;
    if (s.port > 0)
        a << QStringLiteral("--port") << QString::number(s.port);
    if (!s.user.isEmpty())
        a << QStringLiteral("--username") << s.user;
    a << QStringLiteral("--no-password");
    return a;
}

} // namespace

bool serverDumpAvailable()
{
    return !tool(QStringLiteral("pg_dump")).isEmpty() && !tool(QStringLiteral("pg_restore")).isEmpty();
}

DumpOutcome dumpServerArchive(const archive::ConnectionSettings &server, const QString &folder, const QDateTime &now,
                              const RotationCounts &rotation)
{
    DumpOutcome outcome;
    if (!serverDumpAvailable()) {
        outcome.message = QStringLiteral("pg_dump non è installato su questa postazione.");
        return outcome;
    }
    if (!QFileInfo(folder).isDir()) {
        outcome.message = QStringLiteral("La cartella delle copie di sicurezza %1 non esiste o non è raggiungibile.").arg(folder);
        return outcome;
    }
    const QString name = (server.database.isEmpty() ? QStringLiteral("clinora") : server.database) + QLatin1Char('-')
                         + now.toString(QStringLiteral("yyyyMMdd-HHmmss")) + QLatin1String(".dump");
    const QString target = QDir(folder).absoluteFilePath(name);
    const QString temporary = QDir(folder).absoluteFilePath(QLatin1Char('.') + name + QLatin1String(".partial"));
    QFile::remove(temporary);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!server.sslMode.isEmpty())
        env.insert(QStringLiteral("PGSSLMODE"), server.sslMode);
    // The database goes by name through the environment, so that no value is read as an option.
    env.insert(QStringLiteral("PGDATABASE"), server.database);
    QProcess dump;
    dump.setProcessEnvironment(env);
    dump.start(tool(QStringLiteral("pg_dump")),
               connectionArguments(server) + QStringList{QStringLiteral("--format=custom"), QStringLiteral("--file"), temporary});
    const bool dumped = dump.waitForFinished(-1) && dump.exitStatus() == QProcess::NormalExit && dump.exitCode() == 0;
    if (!dumped) {
        QFile::remove(temporary);
        outcome.message = QStringLiteral("pg_dump non ha potuto copiare l'archivio del server %1: %2")
                              .arg(server.location(), QString::fromLocal8Bit(dump.readAllStandardError()).trimmed());
        return outcome;
    }
    QProcess list;
    list.start(tool(QStringLiteral("pg_restore")), {QStringLiteral("--list"), temporary});
    const bool listed = list.waitForFinished(-1) && list.exitStatus() == QProcess::NormalExit && list.exitCode() == 0
                        && list.readAllStandardOutput().contains("TABLE DATA");
    if (!listed) {
        QFile::remove(temporary);
        outcome.message = QStringLiteral("La copia del server %1 non ha superato la verifica (pg_restore --list) ed è stata eliminata.")
                              .arg(server.location());
        return outcome;
    }
    if (!QFile::rename(temporary, target)) {
        QFile::remove(temporary);
        outcome.message = QStringLiteral("Impossibile rinominare la copia %1").arg(target);
        return outcome;
    }
    archive::syncFolder(folder);
    // Rotation of this database's dumps.
    const QString prefix = name.left(name.size() - QStringLiteral("yyyyMMdd-HHmmss.dump").size());
    QStringList dumps;
    QList<QDateTime> taken;
    for (const QString &f : QDir(folder).entryList({prefix + QLatin1String("*.dump")}, QDir::Files)) {
        const QDateTime t = QDateTime::fromString(f.mid(prefix.size()).chopped(5), QStringLiteral("yyyyMMdd-HHmmss"));
        if (t.isValid()) {
            dumps << f;
            taken << t;
        }
    }
    const QSet<int> keep = backupsToKeep(taken, rotation);
    for (int i = 0; i < dumps.size(); ++i)
        if (!keep.contains(i))
            QDir(folder).remove(dumps[i]);
    outcome.ok = true;
    outcome.file = target;
    return outcome;
}

} // namespace backup
