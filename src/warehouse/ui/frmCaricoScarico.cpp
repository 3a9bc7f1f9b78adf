#include "archive/VatRates.h"
#include "warehouse/ui/frmCaricoScarico.h"

#include "archive/Archive.h"
#include "archive/ArchiveHelpers.h"
#include "base/AppSettings.h"
#include "base/Values.h"
#include "pricelist/ItemLookup.h"
#include "ui/KeyValidator.h"
#include "core/LanguageSection.h"
#include "core/Messages.h"
#include "ui/MessageService.h"
#include "ui/WindowManager.h"
#include "ui/pickers/ListHelpers.h"
#include "pricelist/PriceListSources.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Ten toggles at 250 ms make 2.5 seconds: the label starts hidden, so it is shown five times and
// the tenth toggle hides it again.
constexpr int BlinkToggles = 10;
constexpr int BlinkInterval = 250; // milliseconds

// A number typed in a field: empty reads 0; nullopt when it is no number.
std::optional<double> numberIn(const QString &text)
{
    if (text.isEmpty())
        return 0.0;
    bool ok = false;
    const double n = values::parseAmount(text, &ok); // limited in value like every amount
    return ok ? std::optional<double>(n) : std::nullopt;
}

} // namespace

frmCaricoScarico::frmCaricoScarico(QWidget *parent)
    : DialogForm(QStringLiteral("frmCaricoScarico"), parent)
{
    setDefaultTitle(QStringLiteral("Carico/Scarico Magazzino"));
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    cmdAnnulla->setObjectName(QStringLiteral("cmdChiudi"));

    lblOperazione = newLabel("lblOperazione");
    lblMagazzino = newLabel("lblMagazzino");
    lblPrezzo = newLabel("lblPrezzo");
    lblQuantita = newLabel("lblQuantita");
    lblTotale = newLabel("lblTotale");
    lblUnitaDiMisura = newLabel("lblUnitaDiMisura");
    lblAliquotaIVA = newLabel("lblAliquotaIVA");
    lblSubMovimenti = newLabel("lblSubMovimenti");
    lblUpdated = newLabel("lblUpdated");
    lblUpdated->setText(QStringLiteral("[ ESEGUITO ]"));
    lblUpdated->setAlignment(Qt::AlignCenter);
    lblUpdated->setVisible(false);
    QSizePolicy keepRoom = lblUpdated->sizePolicy();
    keepRoom.setRetainSizeWhenHidden(true); // the fields do not move while it blinks
    lblUpdated->setSizePolicy(keepRoom);
    QFont boldFont = lblUpdated->font();
    boldFont.setBold(true);
    lblUpdated->setFont(boldFont);

    cmbOperazione = newCombo("cmbOperazione");
    cmbOperazione->setStyleSheet(QStringLiteral("QComboBox { color: white; background: grey; }"));
    m_codes = new ItemLookupPanel(this, {});
    cmbMagazzino = newCombo("cmbMagazzino");
    for (int w = 1; w <= warehouse::WarehouseCount; ++w)
        cmbMagazzino->addItem(QString::number(w), w);
    txtPrezzo = newNumberField("txtPrezzo", "Currency", values::AmountLength);
    txtQuantita = newNumberField("txtQuantita", "Currency", 10); // 1,5
    txtTotale = newTotalField("txtTotale", 9);
    cmbUnitaDiMisura = newCombo("cmbUnitaDiMisura");
    txtIDUnitaDiMisura = newKeyField("txtIDUnitaDiMisura");
    cmbAliquotaIVA = newCombo("cmbAliquotaIVA");
    txtIDAliquotaIVA = newKeyField("txtIDAliquotaIVA");

    grdMovimenti = new QTableView(this);
    grdMovimenti->setObjectName(QStringLiteral("grdMovimenti"));
    grdMovimenti->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdMovimenti->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdMovimenti->verticalHeader()->setVisible(false);
    grdMovimenti->setMinimumHeight(230);
    grdMovimenti->horizontalHeader()->setStretchLastSection(false);
    m_movementsModel = new DataSourceModel(&dcMovimenti, this);
    grdMovimenti->setModel(m_movementsModel);

    for (auto [l, f] : {std::pair<QLabel *, QWidget *>{lblOperazione, cmbOperazione}, {lblMagazzino, cmbMagazzino}, {lblPrezzo, txtPrezzo},
                        {lblQuantita, txtQuantita}, {lblTotale, txtTotale}, {lblUnitaDiMisura, cmbUnitaDiMisura},
                        {lblAliquotaIVA, cmbAliquotaIVA}})
        l->setBuddy(f);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->addWidget(lblOperazione, 0, 0);
    grid->addWidget(cmbOperazione, 0, 1);
    grid->addWidget(lblMagazzino, 0, 2);
    grid->addWidget(cmbMagazzino, 0, 3);
    m_codes->placeCodes(grid, 1);
    m_codes->placeDescriptions(grid, 2, 5);
    grid->addWidget(lblPrezzo, 3, 0);
    grid->addWidget(txtPrezzo, 3, 1);
    grid->addWidget(lblQuantita, 3, 2);
    grid->addWidget(txtQuantita, 3, 3);
    grid->addWidget(lblTotale, 3, 4);
    grid->addWidget(txtTotale, 3, 5);
    grid->addWidget(lblUnitaDiMisura, 4, 0);
    grid->addWidget(cmbUnitaDiMisura, 4, 1, 1, 2);
    grid->addWidget(lblAliquotaIVA, 4, 3);
    grid->addWidget(cmbAliquotaIVA, 4, 4, 1, 2);
    grid->setColumnStretch(5, 1);
    auto *body = new QVBoxLayout;
    body->addLayout(grid);
    body->addWidget(lblSubMovimenti);
    body->addWidget(grdMovimenti, 1);
    body->addWidget(lblUpdated, 0, Qt::AlignHCenter);
    setBodyLayout(body, QStringLiteral("gifMovimentazione.gif"));
    setFixedSize(700, 540);

    connect(m_codes, &ItemLookupPanel::lookUpRequested, this, &frmCaricoScarico::lookUp);
    connect(cmbUnitaDiMisura, &QComboBox::currentIndexChanged, this,
            [this] { txtIDUnitaDiMisura->setText(QString::number(fnSelectedItemData(cmbUnitaDiMisura))); });
    connect(cmbAliquotaIVA, &QComboBox::currentIndexChanged, this,
            [this] { txtIDAliquotaIVA->setText(QString::number(fnSelectedItemData(cmbAliquotaIVA))); });
    connect(txtQuantita, &QLineEdit::textChanged, this, &frmCaricoScarico::updateTotal);
    connect(txtPrezzo, &QLineEdit::textEdited, this, &frmCaricoScarico::updateTotal);

    m_blink.setInterval(BlinkInterval);
    connect(&m_blink, &QTimer::timeout, this, [this] {
        lblUpdated->setVisible(!lblUpdated->isVisible());
        // It blinks, then stays until the next movement is typed, so that it can be read.
        if (++m_blinkCount >= BlinkToggles) {
            m_blink.stop();
            lblUpdated->setVisible(true);
        }
    });
    for (QLineEdit *typed : {m_codes->keyField(), m_codes->internalCodeField(), m_codes->barcodeField(), txtQuantita})
        connect(typed, &QLineEdit::textEdited, this, [this] {
            if (!m_blink.isActive())
                lblUpdated->setVisible(false);
        });
}

void frmCaricoScarico::fnInit(const QVariant &)
{
    fnApplyLanguage(AppSettings.LanguageFile);
    fnLoadGraphics(AppSettings.ThemeFolder);
    setIconFile(QStringLiteral("gifMovimentazione.gif"));
    setHelpPage(QStringLiteral("movimentazione.html"));
    centreOnScreen();

    if (fnSetRecordSource(dcVoci, pricelist::stockedItemsSource()))
        fnFillComboFromRows(m_codes->descriptionList(), dcVoci, QStringLiteral("IDVoceDiListino"), QStringLiteral("sDescrizione"));
    m_codes->descriptionList()->model()->sort(0);
    if (fnSetRecordSource(dcAliquoteIVA, pricelist::vatRatesSource(pricelist::ListOrder::ByKey)))
        fnFillComboFromRows(cmbAliquotaIVA, dcAliquoteIVA, QStringLiteral("IDAliquotaIVA"), QStringLiteral("dPercentuale"));
    if (dcAliquoteIVA.connection())
        fnSetItemTexts(cmbAliquotaIVA, vatrates::labels(vatrates::readAll(*dcAliquoteIVA.connection())));
    if (fnSetRecordSource(dcUnitaDiMisura, pricelist::unitsSource(pricelist::ListOrder::ByKey)))
        fnFillComboFromRows(cmbUnitaDiMisura, dcUnitaDiMisura, QStringLiteral("IDUnitaDiMisura"), QStringLiteral("sAbbreviazione"));
    cmbOperazione->setCurrentIndex(0);
    cmbMagazzino->setCurrentIndex(0);
    txtQuantita->setText(QStringLiteral("1"));
    showItem(std::nullopt);
    m_codes->forgetPending();
}

void frmCaricoScarico::fnApplyLanguage(const QString &languageFile)
{
    DialogForm::fnApplyLanguage(languageFile);
    const core::LanguageSection lang(objectName(), languageFile);
    lblOperazione->setText(lang.text("Operazione", "Operazione"));
    m_codes->applyTexts(lang);
    lblPrezzo->setText(lang.text("Prezzo", "Prezzo"));
    lblQuantita->setText(lang.text("Quantita", "Q.tà"));
    lblTotale->setText(lang.text("Totale", "Totale"));
    lblUnitaDiMisura->setText(lang.text("Unita di Misura", "Unità di Misura"));
    lblAliquotaIVA->setText(lang.text("Aliquota IVA", "Aliquota I.V.A."));
    lblSubMovimenti->setText(lang.text("Sub Movimenti", "Movimenti"));
    m_texts.warehouse = lang.text("Magazzino", "Magazzino");
    m_texts.load = lang.text("Carico", "Carico");
    m_texts.unload = lang.text("Scarico", "Scarico");
    lblMagazzino->setText(m_texts.warehouse);
    const int operation = std::max(0, cmbOperazione->currentIndex());
    cmbOperazione->clear();
    cmbOperazione->addItems({m_texts.load, m_texts.unload});
    cmbOperazione->setCurrentIndex(operation);
    m_movementsModel->setColumns({QStringLiteral("dtData"), QStringLiteral("sDescrizione"), QStringLiteral("dQuantitaIN"),
                                  QStringLiteral("dQuantitaOUT")},
                                 {lang.text("Data", "Data"), lang.text("Descrizione", "Descrizione"), lang.text("Quantita In", "Entrate"),
                                  lang.text("Quantita Out", "Uscite")});
    cmdAnnulla->setText(fnButtonText(QStringLiteral("Chiudi")));
}

void frmCaricoScarico::lookUp(Code code)
{
    const archive::OpenResult db = archive::openArchive();
    if (!db.connection) {
        showItem(std::nullopt);
        return;
    }
    const pricelist::ItemLookup lookup(*db.connection, pricelist::ItemLookup::Scope::StockedItems);
    const QString id = m_codes->text(Code::Key);
    switch (code) {
    case Code::Key:
        showItem(lookup.byKey(id.toInt()));
        break;
    case Code::InternalCode:
    case Code::Barcode: {
        const QString text = m_codes->text(code);
        if (text.isEmpty() && !id.isEmpty())
            return; // a code emptied while an item is shown: the item stays
        showItem(code == Code::InternalCode ? lookup.byInternalCode(text) : lookup.byBarcode(text));
        break;
    }
    }
}

void frmCaricoScarico::showItem(const std::optional<pricelist::PriceItem> &item)
{
    m_item = item;
    if (item) {
        m_codes->showFound(item->key, item->internalCode, item->barcode);
        txtPrezzo->setText(values::formatNumber(item->price));
        cmbAliquotaIVA->setCurrentIndex(std::max(0, fnIndexOfItemData(cmbAliquotaIVA, item->vatKey)));
        cmbUnitaDiMisura->setCurrentIndex(std::max(0, fnIndexOfItemData(cmbUnitaDiMisura, item->unitKey)));
        txtIDAliquotaIVA->setText(QString::number(item->vatKey));
        txtIDUnitaDiMisura->setText(QString::number(item->unitKey));
    } else {
        m_codes->showNone();
        txtPrezzo->setText(QStringLiteral("0"));
        cmbAliquotaIVA->setCurrentIndex(cmbAliquotaIVA->count() > 0 ? 0 : -1);
        cmbUnitaDiMisura->setCurrentIndex(cmbUnitaDiMisura->count() > 0 ? 0 : -1);
        txtIDAliquotaIVA->setText(QStringLiteral("0"));
        txtIDUnitaDiMisura->setText(QStringLiteral("0"));
    }
    m_shownVatKey = fnSelectedItemData(cmbAliquotaIVA);
    m_shownUnitKey = fnSelectedItemData(cmbUnitaDiMisura);
    showMovements();
    updateTotal();
}

void frmCaricoScarico::showMovements()
{
    fnSetRecordSource(dcMovimenti, warehouse::movementsSource(m_item ? m_item->key : -1));
    grdMovimenti->resizeColumnsToContents();
    grdMovimenti->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
}

// Recomputes price times quantity, for example 12.5 times 3 gives 37.5. Text that is not a number
// counts as 0 here without a message, since it may be half typed; onOk is where it is refused.
void frmCaricoScarico::updateTotal()
{
    const double price = numberIn(txtPrezzo->text().trimmed()).value_or(0);
    const double quantity = numberIn(txtQuantita->text().trimmed()).value_or(0);
    txtTotale->setText(values::formatNumber(price * quantity));
}

void frmCaricoScarico::onOk()
{
    m_codes->runPending();
    for (QLineEdit *f : {m_codes->keyField(), m_codes->internalCodeField(), m_codes->barcodeField(), txtPrezzo, txtQuantita})
        f->setText(f->text().trimmed());

    if (!m_item) { // no item found (an item added elsewhere since the list was filled is found by its codes)
        fnMessage(QString::fromLatin1(msg::CampoOmesso), m_codes->descriptionLabel()->text(), this);
        m_codes->descriptionList()->setFocus();
        return;
    }
    if (!numberIn(txtPrezzo->text())) {
        fnMessage(QString::fromLatin1(msg::FormatoDati), lblPrezzo->text(), this);
        txtPrezzo->setFocus();
        return;
    }
    const std::optional<double> quantity = numberIn(txtQuantita->text());
    if (!quantity || *quantity < 0) {
        fnMessage(QString::fromLatin1(msg::FormatoDati), lblQuantita->text(), this);
        txtQuantita->setFocus();
        return;
    }

    warehouse::StockMove move;
    move.item = m_item->key;
    move.warehouse = cmbMagazzino->currentData().toInt();
    move.operation = cmbOperazione->currentIndex() == 1 ? warehouse::Operation::Unload : warehouse::Operation::Load;
    move.quantity = *quantity;
    move.description = warehouse::movementDescription(m_texts, move.warehouse, move.operation, move.quantity);
    // The dialog also corrects the item's VAT rate and unit, when the user changed them in the lists (an
    // item whose rate is no longer listed keeps it).
    const qint32 vatKey = fnSelectedItemData(cmbAliquotaIVA);
    const qint32 unitKey = fnSelectedItemData(cmbUnitaDiMisura);
    if (vatKey != m_shownVatKey)
        move.vatKey = vatKey;
    if (unitKey != m_shownUnitKey)
        move.unitKey = unitKey;

    const archive::OpenResult db = archive::openArchive();
    warehouse::MoveResult result = warehouse::MoveResult::Failed;
    if (db.connection)
        result = warehouse::StockMovements(*db.connection).apply(move);
    switch (result) {
    case warehouse::MoveResult::Done:
        break;
    case warehouse::MoveResult::NotFound:
    case warehouse::MoveResult::NoStock:
        // Deleted or changed into an item without stock at another workstation meanwhile.
        showItem(std::nullopt);
        fnMessage(QString::fromLatin1(msg::NonTrovato), m_codes->descriptionLabel()->text(), this);
        return;
    default:
        fnMessage(QString::fromLatin1(msg::NonRiuscita), windowTitle(), this);
        return;
    }

    // The item as stored now (its VAT rate and unit may have changed).
    lookUp(Code::Key);
    if (QWidget *priceList = WindowManager::instance().loadedForm(QStringLiteral("frmVociDiListino")))
        if (auto *form = dynamic_cast<FormProtocol *>(priceList))
            form->fnCallFindRecord(move.item);
    blink(move.operation == warehouse::Operation::Unload);
}

void frmCaricoScarico::blink(bool unload)
{
    // White on a dark badge, green for an unload and slate for a load, readable on the window's picture.
    lblUpdated->setStyleSheet(unload ? QStringLiteral("QLabel { color: white; background: #1e7b34; border-radius: 4px; padding: 3px 10px; }")
                                     : QStringLiteral("QLabel { color: white; background: #3b4a5a; border-radius: 4px; padding: 3px 10px; }"));
    m_blinkCount = 0;
    lblUpdated->setVisible(false);
    m_blink.start();
}
