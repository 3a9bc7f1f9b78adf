#include "accounting/documents/ui/frmCercaDocumenti.h"

#include "accounting/documents/DocumentSearch.h"
#include "accounting/documents/DocumentTypeNames.h"
#include "registry/people/PersonLookups.h"
#include "archive/ArchiveHelpers.h"
#include "base/AppSettings.h"
#include "base/Values.h"
#include "ui/FormProtocol.h"
#include "core/LanguageSection.h"
#include "core/Messages.h"
#include "ui/pickers/ListHelpers.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>
#include <QVBoxLayout>

frmCercaDocumenti::frmCercaDocumenti(QWidget *parent)
    : DialogForm(QStringLiteral("frmCercaDocumenti"), parent)
{
    setDefaultTitle(QStringLiteral("Cerca Documenti"));
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    lblTipoDocumento = newLabel("lblTipoDocumento");
    lblNumero = newLabel("lblNumero");
    lblAnno = newLabel("lblAnno");
    lblPaziente = newLabel("lblPaziente");
    cmbTipoDocumento = newCombo("cmbTipoDocumento");
    cmbTipoDocumento->setMinimumContentsLength(20);
    txtNumero = newField("txtNumero", "Integer", 6);
    txtNumero->setAlignment(Qt::AlignCenter);
    txtAnno = newField("txtAnno", "Integer", 4);
    txtAnno->setAlignment(Qt::AlignCenter);
    for (QLineEdit *e : {txtNumero, txtAnno})
        e->setMaximumWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("00000000")) + 12);
    cmbPaziente = newCombo("cmbPaziente");
    cmbPaziente->setMinimumContentsLength(28);
    lvwMain = new QTreeWidget(this);
    lvwMain->setObjectName(QStringLiteral("lvwMain"));
    lvwMain->setRootIsDecorated(false);
    lvwMain->setColumnCount(4);
    lvwMain->setColumnHidden(0, true);
    lvwMain->setAllColumnsShowFocus(true);
    lvwMain->setUniformRowHeights(true);
    const int ch = fontMetrics().averageCharWidth();
    lvwMain->setColumnWidth(1, 30 * ch);
    lvwMain->setColumnWidth(2, 10 * ch);
    cmdApri = new QPushButton(this);
    cmdApri->setObjectName(QStringLiteral("cmdApri"));

    auto *grid = new QGridLayout;
    grid->addWidget(lblTipoDocumento, 0, 0);
    grid->addWidget(cmbTipoDocumento, 0, 1, 1, 3);
    grid->addWidget(lblNumero, 1, 0);
    grid->addWidget(txtNumero, 1, 1, Qt::AlignLeft);
    grid->addWidget(lblAnno, 1, 2, Qt::AlignRight);
    grid->addWidget(txtAnno, 1, 3, Qt::AlignLeft);
    grid->addWidget(lblPaziente, 2, 0);
    grid->addWidget(cmbPaziente, 2, 1, 1, 3);
    grid->addWidget(lvwMain, 3, 0, 1, 4);
    grid->setRowStretch(3, 1);
    auto *open = new QHBoxLayout;
    open->addStretch();
    open->addWidget(cmdApri);
    grid->addLayout(open, 4, 0, 1, 4);
    setBodyLayout(grid, QStringLiteral("gifCerca.gif"));
    setFixedSize(520, 430);

    connect(cmdApri, &QPushButton::clicked, this, &frmCercaDocumenti::fnApri);
    connect(lvwMain, &QTreeWidget::itemDoubleClicked, this, &frmCercaDocumenti::fnApri);
}

void frmCercaDocumenti::fnApplyLanguage(const QString &languageFile)
{
    DialogForm::fnApplyLanguage(languageFile);
    const core::LanguageSection lang(objectName(), languageFile);
    const QString type = lang.text(QStringLiteral("Tipo Documento"), QStringLiteral("Tipo Documento"));
    const QString number = lang.text(QStringLiteral("Numero"), QStringLiteral("Numero"));
    const QString date = lang.text(QStringLiteral("Data"), QStringLiteral("Data"));
    lblTipoDocumento->setText(type);
    lblNumero->setText(number);
    lblAnno->setText(lang.text(QStringLiteral("Anno"), QStringLiteral("Anno")));
    lblPaziente->setText(QStringLiteral("Paziente"));
    lvwMain->setHeaderLabels({QString(), type, number, date});
    lvwMain->headerItem()->setTextAlignment(2, Qt::AlignCenter);
    lvwMain->headerItem()->setTextAlignment(3, Qt::AlignCenter);
    cmdOK->setText(fnButtonText(QStringLiteral("Cerca")));
    cmdApri->setText(fnButtonText(QStringLiteral("Apri")));
    cmdAnnulla->setText(fnButtonText(QStringLiteral("Annulla")));
}

void frmCercaDocumenti::fnInit(const QVariant &)
{
    fnApplyLanguage(AppSettings.LanguageFile);
    fnLoadGraphics(AppSettings.ThemeFolder);
    setIconFile(QStringLiteral("gifCerca.gif"));
    if (const QScreen *screen = this->screen())
        centreIn(screen->availableGeometry());
    if (fnSetRecordSource(dcTipiDocumento, accounting::documentTypesSource()))
        fnFillComboFromRows(cmbTipoDocumento, dcTipiDocumento, QStringLiteral("IDTipoDocumento"), QStringLiteral("sDescrizione"));
    if (fnSetRecordSource(dcAnagrafiche, registry::personNamesSource()))
        fnFillComboFromRows(cmbPaziente, dcAnagrafiche, QStringLiteral("IDAnagrafica"), QStringLiteral("sCognomeRS&sNome"));
    for (QComboBox *c : {cmbTipoDocumento, cmbPaziente})
        if (c->count() > 0)
            c->setCurrentIndex(0);
    lvwMain->clear();
    cmdApri->setEnabled(false);
    cmbTipoDocumento->setFocus();
}

void frmCercaDocumenti::fnCerca()
{
    accounting::DocumentQuery q;
    q.type = fnSelectedItemData(cmbTipoDocumento);
    q.number = txtNumero->text().trimmed().toInt();
    q.year = txtAnno->text().trimmed().toInt();
    q.holder = fnSelectedItemData(cmbPaziente);
    lvwMain->clear();
    if (dcTipiDocumento.connection()) {
        const QList<accounting::FoundDocument> found = accounting::findDocuments(*dcTipiDocumento.connection(), q);
        QList<QTreeWidgetItem *> items;
        items.reserve(found.size());
        for (const accounting::FoundDocument &d : found) {
            auto *item = new QTreeWidgetItem;
            item->setText(0, QString::number(d.key));
            item->setText(1, fnTextOfItemData(cmbTipoDocumento, d.type));
            item->setText(2, QString::number(d.number));
            item->setText(3, values::formatDate(d.date));
            item->setTextAlignment(2, Qt::AlignCenter);
            item->setTextAlignment(3, Qt::AlignCenter);
            items << item;
        }
        lvwMain->addTopLevelItems(items);
    }
    cmdApri->setEnabled(lvwMain->topLevelItemCount() > 0);
}

void frmCercaDocumenti::fnApri()
{
    QTreeWidgetItem *item = lvwMain->currentItem();
    if (!item)
        return;
    if (auto *form = dynamic_cast<FormProtocol *>(SourceForm.data()))
        form->fnCallFindRecord(item->text(0).toInt());
    accept();
}
