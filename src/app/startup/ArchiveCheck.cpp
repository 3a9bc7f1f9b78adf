#include "app/startup/ArchiveCheck.h"

#include "archive/Archive.h"
#include "base/AppSettings.h"
#include "base/IniFile.h"
#include "base/Log.h"
#include "core/LanguageSection.h"

#include <QFileInfo>

namespace {

// The tables every archive of the practice holds from its creation on; an archive that lacks one of them
// is not the practice's (the schema update adds only the tables of later versions).
const QStringList &practiceTables()
{
    static const QStringList tables = {QStringLiteral("tblAzienda"), QStringLiteral("tblAnagrafiche")};
    return tables;
}

// The texts of section "Avvio" of the language file, each with its built-in Italian default, `file` in
// place of %1.
class StartTexts
{
public:
    // The language file is taken from AppSettings here, so the preferences must be loaded before a
    // check runs.
    explicit StartTexts(const QString &file)
        : m_lang(QStringLiteral("Avvio"), AppSettings.LanguageFile)
        , m_file(file)
    {
    }
    QString operator()(const char *key, const char *defaultText) const
    {
        // The defaults hold accented letters such as "è" and need decoding as UTF-8; the keys are
        // plain ASCII.
        return m_lang.text(QLatin1String(key), QString::fromUtf8(defaultText)).arg(m_file);
    }

private:
    core::LanguageSection m_lang;
    QString m_file;
};

} // namespace

namespace app {

QString integrityFaults(Connection &connection, bool startOnly)
{
    const QString result = startOnly ? connection.startCheck() : connection.quickCheck();
    if (result == QLatin1String("ok"))
        return {};
    constexpr int Shown = 5; // a damaged file can list thousands of pages
    const QStringList lines = result.split(QLatin1Char('\n'));
    QString faults = lines.mid(0, Shown).join(QLatin1Char('\n'));
    if (lines.size() > Shown)
        faults += QStringLiteral("\n... (%1 more)").arg(lines.size() - Shown);
    return faults.isEmpty() ? QStringLiteral("the check gave no answer") : faults;
}

ArchiveCheck damagedArchive(const QString &file, const QString &faults)
{
    qCWarning(lcApp) << "archive integrity check failed:" << file << faults;
    const StartTexts text(file);
    // The user reads only the file's name; the engine's account of the faults goes to the log.
    return {ArchiveState::Damaged,
            text("Archivio Danneggiato", "L'archivio %1 è danneggiato: ripristinare una copia di sicurezza. "
                                         "Il file non è stato modificato.")};
}

QString damagedInUse(const QString &file)
{
    return StartTexts(file)("Archivio Danneggiato In Uso",
                            "L'archivio %1 è danneggiato: chiudere il programma e ripristinare una copia di sicurezza.");
}

QString unreadableSettings(const QString &iniFile)
{
    const QString reason = ini::unreadableReason(iniFile);
    if (reason.isEmpty())
        return {};
    qCWarning(lcApp) << "settings file not readable:" << iniFile << reason;
    return StartTexts(iniFile)("Impostazioni Illeggibili",
                               "Impossibile leggere il file delle impostazioni %1 (%2): salvarlo in UTF-8 o in "
                               "UTF-16 con BOM e controllarne i permessi. Il file non è stato modificato.")
        .arg(reason);
}

QString readOnlyArchive(const QString &file)
{
    const QFileInfo info(file);
    if (info.isWritable() && QFileInfo(info.absolutePath()).isWritable())
        return {};
    qCWarning(lcApp) << "archive is read-only:" << file;
    return StartTexts(file)("Archivio Sola Lettura", "L'archivio %1 è in sola lettura (o lo è la sua cartella): si può "
                                                     "consultare, ma nessun salvataggio riuscirà.");
}

ArchiveCheck checkArchiveFile(const QString &file, const QString &password)
{
    const StartTexts text(file);
    const QFileInfo info(file);
    if (!info.exists())
        return {ArchiveState::Missing, text("Archivio Mancante", "File non trovato nella posizione specificata!\n%1")};
    // A folder at this path passes the existence test above and is turned away here, by isFile.
    if (!info.isFile() || !fnFileExists(file))
        return {ArchiveState::Unreadable,
                text("Archivio Illeggibile", "Impossibile leggere l'archivio %1: controllare i permessi del file.")};
    // This must come before the open: SQLite takes a file of 0 bytes for a new, empty database
    // instead of reporting an error.
    if (info.size() == 0)
        return {ArchiveState::Empty,
                text("Archivio Vuoto", "Il file %1 è vuoto: non è un archivio di Clinora 5. Il file non è stato modificato.")};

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
                    text("Archivio Estraneo", "Il file %1 non contiene le tabelle dell'archivio dello studio: non è un "
                                              "archivio di Clinora 5. Il file non è stato modificato.")};
        }
    }
    // A default ArchiveCheck is Ready with no message, so falling through every test means
    // success.
    return {};
}

ArchiveCheck checkArchive(const QString &file, const QString &password)
{
    ArchiveCheck check = checkArchiveFile(file, password);
    if (check.state != ArchiveState::Ready)
        return check;
    // checkArchiveFile hands back only its verdict, so the connection for the integrity check is
    // asked for again here, and this open can fail on its own account.
    const archive::OpenResult opened = archive::open(file, password, OpenMode::ReadWrite);
    if (!opened.connection)
        return {ArchiveState::NotOpened, opened.errorText};
    const QString faults = integrityFaults(*opened.connection);
    return faults.isEmpty() ? ArchiveCheck{} : damagedArchive(file, faults);
}

} // namespace app
