#include "app/login/Accounts.h"

#include "archive/Archive.h"
#include "archive/PasswordHash.h"
#include "base/Log.h"

namespace app {

AccountRow findAccount(const QString &username, const QString &password, bool *readable)
{
    if (readable)
        *readable = false;
    const archive::OpenResult db = archive::openArchive(OpenMode::ReadOnly);
    if (!db.connection) {
        qCWarning(lcApp) << "login: archive not opened:" << db.errorText;
        return {};
    }
    ResultSet rows;
    // The archive compares text without letter case, so a stored name in small letters still matches.
    if (!db.connection->query(QStringLiteral("SELECT [IDAzienda], [sUsername], [sPassword], [sCognomeRS], [sNome] "
                                             "FROM [tblAzienda] WHERE [sUsername] = ? ORDER BY [IDAzienda]"),
                              rows, {username})) {
        qCWarning(lcApp) << "login: accounts not read:" << db.connection->lastErrorText();
        return {};
    }
    if (readable)
        *readable = true;
    for (int r = 0; r < rows.rows.size(); ++r) {
        if (!password::verify(password, rows.value(r, QStringLiteral("sPassword")).toString()))
            continue;
        AccountRow account;
        account.IDAzienda = rows.value(r, QStringLiteral("IDAzienda")).toInt();
        account.Username = rows.value(r, QStringLiteral("sUsername")).toString();
        account.CognomeRS = rows.value(r, QStringLiteral("sCognomeRS")).toString();
        account.Nome = rows.value(r, QStringLiteral("sNome")).toString();
        return account;
    }
    return {};
}

} // namespace app
