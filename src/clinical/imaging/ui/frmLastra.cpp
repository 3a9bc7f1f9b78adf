#include "clinical/imaging/ui/frmLastra.h"

#include "base/AppSettings.h"
#include "base/IniFile.h"
#include "base/Values.h"
#include "core/Clock.h"
#include "clinical/imaging/ui/XrayPreview.h"
#include "core/Messages.h"
#include "ui/MessageService.h"
#include "ui/forms/ImageButton.h"
#include "ui/frame/FormFrame.h"
#include "ui/pickers/frmCalendar.h"
#include "ui/system/SystemServices.h"
#include "ui/system/SystemUtilities.h"
#include "core/ValueHelpers.h"
#include "ui/FieldEditing.h"

#include "ui/KeyValidator.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

constexpr int PreviewSide = 220;

QString setting(const char *key)
{
    return QString::fromLatin1(key);
}

} // namespace

frmLastra::frmLastra(QWidget *parent)
    : DialogForm(QStringLiteral("frmLastra"), parent)
{
    setDefaultTitle(QStringLiteral("Inserimento/Modifica Lastre"));
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);

    lblNumeroLastra = newLabel("lblNumeroLastra");
    lblDescrizione = newLabel("lblDescrizione");
    lblNote = newLabel("lblNote");
    lblData = newLabel("lblData");
    lblImmagine = newLabel("lblImmagine");
    lblSubAnteprima = newLabel("lblSubAnteprima");
    ui::setTextKey(lblNumeroLastra, QStringLiteral("Numero Lastra"), QStringLiteral("N. Lastra"));
    ui::setTextKey(lblDescrizione, QStringLiteral("Descrizione"), QStringLiteral("Descrizione"));
    ui::setTextKey(lblNote, QStringLiteral("Note"), QStringLiteral("Note"));
    ui::setTextKey(lblData, QStringLiteral("Data"), QStringLiteral("Data"));
    ui::setTextKey(lblImmagine, QStringLiteral("Immagine"), QStringLiteral("Immagine"));
    ui::setTextKey(lblSubAnteprima, QStringLiteral("Sub Anteprima"), QStringLiteral("Anteprima"));
    QFont heading = lblSubAnteprima->font();
    heading.setBold(true);
    lblSubAnteprima->setFont(heading);

    txtID = newKeyField("txtID");
    txtNumeroLastra = newField("txtNumeroLastra", "Serial", NumberLength);
    txtNumeroLastra->setAlignment(Qt::AlignCenter);
    txtNumeroLastra->setFixedWidth(txtNumeroLastra->fontMetrics().horizontalAdvance(QLatin1Char('W')) * 10 + 12);
    txtData = newField("txtData", "Date", 10);
    txtData->setAlignment(Qt::AlignCenter);
    txtData->setFixedWidth(txtData->fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + 12);
    imgBtnData = new ImageButton(QStringLiteral("Data"), ImageButton::Size::Small, this);
    txtDescrizione = newField("txtDescrizione", "Standard", DescriptionLength);
    QFont bold = txtDescrizione->font();
    bold.setBold(true);
    txtDescrizione->setFont(bold);
    txtNote = new QPlainTextEdit(this);
    cKeyValidator::setTag(txtNote, QStringLiteral("Standard")); // free text, as every other notes field
    txtNote->setObjectName(QStringLiteral("txtNote"));
    txtNote->setTabChangesFocus(true);
    txtImmagine = newField("txtImmagine", "Dir", ImageLength);
    imgBtnApri = new ImageButton(QStringLiteral("Apri"), ImageButton::Size::Small, this, QStringLiteral("Apri"));
    imgBtnScan = new ImageButton(QStringLiteral("Scan"), ImageButton::Size::Small, this, QStringLiteral("Scan"));
    for (ImageButton *b : {imgBtnData, imgBtnApri, imgBtnScan})
        frame().trackHover(b);
    imgLastra = new clinical::XrayPreview(this);
    imgLastra->setObjectName(QStringLiteral("imgLastra"));
    imgLastra->setFixedSize(PreviewSide, PreviewSide);

    for (auto [l, f] : {std::pair<QLabel *, QWidget *>{lblNumeroLastra, txtNumeroLastra}, {lblDescrizione, txtDescrizione},
                        {lblNote, txtNote}, {lblData, txtData}, {lblImmagine, txtImmagine}})
        l->setBuddy(f);

    auto *numberAndDate = new QHBoxLayout;
    numberAndDate->setSpacing(6);
    numberAndDate->addWidget(txtNumeroLastra);
    numberAndDate->addStretch(1);
    numberAndDate->addWidget(lblData);
    numberAndDate->addWidget(txtData);
    numberAndDate->addWidget(imgBtnData);
    auto *path = new QHBoxLayout;
    path->setSpacing(4);
    path->addWidget(txtImmagine, 1);
    path->addWidget(imgBtnApri);
    path->addWidget(imgBtnScan);
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->addWidget(lblNumeroLastra, 0, 0);
    grid->addLayout(numberAndDate, 0, 1);
    grid->addWidget(lblDescrizione, 1, 0);
    grid->addWidget(txtDescrizione, 1, 1);
    grid->addWidget(lblNote, 2, 0, Qt::AlignTop);
    grid->addWidget(txtNote, 2, 1);
    grid->addWidget(lblImmagine, 3, 0);
    grid->addLayout(path, 3, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(2, 1);
    auto *preview = new QVBoxLayout;
    preview->addWidget(lblSubAnteprima);
    preview->addWidget(imgLastra);
    preview->addStretch(1);
    auto *body = new QHBoxLayout;
    body->setSpacing(14);
    body->addLayout(grid, 1);
    body->addLayout(preview);
    setBodyLayout(body, QStringLiteral("gifCartellaClinica.gif"));
    setFixedSize(760, 380);

    connect(imgBtnData, &QAbstractButton::clicked, this, &frmLastra::openCalendar);
    connect(imgBtnApri, &QAbstractButton::clicked, this, &frmLastra::chooseImage);
    connect(imgBtnScan, &QAbstractButton::clicked, this, &frmLastra::acquireImage);
    connect(txtImmagine, &QLineEdit::textChanged, imgLastra, [this](const QString &text) {
        imgLastra->setImagePath(text.trimmed());
    });
    fnLimitLength(txtNote, NoteLength);
}

QString frmLastra::imageFilter()
{
    return fnPictureFilter({QStringLiteral("DICOM (*.dcm)|*.dcm")});
}

void frmLastra::fnInit(const QVariant &)
{
    fnApplyLanguage(AppSettings.LanguageFile);
    fnLoadGraphics(AppSettings.ThemeFolder);
    setIconFile(QStringLiteral("gifCartellaClinica.gif"));
    setHelpPage(QStringLiteral("lastra.html"));
    centreOnScreen();

    txtID->setText(m_row.key ? QString::number(m_row.key) : QString());
    txtNumeroLastra->setText(m_row.number);
    txtDescrizione->setText(m_row.description);
    txtNote->setPlainText(m_row.notes);
    // A new entry starts on today's date.
    txtData->setText(m_row.date.trimmed().isEmpty() && !m_row.key ? values::formatDate(core::Clock::today()) : m_row.date);
    txtImmagine->setText(m_row.image);
    imgLastra->setImagePath(m_row.image.trimmed());
    txtNumeroLastra->setFocus();
}

void frmLastra::fnApplyLanguage(const QString &languageFile)
{
    DialogForm::fnApplyLanguage(languageFile);
    imgBtnData->setToolTip(lblData->text());
    imgBtnApri->setToolTip(fnButtonText(QStringLiteral("Apri")));
    imgBtnScan->setToolTip(fnButtonText(QStringLiteral("Acquisisci")));
}

void frmLastra::openCalendar()
{
    frmCalendar calendar(this);
    calendar.fnInit(QVariant::fromValue<QObject *>(txtData));
    calendar.exec();
}

void frmLastra::chooseImage()
{
    const QString section = setting(SettingsSection);
    const QString key = setting(LastFilePathKey);
    // The dialog opens on the file chosen last (its folder when the file has gone since).
    QString start = fnReadIni(section, key, QString(), AppSettings.IniFile);
    if (!start.isEmpty() && !QFileInfo(start).isFile())
        start = QFileInfo(start).absolutePath();
    if (start.isEmpty() || !QFileInfo(start).exists())
        start = AppSettings.ProgramFolder;
    const QString chosen = fnOpenFile(this, imageFilter(), start);
    if (chosen.isEmpty())
        return; // cancelled: the path stays as it was
    const QString native = QDir::toNativeSeparators(chosen);
    if (!takePath(native))
        return;
    fnWriteIni(section, key, native, AppSettings.IniFile);
}

bool frmLastra::takePath(const QString &path)
{
    // A path longer than the archive keeps would be cut short and name another file: refused whole.
    if (path.size() > ImageLength) {
        fnMessage(QString::fromLatin1(msg::FormatoDati), lblImmagine->text(), this);
        return false;
    }
    txtImmagine->setText(path);
    return true;
}

void frmLastra::acquireImage()
{
    // Asked before the file name, so that a missing scanner is told at once rather than after the
    // save dialog.
    if (!ui::system::ScannerService::instance().isAvailable()) {
        fnMessage(QString::fromLatin1(msg::NonRiuscita), fnButtonText(QStringLiteral("Acquisisci")), this);
        return;
    }
    const QString jpeg = fnAcquireScan(this);
    if (jpeg.isEmpty())
        return; // cancelled or failed: the path stays as it was
    takePath(QDir::toNativeSeparators(jpeg));
}

void frmLastra::onOk()
{
    for (QLineEdit *f : {txtNumeroLastra, txtDescrizione, txtData, txtImmagine})
        f->setText(f->text().trimmed());
    const QString notes = txtNote->toPlainText().trimmed();
    if (notes != txtNote->toPlainText())
        txtNote->setPlainText(notes);

    auto refuse = [this](const char *message, QLabel *label, QWidget *field) {
        fnMessage(QString::fromLatin1(message), label->text(), this);
        field->setFocus();
    };
    if (txtDescrizione->text().isEmpty())
        return refuse(msg::CampoOmesso, lblDescrizione, txtDescrizione);
    if (txtData->text().isEmpty())
        return refuse(msg::CampoOmesso, lblData, txtData);
    bool validDate = false;
    const QDate date = values::parseDate(txtData->text(), &validDate);
    if (!validDate || !date.isValid())
        return refuse(msg::FormatoDati, lblData, txtData);

    XrayValues xray;
    xray.key = qint32(values::parseNumber(txtID->text()));
    xray.number = txtNumeroLastra->text();
    xray.description = txtDescrizione->text();
    xray.notes = notes;
    xray.image = txtImmagine->text();
    xray.date = values::formatDate(date);
    xray.rowKey = m_row.rowKey;
    auto *receiver = dynamic_cast<XrayReceiver *>(prForm.data());
    if (receiver && !receiver->fnAddLastra(xray))
        return; // the owner could not take it: the X-ray stays in the dialog
    m_row = xray;
    accept();
}
