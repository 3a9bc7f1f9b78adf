#pragma once

#include <QString>

class Connection;

namespace mail {

// The mail settings of section "EMAIL" of the settings file: the sender's name ("Intestazione"), the
// sender's address ("E-Mail"), the server ("SMTP"), its port ("Porta", 25 when missing or not a port),
// whether to switch to TLS when the server offers it ("STARTTLS", on unless "0") and the login's user
// name ("Utente", empty: no login). The login's password is never in the settings file: it is kept in
// the archive (fnReadMailPassword).
struct MailSettings
{
    QString header;
    QString address;
    QString server;
    int port = 25;
    bool startTls = true;
    QString user;

    static MailSettings read(const QString &iniFile);
    void write(const QString &iniFile) const;

    // The values the program started with (changes take effect at the next start): the sender and the
    // server of AppSettings, the others as read by remember() or, before it ran, by the first call for
    // the settings file of AppSettings.
    static MailSettings atStart();
    static void remember(const QString &iniFile);
};

namespace ini {
inline constexpr auto Section = "EMAIL";
inline constexpr auto Header = "Intestazione";
inline constexpr auto Address = "E-Mail";
inline constexpr auto Server = "SMTP";
inline constexpr auto Port = "Porta";
inline constexpr auto StartTls = "STARTTLS";
inline constexpr auto User = "Utente";
}

// The key of section "ARCHIVIO" that holds the workstation's mail key (base64 of 32 bytes).
inline constexpr auto MailKeyName = "ChiavePosta";

// The mail login's password, kept in the archive (the practice's first row of tblAzienda). On the file
// the archive's encryption covers it; on a server archive it is stored sealed with the workstation's
// mail key, kept outside the database in the settings file ([ARCHIVIO] ChiavePosta, made at the first
// store; every workstation of the practice needs the same one), so that the database and its dumps hold
// no clear password. Empty when none is stored, the archive cannot be read, or the key is missing or
// another one (a password found stored in the clear is sealed at its first read).
QString fnReadMailPassword(Connection &connection);
// Stores it (an empty text removes it). False when the archive refused.
bool fnWriteMailPassword(Connection &connection, const QString &password);

} // namespace mail
