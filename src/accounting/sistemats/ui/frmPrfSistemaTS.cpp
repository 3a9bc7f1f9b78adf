#include "accounting/sistemats/ui/frmPrfSistemaTS.h"

#include "archive/Archive.h"
#include "archive/Connection.h"
#include "base/AppSettings.h"
#include "registry/taxcode/CodiceFiscale.h"
#include "core/LanguageSection.h"
#include "core/Messages.h"
#include "ui/MessageService.h"
#include "ui/WindowManager.h"
#include "ui/forms/ImageButton.h"
#include "ui/system/SystemUtilities.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>

namespace {

constexpr int KeyRole = Qt::UserRole;

QTableWidget *newTable(QWidget *parent, const char *name)
{
    auto *t = new QTableWidget(0, 2, parent);
    t->setObjectName(QString::fromLatin1(name));
    t->verticalHeader()->hide();
    t->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    t->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    t->setSelectionMode(QAbstractItemView::NoSelection);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return t;
}

// A row: the name (its key kept on the item) and the control choosing its value.
void addRow(QTableWidget *t, qint32 key, const QString &name, QWidget *control)
{
    const int row = t->rowCount();
    t->insertRow(row);
    auto *item = new QTableWidgetItem(name);
    item->setData(KeyRole, key);
    t->setItem(row, 0, item);
    t->setCellWidget(row, 1, control);
}

QComboBox *codeCombo(const QStringList &codes, const QString &current, bool allowNone)
{
    auto *combo = new QComboBox;
    if (allowNone)
        combo->addItem(QString());
    combo->addItems(codes);
    if (!current.isEmpty() && combo->findText(current) < 0)
        combo->addItem(current);
    combo->setCurrentIndex(std::max(0, combo->findText(current)));
    return combo;
}

} // namespace

frmPrfSistemaTS::frmPrfSistemaTS(QWidget *parent)
    : DialogForm(QStringLiteral("frmPrfSistemaTS"), parent)
{
    setDefaultTitle(QStringLiteral("Preferenze Sistema TS"));
    lblCFProprietario = newLabel("lblCFProprietario");
    lblPartitaIVA = newLabel("lblPartitaIVA");
    lblDispositivo = newLabel("lblDispositivo");
    lblCertificato = newLabel("lblCertificato");
    lblClassi = newLabel("lblClassi");
    lblNature = newLabel("lblNature");
    lblPagamenti = newLabel("lblPagamenti");
    txtCFProprietario = newField("txtCFProprietario", "CodFisc", 16);
    txtPartitaIVA = newField("txtPartitaIVA", "Integer", 11);
    txtDispositivo = newField("txtDispositivo", "Integer", 3);
    txtCertificato = newField("txtCertificato", "Dir", 255);
    imgBtnCertificato = new ImageButton(QStringLiteral("Certificato"), ImageButton::Size::Small, this);
    connect(imgBtnCertificato, &ImageButton::hoverChanged, this, [](ImageButton *b, bool entered) { b->setHovered(entered); });
    connect(imgBtnCertificato, &ImageButton::clicked, this, &frmPrfSistemaTS::browseCertificate);
    grdClassi = newTable(this, "grdClassi");
    grdNature = newTable(this, "grdNature");
    grdPagamenti = newTable(this, "grdPagamenti");

    auto *grid = new QGridLayout;
    grid->addWidget(lblCFProprietario, 0, 0);
    grid->addWidget(txtCFProprietario, 0, 1, 1, 2);
    grid->addWidget(lblPartitaIVA, 1, 0);
    grid->addWidget(txtPartitaIVA, 1, 1, 1, 2);
    grid->addWidget(lblDispositivo, 2, 0);
    grid->addWidget(txtDispositivo, 2, 1, 1, 2);
    grid->addWidget(lblCertificato, 3, 0);
    grid->addWidget(txtCertificato, 3, 1);
    grid->addWidget(imgBtnCertificato, 3, 2);
    auto *tables = new QGridLayout;
    tables->addWidget(lblClassi, 0, 0);
    tables->addWidget(lblNature, 0, 1);
    tables->addWidget(lblPagamenti, 0, 2);
    tables->addWidget(grdClassi, 1, 0);
    tables->addWidget(grdNature, 1, 1);
    tables->addWidget(grdPagamenti, 1, 2);
    grid->addLayout(tables, 4, 0, 1, 3);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(4, 1);
    setBodyLayout(grid, QStringLiteral("gifAzienda.gif"));
    resize(760, 480);
    setMinimumSize(600, 420);
}

void frmPrfSistemaTS::fnApplyLanguage(const QString &languageFile)
{
    DialogForm::fnApplyLanguage(languageFile);
    const core::LanguageSection lang(objectName(), languageFile);
    lblCFProprietario->setText(lang.text("CFProprietario", "Codice fiscale del medico"));
    lblPartitaIVA->setText(lang.text("PartitaIVA", "Partita I.V.A. dello studio"));
    lblDispositivo->setText(lang.text("Dispositivo", "Dispositivo"));
    lblCertificato->setText(lang.text("Certificato", "Certificato Sistema TS"));
    lblClassi->setText(lang.text("Classi", "Tipo di spesa per classe"));
    lblNature->setText(lang.text("Nature", "Natura delle aliquote 0 %"));
    lblPagamenti->setText(lang.text("Pagamenti", "Pagamenti tracciati"));
    const QStringList classes{lang.text("Classe", "Classe"), lang.text("TipoSpesa", "Tipo spesa")};
    const QStringList natures{lang.text("Aliquota", "Aliquota"), lang.text("Natura", "Natura")};
    const QStringList payments{lang.text("Pagamento", "Pagamento"), lang.text("Tracciato", "Tracciato")};
    grdClassi->setHorizontalHeaderLabels(classes);
    grdNature->setHorizontalHeaderLabels(natures);
    grdPagamenti->setHorizontalHeaderLabels(payments);
    imgBtnCertificato->setToolTip(fnButtonText(QStringLiteral("Seleziona")));
}

void frmPrfSistemaTS::fnInit(const QVariant &)
{
    fnApplyLanguage(AppSettings.LanguageFile);
    fnLoadGraphics(AppSettings.ThemeFolder);
    setIconFile(QStringLiteral("gifAzienda.gif"));
    setHelpPage(QStringLiteral("invio_spese_sanitarie.html"));
    sistemats::TransmissionSettings s;
    if (const ConnectionPtr c = archive::openArchive().connection)
        sistemats::TransmissionSettings::load(*c, s);
    m_loaded = s;
    fill(s);
    if (QWidget *main = WindowManager::instance().mainWindow())
        centreIn(main->frameGeometry());
    txtCFProprietario->setFocus();
}

void frmPrfSistemaTS::fill(const sistemats::TransmissionSettings &s)
{
    txtCFProprietario->setText(s.ownerTaxCode);
    txtPartitaIVA->setText(s.vatNumber);
    txtDispositivo->setText(QString::number(s.device));
    txtCertificato->setText(s.certificateFile);
    for (QTableWidget *t : {grdClassi, grdNature, grdPagamenti})
        t->setRowCount(0);
    const ConnectionPtr c = archive::openArchive().connection;
    if (!c)
        return;
    const sistemats::SettingsSubjects subjects = sistemats::readSettingsSubjects(*c);
    for (const sistemats::SettingsSubject &row : subjects.classes)
        addRow(grdClassi, row.key, row.description, codeCombo(sistemats::expenseTypeCodes(), s.expenseType(row.key), false));
    for (const sistemats::SettingsSubject &row : subjects.zeroVatRates)
        addRow(grdNature, row.key, row.description, codeCombo(sistemats::vatNatureCodes(), s.vatNature(row.key), true));
    for (const sistemats::SettingsSubject &row : subjects.paymentTypes) {
        auto *check = new QCheckBox;
        check->setChecked(s.traceable(row.key));
        addRow(grdPagamenti, row.key, row.description, check);
    }
}

sistemats::TransmissionSettings frmPrfSistemaTS::shownSettings() const
{
    sistemats::TransmissionSettings s = m_loaded;
    s.ownerTaxCode = txtCFProprietario->text().trimmed().toUpper();
    s.vatNumber = txtPartitaIVA->text().trimmed();
    s.device = txtDispositivo->text().trimmed().toInt();
    s.certificateFile = txtCertificato->text().trimmed();
    for (int r = 0; r < grdClassi->rowCount(); ++r)
        s.classExpenseTypes.insert(grdClassi->item(r, 0)->data(KeyRole).toInt(),
                                   qobject_cast<QComboBox *>(grdClassi->cellWidget(r, 1))->currentText());
    for (int r = 0; r < grdNature->rowCount(); ++r)
        s.vatNatures.insert(grdNature->item(r, 0)->data(KeyRole).toInt(),
                            qobject_cast<QComboBox *>(grdNature->cellWidget(r, 1))->currentText());
    for (int r = 0; r < grdPagamenti->rowCount(); ++r)
        s.traceablePayments.insert(grdPagamenti->item(r, 0)->data(KeyRole).toInt(),
                                   qobject_cast<QCheckBox *>(grdPagamenti->cellWidget(r, 1))->isChecked());
    return s;
}

void frmPrfSistemaTS::browseCertificate()
{
    const QString label = lblCertificato->text();
    const QString chosen = fnOpenFile(this, label + QStringLiteral(" (*.cer *.crt *.pem)|*.cer;*.crt;*.pem"),
                                      QFileInfo(txtCertificato->text()).absolutePath());
    if (!chosen.isEmpty())
        txtCertificato->setText(chosen);
}

void frmPrfSistemaTS::onOk()
{
    const sistemats::TransmissionSettings s = shownSettings();
    // Empty values may be filled later; a value given must be right.
    if (!s.ownerTaxCode.isEmpty() && !taxcode::isValid(s.ownerTaxCode)) {
        fnMessage(QLatin1String(msg::FormatoDati), lblCFProprietario->text(), this);
        txtCFProprietario->setFocus();
        return;
    }
    if (!s.vatNumber.isEmpty() && !sistemats::isValidVatNumber(s.vatNumber)) {
        fnMessage(QLatin1String(msg::FormatoDati), lblPartitaIVA->text(), this);
        txtPartitaIVA->setFocus();
        return;
    }
    if (s.device < 1 || s.device > 999) {
        fnMessage(QLatin1String(msg::FormatoDati), lblDispositivo->text(), this);
        txtDispositivo->setFocus();
        return;
    }
    if (!s.certificateFile.isEmpty() && !QFileInfo::exists(s.certificateFile)) {
        fnMessage(QLatin1String(msg::FileNonTrovato), s.certificateFile, this);
        txtCertificato->setFocus();
        return;
    }
    if (fnMessage(QLatin1String(msg::Confermi), fnButtonText(QStringLiteral("Salva")), this) != 6)
        return;
    const ConnectionPtr c = archive::openArchive().connection;
    if (!c || !s.save(*c)) {
        fnMessage(QLatin1String(msg::NonRiuscita), QString(), this);
        return;
    }
    accept();
}
