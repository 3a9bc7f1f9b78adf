#include "registry/people/ui/frmAnagrafiche.h"

#include "recalls/RecallPlanRows.h"
#include "base/AppSettings.h"

#include "accounting/ui/DownPaymentRows.h"

#include "accounting/PaymentTypes.h"
#include "accounting/PersonDownPayments.h"
#include "archive/Archive.h"
#include "archive/ArchiveHelpers.h"
#include "base/Values.h"
#include "registry/people/PersonCascade.h"
#include "registry/people/PersonLookups.h"
#include "registry/people/PersonPrint.h"
#include "reports/driver/PrintCommand.h"
#include "reports/driver/PrintStaging.h"
#include "core/LanguageSection.h"
#include "core/Messages.h"
#include "ui/MessageService.h"
#include "core/NotificationHub.h"
#include "ui/WindowManager.h"
#include "ui/forms/ImageButton.h"
#include "ui/frame/FieldGridLayout.h"
#include "ui/pickers/ListHelpers.h"
#include "ui/pickers/frmCerca.h"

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

namespace {

enum Section { SectionAnagrafica = 0, SectionContabile = 1, SectionLista = 2 };

QString str(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

FormSpec frmAnagrafiche::spec()
{
    FormSpec f;
    f.name = QStringLiteral("frmAnagrafiche");
    f.table = QStringLiteral("tblAnagrafiche");
    f.title = QStringLiteral("Anagrafiche");
    f.iconFile = QStringLiteral("gifAnagrafiche.gif");
    f.helpPage = QStringLiteral("anagrafiche.html");
    f.reportFile = QStringLiteral("anagrafiche.lst");
    f.findByCode = true;
    f.sections = {{QStringLiteral("picAnagrafica"), QStringLiteral("Anagrafica"), QStringLiteral("Anagrafica")},
                  {QStringLiteral("picContabile"), QStringLiteral("Contabile"), QStringLiteral("Contabile")},
                  {QStringLiteral("picLista"), QStringLiteral("Lista"), QStringLiteral("Lista")}};
    f.gridSection = SectionLista;
    auto line = [](const char *control, const char *field, const char *tag, int length, const char *key,
                   const char *text) {
        return FieldSpec::line(str(control), str(field), str(tag), length, str(key), str(text));
    };
    const int A = SectionAnagrafica;
    f.fields = {
        FieldSpec::key(QStringLiteral("IDAnagrafica")).at(0, 0),
        line("txtCodiceInterno", "sCodiceInterno", "Serial", 10, "Codice Interno", "Codice Interno")
            .actionButton(QStringLiteral("CodiceInterno")).at(0, 1),
        FieldSpec::combo(QStringLiteral("cmbCategoria"), QStringLiteral("IDCategoria"), QStringLiteral("Categoria"))
            .listFrom(registry::categoriesSource(), QStringLiteral("IDCategoria"),
                      QStringLiteral("sDescrizione"))
            .at(1, 0),
        FieldSpec::combo(QStringLiteral("cmbTitolo"), QStringLiteral("IDTitolo"), QStringLiteral("Titolo"))
            .listFrom(registry::titlesSource(), QStringLiteral("IDTitolo"),
                      QStringLiteral("sDescrizione"))
            .at(1, 1),
        line("txtCognomeRS", "sCognomeRS", "Standard", 60, "CognomeRS", "Cognome o Ragione Sociale")
            .required().bold().actionButton(QStringLiteral("Cognome")).at(2, 0),
        line("txtNome", "sNome", "Standard", 60, "Nome", "Nome").bold().actionButton(QStringLiteral("Nome")).at(2, 1),

        line("txtIndirizzo", "sIndirizzo", "Standard", 50, "Indirizzo", "Indirizzo").inSection(A).at(0, 0, 1, 2),
        line("txtCitta", "sCitta", "Standard", 30, "Citta", "Città").actionButton(QStringLiteral("Citta")).inSection(A).at(1, 0),
        line("txtCap", "sCap", "Integer", 5, "Cap", "C.a.p.").centred().inSection(A).at(1, 1),
        line("txtProvincia", "sProvincia", "UCase", 2, "Provincia", "Provincia").centred().inSection(A).at(1, 2),
        line("txtRegione", "sRegione", "UCase", 3, "Regione", "Regione").centred().inSection(A).at(2, 1),
        line("txtNazione", "sNazione", "Integer", 3, "Nazione", "Nazione").centred().inSection(A).at(2, 2),
        line("txtTelefono", "sTelefono", "Phone", 30, "Telefono", "Telefono").inSection(A).at(3, 0),
        line("txtTelefax", "sTelefax", "Phone", 30, "Telefax", "Telefax").inSection(A).at(3, 1),
        line("txtCellulare", "sCellulare", "Phone", 30, "Cellulare", "Cellulare").inSection(A).at(3, 2),
        line("txtEMail", "sEMail", "Http", 70, "E-Mail", "E-Mail").openButton(QStringLiteral("EMail"), QStringLiteral("mailto:"))
            .inSection(A).at(4, 0),
        line("txtSitoWeb", "sSitoWeb", "Http", 100, "Sito Web", "Sito Web")
            .openButton(QStringLiteral("SitoWeb"), QStringLiteral("http://")).inSection(A).at(4, 1, 1, 2),
        FieldSpec::combo(QStringLiteral("cmbSesso"), QStringLiteral("sSesso"), QStringLiteral("Sesso"))
            .entries({{QStringLiteral("M"), QStringLiteral("M")}, {QStringLiteral("F"), QStringLiteral("F")}})
            .inSection(A).at(5, 0),
        line("txtDataDiNascita", "dtDataDiNascita", "Date", 10, "Data di nascita", "Data di nascita")
            .centred().dateButton(QStringLiteral("DataDiNascita")).inSection(A).at(5, 1),
        line("txtLuogoDiNascita", "sLuogoDiNascita", "Standard", 30, "Luogo di nascita", "Comune o Stato estero di nascita")
            .actionButton(QStringLiteral("LuogoDiNascita")).inSection(A).at(6, 0),
        // Set by the birthplace look-up only; kept out of sight.
        FieldSpec::check(QStringLiteral("chkNascitaEstero"), QStringLiteral("bNascitaEstero"), QStringLiteral("NascitaEstero"),
                         QStringLiteral("Nato all'estero"))
            .inSection(A).at(5, 2),
        line("txtCodiceFiscale", "sCodiceFiscale", "CodFisc", 16, "Codice Fiscale", "Codice Fiscale")
            .actionButton(QStringLiteral("CodiceFiscale")).inSection(A).at(6, 1, 1, 2), // room for all 16 characters
        line("txtPartitaIVA", "sPartitaIVA", "CodFisc", 24, "Partita IVA", "Partita I.V.A.").inSection(A).at(7, 0),
        line("txtCCIAA", "sCCIAA", "Integer", 10, "CCIAA", "C.C.I.A.A.").inSection(A).at(7, 1),
        line("txtRegistroIVA", "sRegistroIVA", "Integer", 10, "Registro IVA", "Registro I.V.A.").inSection(A).at(7, 2),
        line("txtREA", "sREA", "CodFisc", 10, "REA", "R.E.A.").inSection(A).at(8, 0),
        line("txtRegMinSanita", "sRegMinSanita", "CodFisc", 10, "RegMinSanita", "Reg.Min.Sanità").inSection(A).at(8, 1),
        // The patient opposes sending their health expenses to the Sistema Tessera Sanitaria.
        FieldSpec::check(QStringLiteral("chkOpposizione730"), QStringLiteral("bOpposizione730"), QStringLiteral("Opposizione730"),
                         QStringLiteral("Opposizione invio 730"))
            .inSection(A).at(8, 2),
        FieldSpec::memo(QStringLiteral("txtNote"), QStringLiteral("sNote"), QStringLiteral("Standard"), 255,
                        QStringLiteral("Note")).inSection(A).at(9, 0, 1, 3),
        // The patient agrees to be reminded of appointments by e-mail.
        FieldSpec::check(QStringLiteral("chkConsensoPromemoria"), QStringLiteral("bConsensoPromemoria"),
                         QStringLiteral("ConsensoPromemoria"), QStringLiteral("Consenso promemoria via e-mail"))
            .inSection(A).at(10, 0),
    };
    f.gridColumns = {{QStringLiteral("IDAnagrafica"), QStringLiteral("Codice")},
                     {QStringLiteral("sCodiceInterno"), QStringLiteral("Codice Interno")},
                     {QStringLiteral("sCognomeRS"), QStringLiteral("CognomeRS"), QStringLiteral("Cognome o Ragione Sociale"), 24},
                     {QStringLiteral("sNome"), QStringLiteral("Nome"), {}, 16},
                     {QStringLiteral("sCitta"), QStringLiteral("Citta"), QStringLiteral("Città"), 16},
                     {QStringLiteral("sTelefono"), QStringLiteral("Telefono"), {}, 12},
                     {QStringLiteral("sTelefax"), QStringLiteral("Telefax"), {}, 12},
                     {QStringLiteral("sCellulare"), QStringLiteral("Cellulare"), {}, 12},
                     {QStringLiteral("sEMail"), QStringLiteral("E-Mail"), {}, 20},
                     {QStringLiteral("sSitoWeb"), QStringLiteral("Sito Web"), {}, 20}};
    return f;
}

frmAnagrafiche::frmAnagrafiche(QWidget *parent)
    : RecordForm(spec(), parent)
{
    if (QWidget *born = fieldControl(QStringLiteral("chkNascitaEstero")))
        born->hide();
    // The birthplace's long label takes two lines rather than being cut.
    if (QLabel *label = fieldLabel(QStringLiteral("txtLuogoDiNascita")))
        label->setWordWrap(true);
    for (const QString &name : registry::PersonFieldActions::shiftEnterFields())
        if (QWidget *w = fieldControl(name))
            w->installEventFilter(this);
    // After the framework's own handler of the same signal.
    for (const char *name : {"txtEMail", "txtSitoWeb"})
        if (auto *edit = qobject_cast<QLineEdit *>(fieldControl(str(name))))
            connect(edit, &QLineEdit::textChanged, this, [this] { setOwnButtons(); });
    buildAccountSection();
    buildListSection();
    // On a narrow screen the pairs of the heading and of the Anagrafica section go in fewer columns.
    ui::FieldGridLayout::wrap(fieldLayout());
    ui::FieldGridLayout::wrap(sectionLayout(SectionAnagrafica));
    // The patient's recalls, below the registry fields.
    lvwRichiami = new QTreeWidget(sectionPanel(SectionAnagrafica));
    lvwRichiami->setObjectName(QStringLiteral("lvwRichiami"));
    lvwRichiami->setRootIsDecorated(false);
    lvwRichiami->setSelectionMode(QAbstractItemView::NoSelection);
    lvwRichiami->setMaximumHeight(lvwRichiami->fontMetrics().height() * 6 + 12);
    auto *recallsRow = new QHBoxLayout;
    recallsRow->addWidget(addLabel(QStringLiteral("lblRichiami"), QStringLiteral("Richiami"), QStringLiteral("Richiami")), 0,
                          Qt::AlignTop);
    recallsRow->addWidget(lvwRichiami, 1);
    static_cast<QVBoxLayout *>(sectionPanel(SectionAnagrafica)->layout())->addLayout(recallsRow);
}

frmAnagrafiche::~frmAnagrafiche() = default;

const QList<DownPaymentValues> &frmAnagrafiche::downPayments() const
{
    return m_downPayments->values();
}

void frmAnagrafiche::buildAccountSection()
{
    auto *column = static_cast<QVBoxLayout *>(sectionPanel(SectionContabile)->layout());
    QWidget *panel = sectionPanel(SectionContabile);

    auto *list = new forms::ChildRowPanel(QStringLiteral("lvwAcconti"), QString(), forms::ChildRowPanel::Placement::Row,
                                          accounting::DownPaymentRows::ColumnCount, panel);
    list->head()->insertWidget(0, addLabel(QStringLiteral("lblSubAcconti"), QStringLiteral("Sub-Acconti"), QStringLiteral("Acconti")));
    cmbAcconti = new QComboBox(panel);
    cmbAcconti->setObjectName(QStringLiteral("cmbAcconti"));
    cmbAcconti->addItems({QStringLiteral("Fatturati"), QStringLiteral("Da Fatturare")});
    cmbAcconti->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    list->head()->insertWidget(1, cmbAcconti);
    list->head()->insertStretch(2, 1);
    lvwAcconti = list->view();
    m_downPayments = std::make_unique<accounting::DownPaymentRows>(list);
    m_downPayments->changed = [this] { fnSetButtons(); };
    column->insertWidget(column->count() - 1, list, 1);

    auto *totals = new QGridLayout;
    auto total = [&](QLabel *&label, QLabel *&value, const char *name, int col) {
        label = addLabel(QStringLiteral("lbl") + str(name), str(name));
        value = new QLabel(QStringLiteral("0,00"), panel);
        value->setObjectName(QStringLiteral("txt") + str(name));
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value->setFrameShape(QFrame::StyledPanel);
        value->setMinimumWidth(value->fontMetrics().horizontalAdvance(QStringLiteral("000.000,00")) + 12);
        totals->addWidget(label, 0, col * 2);
        totals->addWidget(value, 0, col * 2 + 1);
    };
    total(lblPrestazioni, txtPrestazioni, "Prestazioni", 0);
    total(lblAcconti, txtAcconti, "Acconti", 1);
    total(lblSituazione, txtSituazione, "Situazione", 2);
    totals->setColumnStretch(6, 1);
    column->insertLayout(column->count() - 1, totals);
    column->setStretch(column->count() - 1, 0); // the list takes the room, the totals stay at the bottom

    connect(cmbAcconti, &QComboBox::activated, this, [this] {
        if (Operation() == 0)
            fnListItems(shownKey());
    });
    connect(list, &forms::ChildRowPanel::currentChanged, this, [this] { fnSetButtons(); });
}

void frmAnagrafiche::buildListSection()
{
    QGridLayout *grid = sectionLayout(SectionLista);
    QWidget *panel = sectionPanel(SectionLista);
    grid->addWidget(addLabel(QStringLiteral("lblOrdCategoria"), QStringLiteral("Categoria")), 0, 0);
    cmbOrdCategoria = new QComboBox(panel);
    cmbOrdCategoria->setObjectName(QStringLiteral("cmbOrdCategoria"));
    cmbOrdCategoria->setMinimumContentsLength(20);
    grid->addWidget(cmbOrdCategoria, 0, 1);
    imgBtnStampaLista = new ImageButton(QStringLiteral("StampaLista"), ImageButton::Size::Small, panel,
                                        QStringLiteral("Stampa"));
    grid->addWidget(imgBtnStampaLista, 0, 2);
    grid->setColumnStretch(3, 1);
    connect(cmbOrdCategoria, &QComboBox::activated, this, [this] {
        if (Operation() != 0)
            return;
        fnSetRecordSource(dcMain, recordSource());
        showCurrentRow();
        fnSetButtons();
    });
    connect(imgBtnStampaLista, &QAbstractButton::clicked, this, [this] {
        fnStampaLista(imgBtnStampaLista->clickModifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
    });
}

void frmAnagrafiche::fnInit(const QVariant &argument)
{
    // The category filter before the listing, the payment types for the list's descriptions.
    DataSource categories;
    if (fnSetRecordSource(categories, registry::categoriesSource()))
        fnFillComboFromRows(cmbOrdCategoria, categories, QStringLiteral("IDCategoria"), QStringLiteral("sDescrizione"));
    if (cmbOrdCategoria->count() > 0)
        cmbOrdCategoria->setCurrentIndex(0);
    const ConnectionPtr db = archive::openArchive().connection;
    m_downPayments->setPaymentTypes(db ? accounting::paymentTypeNames(*db) : QHash<qint32, QString>());
    cmbAcconti->setCurrentIndex(Invoiced);
    m_editingList = false;
    RecordForm::fnInit(argument);
    fnShowSection(SectionAnagrafica);
}

QString frmAnagrafiche::recordSource() const
{
    const int category = cmbOrdCategoria ? fnSelectedItemData(cmbOrdCategoria) : 0;
    return category > 0 ? registry::peopleSource(category) : registry::peopleSource();
}

void frmAnagrafiche::languageApplied(const core::LanguageSection &lang)
{
    // Two lines for the birthplace's label, not more.
    if (QLabel *label = fieldLabel(QStringLiteral("txtLuogoDiNascita")))
        label->setMinimumWidth(label->fontMetrics().horizontalAdvance(label->text()) / 2 + 16);
    lvwRichiami->setHeaderLabels(recalls::planListHeadings(AppSettings.LanguageFile));
    cmbAcconti->setItemText(Invoiced, lang.text(QStringLiteral("Fatturati"), QStringLiteral("Fatturati")));
    cmbAcconti->setItemText(ToInvoice, lang.text(QStringLiteral("Da Fatturate"), QStringLiteral("Da Fatturare")));
    m_downPayments->setHeaderTexts(lang.text(QStringLiteral("Data"), QStringLiteral("Data")),
                                   lang.text(QStringLiteral("Tipo Pagamento"), QStringLiteral("Tipo Pagamento")),
                                   lang.text(QStringLiteral("Importo"), QStringLiteral("Importo")),
                                   lang.text(QStringLiteral("Descrizione"), QStringLiteral("Descrizione")));
    // The search buttons say "Cerca [label]", the list print "Stampa".
    const QString search = fnButtonText(QStringLiteral("Cerca"));
    const QList<std::pair<const char *, const char *>> searches{
        {"imgBtnID", "Codice"}, {"imgBtnCodiceInterno", "Codice Interno"}, {"imgBtnCognome", "CognomeRS"}, {"imgBtnNome", "Nome"}};
    for (const auto &[name, key] : searches)
        if (auto *b = findChild<ImageButton *>(str(name)))
            b->setToolTip(search + QLatin1String(" [") + labelText(str(key)) + QLatin1Char(']'));
    imgBtnStampaLista->setToolTip(fnButtonText(QStringLiteral("Stampa")));
    for (ImageButton *b : {m_downPayments->panel()->addButton(), m_downPayments->panel()->editButton(),
                           m_downPayments->panel()->removeButton()})
        b->setToolTip(fnButtonText(b->objectName().mid(6)));
}

QWidget *frmAnagrafiche::firstField() const
{
    return fieldControl(QStringLiteral("txtCodiceInterno"));
}

QLabel *frmAnagrafiche::totalLabel(const QString &name) const
{
    return findChild<QLabel *>(name);
}

QString frmAnagrafiche::text(const QString &control) const
{
    return m_actions.text(control);
}

qint32 frmAnagrafiche::shownKey() const
{
    return dcMain.hasCurrent() && dcMain.editMode() != DataSource::EditMode::Adding
               ? dcMain.value(QStringLiteral("IDAnagrafica")).toInt()
               : 0;
}

qint32 frmAnagrafiche::chosenKey(const QString &combo) const
{
    auto *c = qobject_cast<QComboBox *>(fieldControl(combo));
    return c ? c->currentData().toInt() : 0;
}

// ---- states ----------------------------------------------------------------------------------------

void frmAnagrafiche::currentRowShown()
{
    if (!cmbAcconti)
        return; // still building
    if (dcMain.editMode() == DataSource::EditMode::Adding) {
        // Nuovo: the category and title shown before go into the new row; nothing is owed yet.
        for (const auto &[name, key] : {std::pair{QStringLiteral("cmbCategoria"), m_lastCategory},
                                        std::pair{QStringLiteral("cmbTitolo"), m_lastTitle}})
            if (auto *combo = qobject_cast<QComboBox *>(fieldControl(name)))
                combo->setCurrentIndex(qMax(0, fnIndexOfItemData(combo, key)));
        m_totals = {};
        showTotals(0);
        return;
    }
    if (Operation() != 0)
        return; // the working copy stays as edited
    m_lastCategory = chosenKey(QStringLiteral("cmbCategoria"));
    m_lastTitle = chosenKey(QStringLiteral("cmbTitolo"));
    const qint32 person = shownKey();
    fnListItems(person);
    lvwRichiami->clear();
    for (const QStringList &row : recalls::planListRows(dcMain.connection().get(), person))
        new QTreeWidgetItem(lvwRichiami, row);
    if (person > 0 && dcMain.connection())
        m_totals = accounting::readAccountTotals(*dcMain.connection(), person);
    else
        m_totals = {};
    showTotals(person);
}

void frmAnagrafiche::showTotals(qint32)
{
    txtPrestazioni->setText(m_totals.treatmentsText());
    txtAcconti->setText(m_totals.downPaymentsText());
    txtSituazione->setText(m_totals.balanceText());
    // Black while something is left to collect, red at zero or below.
    const QString colour = m_totals.settled() ? QStringLiteral("red") : QStringLiteral("black");
    lblSituazione->setStyleSheet(QStringLiteral("color: %1;").arg(colour));
    lblSituazione->setProperty("settled", m_totals.settled());
}

void frmAnagrafiche::fnSetButtons()
{
    RecordForm::fnSetButtons();
    if (!imgBtnStampaLista)
        return;
    setOwnButtons();
    m_downPayments->setEditable(Operation() != 0);
}

void frmAnagrafiche::setOwnButtons()
{
    if (!imgBtnStampaLista)
        return;
    const bool browse = Operation() == 0;
    const bool current = hasCurrentRecord();
    for (const char *name : {"imgBtnCodiceInterno", "imgBtnCognome", "imgBtnNome"})
        if (auto *b = findChild<ImageButton *>(str(name)))
            b->setEnabled(browse && current);
    imgBtnStampaLista->setEnabled(browse && current);
    for (const char *name : {"EMail", "SitoWeb"})
        if (auto *b = findChild<ImageButton *>(QStringLiteral("imgBtn") + str(name)))
            b->setEnabled(browse && !text(QStringLiteral("txt") + str(name)).trimmed().isEmpty());
}

void frmAnagrafiche::fnLockFields()
{
    RecordForm::fnLockFields();
    const bool browse = Operation() == 0;
    cmbOrdCategoria->setEnabled(browse);
    cmbAcconti->setEnabled(browse);
    if (browse) {
        m_editingList = false;
        return;
    }
    if (!m_editingList) {
        // A new or edit starts: the list shows exactly what the save rewrites.
        m_editingList = true;
        m_categoryBefore = Operation() == 2 ? dcMain.value(QStringLiteral("IDCategoria")).toInt() : 0;
        cmbAcconti->setCurrentIndex(ToInvoice);
        fnListItems(Operation() == 2 ? shownKey() : 0);
        fnSetButtons();
    }
}

bool frmAnagrafiche::fnValidate()
{
    // Trims every field and asks for the surname; then the formats, the e-mail's included.
    if (!RecordForm::fnValidate() || !m_actions.checkFields(true))
        return false;
    m_actions.warnNamesake();
    return true;
}

// ---- save and delete -----------------------------------------------------------------------------

bool frmAnagrafiche::writeDetails(forms::RecordSave &, Connection &connection, qint32 key)
{
    QDate receiptDay;
    if (!accounting::writeOpenDownPayments(connection, key, m_downPayments->rows().changes(), &receiptDay))
        return false;
    // A down payment received now is in the cash book: an open cash book shows it and its totals.
    connection.afterCommit([receiptDay] {
        NotificationHub::instance().notifyTableChanged(QStringLiteral("tblMovimentiCassa"));
        if (receiptDay.isValid())
            NotificationHub::instance().requestCashBookMove(receiptDay);
    });
    const qint32 before = m_categoryBefore;
    const qint32 now = chosenKey(QStringLiteral("cmbCategoria"));
    if (before == Collaborator || now == Collaborator)
        connection.afterCommit([] { NotificationHub::instance().requestTodayPanelRefresh(); });
    return true;
}

bool frmAnagrafiche::confirmDelete()
{
    if (dcMain.value(QStringLiteral("IDCategoria")).toInt() != Collaborator)
        return true;
    return fnMessage(QString::fromLatin1(msg::CancellaCollaboratore), fnButtonText(QStringLiteral("Elimina")), this) == 6;
}

bool frmAnagrafiche::deleteDetails(Connection &connection, qint32 key)
{
    const bool collaborator = dcMain.value(QStringLiteral("IDCategoria")).toInt() == Collaborator;
    if (!registry::deletePersonRows(connection, key, collaborator))
        return false;
    if (collaborator)
        connection.afterCommit([] { NotificationHub::instance().requestTodayPanelRefresh(); });
    return true;
}

// ---- down payments -------------------------------------------------------------------------------

void frmAnagrafiche::fnListItems(qint32 person)
{
    QList<DownPaymentValues> downPayments;
    if (person > 0 && dcMain.connection())
        downPayments = accounting::readPersonDownPayments(*dcMain.connection(), person, cmbAcconti->currentIndex() == Invoiced);
    m_downPayments->load(downPayments);
    fnSetButtons();
}

bool frmAnagrafiche::fnAddAcconto(const DownPaymentValues &downPayment)
{
    if (!m_downPayments->take(downPayment))
        return false;
    fnSetButtons();
    return true;
}

void frmAnagrafiche::fnInserisciAcconto()
{
    m_downPayments->addRow();
}

void frmAnagrafiche::fnProprietaAcconto()
{
    m_downPayments->editRow(m_downPayments->rows().rowOfVisible(m_downPayments->panel()->currentIndex()));
}

void frmAnagrafiche::fnRimuoviAcconto()
{
    m_downPayments->removeRow(m_downPayments->rows().rowOfVisible(m_downPayments->panel()->currentIndex()));
}

// ---- look-ups and searches -----------------------------------------------------------------------

void frmAnagrafiche::fnFieldButton(const QString &name)
{
    if (name == QLatin1String("CodiceInterno"))
        fnSearch(QStringLiteral("sCodiceInterno"), frmCerca::Text);
    else if (name == QLatin1String("Cognome"))
        fnSearch(QStringLiteral("sCognomeRS"), frmCerca::Text);
    else if (name == QLatin1String("Nome"))
        fnSearch(QStringLiteral("sNome"), frmCerca::Text);
    else if (Operation() == 0)
        return;
    else if (name == QLatin1String("Citta"))
        m_actions.lookUpTown();
    else if (name == QLatin1String("LuogoDiNascita"))
        m_actions.lookUpBirthplace();
    else if (name == QLatin1String("CodiceFiscale"))
        m_actions.computeTaxCode();
}

bool frmAnagrafiche::eventFilter(QObject *watched, QEvent *event)
{
    return m_actions.shiftEnter(watched, event) || RecordForm::eventFilter(watched, event);
}

void frmAnagrafiche::fnSearch(const QString &field, int valueType)
{
    if (Operation() != 0 || !hasCurrentRecord())
        return;
    frmCerca search(this);
    search.SourceForm = this;
    search.SearchTable = QStringLiteral("tblAnagrafiche");
    search.MainField = QStringLiteral("IDAnagrafica");
    search.SearchField = field;
    search.ValType = valueType;
    search.fnInit();
    search.exec();
}

// ---- prints --------------------------------------------------------------------------------------

// Stampa: the person on screen, with the texts its category and title lists show.
void frmAnagrafiche::fnPrint(bool designer)
{
    if (!dcMain.hasCurrent())
        return;
    reports::PrintCommand command(formSpec().reportFile, QString::fromLatin1(reports::printtable::Anagrafiche),
                                  QStringLiteral("ANA"));
    if (!command.begin())
        return;
    QVariantHash row = registry::personPrintColumns(dcMain, dcMain.position());
    row.insert(QStringLiteral("Titolo"), text(QStringLiteral("cmbTitolo")));
    row.insert(QStringLiteral("Categoria"), text(QStringLiteral("cmbCategoria")));
    row.insert(QStringLiteral("Sesso"), text(QStringLiteral("cmbSesso")));
    command.addRow(row);
    command.run(designer ? Qt::ShiftModifier : Qt::NoModifier, this);
}

void frmAnagrafiche::fnStampaLista(bool designer)
{
    if (Operation() != 0 || !hasCurrentRecord())
        return;
    const qint32 shown = shownKey();
    reports::PrintCommand command(QStringLiteral("lista_anagrafica.lst"),
                                  QString::fromLatin1(reports::printtable::Anagrafiche), QStringLiteral("ANA"));
    if (!command.begin())
        return;
    for (int row = 0; row < dcMain.recordCount(); ++row)
        command.addRow(registry::personPrintColumns(dcMain, row));
    fnCallFindRecord(shown);
    command.run(designer ? Qt::ShiftModifier : Qt::NoModifier, this);
}
