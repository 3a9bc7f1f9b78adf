#include "clinical/chart/ui/frmCercaCartelleCliniche.h"

#include "archive/Archive.h"
#include "archive/ArchiveHelpers.h"
#include "archive/DataSource.h"
#include "base/AppSettings.h"
#include "base/Values.h"
#include "clinical/chart/ChartStore.h"
#include "registry/people/PersonLookups.h"
#include "ui/FormProtocol.h"
#include "core/LanguageSection.h"
#include "core/Messages.h"
#include "ui/frame/FormFrame.h"
#include "ui/pickers/ListHelpers.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

namespace {
enum Column { ColKey, ColCode, ColDate, ColPatient, ColCount };
}

frmCercaCartelleCliniche::frmCercaCartelleCliniche(QWidget *parent)
    : DialogForm(QStringLiteral("frmCercaCartelleCliniche"), parent)
{
    setDefaultTitle(QStringLiteral("Cerca Cartelle Cliniche"));
    setIconFile(QStringLiteral("gifCerca.gif"));
    cmdOK->setObjectName(QStringLiteral("cmdApri"));

    auto *grid = new QGridLayout;
    QLabel *label = newLabel("lblPaziente");
    cmbPaziente = newCombo("cmbPaziente");
    cmbPaziente->setMinimumContentsLength(30);
    label->setBuddy(cmbPaziente);
    grid->addWidget(label, 0, 0);
    grid->addWidget(cmbPaziente, 0, 1);
    lvwMain = new QTreeWidget(this);
    lvwMain->setObjectName(QStringLiteral("lvwMain"));
    lvwMain->setRootIsDecorated(false);
    lvwMain->setUniformRowHeights(true);
    lvwMain->setAllColumnsShowFocus(true);
    lvwMain->setSelectionMode(QAbstractItemView::SingleSelection);
    lvwMain->setColumnCount(ColCount);
    lvwMain->setColumnHidden(ColKey, true);
    lvwMain->setColumnWidth(ColCode, 1300 / 15);
    lvwMain->setColumnWidth(ColDate, 1200 / 15);
    lvwMain->header()->setStretchLastSection(true);
    grid->addWidget(lvwMain, 1, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    setBodyLayout(grid, QStringLiteral("gifCerca.gif"));
    setMinimumSize(480, 360);

    connect(cmbPaziente, &QComboBox::activated, this, [this] { fnListCharts(cmbPaziente->currentData().toInt()); });
    connect(lvwMain, &QTreeWidget::itemSelectionChanged, this, [this] { cmdOK->setEnabled(lvwMain->topLevelItemCount() > 0); });
    connect(lvwMain, &QTreeWidget::itemDoubleClicked, this, [this] { onOk(); });
}

void frmCercaCartelleCliniche::fnApplyLanguage(const QString &languageFile)
{
    DialogForm::fnApplyLanguage(languageFile);
    const core::LanguageSection &lang = frame().language();
    findChild<QLabel *>(QStringLiteral("lblPaziente"))->setText(lang.text(QStringLiteral("Paziente"), QStringLiteral("Paziente")));
    lvwMain->setHeaderLabels({QString(), lang.text(QStringLiteral("Codice Interno"), QStringLiteral("Codice Interno")),
                              lang.text(QStringLiteral("Data"), QStringLiteral("Data")),
                              lang.text(QStringLiteral("Paziente"), QStringLiteral("Paziente"))});
    lvwMain->headerItem()->setTextAlignment(ColCode, Qt::AlignCenter);
    lvwMain->headerItem()->setTextAlignment(ColDate, Qt::AlignCenter);
    cmdOK->setText(fnButtonText(QStringLiteral("Apri")));
}

void frmCercaCartelleCliniche::fnInit(const QVariant &)
{
    fnApplyLanguage(AppSettings.LanguageFile);
    fnLoadGraphics(AppSettings.ThemeFolder);
    DataSource people;
    if (fnSetRecordSource(people, registry::personNamesSource(registry::Patients)))
        fnFillComboFromRows(cmbPaziente, people, QStringLiteral("IDAnagrafica"), QStringLiteral("sCognomeRS&sNome"));
    cmbPaziente->setCurrentIndex(-1);
    lvwMain->clear();
    cmdOK->setEnabled(false);
    cmbPaziente->setFocus();
}

void frmCercaCartelleCliniche::fnListCharts(qint32 patient)
{
    lvwMain->clear();
    const ConnectionPtr db = archive::openArchive().connection;
    const QList<clinical::ChartSummary> charts = db ? clinical::ChartStore::findCharts(*db, patient) : QList<clinical::ChartSummary>();
    // Every row made first and handed to the list at once: one insertion for the view to lay out.
    QList<QTreeWidgetItem *> items;
    items.reserve(charts.size());
    for (const clinical::ChartSummary &chart : charts) {
        auto *item = new QTreeWidgetItem;
        // The charts' keys are unique, so each is the first of its number in the list.
        fnSetItemKey(item, fnListKey(lvwMain, QStringLiteral("ITM"), QStringLiteral("01"), chart.key, chart.key));
        item->setText(ColKey, QString::number(chart.key));
        item->setText(ColCode, chart.internalCode);
        item->setText(ColDate, values::formatDate(chart.date));
        item->setText(ColPatient, fnTextOfItemData(cmbPaziente, chart.patient));
        item->setTextAlignment(ColCode, Qt::AlignCenter);
        item->setTextAlignment(ColDate, Qt::AlignCenter);
        items << item;
    }
    lvwMain->addTopLevelItems(items);
    cmdOK->setEnabled(lvwMain->topLevelItemCount() > 0);
}

void frmCercaCartelleCliniche::onOk()
{
    QTreeWidgetItem *item = lvwMain->currentItem();
    if (!item || !item->isSelected())
        return;
    const qint32 key = item->text(ColKey).toInt();
    auto *target = dynamic_cast<FormProtocol *>(SourceForm.data());
    accept();
    if (target)
        target->fnCallFindRecord(key);
}
