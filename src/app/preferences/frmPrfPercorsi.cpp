#include "app/preferences/frmPrfPercorsi.h"

#include "app/settings/AppSettings.h"
#include "app/settings/IniFile.h"
#include "ui/system/SystemUtilities.h"
#include "app/system/Pictures.h"
#include "archive/Archive.h"
#include "ui/KeyFilter.h"
#include "ui/KeyValidator.h"
#include "ui/LanguageSection.h"
#include "ui/Messages.h"
#include <QMdiArea> // before WindowManager.h, which holds a QPointer<QMdiArea>
#include "ui/WindowManager.h"
#include "ui/forms/ImageButton.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString Section = QStringLiteral("PERCORSI");
const QString DatabaseKey = QStringLiteral("Database");
}

namespace app {
QString defaultDocumentTemplate()
{
    return AppSettings.ProgramFolder + QLatin1String("/Reports/documenti_fiscali.lst");
}
}

frmPrfPercorsi::frmPrfPercorsi(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPrfPercorsi"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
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

    auto *title = new QHBoxLayout;
    title->addWidget(imgIcon);
    title->addWidget(lblFrmTitle, 1);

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
    grid->setColumnStretch(1, 1);

    cmdOK = new QPushButton(this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdAnnulla = new QPushButton(this);
    cmdAnnulla->setObjectName(QStringLiteral("cmdAnnulla"));
    cmdAiuto = new QPushButton(QStringLiteral("?"), this);
    cmdAiuto->setObjectName(QStringLiteral("cmdAiuto"));
    cmdAiuto->setVisible(false);
    for (QPushButton *button : {cmdOK, cmdAnnulla}) {
        button->setMinimumWidth(90);
        button->setProperty("link", true);
    }
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdAiuto);
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdAnnulla);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 10, 14, 12);
    layout->setSpacing(10);
    layout->addLayout(title);
    layout->addLayout(grid);
    layout->addStretch(1);
    layout->addLayout(buttons);
    resize(620, 330);
    setMinimumSize(480, 300);

    ui::KeyFilter::install(this);
    connect(cmdOK, &QPushButton::clicked, this, &frmPrfPercorsi::onOK);
    connect(cmdAnnulla, &QPushButton::clicked, this, &frmPrfPercorsi::fnCallUnload);
}

void frmPrfPercorsi::fnInit(const QVariant &)
{
    fnApplyLanguage(AppSettings.LanguageFile);
    fnLoadGraphics(AppSettings.ThemeFolder);
    app::applyLinkCursor(this);

    // Rows 1 to 6: the document types of those keys; a key that is missing hides its row.
    QHash<int, QString> types;
    const archive::OpenResult db = archive::openArchive(OpenMode::ReadOnly);
    ResultSet rows;
    if (db.connection && db.connection->query(QStringLiteral("SELECT [IDTipoDocumento], [sDescrizione] FROM [tblTipiDocumento] "
                                                             "WHERE [IDTipoDocumento] BETWEEN 1 AND 6"),
                                              rows)) {
        for (int r = 0; r < rows.rows.size(); ++r)
            types.insert(rows.value(r, QStringLiteral("IDTipoDocumento")).toInt(),
                         rows.value(r, QStringLiteral("sDescrizione")).toString());
    }
    for (int row = 1; row < RowCount; ++row) {
        lblFile[row]->setText(types.value(row));
        const bool shown = !types.value(row).isEmpty();
        for (QWidget *w : {static_cast<QWidget *>(lblFile[row]), static_cast<QWidget *>(txtFile[row]),
                           static_cast<QWidget *>(imgBtnFile[row])})
            w->setVisible(shown);
    }

    txtFile[0]->setText(fnReadIni(Section, lblFile[0]->text(), AppSettings.DatabaseFile, AppSettings.IniFile));
    for (int row = 1; row < RowCount; ++row) {
        if (!lblFile[row]->text().isEmpty())
            txtFile[row]->setText(fnReadIni(Section, lblFile[row]->text(), app::defaultDocumentTemplate(), AppSettings.IniFile));
    }

    if (QWidget *main = WindowManager::instance().mainWindow()) {
        const QRect frame = main->frameGeometry();
        move(frame.x() + (frame.width() - width()) / 2, frame.y() + (frame.height() - height()) / 2);
    }
}

void frmPrfPercorsi::fnApplyLanguage(const QString &languageFile)
{
    const ui::LanguageSection lang(objectName(), languageFile);
    const QString title = lang.title(QStringLiteral("Preferenze Percorsi"));
    setWindowTitle(title);
    lblFrmTitle->setText(title);
    lblFile[0]->setText(lang.text(QStringLiteral("Archivio"), QStringLiteral("Archivio")));
    cmdOK->setText(fnButtonText(QStringLiteral("OK")));
    cmdAnnulla->setText(fnButtonText(QStringLiteral("Annulla")));
    for (ImageButton *button : std::as_const(imgBtnFile))
        button->setToolTip(fnButtonText(QStringLiteral("Seleziona")));
}

void frmPrfPercorsi::fnLoadGraphics(const QString &themeFolder)
{
    m_background = app::loadPicture(themeFolder + QLatin1String("jpgToolbar.jpg"));
    imgIcon->setPixmap(app::loadPicture(AppSettings.IconsPath + QLatin1String("gifPercorsi.gif")));
    for (ImageButton *button : std::as_const(imgBtnFile))
        button->update(); // the buttons paint the theme's "Combo" pictures themselves
    update();
}

void frmPrfPercorsi::browse(int row)
{
    const QString pattern = row == 0 ? QStringLiteral("*.mdb") : QStringLiteral("*.lst");
    const QString filter = lblFile[row]->text() + QLatin1String(" (") + pattern + QLatin1String(")|") + pattern;
    const QString chosen = fnOpenFile(this, filter, AppSettings.ProgramFolder);
    if (!chosen.isEmpty())
        txtFile[row]->setText(chosen);
}

void frmPrfPercorsi::onOK()
{
    for (QLineEdit *field : std::as_const(txtFile))
        field->setText(field->text().trimmed());
    if (fnMessage(QLatin1String(msg::Confermi), fnButtonText(QStringLiteral("Salva")), this) != 6)
        return;
    for (int row = 0; row < RowCount; ++row) {
        const QString key = lblFile[row]->text();
        if (key.isEmpty())
            continue; // a document type that is not in the archive has no row
        fnWriteIni(Section, key, txtFile[row]->text(), AppSettings.IniFile);
    }
    // The start-up opens "dbOdonix5.mdb" of the folder under "Database": the archive row moves it there.
    const QString archiveFile = txtFile[0]->text();
    if (!archiveFile.isEmpty()) {
        QString folder = QDir::fromNativeSeparators(QFileInfo(archiveFile).absolutePath());
        if (!folder.endsWith(QLatin1Char('/')))
            folder += QLatin1Char('/');
        fnWriteIni(Section, DatabaseKey, folder, AppSettings.IniFile);
    }
    fnMessage(QLatin1String(msg::Riavviare), QString(), this);
    fnCallUnload();
}

void frmPrfPercorsi::fnCallUnload()
{
    reject();
}

void frmPrfPercorsi::paintEvent(QPaintEvent *event)
{
    if (!m_background.isNull()) {
        QPainter painter(this);
        painter.drawPixmap(rect(), m_background);
    }
    QDialog::paintEvent(event);
}
