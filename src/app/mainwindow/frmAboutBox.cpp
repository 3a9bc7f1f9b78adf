#include "app/mainwindow/frmAboutBox.h"

#include "app/mainwindow/mdiMain.h"
#include "base/AppSettings.h"
#include "app/system/Pictures.h"
#include "core/LanguageSection.h"
#include "core/Messages.h"
#include <QMdiArea> // before WindowManager.h, which holds a QPointer<QMdiArea>
#include "ui/WindowManager.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// These literals hold UTF-8, so they must be converted with QString::fromUtf8. Read as Latin-1, an
// accented letter such as "è" takes two bytes and would show as two wrong characters.
const char *const Author = "gli sviluppatori di Clinora 5";
// Shown as it stands, without a language key, so a translation cannot replace the licence
// statement.
const char *const LegalNotice = "Clinora 5 è software libero, distribuito con licenza GNU GPL versione 3 o successiva.";

// Each paragraph stays within the 254 characters a language-file value may hold.
const char *const Copyright1 =
    "Copyright (C) gli sviluppatori di Clinora 5. Questo programma è software libero: può essere "
    "ridistribuito e/o modificato secondo i termini della GNU General Public License, versione 3 o "
    "(a scelta) successiva (GPL-3.0-or-later).";
// The second of three paragraphs, each with its own language key. A translation can therefore
// replace one of them while the others keep their built-in text.
const char *const Copyright2 =
    "Questo programma è distribuito nella speranza che sia utile, ma SENZA ALCUNA GARANZIA, neppure "
    "implicita di COMMERCIABILITÀ o IDONEITÀ A UNO SCOPO PARTICOLARE. Licenza: "
    "https://www.gnu.org/licenses/gpl-3.0.html";
// Names the source and licence of the municipality data and the libraries in use, so it has to
// change when one of these does.
const char *const Copyright3 =
    "Elenco dei comuni italiani e degli stati esteri - Fonte: ISTAT, dati rilasciati con licenza Creative Commons Attribuzione "
    "3.0 Italia (CC BY 3.0 IT, https://creativecommons.org/licenses/by/3.0/it/). Usa Qt (LGPL-3.0) e "
    "SQLCipher (BSD).";

// Takes the word size from the build, not from the running system: a pointer size of 8 gives 8 * 8
// = 64, a size of 4 gives 32.
QString platformText()
{
    return QStringLiteral("Per sistemi Linux a %1 bit").arg(QT_POINTER_SIZE * 8);
}

} // namespace

frmAboutBox::frmAboutBox(QWidget *parent)
    : DialogForm(QStringLiteral("frmAboutBox"), parent)
{
    setDefaultTitle(QStringLiteral("Informazioni su..."));
    setBackgroundFill(BackgroundFill::Stretched);
    // Hidden here because both widgets come from DialogForm, which creates them for its dialogs in
    // general.
    lblFrmTitle->setVisible(false); // the caption carries the title; the box shows the program title
    cmdAnnulla->setVisible(false);
    imgAbout = new QLabel(this);
    imgAbout->setObjectName(QStringLiteral("imgAbout"));
    imgAbout->setFixedSize(160, 220);
    // Scales the picture to exactly 160 by 220, so one with other proportions is distorted, not
    // cropped.
    imgAbout->setScaledContents(true);
    imgAbout->setFrameShape(QFrame::Box);

    lblTitolo = new QLabel(QString::fromUtf8(settings::AppTitle), this);
    lblTitolo->setObjectName(QStringLiteral("lblTitolo"));
    QFont big = lblTitolo->font();
    big.setBold(true);
    // Sized relative to the default font, so the title follows the user's setting: 10 points
    // become 18.
    big.setPointSizeF(big.pointSizeF() * 1.8);
    lblTitolo->setFont(big);
    lblPerWindows = new QLabel(this);
    lblPerWindows->setObjectName(QStringLiteral("lblPerWindows"));
    lblAutore = new QLabel(this);
    lblAutore->setObjectName(QStringLiteral("lblAutore"));
    lblNotaLegale = new QLabel(this);
    lblNotaLegale->setObjectName(QStringLiteral("lblNotaLegale"));
    lblNotaLegale->setWordWrap(true);
    lblVersione = new QLabel(this);
    lblVersione->setObjectName(QStringLiteral("lblVersione"));
    txtCopyright = new QPlainTextEdit(this);
    txtCopyright->setObjectName(QStringLiteral("txtCopyright"));
    txtCopyright->setReadOnly(true);
    txtCopyright->setMinimumHeight(130);
    cmdOK->setMinimumWidth(90);
    cmdOK->setProperty("link", true);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(lblTitolo);
    texts->addWidget(lblPerWindows);
    texts->addSpacing(6);
    texts->addWidget(lblAutore);
    texts->addWidget(lblNotaLegale);
    texts->addWidget(lblVersione);
    texts->addSpacing(6);
    // The licence text has the only stretch factor in this column and takes the height the labels
    // leave over. What does not fit is reached by scrolling.
    texts->addWidget(txtCopyright, 1);

    auto *top = new QHBoxLayout;
    top->setSpacing(14);
    top->addWidget(imgAbout, 0, Qt::AlignTop);
    top->addLayout(texts, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 14, 14, 12);
    layout->addLayout(top, 1);
    layout->addLayout(createButtonRow()); // "?" and Annulla stay hidden
    // The size is fixed, so longer translations must fit in it; the legal notice can wrap onto
    // more lines.
    setFixedSize(560, 320);
    placeButtonsLastInTabOrder();
}

void frmAboutBox::fnInit(const QVariant &)
{
    fnApplyLanguage(AppSettings.LanguageFile);
    fnLoadGraphics(AppSettings.ThemeFolder);
    app::applyLinkCursor(this);
    // Without a main window the box keeps the position it would get anyway.
    if (QWidget *main = WindowManager::instance().mainWindow())
        centreIn(main->frameGeometry());
}

void frmAboutBox::fnApplyLanguage(const QString &languageFile)
{
    DialogForm::fnApplyLanguage(languageFile);
    const core::LanguageSection lang(objectName(), languageFile);
    lblPerWindows->setText(lang.text(QStringLiteral("Per Windows"), platformText()));
    lblAutore->setText(lang.text(QStringLiteral("Autore"), QStringLiteral("Autore")) + QLatin1String(": ")
                       + QString::fromUtf8(Author));
    lblNotaLegale->setText(QString::fromUtf8(LegalNotice));
    lblVersione->setText(lang.text(QStringLiteral("Versione"), QStringLiteral("Versione")) + QLatin1Char(' ')
                         + app::versionText());
    txtCopyright->setPlainText(lang.text(QStringLiteral("Copyright1"), QString::fromUtf8(Copyright1)) + QLatin1Char(' ')
                               + lang.text(QStringLiteral("Copyright2"), QString::fromUtf8(Copyright2)) + QLatin1Char(' ')
                               + lang.text(QStringLiteral("Copyright3"), QString::fromUtf8(Copyright3)));
}

void frmAboutBox::fnLoadGraphics(const QString &themeFolder)
{
    DialogForm::fnLoadGraphics(themeFolder);
    // The picture comes from the credits folder and not from the theme, so changing the theme
    // leaves it as it is. CreditsPath must end with a separator, since the file name is simply
    // appended.
    imgAbout->setPixmap(app::loadPicture(AppSettings.CreditsPath + QLatin1String("jpgAboutBox.jpg")));
}
