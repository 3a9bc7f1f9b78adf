#pragma once

#include <QString>

namespace app {

// An account of tblAzienda as the login knows it.
struct AccountRow
{
    qint32 IDAzienda = 0;
    QString Username;
    QString CognomeRS;
    QString Nome;
    QString Role; // as stored (see isAdministratorRole)
};

// The two roles of the accounts: administrators keep the accounts, the settings and the activity register;
// operators everything else.
inline constexpr auto AdministratorRole = "Amministratore";
inline constexpr auto OperatorRole = "Operatore";
// True for an administrator's role; an empty role is the account of an archive made before roles, which
// kept every right, and stays an administrator.
bool isAdministratorRole(const QString &role);
// The windows only administrators open.
bool isAdministratorWindow(const QString &window);

// The account whose user name equals `username` (without letter case) and whose stored hash matches
// `password`, unless it is disabled; IDAzienda 0 when none. The typed texts reach the archive only as bound values. `readable`
// (when given) tells whether the accounts could be read at all.
AccountRow findAccount(const QString &username, const QString &password, bool *readable = nullptr);

} // namespace app
