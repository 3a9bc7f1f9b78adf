#include "backup/BackupCatalog.h"

#include "base/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>

#include <algorithm>

#include <unistd.h>

namespace backup {

namespace {

const QLatin1String BeforeRestoreSuffix("-prima-del-ripristino");
const QLatin1String PrintSuffix("-stampa");
const QLatin1String StampFormat("yyyyMMdd-HHmmss");

const QRegularExpression &namePattern()
{
    static const QRegularExpression re(QStringLiteral("^(.+)-(\\d{8}-\\d{6})(-prima-del-ripristino)?\\.mdb$"));
    return re;
}

QString withoutExtension(const QString &file)
{
    return file.endsWith(QLatin1String(".mdb")) ? file.chopped(4) : file;
}

// The rows per table of a description's [RIGHE] section, one "table=rows" a line.
archive::RowCounts readCounts(const QString &manifest)
{
    archive::RowCounts counts;
    QFile file(manifest);
    if (!file.open(QIODevice::ReadOnly))
        return counts;
    bool inRows = false;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inRows = line.compare(QLatin1String("[RIGHE]"), Qt::CaseInsensitive) == 0;
            continue;
        }
        const int eq = line.indexOf(QLatin1Char('='));
        bool ok = false;
        const qint64 n = eq > 0 ? line.mid(eq + 1).toLongLong(&ok) : 0;
        if (inRows && ok)
            counts.insert(line.left(eq), n);
    }
    return counts;
}

} // namespace

QString stampText(const QDateTime &taken)
{
    return taken.toString(StampFormat);
}

QString backupFileName(const QString &archiveBaseName, const QDateTime &taken, BackupKind kind)
{
    return archiveBaseName + QLatin1Char('-') + stampText(taken)
           + (kind == BackupKind::BeforeRestore ? QString(BeforeRestoreSuffix) : QString()) + QLatin1String(".mdb");
}

QString printFileName(const QString &backupFile)
{
    return withoutExtension(backupFile) + PrintSuffix + QLatin1String(".mdb");
}

QString manifestFileName(const QString &backupFile)
{
    return withoutExtension(backupFile) + QLatin1String(".ini");
}

BackupEntry describeBackup(const QString &file)
{
    BackupEntry e;
    const QFileInfo info(file);
    e.folder = info.absolutePath();
    e.file = info.absoluteFilePath();
    const QRegularExpressionMatch m = namePattern().match(info.fileName());
    if (m.hasMatch()) {
        e.taken = QDateTime::fromString(m.captured(2), StampFormat);
        e.kind = m.captured(3).isEmpty() ? BackupKind::Regular : BackupKind::BeforeRestore;
    } else {
        e.taken = info.lastModified();
    }
    e.bytes = info.size();
    const QString print = printFileName(e.file);
    if (QFileInfo::exists(print)) {
        e.printFile = print;
        e.bytes += QFileInfo(print).size();
    }
    const QString manifest = manifestFileName(e.file);
    e.check = QStringLiteral("non verificata");
    if (QFileInfo::exists(manifest)) {
        e.manifest = manifest;
        const IniDocument ini = IniDocument::fromFile(manifest);
        const QString section = QStringLiteral("COPIA");
        e.ownPassword = ini.value(section, QStringLiteral("Chiave"), QString()) == QLatin1String("password");
        e.check = ini.value(section, QStringLiteral("Controllo"), e.check);
        e.checkedAt = QDateTime::fromString(ini.value(section, QStringLiteral("ControllataIl"), QString()), Qt::ISODate);
        e.sourceArchive = ini.value(section, QStringLiteral("Archivio"), QString());
        e.counts = readCounts(manifest);
    }
    return e;
}

QList<BackupEntry> listBackups(const QString &folder, const QString &archiveBaseName)
{
    QList<BackupEntry> entries;
    const QDir dir(folder);
    const QStringList files = dir.entryList({archiveBaseName + QLatin1String("-*.mdb")}, QDir::Files);
    for (const QString &name : files) {
        const QRegularExpressionMatch m = namePattern().match(name);
        if (!m.hasMatch() || m.captured(1) != archiveBaseName)
            continue;
        entries << describeBackup(dir.absoluteFilePath(name));
    }
    std::sort(entries.begin(), entries.end(), [](const BackupEntry &a, const BackupEntry &b) { return a.taken > b.taken; });
    return entries;
}

bool writeManifest(const BackupEntry &entry, const QString &manifestFile)
{
    QString text;
    QTextStream out(&text);
    out << "[COPIA]\n";
    out << "Archivio=" << entry.sourceArchive << '\n';
    out << "Data=" << entry.taken.toString(Qt::ISODate) << '\n';
    out << "Tipo=" << (entry.kind == BackupKind::BeforeRestore ? "prima-del-ripristino" : "regolare") << '\n';
    out << "Chiave=" << (entry.ownPassword ? "password" : "archivio") << '\n';
    out << "Controllo=" << entry.check << '\n';
    out << "ControllataIl=" << entry.checkedAt.toString(Qt::ISODate) << '\n';
    out << "[RIGHE]\n";
    for (auto it = entry.counts.cbegin(); it != entry.counts.cend(); ++it)
        out << it.key() << '=' << it.value() << '\n';
    out.flush();
    QFile file(manifestFile);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray bytes = text.toUtf8();
    const bool ok = file.write(bytes) == bytes.size() && file.flush() && ::fsync(file.handle()) == 0;
    file.close();
    if (!ok)
        file.remove();
    return ok;
}

} // namespace backup
