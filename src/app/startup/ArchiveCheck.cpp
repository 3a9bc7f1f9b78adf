#include "app/startup/ArchiveCheck.h"

#include "archive/Archive.h"
#include "base/IniFile.h"
#include "base/Log.h"

#include <QFileInfo>

namespace {

// The tables every archive of the practice holds from its creation on; an archive that lacks one of them
// is not the practice's (the schema update adds only the tables of later versions).
const QStringList &practiceTables()
{
    static const QStringList tables = {QStringLiteral("tblAzienda"), QStringLiteral("tblAnagrafiche")};
    return tables;
}

// The engine's quick integrity check: true for "ok", else the first lines of its account in `faults`.
bool quickCheck(Connection &connection, QString *faults)
{
    const QString result = connection.quickCheck();
    if (result == QLatin1String("ok"))
        return true;
    constexpr int Shown = 5; // a damaged file can list thousands of pages
    const QStringList lines = result.split(QLatin1Char('\n'));
    *faults = lines.mid(0, Shown).join(QLatin1Char('\n'));
    if (lines.size() > Shown)
        *faults += QStringLiteral("\n... (%1 more)").arg(lines.size() - Shown);
    return false;
}

} // namespace

namespace app {

ArchiveCheck checkArchive(const QString &file, const QString &password)
{
    const QFileInfo info(file);
    if (!info.exists())
        return {ArchiveState::Missing, QStringLiteral("File non trovato nella posizione specificata!\n%1").arg(file)};
    if (!info.isFile() || !fnFileExists(file))
        return {ArchiveState::Unreadable,
                QStringLiteral("Impossibile leggere l'archivio %1: controllare i permessi del file.").arg(file)};
    if (info.size() == 0)
        return {ArchiveState::Empty,
                QStringLiteral("Il file %1 è vuoto: non è un archivio di Clinora 5. Il file non è stato modificato.").arg(file)};

    const archive::OpenResult opened = archive::open(file, password, OpenMode::ReadWrite);
    if (!opened.connection) {
        qCWarning(lcApp) << "archive not opened:" << opened.errorText;
        return {ArchiveState::NotOpened, opened.errorText};
    }
    Connection &c = *opened.connection;
    for (const QString &table : practiceTables()) {
        if (!c.tableExists(table)) {
            qCWarning(lcApp) << "archive without table" << table << ':' << file;
            return {ArchiveState::Foreign,
                    QStringLiteral("Il file %1 non contiene le tabelle dell'archivio dello studio: non è un archivio "
                                   "di Clinora 5. Il file non è stato modificato.").arg(file)};
        }
    }
    QString faults;
    if (!quickCheck(c, &faults)) {
        qCWarning(lcApp) << "archive integrity check failed:" << file << faults;
        return {ArchiveState::Damaged,
                QStringLiteral("L'archivio %1 è danneggiato: ripristinare una copia di sicurezza. "
                               "Il file non è stato modificato.").arg(file)};
    }
    return {};
}

} // namespace app
