#include "archive/VatRates.h"
#include "pricelist/ui/frmRiga.h"

#include "archive/Archive.h"
#include "archive/ArchiveHelpers.h"
#include "base/AppSettings.h"
#include "ui/KeyValidator.h"
#include "core/LanguageSection.h"
#include "core/Messages.h"
#include "ui/MessageService.h"
#include "ui/pickers/ListHelpers.h"
#include "core/ValueHelpers.h"
#include "ui/FieldEditing.h"
#include "pricelist/PriceListSources.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QTableView>
#include <QVBoxLayout>

using pricelist::LineEntry;

namespace {

// Counted as QString::size counts, in UTF-16 units. QPlainTextEdit has no maximum length of its
// own, so the textChanged handler of txtNote enforces it.
constexpr int NoteLength = 255;

} // namespace

frmRiga::frmRiga(QWidget *parent)
    : DialogForm(QStringLiteral("frmRiga"), parent)
{
    setDefaultTitle(QStringLiteral("Inserimento/Modifica Voci di Listino"));
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);

    lblDescrizione = newLabel("lblDescrizione");
    lblPrezzo = newLabel("lblPrezzo");
    lblQuantita = newLabel("lblQuantita");
    lblTotale = newLabel("lblTotale");
    lblUnitaDiMisura = newLabel("lblUnitaDiMisura");
    lblAliquotaIVA = newLabel("lblAliquotaIVA");
    lblNote = newLabel("lblNote");
    lblClasse = newLabel("lblClasse");
    lblSubLista = newLabel("lblSubLista");

    txtID = newField("txtID", "Integer", 6);
    txtID->setVisible(false);
    m_codes = new ItemLookupPanel(this, {QStringLiteral("txtCodice"), false});
    txtCodice = m_codes->keyField();
    txtCodiceInterno = m_codes->internalCodeField();
    txtCodiceABarre = m_codes->barcodeField();
    txtDescrizione = newField("txtDescrizione", "Standard", 50);
    QFont bold = txtDescrizione->font();
    bold.setBold(true);
    txtDescrizione->setFont(bold);
    txtPrezzo = newNumberField("txtPrezzo", "Currency", PriceFieldLength);
    txtQuantita = newNumberField("txtQuantita", "Currency", QuantityFieldLength); // 1,5
    txtTotale = newTotalField("txtTotale", 9);
    cmbUnitaDiMisura = newCombo("cmbUnitaDiMisura");
    txtIDUnitaDiMisura = newKeyField("txtIDUnitaDiMisura");
    cmbAliquotaIVA = newCombo("cmbAliquotaIVA");
    txtIDAliquotaIVA = newKeyField("txtIDAliquotaIVA");
    txtNote = new QPlainTextEdit(this);
    txtNote->setObjectName(QStringLiteral("txtNote"));
    txtNote->setTabChangesFocus(true);
    txtNote->setFixedHeight(txtNote->fontMetrics().lineSpacing() * 3 + 12);
    cmbClasse = newCombo("cmbClasse");
    cmbClasse->setStyleSheet(QStringLiteral("QComboBox { color: white; background: grey; }"));
    txtIDClasse = newKeyField("txtIDClasse");
    cmdSlega = new QPushButton(this);
    cmdSlega->setObjectName(QStringLiteral("cmdSlega"));
    cmdSlega->setAutoDefault(false);

    grdMain = new QTableView(this);
    grdMain->setObjectName(QStringLiteral("grdMain"));
    grdMain->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdMain->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdMain->setSelectionMode(QAbstractItemView::SingleSelection);
    grdMain->verticalHeader()->setVisible(false);
    grdMain->setMinimumHeight(220);
    m_itemsModel = new DataSourceModel(&dcVoci, this);
    grdMain->setModel(m_itemsModel);

    for (auto [l, f] : {std::pair<QLabel *, QWidget *>{lblDescrizione, txtDescrizione}, {lblPrezzo, txtPrezzo},
                        {lblQuantita, txtQuantita}, {lblTotale, txtTotale}, {lblUnitaDiMisura, cmbUnitaDiMisura},
                        {lblAliquotaIVA, cmbAliquotaIVA}, {lblNote, txtNote}, {lblClasse, cmbClasse}})
        l->setBuddy(f);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    m_codes->placeCodes(grid, 0);
    grid->addWidget(cmdSlega, 0, 6);
    grid->addWidget(lblDescrizione, 1, 0);
    grid->addWidget(txtDescrizione, 1, 1, 1, 6);
    grid->addWidget(lblPrezzo, 2, 0);
    grid->addWidget(txtPrezzo, 2, 1);
    grid->addWidget(lblQuantita, 2, 2);
    grid->addWidget(txtQuantita, 2, 3);
    grid->addWidget(lblTotale, 2, 4);
    grid->addWidget(txtTotale, 2, 5, 1, 2);
    grid->addWidget(lblUnitaDiMisura, 3, 0);
    grid->addWidget(cmbUnitaDiMisura, 3, 1, 1, 2);
    grid->addWidget(lblAliquotaIVA, 3, 3);
    grid->addWidget(cmbAliquotaIVA, 3, 4, 1, 3);
    grid->addWidget(lblNote, 4, 0, Qt::AlignTop);
    grid->addWidget(txtNote, 4, 1, 1, 6);
    grid->setColumnStretch(5, 1);
    auto *listBand = new QHBoxLayout;
    listBand->addWidget(lblSubLista, 1);
    listBand->addWidget(lblClasse);
    listBand->addWidget(cmbClasse);
    auto *body = new QVBoxLayout;
    body->addLayout(grid);
    body->addLayout(listBand);
    body->addWidget(grdMain, 1);
    setBodyLayout(body, QStringLiteral("gifVociDiListino.gif"));
    setFixedSize(720, 580);

    // What the user types goes to the entry; leaving a code field (or Enter) runs its look-up.
    auto typed = [this](QLineEdit *edit, void (LineEntry::*set)(const QString &)) {
        connect(edit, &QLineEdit::textEdited, this, [this, set](const QString &text) {
            if (m_entry && !m_showing)
                (m_entry.get()->*set)(text);
        });
    };
    typed(txtDescrizione, &LineEntry::setDescription);
    // The codes: the entry keeps what was typed and decides when leaving a field looks up.
    using Code = ItemLookupPanel::Code;
    connect(m_codes, &ItemLookupPanel::edited, this, [this](Code code, const QString &text) {
        if (!m_entry || m_showing)
            return;
        if (code == Code::Key)
            m_entry->setCodeText(text);
        else if (code == Code::InternalCode)
            m_entry->setInternalCodeText(text);
        else
            m_entry->setBarcodeText(text);
    });
    connect(m_codes, &ItemLookupPanel::left, this, [this](Code code) {
        if (!m_entry || m_showing)
            return;
        const bool found = code == Code::Key            ? m_entry->leaveCode()
                           : code == Code::InternalCode ? m_entry->leaveInternalCode()
                                                        : m_entry->leaveBarcode();
        if (found)
            showEntry();
    });
    connect(txtPrezzo, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (!m_entry || m_showing)
            return;
        m_entry->setPriceText(text);
        txtTotale->setText(m_entry->totalText());
    });
    connect(txtQuantita, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (!m_entry || m_showing)
            return;
        m_entry->setQuantityText(text);
        txtTotale->setText(m_entry->totalText());
    });
    connect(cmbUnitaDiMisura, &QComboBox::currentIndexChanged, this, [this] {
        const int key = fnSelectedItemData(cmbUnitaDiMisura);
        txtIDUnitaDiMisura->setText(QString::number(key));
        if (m_entry && !m_showing)
            m_entry->setUnitKey(key);
    });
    connect(cmbAliquotaIVA, &QComboBox::currentIndexChanged, this, [this] {
        const int key = fnSelectedItemData(cmbAliquotaIVA);
        txtIDAliquotaIVA->setText(QString::number(key));
        if (m_entry && !m_showing)
            m_entry->setVatKey(key);
    });
    fnLimitLength(txtNote, NoteLength);
    connect(txtNote, &QPlainTextEdit::textChanged, this, [this] {
        if (m_entry && !m_showing)
            m_entry->setNotes(txtNote->toPlainText());
    });
    connect(cmbClasse, &QComboBox::activated, this, &frmRiga::filterByClass);
    connect(grdMain, &QAbstractItemView::clicked, this, &frmRiga::chooseRow);
    connect(grdMain, &QAbstractItemView::activated, this, &frmRiga::chooseRow);
    connect(cmdSlega, &QAbstractButton::clicked, this, [this] {
        if (!m_entry)
            return;
        m_entry->unlink();
        showEntry();
        txtDescrizione->setFocus();
    });
}

frmRiga::~frmRiga() = default;

void frmRiga::fnInit(const QVariant &)
{
    fnApplyLanguage(AppSettings.LanguageFile);
    fnLoadGraphics(AppSettings.ThemeFolder);
    setIconFile(QStringLiteral("gifVociDiListino.gif"));
    setHelpPage(QStringLiteral("riga.html"));
    centreOnScreen();

    m_db = archive::openArchive().connection;
    m_entry.reset();
    m_lookup.reset();
    if (m_db) {
        m_lookup = std::make_unique<pricelist::ItemLookup>(*m_db);
        m_entry = std::make_unique<LineEntry>(*m_lookup);
    }
    if (fnSetRecordSource(dcClassi, pricelist::classesSource()))
        fnFillComboFromRows(cmbClasse, dcClassi, QStringLiteral("IDClasse"), QStringLiteral("sDescrizione"));
    if (fnSetRecordSource(dcAliquoteIVA, pricelist::vatRatesSource()))
        fnFillComboFromRows(cmbAliquotaIVA, dcAliquoteIVA, QStringLiteral("IDAliquotaIVA"), QStringLiteral("dPercentuale"));
    if (m_db)
        fnSetItemTexts(cmbAliquotaIVA, vatrates::labels(vatrates::readAll(*m_db)));
    if (fnSetRecordSource(dcUnitaDiMisura, pricelist::unitsSource()))
        fnFillComboFromRows(cmbUnitaDiMisura, dcUnitaDiMisura, QStringLiteral("IDUnitaDiMisura"), QStringLiteral("sAbbreviazione"));
    cmbClasse->setCurrentIndex(cmbClasse->count() > 0 ? 0 : -1);
    filterByClass();

    if (m_entry) {
        m_entry->start(m_row);
        // With an empty price list only a free line can be made.
        if (m_row.rowKey.isEmpty() && dcVoci.recordCount() == 0)
            m_entry->unlink();
    }
    showEntry();
}

void frmRiga::fnApplyLanguage(const QString &languageFile)
{
    DialogForm::fnApplyLanguage(languageFile);
    const core::LanguageSection lang(objectName(), languageFile);
    m_codes->applyTexts(lang);
    lblClasse->setText(lang.text("Classe", "Classe"));
    lblPrezzo->setText(lang.text("Prezzo", "Prezzo"));
    lblQuantita->setText(lang.text("Quantita", "Q.tà"));
    lblTotale->setText(lang.text("Totale", "Totale"));
    lblAliquotaIVA->setText(lang.text("Aliquota IVA", "Aliquota I.V.A."));
    lblDescrizione->setText(lang.text("Descrizione", "Descrizione"));
    lblUnitaDiMisura->setText(lang.text("Unita di Misura", "Unità di Misura"));
    lblNote->setText(lang.text("Note", "Note"));
    lblSubLista->setText(lang.text("Sub Lista", "Lista"));
    cmdSlega->setText(lang.text("Slega", "Slega"));
    m_itemsModel->setColumns({QStringLiteral("IDVoceDiListino"), QStringLiteral("sCodiceInterno"), QStringLiteral("sDescrizione"),
                              QStringLiteral("dPrezzo")},
                             {m_codes->keyLabel()->text(), lang.text("Codice Interno", "Codice Interno"), lblDescrizione->text(),
                              lblPrezzo->text()});
}

// Copies the whole entry into the widgets, and is called after each step in which the entry may
// have changed by itself. m_showing must be false again on every way out, or later typing would be
// ignored.
void frmRiga::showEntry()
{
    m_showing = true;
    // Without an archive there is no entry to edit or confirm, so OK is disabled too and the
    // dialog can only be cancelled.
    if (!m_entry) {
        for (QLineEdit *f : {txtCodice, txtCodiceInterno, txtCodiceABarre, txtDescrizione, txtPrezzo, txtQuantita})
            f->setEnabled(false);
        cmdSlega->setEnabled(false);
        cmdOK->setEnabled(false);
        m_showing = false;
        return;
    }
    const LineEntry &e = *m_entry;
    const bool free = e.link() == LineEntry::Link::Free;
    // Three cases: a line linked to item 42 shows "42", a free line "0", and a line not yet linked
    // either way stays empty.
    txtID->setText(e.link() == LineEntry::Link::Item ? QString::number(e.itemKey()) : free ? QStringLiteral("0") : QString());
    txtCodice->setText(e.codeText());
    txtCodiceInterno->setText(e.internalCode());
    txtCodiceABarre->setText(e.barcode());
    txtDescrizione->setText(e.description());
    txtPrezzo->setText(e.priceText());
    txtQuantita->setText(e.quantityText());
    txtTotale->setText(e.totalText());
    // A key that is not in the combo gives a negative index, and max turns it into the first row.
    // The entry keeps its own key all the same, because m_showing holds the handler back.
    cmbUnitaDiMisura->setCurrentIndex(std::max(0, fnIndexOfItemData(cmbUnitaDiMisura, e.unitKey())));
    cmbAliquotaIVA->setCurrentIndex(std::max(0, fnIndexOfItemData(cmbAliquotaIVA, e.vatKey())));
    // Set after the combos, whose handlers have just written the key of the row shown into these
    // hidden fields. With unit key 7 missing from the combo, the field would otherwise hold the
    // first row's key instead of 7.
    txtIDUnitaDiMisura->setText(QString::number(e.unitKey()));
    txtIDAliquotaIVA->setText(QString::number(e.vatKey()));
    // setPlainText resets the cursor and the undo history, so notes that have not changed are left
    // alone.
    if (txtNote->toPlainText() != e.notes())
        txtNote->setPlainText(e.notes());
    txtDescrizione->setEnabled(e.descriptionEnabled());
    for (QLineEdit *f : {txtCodice, txtCodiceInterno, txtCodiceABarre})
        f->setEnabled(e.codesEnabled());
    cmdSlega->setEnabled(e.unlinkEnabled());
    m_showing = false;
}

void frmRiga::filterByClass()
{
    const int classKey = fnSelectedItemData(cmbClasse);
    txtIDClasse->setText(classKey > 0 ? QString::number(classKey) : QString());
    fnSetRecordSource(dcVoci, pricelist::itemsSource(classKey, pricelist::ListOrder::ByKey));
    grdMain->resizeColumnsToContents();
    grdMain->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
}

// Reads the key from dcVoci by row number, so it does not matter which column was clicked. The row
// is checked against the current record count before it is used.
void frmRiga::chooseRow(const QModelIndex &index)
{
    if (!m_entry || !index.isValid() || index.row() >= dcVoci.recordCount())
        return;
    m_entry->chooseItem(dcVoci.rowValue(index.row(), QStringLiteral("IDVoceDiListino")).toInt());
    showEntry();
}

// Gives the widget to focus after a refusal. Description shares the final return, so the result is
// never null.
QWidget *frmRiga::fieldOf(LineEntry::Field field) const
{
    switch (field) {
    case LineEntry::Field::Code:
        return txtCodice;
    case LineEntry::Field::InternalCode:
        return txtCodiceInterno;
    case LineEntry::Field::Barcode:
        return txtCodiceABarre;
    case LineEntry::Field::Price:
        return txtPrezzo;
    case LineEntry::Field::Quantity:
        return txtQuantita;
    case LineEntry::Field::Description:
        break;
    }
    return txtDescrizione;
}

QLabel *frmRiga::labelOf(LineEntry::Field field) const
{
    switch (field) {
    case LineEntry::Field::Code:
        return m_codes->label(ItemLookupPanel::Code::Key);
    case LineEntry::Field::InternalCode:
        return m_codes->label(ItemLookupPanel::Code::InternalCode);
    case LineEntry::Field::Barcode:
        return m_codes->label(ItemLookupPanel::Code::Barcode);
    case LineEntry::Field::Price:
        return lblPrezzo;
    case LineEntry::Field::Quantity:
        return lblQuantita;
    case LineEntry::Field::Description:
        break;
    }
    return lblDescrizione;
}

void frmRiga::onOk()
{
    if (!m_entry)
        return;
    LineEntry::Refusal refusal;
    const std::optional<LineValues> line = m_entry->confirm(&refusal);
    showEntry(); // the look-up OK ran and the trimmed texts
    if (!line) {
        fnMessage(refusal.messageKey, labelOf(refusal.field)->text(), this);
        QWidget *f = fieldOf(refusal.field);
        (f->isEnabled() ? f : static_cast<QWidget *>(cmdSlega))->setFocus();
        return;
    }
    auto *receiver = dynamic_cast<LineReceiver *>(prForm.data());
    if (receiver && !receiver->fnAddItem(*line))
        return; // the owner could not take it: the line stays in the dialog
    m_row = *line;
    accept();
}
