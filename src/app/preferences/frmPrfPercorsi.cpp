#include "app/preferences/frmPrfPercorsi.h"

#include "accounting/documents/DocumentTypeNames.h"
#include "base/AppSettings.h"
#include "base/IniFile.h"
#include "ui/system/SystemUtilities.h"
#include "app/system/Pictures.h"
#include "app/startup/ArchiveCheck.h"
#include "ui/MessageService.h"
#include "archive/Archive.h"
#include "ui/KeyValidator.h"
#include "core/LanguageSection.h"
#include "core/Messages.h"
#include <QMdiArea> // before WindowManager.h, which holds a QPointer<QMdiArea>
#include "ui/WindowManager.h"
#include "ui/forms/ImageButton.h"
#include "ui/forms/RecordForm.h"
#include "ui/frame/FormFrame.h"

#include <QCheckBox>

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace {
const QString Section = QStringLiteral("PERCORSI");
const QString DatabaseKey = QStringLiteral("Database");
}

namespace app {
// The template offered for a document type that has no path in the settings yet. ProgramFolder
// carries no trailing separator, hence the leading slash.
QString defaultDocumentTemplate()
{
    return AppSettings.ProgramFolder + QLatin1String("/Reports/documenti_fiscali.lst");
}
}

frmPrfPercorsi::frmPrfPercorsi(QWidget *parent)
    : DialogForm(QStringLiteral("frmPrfPercorsi"), parent)
{
    setDefaultTitle(QStringLiteral("Preferenze Percorsi"));
    setBackgroundFill(BackgroundFill::Stretched);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    for (int row = 0; row < RowCount; ++row) {
        const QString suffix = QLatin1Char('_') + QString::number(row);
        auto *label = new QLabel(this);
        label->setObjectName(QLatin1String("lblFile") + suffix);
        auto *field = new QLineEdit(this);
        field->setObjectName(QLatin1String("txtFile") + suffix);
        cKeyValidator::setTag(field, QStringLiteral("Dir"));
        label->setBuddy(field);
        auto *button = new ImageButton(QLatin1String("File") + suffix, ImageButton::Size::Small, this);
        connect(button, &ImageButton::hoverChanged, this, [](ImageButton *b, bool entered) { b->setHovered(entered); });
        grid->addWidget(label, row, 0);
        grid->addWidget(field, row, 1);
        grid->addWidget(button, row, 2);
        lblFile << label;
        txtFile << field;
        imgBtnFile << button;
        connect(button, &ImageButton::clicked, this, [this, row] { browse(row); });
    }
    chkChiediConferma = new QCheckBox(this);
    chkChiediConferma->setObjectName(QStringLiteral("chkChiediConferma"));
    ui::setTextKey(chkChiediConferma, QStringLiteral("Chiedi conferma prima di salvare"));
    grid->addWidget(chkChiediConferma, RowCount, 0, 1, 3);
    grid->setColumnStretch(1, 1);
    setBodyLayout(grid, QStringLiteral("gifPercorsi.gif"));
    resize(620, 360);
    setMinimumSize(480, 300);
}

void frmPrfPercorsi::fnInit(const QVariant &)
{
    fnApplyLanguage(AppSettings.LanguageFile);
    fnLoadGraphics(AppSettings.ThemeFolder);
    app::applyLinkCursor(this);

    // Rows 1 to 7: the document types of those keys; a key that is missing hides its row.
    const archive::OpenResult db = archive::openArchive(OpenMode::ReadOnly);
    const QHash<qint32, QString> types = db.connection ? accounting::documentTypeNames(*db.connection) : QHash<qint32, QString>();
    for (int row = 1; row < RowCount; ++row) {
        lblFile[row]->setText(types.value(row));
        const bool shown = !types.value(row).isEmpty();
        for (QWidget *w : {static_cast<QWidget *>(lblFile[row]), static_cast<QWidget *>(txtFile[row]),
                           static_cast<QWidget *>(imgBtnFile[row])})
            w->setVisible(shown);
    }

    // The archive row shows the file the start-up opened; an archive on a server is named by its
    // settings ([ARCHIVIO]), which this window does not change.
    const bool onServer = !archive::practiceSettings().isFileEngine();
    txtFile[0]->setText(onServer ? archive::practiceSettings().location() : AppSettings.DatabaseFile);
    txtFile[0]->setReadOnly(onServer);
    imgBtnFile[0]->setEnabled(!onServer);
    for (int row = 1; row < RowCount; ++row) {
        if (!lblFile[row]->text().isEmpty())
            txtFile[row]->setText(fnReadIni(Section, lblFile[row]->text(), app::defaultDocumentTemplate(), AppSettings.IniFile));
    }

    chkChiediConferma->setChecked(RecordForm::askBeforeSave());

    if (QWidget *main = WindowManager::instance().mainWindow())
        centreIn(main->frameGeometry());
}

void frmPrfPercorsi::fnApplyLanguage(const QString &languageFile)
{
    DialogForm::fnApplyLanguage(languageFile);
    const core::LanguageSection lang(objectName(), languageFile);
    lblFile[0]->setText(lang.text(QStringLiteral("Archivio"), QStringLiteral("Archivio")));
    for (ImageButton *button : std::as_const(imgBtnFile))
        button->setToolTip(fnButtonText(QStringLiteral("Seleziona")));
}

void frmPrfPercorsi::fnLoadGraphics(const QString &themeFolder)
{
    DialogForm::fnLoadGraphics(themeFolder);
    for (ImageButton *button : std::as_const(imgBtnFile))
        button->update(); // the buttons paint the theme's "Combo" pictures themselves
}

void frmPrfPercorsi::browse(int row)
{
    // The filter holds a description and a pattern separated by a bar: a row labelled "Fattura"
    // gives "Fattura (*.lst)|*.lst".
    const QString pattern = row == 0 ? QStringLiteral("*.mdb") : QStringLiteral("*.lst");
    const QString filter = lblFile[row]->text() + QLatin1String(" (") + pattern + QLatin1String(")|") + pattern;
    const QString chosen = fnOpenFile(this, filter, AppSettings.ProgramFolder);
    // An empty result means that no file was chosen, and the field keeps its path.
    if (!chosen.isEmpty())
        txtFile[row]->setText(chosen);
}

bool frmPrfPercorsi::archiveFileAccepted(const QString &archiveFile)
{
    // The archive row names the file the next start opens.
    if (archiveFile.isEmpty()) {
        fnMessage(QLatin1String(msg::CampoOmesso), lblFile[0]->text(), this);
        return false;
    }
    const app::ArchiveCheck check = app::checkArchive(archiveFile, AppSettings.archivePassword());
    if (check.state == app::ArchiveState::Missing) {
        fnMessage(QLatin1String(msg::FileNonTrovato), archiveFile, this);
        return false;
    }
    if (check.state != app::ArchiveState::Ready) {
        ui::showMessageBox(QLatin1String(settings::AppTitle), check.message, ui::MessageIcon::Critical, ui::MessageButtons::Ok,
                           this);
        return false;
    }
    return true;
}

void frmPrfPercorsi::onOk()
{
    for (QLineEdit *field : std::as_const(txtFile))
        field->setText(field->text().trimmed());
    // An archive on a server stays as the settings name it; a file must be an archive of the practice.
    const bool onServer = !archive::practiceSettings().isFileEngine();
    const QString archiveFile = QDir::fromNativeSeparators(txtFile[0]->text());
    if (!onServer && !archiveFileAccepted(archiveFile)) {
        txtFile[0]->setFocus();
        return;
    }
    if (fnMessage(QLatin1String(msg::Confermi), fnButtonText(QStringLiteral("Salva")), this) != 6)
        return;
    for (int row = onServer ? 1 : 0; row < RowCount; ++row) {
        const QString key = lblFile[row]->text();
        if (key.isEmpty())
            continue; // a document type that is not in the archive has no row
        fnWriteIni(Section, key, txtFile[row]->text(), AppSettings.IniFile);
    }
    // The start-up opens the file under "Database", whatever its name.
    if (!onServer)
        fnWriteIni(Section, DatabaseKey, QFileInfo(archiveFile).absoluteFilePath(), AppSettings.IniFile);
    RecordForm::setAskBeforeSave(chkChiediConferma->isChecked());
    fnMessage(QLatin1String(msg::Riavviare), QString(), this);
    fnCallUnload();
}
