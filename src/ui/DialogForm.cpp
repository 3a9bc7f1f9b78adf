#include "ui/pickers/PickerDialog.h"

#include "app/settings/AppSettings.h"
#include "app/settings/IniFile.h"
#include "ui/LanguageSection.h"
#include "ui/Messages.h"
#include "ui/ShellService.h"

#include <QFont>
#include <QLabel>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpression>

PickerDialog::PickerDialog(const QString &name, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(name);
    setModal(true);
    setAttribute(Qt::WA_DeleteOnClose, false);

    lblFrmTitle = new QLabel(this);
    lblFrmTitle->setObjectName(QStringLiteral("lblFrmTitle"));
    QFont bold = lblFrmTitle->font();
    bold.setBold(true);
    lblFrmTitle->setFont(bold);

    cmdOK = new QPushButton(this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdAnnulla = new QPushButton(this);
    cmdAnnulla->setObjectName(QStringLiteral("cmdAnnulla"));
    cmdAiuto = new QPushButton(QStringLiteral("?"), this);
    cmdAiuto->setObjectName(QStringLiteral("cmdAiuto"));
    cmdAiuto->setFixedWidth(28);
    cmdAiuto->setAutoDefault(false);
    cmdAiuto->hide();

    connect(cmdOK, &QPushButton::clicked, this, [this] { onOk(); });
    connect(cmdAnnulla, &QPushButton::clicked, this, &PickerDialog::fnCallUnload);
    connect(cmdAiuto, &QPushButton::clicked, this, [this] {
        if (!m_helpPage.isEmpty())
            ui::fnShellOpen(AppSettings.LanguageFolder + QStringLiteral("HELP/") + m_helpPage);
    });
}

void PickerDialog::fnApplyLanguage(const QString &languageFile)
{
    const ui::LanguageSection lang(objectName(), languageFile);
    const QString title = lang.title(m_defaultTitle);
    setWindowTitle(title);
    lblFrmTitle->setText(title);
    cmdOK->setText(fnButtonText(QStringLiteral("OK")));
    cmdAnnulla->setText(fnButtonText(QStringLiteral("Annulla")));
    cmdAiuto->setText(QStringLiteral("?"));
}

void PickerDialog::fnLoadGraphics(const QString &themeFolder)
{
    const QString file = themeFolder + QStringLiteral("jpgToolbar.jpg");
    QPixmap picture;
    if (!themeFolder.isEmpty() && fnFileExists(file) && picture.load(file)) {
        QPalette p = palette();
        p.setBrush(QPalette::Window, QBrush(picture));
        setPalette(p);
        setAutoFillBackground(true);
    }
}

void PickerDialog::setHelpPage(const QString &page)
{
    m_helpPage = page;
    cmdAiuto->setVisible(!page.isEmpty());
}

void PickerDialog::setIconFile(const QString &file)
{
    const QString path = AppSettings.IconsPath + file;
    if (!AppSettings.IconsPath.isEmpty() && fnFileExists(path))
        setWindowIcon(QIcon(path));
}

bool PickerDialog::isPlainName(const QString &name)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(name).hasMatch();
}
