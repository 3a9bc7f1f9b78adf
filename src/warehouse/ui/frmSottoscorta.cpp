#include "warehouse/ui/frmSottoscorta.h"

#include "archive/ArchiveHelpers.h"
#include "base/AppSettings.h"
#include "reports/driver/PrintCommand.h"
#include "reports/driver/PrintStaging.h"
#include "core/LanguageSection.h"
#include "core/Messages.h"
#include "ui/WindowManager.h"
#include "warehouse/UnderStock.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QVBoxLayout>

frmSottoscorta::frmSottoscorta(QWidget *parent)
    : DialogForm(QStringLiteral("frmSottoscorta"), parent)
{
    setDefaultTitle(QStringLiteral("Controllo Scorte"));
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    cmdOK->setObjectName(QStringLiteral("cmdSeleziona"));
    cmdAnnulla->setObjectName(QStringLiteral("cmdChiudi"));

    grdMain = new QTableView(this);
    grdMain->setObjectName(QStringLiteral("grdMain"));
    grdMain->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdMain->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdMain->setSelectionMode(QAbstractItemView::SingleSelection);
    grdMain->verticalHeader()->setVisible(false);
    grdMain->setMinimumHeight(300);
    // The model keeps a pointer to dcMain, so loading that source in fnInit is enough to fill the
    // grid.
    m_model = new DataSourceModel(&dcMain, this);
    grdMain->setModel(m_model);
    // A double click goes through the button, so it has no effect while the button is disabled.
    connect(grdMain, &QAbstractItemView::doubleClicked, cmdOK, &QAbstractButton::click);

    cmdStampa = new QPushButton(this);
    cmdStampa->setObjectName(QStringLiteral("cmdStampa"));
    // Without this the print button could become the dialog's default when focused, and Enter
    // would print instead of selecting.
    cmdStampa->setAutoDefault(false);
    connect(cmdStampa, &QAbstractButton::clicked, this, &frmSottoscorta::print);

    auto *body = new QVBoxLayout;
    body->addWidget(grdMain, 1);
    auto *printRow = new QHBoxLayout;
    printRow->addStretch();
    printRow->addWidget(cmdStampa);
    body->addLayout(printRow);
    setBodyLayout(body, QStringLiteral("gifSituazioneScorte.gif"));
    setFixedSize(720, 440);
}

void frmSottoscorta::fnInit(const QVariant &)
{
    fnApplyLanguage(AppSettings.LanguageFile);
    fnLoadGraphics(AppSettings.ThemeFolder);
    setIconFile(QStringLiteral("gifSituazioneScorte.gif"));
    setHelpPage(QStringLiteral("sottoscorta.html"));
    centreOnScreen();

    fnSetRecordSource(dcMain, warehouse::fnUnderStockSource());
    grdMain->resizeColumnsToContents();
    grdMain->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    const bool any = m_model->rowCount() > 0;
    if (any)
        grdMain->selectRow(0);
    cmdOK->setEnabled(any);
    cmdStampa->setEnabled(any);
}

void frmSottoscorta::fnApplyLanguage(const QString &languageFile)
{
    DialogForm::fnApplyLanguage(languageFile);
    const core::LanguageSection lang(objectName(), languageFile);
    const QString stock = lang.text("Scorta", "Scorta");
    QStringList fields;
    for (const warehouse::UnderStockColumn &c : warehouse::UnderStockColumns)
        fields << QString::fromLatin1(c.field);
    m_model->setColumns(fields, {lang.text("Codice", "Codice"), lang.text("Codice Interno", "Codice Interno"),
                                 lang.text("Descrizione", "Descrizione"), stock + QStringLiteral(" 1"), stock + QStringLiteral(" 2"),
                                 stock + QStringLiteral(" 3"), lang.text("Minima", "Minima"), lang.text("Situazione", "Situazione")});
    cmdOK->setText(fnButtonText(QStringLiteral("Seleziona")));
    cmdAnnulla->setText(fnButtonText(QStringLiteral("Chiudi")));
    cmdStampa->setText(fnButtonText(QStringLiteral("Stampa")));
}

// Takes the key of the current row to the price-list window and then closes the list. Without a
// valid row it returns and the dialog stays open.
void frmSottoscorta::onOk()
{
    const QModelIndex current = grdMain->currentIndex();
    if (!current.isValid() || current.row() >= dcMain.recordCount())
        return;
    const QVariant key = dcMain.rowValue(current.row(), QStringLiteral("IDVoceDiListino"));
    // Hidden before the price list is opened or moved, so this dialog does not cover it; accept
    // ends the dialog afterwards.
    hide();
    WindowManager &windows = WindowManager::instance();
    QWidget *priceList = windows.loadedForm(QStringLiteral("frmVociDiListino"));
    // An open window is reused. The registration check avoids asking the manager for a form it
    // does not know, and in that case the list just closes.
    if (!priceList && windows.isRegistered(QStringLiteral("frmVociDiListino")))
        priceList = windows.fnOpenForm(QStringLiteral("frmVociDiListino"));
    if (auto *form = dynamic_cast<FormProtocol *>(priceList))
        form->fnCallFindRecord(key);
    accept();
}

void frmSottoscorta::print()
{
    reports::PrintCommand command(QString::fromLatin1(ReportFile), QString::fromLatin1(reports::printtable::VociDiListino),
                                  QStringLiteral("VOC"));
    command.begin();
    for (const QVariantHash &row : warehouse::underStockPrintRows(dcMain))
        command.addRow(row);
    command.run(QGuiApplication::keyboardModifiers(), this);
}
