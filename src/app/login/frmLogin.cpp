#include "app/login/frmLogin.h"

#include "app/login/CurrentUser.h"
#include "app/settings/AppSettings.h"
#include "app/system/Pictures.h"
#include "archive/Archive.h"
#include "archive/ArchiveHelpers.h"
#include "archive/DataSource.h"
#include "archive/PasswordHash.h"
#include "ui/KeyFilter.h"
#include "ui/KeyValidator.h"
#include "ui/LanguageSection.h"
#include "ui/Messages.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {
constexpr int FieldLength = 10;
}

namespace app {

void setCurrentUser(const AccountRow &row)
{
    CurrentUser.IDAzienda = row.IDAzienda;
    CurrentUser.Username = row.Username;
    CurrentUser.DisplayName = displayName(row.CognomeRS, row.Nome);
    CurrentUser.LoggedIn = true;
}

AccountRow findAccount(const QString &username, const QString &password)
{
    const archive::OpenResult db = archive::openArchive(OpenMode::ReadOnly);
    if (!db.connection)
        return {};
    ResultSet rows;
    // The archive compares text without letter case, so a stored name in small letters still matches.
    if (!db.connection->query(QStringLiteral("SELECT [IDAzienda], [sUsername], [sPassword], [sCognomeRS], [sNome] "
                                             "FROM [tblAzienda] WHERE [sUsername] = ? ORDER BY [IDAzienda]"),
                              rows, {username}))
        return {};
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

frmLogin::frmLogin(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmLogin"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);

    imgIcon = new QLabel(this);
    imgIcon->setObjectName(QStringLiteral("imgIcon"));
    imgIcon->setFixedSize(16, 16);
    lblFrmTitle = new QLabel(this);
    lblFrmTitle->setObjectName(QStringLiteral("lblFrmTitle"));
    QFont bold = lblFrmTitle->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    lblFrmTitle->setFont(bold);

    lblUsername = new QLabel(this);
    lblUsername->setObjectName(QStringLiteral("lblUsername"));
    lblPassword = new QLabel(this);
    lblPassword->setObjectName(QStringLiteral("lblPassword"));
    txtUsername = new QLineEdit(this);
    txtUsername->setObjectName(QStringLiteral("txtUsername"));
    txtPassword = new QLineEdit(this);
    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    txtPassword->setEchoMode(QLineEdit::Password);
    for (QLineEdit *field : {txtUsername, txtPassword}) {
        field->setMaxLength(FieldLength);
        cKeyValidator::setTag(field, QStringLiteral("CodFisc"));
    }
    lblUsername->setBuddy(txtUsername);
    lblPassword->setBuddy(txtPassword);

    cmdOK = new QPushButton(this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdOK->setAutoDefault(true);
    cmdAnnulla = new QPushButton(this);
    cmdAnnulla->setObjectName(QStringLiteral("cmdAnnulla"));
    cmdAnnulla->setAutoDefault(false);
    cmdAiuto = new QPushButton(QStringLiteral("?"), this);
    cmdAiuto->setObjectName(QStringLiteral("cmdAiuto"));
    cmdAiuto->setVisible(false);
    for (QPushButton *button : {cmdOK, cmdAnnulla}) {
        button->setProperty("link", true);
        button->setMinimumWidth(90);
    }

    auto *title = new QHBoxLayout;
    title->addWidget(imgIcon);
    title->addWidget(lblFrmTitle, 1);

    auto *fields = new QGridLayout;
    fields->setHorizontalSpacing(12);
    fields->addWidget(lblUsername, 0, 0);
    fields->addWidget(txtUsername, 0, 1);
    fields->addWidget(lblPassword, 1, 0);
    fields->addWidget(txtPassword, 1, 1);
    fields->setColumnStretch(1, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdAiuto);
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdAnnulla);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 10, 14, 12);
    layout->setSpacing(10);
    layout->addLayout(title);
    layout->addLayout(fields);
    layout->addStretch(1);
    layout->addLayout(buttons);
    setFixedSize(340, 170);

    ui::KeyFilter::install(this);
    connect(cmdOK, &QPushButton::clicked, this, &frmLogin::onOK);
    connect(cmdAnnulla, &QPushButton::clicked, this, &frmLogin::fnCallUnload);
}

void frmLogin::fnInit(const QVariant &)
{
    fnApplyLanguage(AppSettings.LanguageFile);
    fnLoadGraphics(AppSettings.ThemeFolder);
    app::applyLinkCursor(this);
    // Centred on the screen.
    if (const QScreen *screen = this->screen()) {
        const QRect area = screen->geometry();
        move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    }
}

void frmLogin::fnApplyLanguage(const QString &languageFile)
{
    const ui::LanguageSection lang(objectName(), languageFile);
    const QString title = lang.title(QStringLiteral("Login"));
    setWindowTitle(title);
    lblFrmTitle->setText(title);
    lblUsername->setText(lang.text(QStringLiteral("Username"), QStringLiteral("Username")));
    lblPassword->setText(lang.text(QStringLiteral("Password"), QStringLiteral("Password")));
    cmdOK->setText(fnButtonText(QStringLiteral("OK")));
    cmdAnnulla->setText(fnButtonText(QStringLiteral("Annulla")));
}

void frmLogin::fnLoadGraphics(const QString &themeFolder)
{
    m_background = app::loadPicture(themeFolder + QLatin1String("jpgToolbar.jpg"));
    imgIcon->setPixmap(app::loadPicture(AppSettings.IconsPath + QLatin1String("gifAzienda.gif")));
    update();
}

// Only the row that is current after opening is looked at; the flag on a later account has no
// effect. An archive that cannot be read also gives false here, and the user learns of it at OK,
// when findAccount reports it.
bool frmLogin::fnAutoLogin()
{
    DataSource dcMain;
    if (!fnSetRecordSource(dcMain, QStringLiteral("tblAzienda")) || !dcMain.hasCurrent())
        return false; // no account row (or none readable): the login window asks
    if (!dcMain.value(QStringLiteral("bAutoLogin")).toBool())
        return false;
    app::AccountRow row;
    row.IDAzienda = dcMain.value(QStringLiteral("IDAzienda")).toInt();
    row.Username = dcMain.value(QStringLiteral("sUsername")).toString();
    row.CognomeRS = dcMain.value(QStringLiteral("sCognomeRS")).toString();
    row.Nome = dcMain.value(QStringLiteral("sNome")).toString();
    app::setCurrentUser(row);
    return true;
}

void frmLogin::fnCallUnload()
{
    reject();
}

void frmLogin::onOK()
{
    if (fnCheckCredentials())
        accept();
}

bool frmLogin::fnCheckCredentials()
{
    for (QLineEdit *field : findChildren<QLineEdit *>())
        field->setText(field->text().trimmed());
    if (txtUsername->text().isEmpty()) {
        fnMessage(QLatin1String(msg::CampoOmesso), lblUsername->text(), this);
        txtUsername->setFocus();
        return false;
    }
    if (txtPassword->text().isEmpty()) {
        fnMessage(QLatin1String(msg::CampoOmesso), lblPassword->text(), this);
        txtPassword->setFocus();
        return false;
    }
    const app::AccountRow account = app::findAccount(txtUsername->text(), txtPassword->text());
    if (account.IDAzienda == 0) {
        fnMessage(QLatin1String(msg::NonTrovato), txtUsername->text(), this);
        txtPassword->selectAll();
        txtPassword->setFocus();
        return false;
    }
    app::setCurrentUser(account);
    return true;
}

void frmLogin::paintEvent(QPaintEvent *event)
{
    if (!m_background.isNull()) {
        QPainter painter(this);
        painter.drawPixmap(rect(), m_background);
    }
    QDialog::paintEvent(event);
}

bool fnLogin()
{
    // Cleared first, so that closing the window without a login returns false even if a user was
    // logged in before.
    CurrentUser.clear();
    frmLogin window;
    window.fnInit();
    if (!window.fnAutoLogin())
        window.exec();
    return CurrentUser.LoggedIn;
}
