#include "backup/BackupSettings.h"

#include "base/IniFile.h"

#include <QDir>
#include <QFileInfo>

namespace backup {

namespace {

int readCount(const IniDocument &ini, const char *key, int fallback)
{
    bool ok = false;
    const int n = ini.value(QLatin1String(Section), QLatin1String(key), QString::number(fallback)).toInt(&ok);
    return ok && n >= 0 ? qMin(n, 1000) : fallback;
}

} // namespace

QString defaultFolder(const QString &dataFolder)
{
    QString data = QDir::cleanPath(dataFolder);
    return QDir::cleanPath(QFileInfo(data).absolutePath() + QLatin1String("/Backup"));
}

BackupSettings BackupSettings::read(const QString &iniFile, const QString &dataFolder)
{
    const IniDocument ini = IniDocument::fromFile(iniFile);
    const QString section = QLatin1String(Section);
    BackupSettings s;
    s.folder = ini.value(section, QStringLiteral("Cartella"), QString()).trimmed();
    if (s.folder.isEmpty())
        s.folder = defaultFolder(dataFolder);
    s.secondFolder = ini.value(section, QStringLiteral("Cartella2"), QString()).trimmed();
    s.password = ini.value(section, QStringLiteral("Password"), QString());
    s.rotation.daily = readCount(ini, "Giornaliere", 7);
    s.rotation.weekly = readCount(ini, "Settimanali", 4);
    s.rotation.monthly = readCount(ini, "Mensili", 12);
    s.atClose = ini.value(section, QStringLiteral("AllaChiusura"), QStringLiteral("0")) == QLatin1String("1");
    s.warnAfterDays = qMax(1, readCount(ini, "GiorniAvviso", 2));
    return s;
}

void BackupSettings::write(const QString &iniFile) const
{
    const QString section = QLatin1String(Section);
    fnWriteIni(section, QStringLiteral("Cartella"), folder, iniFile);
    fnWriteIni(section, QStringLiteral("Cartella2"), secondFolder, iniFile);
    if (password.isEmpty())
        fnDeleteIniKey(section, QStringLiteral("Password"), iniFile);
    else
        fnWriteIni(section, QStringLiteral("Password"), password, iniFile);
    fnWriteIni(section, QStringLiteral("Giornaliere"), QString::number(rotation.daily), iniFile);
    fnWriteIni(section, QStringLiteral("Settimanali"), QString::number(rotation.weekly), iniFile);
    fnWriteIni(section, QStringLiteral("Mensili"), QString::number(rotation.monthly), iniFile);
    fnWriteIni(section, QStringLiteral("AllaChiusura"), atClose ? QStringLiteral("1") : QStringLiteral("0"), iniFile);
    fnWriteIni(section, QStringLiteral("GiorniAvviso"), QString::number(warnAfterDays), iniFile);
}

VerifiedCopy lastVerifiedCopy(const QString &iniFile)
{
    const IniDocument ini = IniDocument::fromFile(iniFile);
    const QString section = QLatin1String(Section);
    VerifiedCopy copy;
    copy.checkedAt = QDateTime::fromString(ini.value(section, QStringLiteral("UltimaVerifica"), QString()), Qt::ISODate);
    copy.archiveFile = ini.value(section, QStringLiteral("UltimaVerificaArchivio"), QString());
    copy.backupFile = ini.value(section, QStringLiteral("UltimaVerificaCopia"), QString());
    return copy;
}

void recordVerifiedCopy(const QString &iniFile, const VerifiedCopy &copy)
{
    const QString section = QLatin1String(Section);
    fnWriteIni(section, QStringLiteral("UltimaVerifica"), copy.checkedAt.toString(Qt::ISODate), iniFile);
    fnWriteIni(section, QStringLiteral("UltimaVerificaArchivio"), copy.archiveFile, iniFile);
    fnWriteIni(section, QStringLiteral("UltimaVerificaCopia"), copy.backupFile, iniFile);
}

} // namespace backup
