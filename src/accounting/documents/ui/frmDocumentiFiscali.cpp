#include "accounting/documents/ui/frmDocumentiFiscali.h"

#include "accounting/ui/DownPaymentRows.h"

#include "accounting/documents/CreditNote.h"
#include "accounting/documents/DocumentNumbering.h"
#include "accounting/documents/DocumentPrint.h"
#include "accounting/documents/DocumentTypeNames.h"
#include "accounting/documents/DocumentTypes.h"
#include "accounting/PaymentTypes.h"
#include "accounting/documents/ui/frmCercaDocumenti.h"
#include "archive/ArchiveHelpers.h"
#include "base/AppSettings.h"
#include "base/IniFile.h"
#include "base/Values.h"
#include "registry/people/PersonLookups.h"
#include "reports/driver/PrintCommand.h"
#include "reports/driver/PrintStaging.h"
#include "reports/driver/ReportDriver.h"
#include "core/Clock.h"
#include "core/LanguageSection.h"
#include "core/Messages.h"
#include "ui/MessageService.h"
#include "core/NotificationHub.h"
#include "ui/WindowManager.h"
#include "ui/forms/ImageButton.h"
#include "ui/frame/FieldGridLayout.h"
#include "ui/pickers/ListHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace accounting;

namespace {

// The columns of the lines list: the ten line values (0 the item key, hidden) and "Fatturato".
enum LineColumn { LItem, LCode, LDescription, LPrice, LQuantity, LTotal, LBarcode, LUnit, LVat, LNotes, LInvoiced, LineColumns };
// The columns of the down-payments list.

QString str(const char *text)
{
    return QString::fromUtf8(text);
}

QString amountText(double amount)
{
    return values::formatAmount(amount);
}

} // namespace

FormSpec frmDocumentiFiscali::spec()
{
    FormSpec f;
    f.name = QStringLiteral("frmDocumentiFiscali");
    f.table = QStringLiteral("tblDocumentiFiscali");
    f.title = QStringLiteral("Documenti Fiscali");
    f.iconFile = QStringLiteral("gifDocumentiFiscali.gif");
    f.helpPage = QStringLiteral("documenti_fiscali.html");
    f.reportFile = QStringLiteral("documenti_fiscali.lst");
    f.findByCode = true;
    f.hasGrid = false;
    // Storna beside Stampa: the credit note of the final document shown.
    f.buttons = RecordForm::wideButtons() + QStringList{QStringLiteral("Storna")} + RecordForm::narrowButtons();
    f.sections = {{QStringLiteral("picRighe"), QStringLiteral("Sub-Righe"), QStringLiteral("Righe")},
                  {QStringLiteral("picAcconti"), QStringLiteral("Sub-Acconti"), QStringLiteral("Acconti")}};
    auto line = [](const char *control, const char *field, const char *tag, int length, const char *key, const char *text) {
        return FieldSpec::line(str(control), str(field), str(tag), length, str(key), str(text));
    };
    f.fields = {
        FieldSpec::key(QStringLiteral("IDDocumentoFiscale")).hidden(),
        FieldSpec::combo(QStringLiteral("cmbTipoDocumento"), QStringLiteral("IDTipoDocumento"), QStringLiteral("Tipo Documento"))
            .listFrom(documentTypesSource(), QStringLiteral("IDTipoDocumento"),
                      QStringLiteral("sDescrizione"))
            .at(0, 0),
        line("txtNumero", "lNumero", "Integer", 6, "Numero", "Numero").centred().actionButton(QStringLiteral("Numero")).at(0, 1),
        line("txtData", "dtData", "Date", 10, "Data", "Data").centred().dateButton(QStringLiteral("Data")).at(0, 2),
        FieldSpec::combo(QStringLiteral("cmbIntestatario"), QStringLiteral("IDIntestatario"), QStringLiteral("Intestatario"))
            .actionButton(QStringLiteral("Intestatario")).at(1, 0, 1, 2),
        FieldSpec::combo(QStringLiteral("cmbTipoPagamento"), QStringLiteral("IDTipoPagamento"), QStringLiteral("Tipo Pagamento"))
            .listFrom(paymentTypesSource(), QStringLiteral("IDTipoPagamento"),
                      QStringLiteral("sDescrizione"))
            .at(1, 2),
        line("txtTotaleRighe", "dTotaleRighe", "Currency", 12, "Totale Righe", "Totale Righe").displayOnly().fixedDecimals(2).at(3, 0),
        line("txtTotaleIVA", "dTotaleIVA", "Currency", 12, "Totale IVA", "Totale I.V.A.").displayOnly().fixedDecimals(2).at(3, 1),
        line("txtAcconti", "dAcconti", "Currency", 12, "Acconti", "Acconti").displayOnly().fixedDecimals(2).at(3, 2),
        line("txtSconto", "dSconto", "Currency", values::AmountLength, "Sconto", "Sconto").at(4, 0),
        line("txtBollo", "dBollo", "Currency", values::AmountLength, "Bollo", "Bollo").at(4, 1),
        line("txtImportoDovuto", "dImportoDovuto", "Currency", 12, "Importo Dovuto", "Importo Dovuto").displayOnly()
            .fixedDecimals(2).bold().at(4, 2),
        FieldSpec::check(QStringLiteral("chkPerAcconto"), QStringLiteral("bPerAcconto"), QStringLiteral("per Acconto"),
                         QStringLiteral("per Acconto")).at(5, 0),
        FieldSpec::check(QStringLiteral("chkDefinitivo"), QStringLiteral("bDefinitivo"), QStringLiteral("Definitivo"),
                         QStringLiteral("Definitivo")).at(5, 1),
        // The collaborator the document's money goes to (the statistics per collaborator).
        FieldSpec::combo(QStringLiteral("cmbCollaboratore"), QStringLiteral("IDCollaboratore"), QStringLiteral("Collaboratore"))
            .listFrom(registry::personNamesSource(4),
                      QStringLiteral("IDAnagrafica"), QStringLiteral("sCognomeRS&sNome"))
            .at(5, 2),
    };
    return f;
}

frmDocumentiFiscali::frmDocumentiFiscali(QWidget *parent)
    : RecordForm(spec(), parent)
{
    // The address block under the holder, read-only: it follows the holder in every state.
    txtIndirizzo = new QPlainTextEdit(this);
    txtIndirizzo->setObjectName(QStringLiteral("txtIndirizzo"));
    txtIndirizzo->setReadOnly(true);
    txtIndirizzo->setTabChangesFocus(true);
    txtIndirizzo->setFixedHeight(txtIndirizzo->fontMetrics().lineSpacing() * 3 + 12);
    fieldLayout()->addWidget(txtIndirizzo, 2, 1, 1, 3); // below the holder, under its combo and the number
    // On a narrow screen the pairs go in fewer columns.
    ui::FieldGridLayout::wrap(fieldLayout());
    for (const char *name : {"txtImportoDovuto"})
        if (QWidget *w = fieldControl(str(name)))
            w->setStyleSheet(QStringLiteral("QLineEdit { color: white; background: grey; }"));
    buildLists();

    connect(combo("cmbTipoDocumento"), &QComboBox::activated, this, [this] { onTypeChosen(); });
    connect(combo("cmbIntestatario"), &QComboBox::activated, this, [this] { onHolderChosen(); });
    connect(check("chkPerAcconto"), &QCheckBox::clicked, this, [this] { onPerAccontoToggled(); });
    // Typed first, so the totals that follow keep what was typed.
    if (auto *stampDuty = qobject_cast<QLineEdit *>(fieldControl(QStringLiteral("txtBollo"))))
        connect(stampDuty, &QLineEdit::textEdited, this, [this] { m_stampDutyTyped = true; });
    for (const char *name : {"txtSconto", "txtBollo"})
        if (auto *edit = qobject_cast<QLineEdit *>(fieldControl(str(name))))
            connect(edit, &QLineEdit::textEdited, this, [this] {
                if (Operation() != 0)
                    fnCalculateTotals();
            });
    // Ctrl+Shift+1 and 2 choose the sections through the framework's section shortcuts.
}

frmDocumentiFiscali::~frmDocumentiFiscali() = default;

const QList<DownPaymentValues> &frmDocumentiFiscali::downPayments() const
{
    return m_downPayments->values();
}

QComboBox *frmDocumentiFiscali::combo(const char *name) const
{
    return qobject_cast<QComboBox *>(fieldControl(str(name)));
}

QCheckBox *frmDocumentiFiscali::check(const char *name) const
{
    return qobject_cast<QCheckBox *>(fieldControl(str(name)));
}

QString frmDocumentiFiscali::fieldText(const char *control) const
{
    auto *edit = qobject_cast<QLineEdit *>(fieldControl(str(control)));
    return edit ? edit->text() : QString();
}

void frmDocumentiFiscali::setFieldText(const char *control, const QString &text)
{
    if (auto *edit = qobject_cast<QLineEdit *>(fieldControl(str(control))))
        edit->setText(text);
}

qint32 frmDocumentiFiscali::chosenType() const
{
    return combo("cmbTipoDocumento")->currentData().toInt();
}

qint32 frmDocumentiFiscali::chosenHolder() const
{
    return combo("cmbIntestatario")->currentData().toInt();
}

bool frmDocumentiFiscali::perAcconto() const
{
    return check("chkPerAcconto")->isChecked();
}

bool frmDocumentiFiscali::isFinal() const
{
    return dcMain.hasCurrent() && dcMain.value(QStringLiteral("bDefinitivo")).toBool();
}

qint32 frmDocumentiFiscali::shownKey() const
{
    return dcMain.hasCurrent() && dcMain.editMode() != DataSource::EditMode::Adding
               ? dcMain.value(QStringLiteral("IDDocumentoFiscale")).toInt()
               : 0;
}

void frmDocumentiFiscali::buildLists()
{
    {
        QWidget *panel = sectionPanel(SectionLines);
        auto *column = static_cast<QVBoxLayout *>(panel->layout());
        auto *list = new forms::ChildRowPanel(QStringLiteral("lvwMain"), QString(), forms::ChildRowPanel::Placement::Row,
                                              LineColumns, panel);
        lblSubRighe = addLabel(QStringLiteral("lblSubRighe"), QStringLiteral("Sub-Righe"), QStringLiteral("Righe"));
        lblSubRighe->setStyleSheet(QStringLiteral("QLabel { color: white; background: grey; padding: 2px; }"));
        list->head()->insertWidget(0, lblSubRighe, 1);
        imgBtnMacroPRE = new ImageButton(QStringLiteral("MacroPRE"), ImageButton::Size::Small, list, QStringLiteral("Macro"));
        list->head()->addWidget(imgBtnMacroPRE);
        column->insertWidget(column->count() - 1, list, 1);
        lvwMain = list->view();
        imgBtnInserisci = list->addButton();
        imgBtnProprieta = list->editButton();
        imgBtnRimuovi = list->removeButton();
        for (int c : {LPrice, LQuantity, LTotal})
            list->setColumnAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
        forms::ChildColumns<DocumentLine> columns;
        // The lines are written by DocumentSave: the copy gives their row keys only.
        columns.key = [](const DocumentLine &) { return 0; };
        columns.rowKey = [](DocumentLine &l) -> QString & { return l.values.rowKey; };
        columns.values = [](const DocumentLine &) { return QVariantList(); };
        m_lines = std::make_unique<forms::ChildRowList<DocumentLine>>(list, columns);
        m_lines->cells = [](const DocumentLine &l) {
            const LineValues &v = l.values;
            return QStringList{QString::number(v.itemKey), v.internalCode, v.description, amountText(v.price),
                               values::formatNumber(v.quantity), amountText(v.total), v.barcode, QString::number(v.unitKey),
                               QString::number(v.vatKey), v.notes};
        };
        m_lines->editor = [](QWidget *parent, const DocumentLine &l) -> std::optional<DocumentLine> {
            const QVariant line = WindowManager::instance().fnOpenDialog(QStringLiteral("frmRiga"), parent, QVariant::fromValue(l.values));
            if (!line.isValid())
                return std::nullopt;
            DocumentLine changed = l; // the row keeps the treatment it bills
            changed.values = line.value<LineValues>();
            return changed;
        };
        m_lines->changed = [this] { fnSetButtons(); };
        m_lines->edited = [this] { fnCalculateTotals(); };
    }
    {
        QWidget *panel = sectionPanel(SectionDownPayments);
        auto *column = static_cast<QVBoxLayout *>(panel->layout());
        auto *list = new forms::ChildRowPanel(QStringLiteral("lvwAcconti"), QStringLiteral("ACC"),
                                              forms::ChildRowPanel::Placement::Row, accounting::DownPaymentRows::ColumnCount, panel);
        lblSubAcconti = addLabel(QStringLiteral("lblSubAcconti"), QStringLiteral("Sub-Acconti"), QStringLiteral("Acconti"));
        lblSubAcconti->setStyleSheet(QStringLiteral("QLabel { color: white; background: grey; padding: 2px; }"));
        list->head()->insertWidget(0, lblSubAcconti, 1);
        column->insertWidget(column->count() - 1, list, 1);
        lvwAcconti = list->view();
        imgBtnInserisciACC = list->addButton();
        imgBtnProprietaACC = list->editButton();
        imgBtnRimuoviACC = list->removeButton();
        m_downPayments = std::make_unique<accounting::DownPaymentRows>(list);
        m_downPayments->changed = [this] { fnSetButtons(); };
        m_downPayments->edited = [this] { fnCalculateTotals(); };
    }
    for (int c : {LItem, LBarcode, LUnit, LVat, LNotes, LInvoiced})
        lvwMain->setColumnHidden(c, true);
    // Widths in characters of the twips the lists were drawn with (1250 twips, about 11 characters).
    const int ch = fontMetrics().averageCharWidth();
    for (const auto &[c, w] : {std::pair{LCode, 11}, {LDescription, 32}, {LPrice, 11}, {LQuantity, 6}, {LTotal, 11}})
        lvwMain->setColumnWidth(c, w * ch + 12);
    using DownPaymentColumn = accounting::DownPaymentRows::Column;
    for (const auto &[c, w] : {std::pair{DownPaymentColumn::Date, 11}, {DownPaymentColumn::Type, 18}, {DownPaymentColumn::Amount, 11},
                               {DownPaymentColumn::Description, 28}})
        lvwAcconti->setColumnWidth(c, w * ch + 12);

    connect(imgBtnMacroPRE, &QAbstractButton::clicked, this, [this] { fnMacro(); });
    connect(m_lines->panel(), &forms::ChildRowPanel::currentChanged, this, [this] { fnSetButtons(); });
    connect(m_downPayments->panel(), &forms::ChildRowPanel::currentChanged, this, [this] { fnSetButtons(); });
}

void frmDocumentiFiscali::fnInit(const QVariant &argument)
{
    fnSetRecordSource(dcAnagrafiche, holderNamesSource(),
                      QStringLiteral("[sCognomeRS], [sNome], [IDAnagrafica]"));
    fillHolders();
    if (dcAnagrafiche.connection()) {
        m_rates = readVatRates(*dcAnagrafiche.connection());
        m_downPayments->setPaymentTypes(paymentTypeNames(*dcAnagrafiche.connection()));
    }
    RecordForm::fnInit(argument);
    fnShowSection(SectionLines);
}

void frmDocumentiFiscali::fillHolders()
{
    m_busy = true;
    // From the people as last read (the opening and a look-up read them): read once, not again here.
    fnFillComboFromRows(combo("cmbIntestatario"), dcAnagrafiche, QStringLiteral("IDAnagrafica"), QStringLiteral("sCognomeRS&sNome"));
    m_busy = false;
}

void frmDocumentiFiscali::languageApplied(const core::LanguageSection &lang)
{
    lvwMain->setHeaderLabels({QString(), lang.text("Codice Interno", "Codice Interno"), lang.text("Descrizione", "Descrizione"),
                              lang.text("Prezzo Unitario", "Prezzo"), lang.text("Quantita", "Q.tà"), lang.text("Totale Riga", "Totale"),
                              lang.text("Codice a Barre", "Codice a Barre"), lang.text("Unita di Misura", "Unità di Misura"),
                              lang.text("Aliquota IVA", "Aliquota I.V.A."), lang.text("Note", "Note"), lang.text("Fatturato", "Fatturato")});
    for (int c : {LPrice, LQuantity, LTotal})
        lvwMain->headerItem()->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    m_downPayments->setHeaderTexts(lang.text("Data", "Data"), lang.text("Tipo Pagamento", "Tipo Pagamento"), lang.text("Importo", "Importo"),
                                   lang.text("Descrizione", "Descrizione"), lang.text("Note", "Note"));
    m_saveTexts.unload = lang.text("Scarico", "Scarico");
    m_saveTexts.load = lang.text("Carico", "Carico");
    m_invoicedText = lang.text("Fatturato Altrove", "Fatturato da un altro documento");
    m_stampDutyLabel = labelText(QStringLiteral("Bollo"));
    m_saveTexts.stampDutyKey = m_stampDutyLabel;
    const QList<std::pair<ImageButton *, const char *>> tips{{imgBtnInserisci, "Inserisci"},   {imgBtnProprieta, "Proprieta"},
                                                             {imgBtnRimuovi, "Rimuovi"},       {imgBtnMacroPRE, "Macro"},
                                                             {imgBtnInserisciACC, "Inserisci"}, {imgBtnProprietaACC, "Proprieta"},
                                                             {imgBtnRimuoviACC, "Rimuovi"}};
    for (const auto &[b, key] : tips)
        b->setToolTip(fnButtonText(str(key)));
    auto tip = [this](const char *button, const char *label, const char *action) {
        if (auto *b = findChild<ImageButton *>(str(button)))
            b->setToolTip(labelText(str(label)) + QLatin1String(" [") + fnButtonText(str(action)) + QLatin1Char(']'));
    };
    tip("imgBtnNumero", "Numero", "Cerca");
    tip("imgBtnData", "Data", "Seleziona");
    tip("imgBtnIntestatario", "Intestatario", "Nuovo");
}

QWidget *frmDocumentiFiscali::firstField() const
{
    return fieldControl(QStringLiteral("cmbTipoDocumento"));
}

// ---- showing a document ------------------------------------------------------------------------

void frmDocumentiFiscali::currentRowShown()
{
    if (!lvwMain)
        return; // still building
    if (dcMain.editMode() == DataSource::EditMode::Adding) {
        // Nuovo: today's date, the type and payment type shown before, the number proposed, the
        // remembered stamp duty, no holder, empty lists.
        m_busy = true;
        for (const auto &[name, key] : {std::pair{"cmbTipoDocumento", m_lastType}, std::pair{"cmbTipoPagamento", m_lastPayment}})
            combo(name)->setCurrentIndex(qMax(0, fnIndexOfItemData(combo(name), key)));
        m_lines->load({});
        m_downPayments->load({});
        fnSetButtons();
        setFieldText("txtData", values::formatDate(core::Clock::today()));
        check("chkPerAcconto")->setChecked(false);
        check("chkDefinitivo")->setChecked(false);
        combo("cmbIntestatario")->setCurrentIndex(0);
        setFieldText("txtSconto", QStringLiteral("0"));
        // The amount last saved (the law's while none was), proposed when the type and lines call for it.
        m_stampDutyTyped = false;
        m_stampDutyAmount = toCents(values::parseNumber(fnReadIni(QLatin1String(numbering::Section), m_stampDutyLabel,
                                                                  QString::fromLatin1(StampDutyAmountDefault), AppSettings.IniFile)));
        setFieldText("txtBollo", QStringLiteral("0"));
        m_busy = false;
        onTypeChosen();
        showAddress();
        fnCalculateTotals();
        return;
    }
    if (Operation() != 0)
        return; // the working copies stay as edited
    // Nuovo starts with the type and payment type shown here.
    m_lastType = chosenType();
    m_lastPayment = combo("cmbTipoPagamento")->currentData().toInt();
    fnListItems(shownKey());
    showAddress();
    onTypeChosen();
}

void frmDocumentiFiscali::fnListItems(qint32 document)
{
    QList<DocumentLine> lines;
    QList<DownPaymentValues> downPayments;
    if (document > 0 && dcMain.connection()) {
        lines = readDocumentLines(*dcMain.connection(), document);
        downPayments = readDocumentDownPayments(*dcMain.connection(), document);
    }
    m_lines->load(lines);
    m_downPayments->load(downPayments);
    fnSetButtons();
}

void frmDocumentiFiscali::fnListPrestazioni(qint32 holder)
{
    m_lines->load(!perAcconto() && dcMain.connection() ? readOpenTreatments(*dcMain.connection(), holder) : QList<DocumentLine>());
}

void frmDocumentiFiscali::fnListAcconti(qint32 holder)
{
    QList<DownPaymentValues> list;
    if (Connection *c = dcMain.connection().get()) {
        // A saved document in edit lists again the down payments it deducts, before the holder's open ones,
        // so ticking and clearing "per Acconto" gives them back instead of dropping them.
        if (Operation() == 2 && !perAcconto())
            list = readDocumentDownPayments(*c, shownKey());
        for (const DownPaymentValues &p : readOpenDownPayments(*c, holder, perAcconto()))
            if (std::none_of(list.cbegin(), list.cend(), [&p](const DownPaymentValues &q) { return q.key == p.key; }))
                list << p;
    }
    m_downPayments->load(list);
    fnSetButtons();
}

void frmDocumentiFiscali::proposeCollaborator()
{
    Connection *c = dcMain.connection().get();
    QComboBox *collaborators = combo("cmbCollaboratore");
    if (!c || !collaborators)
        return;
    const QDate day = values::parseDate(fieldText("txtData"));
    const qint32 proposed = proposedCollaborator(*c, chosenHolder(), day.isValid() ? day : core::Clock::today());
    collaborators->setCurrentIndex(qMax(0, fnIndexOfItemData(collaborators, proposed)));
}

void frmDocumentiFiscali::showAddress()
{
    const qint32 holder = Operation() != 0 ? chosenHolder()
                          : dcMain.hasCurrent() ? dcMain.value(QStringLiteral("IDIntestatario")).toInt()
                                                : 0;
    txtIndirizzo->setPlainText(holder > 0 && dcMain.connection() ? holderAddress(*dcMain.connection(), holder) : QString());
}

// ---- choosing type, holder, "per Acconto" -------------------------------------------------------

void frmDocumentiFiscali::onTypeChosen()
{
    const qint32 type = chosenType();
    if (Operation() == 1 && !m_busy) {
        const QString name = combo("cmbTipoDocumento")->currentText();
        const QDate date = values::parseDate(fieldText("txtData"));
        const int year = (date.isValid() ? date : core::Clock::today()).year();
        setFieldText("txtNumero", type > 0 && dcMain.connection()
                                      ? QString::number(numbering::proposedNumber(*dcMain.connection(), type, name, year,
                                                                                  AppSettings.IniFile))
                                      : QString());
    }
    if (Operation() == 1 && !m_busy)
        fnCalculateTotals(); // the stamp duty follows the type
    const bool allowed = doctype::allowsDownPaymentDocument(type);
    QCheckBox *box = check("chkPerAcconto");
    box->setVisible(allowed);
    if (QLabel *label = fieldLabel(QStringLiteral("chkPerAcconto")))
        label->setVisible(allowed);
    if (!allowed && box->isChecked() && Operation() != 0) {
        box->setChecked(false);
        onPerAccontoToggled();
    }
    QFont font = box->font();
    font.setBold(box->isChecked());
    box->setFont(font);
}

void frmDocumentiFiscali::onHolderChosen()
{
    if (Operation() == 0 || m_busy)
        return;
    if (chosenType() <= 0) {
        // The holder waits for the type: the choice is undone.
        m_busy = true;
        const qint32 before = dcMain.value(QStringLiteral("IDIntestatario")).toInt();
        combo("cmbIntestatario")->setCurrentIndex(qMax(0, fnIndexOfItemData(combo("cmbIntestatario"), before)));
        m_busy = false;
        fnMessage(QString::fromLatin1(msg::CampoOmesso), labelText(QStringLiteral("Tipo Documento")), this);
        return;
    }
    dcMain.setValue(QStringLiteral("IDIntestatario"), chosenHolder());
    if (Operation() == 1 && doctype::isSale(chosenType())) {
        fnListPrestazioni(chosenHolder());
        fnListAcconti(chosenHolder());
    }
    if (Operation() == 1)
        proposeCollaborator();
    showAddress();
    fnCalculateTotals();
}

void frmDocumentiFiscali::onPerAccontoToggled()
{
    QCheckBox *box = check("chkPerAcconto");
    if (Operation() != 0) {
        if (box->isChecked() && !m_lines->rows().isEmpty()) {
            if (fnMessage(QString::fromLatin1(msg::EliminaRighe), windowTitle(), this) != 6) {
                box->setChecked(false);
                fnSetButtons();
                return;
            }
            m_lines->load({});
        }
        fnListAcconti(chosenHolder());
    }
    QFont font = box->font();
    font.setBold(box->isChecked());
    box->setFont(font);
    fnSetButtons();
    fnCalculateTotals();
}

void frmDocumentiFiscali::fnFindAnagrafica(const QString &field, const QVariant &value, bool exact)
{
    // The list again, so a person stored a moment ago is there.
    dcAnagrafiche.refresh();
    fillHolders();
    const qint32 found = dcMain.connection() ? registry::findPersonKey(*dcMain.connection(), field, value, exact) : 0;
    QComboBox *holders = combo("cmbIntestatario");
    m_busy = true;
    holders->setCurrentIndex(qMax(0, fnIndexOfItemData(holders, found)));
    m_busy = false;
    if (Operation() != 0)
        onHolderChosen();
    else
        showAddress();
}

// ---- lists --------------------------------------------------------------------------------------

bool frmDocumentiFiscali::fnAddItem(const LineValues &line)
{
    // A new line (empty row key), or the line with that row key, which keeps the treatment it bills.
    forms::ChildRows<DocumentLine> &rows = m_lines->rows();
    DocumentLine l{line, 0};
    if (const int row = rows.indexOf(line.rowKey); row >= 0)
        l.linkedTreatment = rows.at(row).linkedTreatment;
    if (!rows.take(l))
        return false;
    m_lines->fill();
    fnCalculateTotals();
    return true;
}

bool frmDocumentiFiscali::fnAddAcconto(const DownPaymentValues &downPayment)
{
    return m_downPayments->take(downPayment);
}

void frmDocumentiFiscali::fnInserisci()
{
    m_lines->addRow();
}

void frmDocumentiFiscali::fnProprieta()
{
    m_lines->editRow(m_lines->rows().rowOfVisible(m_lines->panel()->currentIndex()));
}

void frmDocumentiFiscali::fnRimuovi()
{
    m_lines->removeRow(m_lines->rows().rowOfVisible(m_lines->panel()->currentIndex()));
}

void frmDocumentiFiscali::fnMacro()
{
    if (Operation() == 0 || perAcconto())
        return;
    WindowManager::instance().fnOpenDialog(QStringLiteral("frmSelezioneMacro"), this);
}

void frmDocumentiFiscali::fnInserisciAcconto()
{
    m_downPayments->addRow();
}

void frmDocumentiFiscali::fnProprietaAcconto()
{
    m_downPayments->editRow(m_downPayments->rows().rowOfVisible(m_downPayments->panel()->currentIndex()));
}

void frmDocumentiFiscali::fnRimuoviAcconto()
{
    m_downPayments->removeRow(m_downPayments->rows().rowOfVisible(m_downPayments->panel()->currentIndex()));
}

// ---- totals -------------------------------------------------------------------------------------

void frmDocumentiFiscali::proposeStampDuty()
{
    if (Operation() != 1 || m_stampDutyTyped)
        return;
    const DocumentDraft d = draft();
    QList<TotalsLine> lines;
    if (d.forDownPayments) {
        for (const DownPaymentValues &p : d.downPayments)
            lines << TotalsLine{toCents(p.amount), 0};
    } else {
        for (const DocumentLine &l : d.lines)
            lines << TotalsLine{toCents(l.values.total), l.values.vatKey};
    }
    const Cents threshold = toCents(values::parseNumber(fnReadIni(QLatin1String(numbering::Section),
                                                                  QString::fromLatin1(StampDutyThresholdKey),
                                                                  QString::fromLatin1(StampDutyThresholdDefault),
                                                                  AppSettings.IniFile)));
    setFieldText("txtBollo", centsText(proposedStampDuty(d.type, lines, m_rates, threshold, m_stampDutyAmount)));
}

void frmDocumentiFiscali::fnCalculateTotals()
{
    proposeStampDuty();
    DocumentDraft d = draft();
    const DocumentTotals t = DocumentSave::totalsOf(d, m_rates);
    setFieldText("txtTotaleRighe", centsText(t.lines));
    setFieldText("txtTotaleIVA", centsText(t.vat));
    setFieldText("txtAcconti", centsText(t.downPayments));
    if (d.forDownPayments || toCents(values::parseNumber(fieldText("txtSconto"))) == 0) {
        auto *discount = qobject_cast<QLineEdit *>(fieldControl(QStringLiteral("txtSconto")));
        if (discount && !discount->hasFocus())
            discount->setText(QStringLiteral("0"));
    }
    setFieldText("txtImportoDovuto", centsText(t.due));
}

DocumentDraft frmDocumentiFiscali::draft() const
{
    DocumentDraft d;
    d.isNew = Operation() == 1;
    d.key = d.isNew ? 0 : dcMain.value(QStringLiteral("IDDocumentoFiscale")).toInt();
    d.type = chosenType();
    d.typeName = d.type > 0 ? combo("cmbTipoDocumento")->currentText() : QString();
    d.number = fieldText("txtNumero").trimmed().toInt();
    d.date = values::parseDate(fieldText("txtData"));
    d.holder = chosenHolder();
    d.paymentType = combo("cmbTipoPagamento")->currentData().toInt();
    d.forDownPayments = perAcconto() && doctype::allowsDownPaymentDocument(d.type);
    d.discount = d.forDownPayments ? 0 : toCents(values::parseNumber(fieldText("txtSconto")));
    d.stampDuty = toCents(values::parseNumber(fieldText("txtBollo")));
    d.final = check("chkDefinitivo")->isChecked() || d.forDownPayments;
    d.lines = m_lines->rows().entries();
    d.downPayments = m_downPayments->values();
    if (QComboBox *collaborators = combo("cmbCollaboratore"))
        d.collaborator = collaborators->currentData().toInt();
    d.reversed = d.type != doctype::CreditNote ? 0
                 : d.isNew                      ? m_reversing
                                                : dcMain.value(QStringLiteral("IDDocumentoStornato")).toInt();
    return d;
}

// ---- states -------------------------------------------------------------------------------------

void frmDocumentiFiscali::fnSetButtons()
{
    RecordForm::fnSetButtons();
    if (!imgBtnInserisci)
        return;
    const bool browse = Operation() == 0;
    if (browse && isFinal())
        setButtonState(QStringLiteral("Modifica"), false);
    setButtonState(QStringLiteral("Storna"), browse && canReverseShown());
    const bool acconto = perAcconto();
    const bool lines = lvwMain->topLevelItemCount() > 0 && lvwMain->currentItem();
    const bool downPayments = lvwAcconti->topLevelItemCount() > 0 && lvwAcconti->currentItem();
    m_lines->setEditable(!browse && !acconto);
    imgBtnMacroPRE->setEnabled(!browse && !acconto);
    imgBtnProprieta->setEnabled(!browse && !acconto && lines);
    imgBtnRimuovi->setEnabled(!browse && !acconto && lines);
    m_downPayments->setEditable(!browse);
    imgBtnProprietaACC->setEnabled(!browse && downPayments);
    imgBtnRimuoviACC->setEnabled(!browse && downPayments);
    if (auto *b = findChild<ImageButton *>(QStringLiteral("imgBtnNumero")))
        b->setEnabled(browse && hasCurrentRecord());
    if (auto *b = findChild<ImageButton *>(QStringLiteral("imgBtnID")))
        b->setEnabled(browse && hasCurrentRecord());
}

void frmDocumentiFiscali::fnLockFields()
{
    RecordForm::fnLockFields();
    if (!lvwMain)
        return;
    const int op = Operation();
    // Type and number are chosen once, for a new document.
    combo("cmbTipoDocumento")->setEnabled(op == 1);
    if (auto *number = qobject_cast<QLineEdit *>(fieldControl(QStringLiteral("txtNumero"))))
        number->setReadOnly(op != 1);
    if (op == 0) {
        m_definitivoAtStart = false;
        check("chkDefinitivo")->setEnabled(false);
        return;
    }
    m_definitivoAtStart = op == 2 && dcMain.value(QStringLiteral("bDefinitivo")).toBool();
    check("chkDefinitivo")->setEnabled(!m_definitivoAtStart);
    fnSetButtons();
}

// ---- Salva --------------------------------------------------------------------------------------

bool frmDocumentiFiscali::refuse(const char *message, const QString &detail, QWidget *focus)
{
    fnMessage(QString::fromLatin1(message), detail, this);
    if (focus)
        focus->setFocus();
    return false;
}

bool frmDocumentiFiscali::fnValidate()
{
    RecordForm::fnValidate(); // trims every field
    const DocumentDraft d = draft();
    const char *omitted = msg::CampoOmesso;
    if (d.type <= 0)
        return refuse(omitted, labelText(QStringLiteral("Tipo Documento")), combo("cmbTipoDocumento"));
    if (d.type == doctype::CreditNote && d.reversed <= 0)
        return refuse(msg::NotaDiCredito, d.typeName, combo("cmbTipoDocumento"));
    if (d.holder <= 0 && doctype::needsHolder(d.type))
        return refuse(omitted, labelText(QStringLiteral("Intestatario")), combo("cmbIntestatario"));
    if (d.paymentType <= 0)
        return refuse(omitted, labelText(QStringLiteral("Tipo Pagamento")), combo("cmbTipoPagamento"));
    if (d.number <= 0)
        return refuse(omitted, labelText(QStringLiteral("Numero")), fieldControl(QStringLiteral("txtNumero")));
    // The date gives the year of the number and the texts the save writes: it cannot be left out.
    if (fieldText("txtData").trimmed().isEmpty())
        return refuse(omitted, labelText(QStringLiteral("Data")), fieldControl(QStringLiteral("txtData")));
    if (!d.date.isValid())
        return refuse(msg::FormatoDati, labelText(QStringLiteral("Data")), fieldControl(QStringLiteral("txtData")));
    if (d.forDownPayments) {
        check("chkDefinitivo")->setChecked(true);
        if (m_downPayments->rows().isEmpty())
            return refuse(omitted, lblSubAcconti->text());
    } else if (m_lines->rows().isEmpty()) {
        return refuse(omitted, lblSubRighe->text());
    }
    // The typed amounts, limited in value as every amount field.
    for (const char *field : {"txtSconto", "txtBollo"}) {
        const QString text = fieldText(field).trimmed();
        bool ok = true;
        if (!text.isEmpty())
            values::parseAmount(text, &ok);
        if (!ok)
            return refuse(msg::FormatoDati, labelText(QString::fromLatin1(field + 3)), fieldControl(QString::fromLatin1(field)));
    }
    Connection *c = dcMain.connection().get();
    if (!c)
        return false;
    // Told before the questions; checked again under the save's write lock.
    if (d.isNew && numbering::isTaken(*c, d.type, d.number, d.date))
        return refuse(msg::DocumentoDuplicato, labelText(QStringLiteral("Numero")));
    return true;
}

bool frmDocumentiFiscali::asksSaveQuestion() const
{
    return !draft().final;
}

bool frmDocumentiFiscali::confirmSave(forms::RecordSave &save)
{
    Q_UNUSED(save);
    const DocumentDraft d = draft();
    return !d.final
           || fnConfirm(QString::fromLatin1(msg::DocumentoDefinitivo),
                        d.typeName + QLatin1Char(' ') + labelText(QStringLiteral("Numero")) + QLatin1Char(' ')
                            + QString::number(d.number),
                        this);
}

namespace {

// One Salva of a document: the document's save, made by checkBeforeWrite, finished by rowSaved after the
// commit, and why it was refused.
struct DocumentSaveStep
{
    std::unique_ptr<accounting::DocumentSave> save;
    bool invoicedElsewhere = false; // a line or down payment was billed meanwhile
    bool notReversible = false;     // a credit note's original changed meanwhile
};

} // namespace

forms::SaveOutcome frmDocumentiFiscali::checkBeforeWrite(forms::RecordSave &save, Connection &connection, qint32 key)
{
    DocumentSaveStep &step = save.windowState<DocumentSaveStep>();
    step.invoicedElsewhere = false;
    step.notReversible = false;
    step.save = std::make_unique<DocumentSave>(connection, AppSettings.IniFile, m_saveTexts);
    switch (step.save->prepare(draft(), key)) {
    case DocumentSave::Result::Saved:
        break;
    case DocumentSave::Result::Duplicate:
        return forms::SaveOutcome::Duplicate;
    case DocumentSave::Result::Changed:
        // Finalised or deleted on another workstation: the window shows what the archive holds.
        return forms::SaveOutcome::Changed;
    case DocumentSave::Result::NotReversible:
        step.notReversible = true;
        step.save.reset();
        return forms::SaveOutcome::Failed;
    case DocumentSave::Result::Invoiced:
    case DocumentSave::Result::Invalid:
    case DocumentSave::Result::Failed:
        step.save.reset();
        return forms::SaveOutcome::Failed;
    }
    // The document row as the save computed it: the totals from the lines, the flags it settles.
    const QVariantHash row = step.save->documentRow();
    for (auto it = row.cbegin(); it != row.cend(); ++it)
        dcMain.setValue(it.key(), it.value());
    return forms::SaveOutcome::Saved;
}

bool frmDocumentiFiscali::writeDetails(forms::RecordSave &save, Connection &connection, qint32 key)
{
    Q_UNUSED(connection); // the save was made on it by checkBeforeWrite
    DocumentSaveStep &step = save.windowState<DocumentSaveStep>();
    if (!step.save || step.save->key() != key)
        return false;
    const DocumentSave::Result result = step.save->writeDetails();
    // Billed on another workstation meanwhile: choosing the holder again lists what is still open.
    step.invoicedElsewhere = result == DocumentSave::Result::Invoiced;
    return result == DocumentSave::Result::Saved;
}

void frmDocumentiFiscali::rowSaved(forms::RecordSave &save, qint32 key)
{
    Q_UNUSED(key);
    DocumentSaveStep &step = save.windowState<DocumentSaveStep>();
    if (step.save)
        step.save->finish();
    step.save.reset();
    // What other workstations stored or deleted meanwhile, read by key instead of listing every document
    // again; the saved document stays shown.
    dcMain.mergeStored();
}

RecordForm::RefusalMessage frmDocumentiFiscali::messageForOutcome(const forms::RecordSave &save,
                                                                   forms::SaveOutcome outcome) const
{
    if (!save.saving())
        return {};
    const DocumentSaveStep *step = save.findWindowState<DocumentSaveStep>();
    const bool invoicedElsewhere = step && step->invoicedElsewhere;
    const bool notReversible = step && step->notReversible;
    if (outcome == forms::SaveOutcome::Duplicate)
        return {QString::fromLatin1(msg::DocumentoDuplicato), labelText(QStringLiteral("Numero"))};
    if (outcome == forms::SaveOutcome::Failed && invoicedElsewhere)
        return {QString::fromLatin1(msg::NonRiuscita), windowTitle() + QLatin1String(" - ") + m_invoicedText};
    if (outcome == forms::SaveOutcome::Failed && notReversible)
        return {QString::fromLatin1(msg::NonRiuscita), windowTitle() + QLatin1String(" - ") + m_notReversibleText};
    return {};
}

bool frmDocumentiFiscali::prepareDelete()
{
    // An issued document stays: it is corrected by a credit note.
    if (!isFinal())
        return true;
    fnMessage(QString::fromLatin1(msg::DocumentoEmesso),
              combo("cmbTipoDocumento")->currentText() + QLatin1Char(' ') + labelText(QStringLiteral("Numero")) + QLatin1Char(' ')
                  + fieldText("txtNumero"),
              this);
    return false;
}

bool frmDocumentiFiscali::deleteDetails(Connection &connection, qint32 key)
{
    return releaseDocumentChildren(connection, key);
}

bool frmDocumentiFiscali::prepareNew()
{
    m_reversing = 0;
    return true;
}

void frmDocumentiFiscali::onToolButton(const QString &name)
{
    if (name == QLatin1String("Storna"))
        fnStorna();
}

bool frmDocumentiFiscali::canReverseShown() const
{
    if (!isFinal() || !doctype::canBeReversed(dcMain.value(QStringLiteral("IDTipoDocumento")).toInt()))
        return false;
    Connection *c = dcMain.connection().get();
    QComboBox *types = combo("cmbTipoDocumento");
    return c && types && fnIndexOfItemData(types, doctype::CreditNote) >= 0
           && creditnote::check(*c, shownKey()) == creditnote::Refusal::None;
}

void frmDocumentiFiscali::fnStorna()
{
    if (Operation() != 0 || !canReverseShown())
        return;
    Connection &c = *dcMain.connection();
    const qint32 original = shownKey();
    QComboBox *types = combo("cmbTipoDocumento");
    const QString typeName = types->itemText(fnIndexOfItemData(types, doctype::CreditNote));
    const QDate today = core::Clock::today();
    const qint32 number = numbering::proposedNumber(c, doctype::CreditNote, typeName, today.year(), AppSettings.IniFile);
    const std::optional<DocumentDraft> note = creditnote::draftFor(c, original, today, number, typeName);
    if (!note)
        return;
    fnNuovo();
    if (Operation() != 1)
        return;
    m_reversing = original;
    m_busy = true;
    for (const auto &[name, key] : {std::pair{"cmbTipoDocumento", doctype::CreditNote}, std::pair{"cmbIntestatario", note->holder},
                                    std::pair{"cmbTipoPagamento", note->paymentType}, std::pair{"cmbCollaboratore", note->collaborator}})
        if (QComboBox *box = combo(name))
            box->setCurrentIndex(qMax(0, fnIndexOfItemData(box, key)));
    dcMain.setValue(QStringLiteral("IDTipoDocumento"), doctype::CreditNote);
    dcMain.setValue(QStringLiteral("IDIntestatario"), note->holder);
    setFieldText("txtNumero", QString::number(note->number));
    setFieldText("txtSconto", centsText(note->discount));
    setFieldText("txtBollo", centsText(note->stampDuty));
    m_lines->load(note->lines);
    m_downPayments->load({});
    m_busy = false;
    onTypeChosen();
    setFieldText("txtNumero", QString::number(note->number));
    showAddress();
    fnCalculateTotals();
    fnSetButtons();
}

// ---- buttons beside the fields, search, print ---------------------------------------------------

void frmDocumentiFiscali::fnFieldButton(const QString &name)
{
    if (name == QLatin1String("Numero")) {
        fnCercaDocumenti();
    } else if (name == QLatin1String("Intestatario") && Operation() != 0) {
        WindowManager::instance().fnOpenDialog(
            QStringLiteral("frmAnagraficheModal"), this,
            QVariantMap{{QStringLiteral("data"), QVariant::fromValue<QObject *>(&dcAnagrafiche)}});
    }
}

void frmDocumentiFiscali::fnCercaDocumenti()
{
    if (Operation() != 0)
        return;
    frmCercaDocumenti dialog(this);
    dialog.SourceForm = this;
    dialog.fnInit();
    dialog.exec();
}

void frmDocumentiFiscali::fnPrint(bool designer)
{
    if (!dcMain.hasCurrent() || (m_lines->rows().isEmpty() && m_downPayments->rows().isEmpty()) || !dcMain.connection())
        return;
    Connection &c = *dcMain.connection();
    const qint32 key = shownKey();
    const QString typeName = combo("cmbTipoDocumento")->currentText();
    reports::PrintCommand command(reports::fnDocumentReportFile(typeName), QString::fromLatin1(reports::printtable::VociDiListino),
                                  QStringLiteral("RIG"));
    command.setExtraTable(QString::fromLatin1(reports::printtable::DocumentiFiscali), QStringLiteral("DOC"));
    auto stored = [this](const char *field) { return toCents(dcMain.value(str(field)).toDouble()); };
    DocumentPrintData d;
    d.key = key;
    d.typeName = typeName;
    d.paymentTypeName = combo("cmbTipoPagamento")->currentText();
    d.holder = dcMain.value(QStringLiteral("IDIntestatario")).toInt();
    d.number = dcMain.value(QStringLiteral("lNumero"));
    d.date = dcMain.value(QStringLiteral("dtData"));
    d.net = stored("dTotaleRighe");
    d.vat = stored("dTotaleIVA");
    d.downPayments = stored("dAcconti");
    d.discount = stored("dSconto");
    d.stampDuty = stored("dBollo");
    d.due = stored("dImportoDovuto");
    d.forDownPayments = dcMain.value(QStringLiteral("bPerAcconto")).toBool();
    d.lines = m_lines->rows().entries();
    d.downPaymentCount = int(m_downPayments->values().size());
    DocumentPrintTexts texts;
    texts.perAccontoLabel = labelText(QStringLiteral("per Acconto"));
    texts.stampDutyWording = fnReadIni(QLatin1String(numbering::Section), QString::fromLatin1(StampDutyWordingKey),
                                       QString::fromLatin1(StampDutyWordingDefault), AppSettings.IniFile);
    const DocumentPrintRows rows = documentPrintRows(c, d, texts);
    reports::HeaderValues header;
    for (int i = 0; i < rows.headerTexts.size() && i < int(header.texts.size()); ++i)
        header.texts[i] = rows.headerTexts[i];
    if (!command.begin(header))
        return;
    command.setExtraRow(rows.document);
    for (const QVariantHash &line : rows.lines)
        command.addRow(line);
    fnCallFindRecord(key);
    command.run(designer ? Qt::ShiftModifier : Qt::NoModifier, this);
}
