#include "ui/pickers/frmInserisci.h"

#include "base/AppSettings.h"
#include "archive/ArchiveHelpers.h"
#include "archive/TableSources.h"
#include "core/LanguageSection.h"
#include "ui/pickers/ListHelpers.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>

frmInserisci::frmInserisci(QWidget *parent)
    : DialogForm(QStringLiteral("frmInserisci"), parent)
{
    setDefaultTitle(QStringLiteral("Inserisci"));
    lstMain = new QListWidget(this);
    lstMain->setObjectName(QStringLiteral("lstMain"));
    lstMain->setSortingEnabled(true);
    lstMain->setUniformItemSizes(true);
    cmbSelezione = new QComboBox(this);
    cmbSelezione->setObjectName(QStringLiteral("cmbSelezione"));
    cmbSelezione->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cmbSelezione->setMinimumContentsLength(20);
    lblSelezione = new QLabel(this);
    lblSelezione->setObjectName(QStringLiteral("lblSelezione"));
    QFont link = lblSelezione->font();
    link.setUnderline(true);
    lblSelezione->setFont(link);
    lblSelezione->setProperty("link", true); // the theme's link cursor, set by fnLoadGraphics
    lblSelezione->installEventFilter(this);

    auto *grid = new QGridLayout(this);
    grid->addWidget(lblFrmTitle, 0, 0, 1, 2);
    grid->addWidget(lblSelezione, 1, 0);
    grid->addWidget(cmbSelezione, 1, 1);
    grid->addWidget(lstMain, 2, 0, 1, 2);
    grid->addLayout(createButtonRow(), 3, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    resize(380, 420);

    connect(cmbSelezione, &QComboBox::currentIndexChanged, this, [this] { fnApplyFilter(); });
}

void frmInserisci::fnInit(const QVariant &)
{
    fnApplyLanguage(AppSettings.LanguageFile);
    fnLoadGraphics(AppSettings.ThemeFolder);
    setIconFile(QStringLiteral("gifCerca.gif"));
    setHelpPage(QStringLiteral("emailer.html"));
    if (isPlainName(prTblBName) && fnSetRecordSource(dcSelezione, prTblBName))
        fnFillComboFromRows(cmbSelezione, dcSelezione, prTblBIndex, prTblBFieldA, 0, QString(), QString(), QVariant(), true);
    fnApplyFilter();
}

void frmInserisci::fnApplyLanguage(const QString &languageFile)
{
    DialogForm::fnApplyLanguage(languageFile);
    const core::LanguageSection lang(objectName(), languageFile);
    lblSelezione->setText(lang.text(QStringLiteral("Selezione"), QStringLiteral("Selezione")));
}

void frmInserisci::fnApplyFilter()
{
    lstMain->clear();
    if (!isPlainName(prTblAName) || !isPlainName(prTblAIndex))
        return;
    const int filterKey = fnSelectedItemData(cmbSelezione);
    const QString source = filterKey != 0 ? tablesources::rowsWhereEquals(prTblAName, prTblBIndex, filterKey)
                                          : tablesources::allRows(prTblAName);
    if (source.isEmpty() || !fnSetRecordSource(dcMain, source))
        return;
    const QString display = prTblAFieldA + QLatin1Char('&') + prTblAFieldB + QLatin1Char('&') + prTblAIndex;
    fnFillComboFromRows(lstMain, dcMain, prTblAIndex, display, 0, QString(), QString(), QVariant(), false);

    const QSignalBlocker block(lstMain);
    lstMain->setUpdatesEnabled(false);
    for (int i = 0; i < lstMain->count(); ++i) {
        QListWidgetItem *item = lstMain->item(i);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    fnCheckMatching(prCmbLst, lstMain);
    lstMain->setUpdatesEnabled(true);
}

void frmInserisci::fnSelectAll()
{
    for (int i = 0; i < lstMain->count(); ++i)
        lstMain->item(i)->setCheckState(Qt::Checked);
}

QList<int> frmInserisci::checkedKeys() const
{
    QList<int> keys;
    for (int i = 0; i < lstMain->count(); ++i)
        if (lstMain->item(i)->checkState() == Qt::Checked)
            keys << lstMain->item(i)->data(ui::ItemDataRole).toInt();
    return keys;
}

void frmInserisci::onOk()
{
    // The texts, for a caller that lets the dialog fill its list itself.
    QList<QPair<int, QString>> chosen;
    // Copies the choice before any caller code runs in fnAddItem. Rows left out by the current
    // filter are not in lstMain and so cannot be chosen.
    for (int i = 0; i < lstMain->count(); ++i)
        if (lstMain->item(i)->checkState() == Qt::Checked)
            chosen.append({lstMain->item(i)->data(ui::ItemDataRole).toInt(), lstMain->item(i)->text()});

    if (auto *combo = qobject_cast<QComboBox *>(prCmbLst.data()))
        combo->clear();
    else if (auto *list = qobject_cast<QListWidget *>(prCmbLst.data()))
        list->clear();

    // InsertReceiver is no QObject, so qobject_cast cannot find it. A null prForm gives a null
    // receiver and the items go straight into prCmbLst.
    auto *receiver = dynamic_cast<InsertReceiver *>(prForm.data());
    for (const auto &[key, text] : chosen) {
        if (receiver) {
            receiver->fnAddItem(key);
        } else if (auto *combo = qobject_cast<QComboBox *>(prCmbLst.data())) {
            combo->addItem(text, key);
        } else if (auto *list = qobject_cast<QListWidget *>(prCmbLst.data())) {
            // Constructing the item with its list inserts it there and gives the list ownership.
            auto *item = new QListWidgetItem(text, list);
            item->setData(ui::ItemDataRole, key);
        }
    }
    accept();
}

bool frmInserisci::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lblSelezione && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        fnSelectAll();
        return true;
    }
    return DialogForm::eventFilter(watched, event);
}
