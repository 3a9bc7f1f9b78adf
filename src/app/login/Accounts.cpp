#include "app/login/Accounts.h"

#include "archive/Archive.h"
#include "archive/PasswordHash.h"
#include "base/Log.h"

namespace app {

bool isAdministratorRole(const QString &role)
{
    return role.trimmed().isEmpty() || role.trimmed().compare(QLatin1String(AdministratorRole), Qt::CaseInsensitive) == 0;
}

bool isAdministratorWindow(const QString &window)
{
    static const QStringList windows = {QStringLiteral("frmAzienda"),          QStringLiteral("frmUtenti"),
                                        QStringLiteral("frmRegistroAttivita"), QStringLiteral("frmPrfPercorsi"),
                                        QStringLiteral("frmPrfEMail"),         QStringLiteral("frmPrfProgressivi"),
                                        QStringLiteral("frmCopieDiSicurezza"), QStringLiteral("frmPrfSistemaTS")};
    return windows.contains(window);
}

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
    if (!db.connection->query(QStringLiteral("SELECT [IDAzienda], [sUsername], [sPassword], [sCognomeRS], [sNome], [sRuolo], [bDisabilitato] "
                                             "FROM [tblAzienda] WHERE [sUsername] = ? ORDER BY [IDAzienda]"),
                              rows, {username})) {
        qCWarning(lcApp) << "login: accounts not read:" << db.connection->lastErrorText();
        return {};
    }
    if (readable)
        *readable = true;
    for (int r = 0; r < rows.rows.size(); ++r) {
        if (rows.value(r, QStringLiteral("bDisabilitato")).toBool()
            || !password::verify(password, rows.value(r, QStringLiteral("sPassword")).toString()))
            continue;
        AccountRow account;
        account.IDAzienda = rows.value(r, QStringLiteral("IDAzienda")).toInt();
        account.Username = rows.value(r, QStringLiteral("sUsername")).toString();
        account.CognomeRS = rows.value(r, QStringLiteral("sCognomeRS")).toString();
        account.Nome = rows.value(r, QStringLiteral("sNome")).toString();
        account.Role = rows.value(r, QStringLiteral("sRuolo")).toString();
        return account;
    }
    return {};
}

} // namespace app
