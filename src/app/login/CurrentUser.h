#pragma once

#include <QString>

// The logged-in account, filled once by the login and kept for the whole run. The password is not
// kept: the archive holds only its salted hash and nothing after the login needs it.
struct CurrentUserRecord
{
    bool LoggedIn = false;
    qint32 IDAzienda = 0;
    QString Username;
    QString DisplayName; // sCognomeRS, then a space and sNome when sNome is not empty
    bool Administrator = false; // the account's role (app/login/Accounts.h)

    void clear() { *this = CurrentUserRecord(); }
};

extern CurrentUserRecord CurrentUser;

namespace app {
// A person's or the practice's name as every list shows it: surname, then a space and the first name
// when there is one.
QString displayName(const QString &cognomeRS, const QString &nome);
}
