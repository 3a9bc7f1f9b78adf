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
};

// The account whose user name equals `username` (without letter case) and whose stored hash matches
// `password`; IDAzienda 0 when none. The typed texts reach the archive only as bound values. `readable`
// (when given) tells whether the accounts could be read at all.
AccountRow findAccount(const QString &username, const QString &password, bool *readable = nullptr);

} // namespace app
