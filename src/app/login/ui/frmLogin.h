#pragma once

#include "app/login/Accounts.h"
#include "ui/DialogForm.h"

class QLabel;
class QLineEdit;

// The login window: user name and password checked against the accounts of tblAzienda. Closing it in
// any way other than a successful OK leaves CurrentUser logged out.
class frmLogin : public DialogForm
{
    Q_OBJECT
public:
    explicit frmLogin(QWidget *parent = nullptr);

    void fnInit(const QVariant &argument = QVariant()) override;
    void fnApplyLanguage(const QString &languageFile) override;
    // When the first account row asks for the automatic login, logs in as that row's user and returns
    // true (the stored password is a hash, so the check of the typed credentials is not run for it).
    bool fnAutoLogin();

protected:
    void onOk() override;

private:
    bool fnCheckCredentials();

    QLabel *lblUsername;
    QLabel *lblPassword;
    QLineEdit *txtUsername;
    QLineEdit *txtPassword;
    int m_failures = 0; // failed tries so far (counted up to the longest wait)
};

// Runs the login of the start-up: clears CurrentUser, tries the automatic login, else shows the login
// window modally. Returns CurrentUser.LoggedIn.
bool fnLogin();

namespace app {
// Logs in the account of `row` of tblAzienda (fills CurrentUser).
void setCurrentUser(const AccountRow &row);
}
