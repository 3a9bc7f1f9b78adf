#include "pricelist/ui/frmSelezioneMacro.h"

#include "archive/Archive.h"
#include "archive/ArchiveHelpers.h"
#include "base/AppSettings.h"
#include "base/Values.h"
#include "pricelist/MacroStore.h"
#include "core/LanguageSection.h"
#include "core/Messages.h"
#include "ui/MessageService.h"
#include "ui/pickers/ListHelpers.h"
#include "pricelist/PriceListSources.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTableView>
#include <QVBoxLayout>

frmSelezioneMacro::frmSelezioneMacro(QWidget *parent)
    : DialogForm(QStringLiteral("frmSelezioneMacro"), parent)
{
    setDefaultTitle(QStringLiteral("Selezione Macro"));
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);

    lblID = newLabel("lblID");
    lblCodiceInterno = newLabel("lblCodiceInterno");
    lblCodiceABarre = newLabel("lblCodiceABarre");
    lblDescrizione = newLabel("lblDescrizione");
    lblQuantita = newLabel("lblQuantita");
    lblSubLista = newLabel("lblSubLista");

    txtID = newField("txtID", "Integer", 6);
    txtID->setAlignment(Qt::AlignCenter);
    // A code the user types, not a record form's key: not shaded like one when the owner is a record form.
    txtID->setStyleSheet(QStringLiteral("QLineEdit#txtID { background: palette(base); }"));
    txtCodiceInterno = newField("txtCodiceInterno", "Serial", 10);
    txtCodiceABarre = newField("txtCodiceABarre", "Integer", 13);
    txtCodiceABarre->setMinimumWidth(txtCodiceABarre->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 15);
    cmbDescrizione = newCombo("cmbDescrizione");
    cmbDescrizione->setMinimumContentsLength(30);
    QFont bold = cmbDescrizione->font();
    bold.setBold(true);
    cmbDescrizione->setFont(bold);
    txtQuantita = newNumberField("txtQuantita", "Integer", 6);

    grdMain = new QTableView(this);
    grdMain->setObjectName(QStringLiteral("grdMain"));
    grdMain->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdMain->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdMain->setSelectionMode(QAbstractItemView::SingleSelection);
    grdMain->verticalHeader()->setVisible(false);
    grdMain->setMinimumHeight(200);
    m_linesModel = new DataSourceModel(&dcVociAssociate, this);
    grdMain->setModel(m_linesModel);

    for (auto [l, f] : {std::pair<QLabel *, QWidget *>{lblID, txtID}, {lblCodiceInterno, txtCodiceInterno},
                        {lblCodiceABarre, txtCodiceABarre}, {lblDescrizione, cmbDescrizione}, {lblQuantita, txtQuantita}})
        l->setBuddy(f);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->addWidget(lblID, 0, 0);
    grid->addWidget(txtID, 0, 1);
    grid->addWidget(lblCodiceInterno, 0, 2);
    grid->addWidget(txtCodiceInterno, 0, 3);
    grid->addWidget(lblCodiceABarre, 0, 4);
    grid->addWidget(txtCodiceABarre, 0, 5);
    grid->addWidget(lblDescrizione, 1, 0);
    grid->addWidget(cmbDescrizione, 1, 1, 1, 5);
    grid->addWidget(lblQuantita, 2, 0);
    grid->addWidget(txtQuantita, 2, 1);
    grid->setColumnStretch(5, 1);
    auto *body = new QVBoxLayout;
    body->addLayout(grid);
    body->addWidget(lblSubLista);
    body->addWidget(grdMain, 1);
    setBodyLayout(body, QStringLiteral("gifMacro.gif"));
    setFixedSize(640, 460);

    // A code field typed in looks up when it is left (or with Enter).
    const std::pair<QLineEdit *, Code> codes[] = {
        {txtID, Code::Key}, {txtCodiceInterno, Code::InternalCode}, {txtCodiceABarre, Code::Barcode}};
    for (auto [edit, code] : codes) {
        connect(edit, &QLineEdit::textEdited, this, [this, code = code] { m_pending = code; });
        connect(edit, &QLineEdit::editingFinished, this, [this, code = code] {
            if (m_pending == code)
                lookUp(code);
        });
    }
    connect(cmbDescrizione, &QComboBox::activated, this, &frmSelezioneMacro::chooseDescription);
}

frmSelezioneMacro::~frmSelezioneMacro() = default;

void frmSelezioneMacro::fnInit(const QVariant &)
{
    fnApplyLanguage(AppSettings.LanguageFile);
    fnLoadGraphics(AppSettings.ThemeFolder);
    setIconFile(QStringLiteral("gifMacro.gif"));
    setHelpPage(QStringLiteral("cartella_clinica.html"));
    if (const QScreen *screen = this->screen())
        centreIn(screen->availableGeometry());

    fillDescriptions();
    txtQuantita->setText(QStringLiteral("1"));
    showMacro(std::nullopt);
    m_pending.reset();
    m_handed = 0;
}

void frmSelezioneMacro::fnApplyLanguage(const QString &languageFile)
{
    DialogForm::fnApplyLanguage(languageFile);
    const core::LanguageSection lang(objectName(), languageFile);
    lblID->setText(lang.text("Codice", "Codice"));
    lblCodiceInterno->setText(lang.text("Codice Interno", "Codice Interno"));
    lblCodiceABarre->setText(lang.text("Codice a Barre", "Codice a Barre"));
    lblDescrizione->setText(lang.text("Descrizione", "Descrizione"));
    lblQuantita->setText(lang.text("Quantita", "Q.tà"));
    lblSubLista->setText(lang.text("Sub Lista", "Voci Associate"));
    // The first column shows the line's price-list item.
    m_linesModel->setColumns({QStringLiteral("IDVoceDiListino"), QStringLiteral("sCodiceInterno"), QStringLiteral("sDescrizione"),
                              QStringLiteral("dPrezzo")},
                             {lblID->text(), lblCodiceInterno->text(), lblDescrizione->text(), lang.text("Prezzo", "Prezzo")});
}

qint32 frmSelezioneMacro::macroKey() const
{
    return m_key.value_or(0);
}

void frmSelezioneMacro::fillDescriptions()
{
    if (fnSetRecordSource(dcMacro, pricelist::macrosSource()))
        fnFillComboFromRows(cmbDescrizione, dcMacro, QStringLiteral("IDMacro"), QStringLiteral("sDescrizione"));
    else
        cmbDescrizione->clear();
}

void frmSelezioneMacro::lookUp(Code code)
{
    m_pending.reset();
    QLineEdit *edit = code == Code::Key ? txtID : code == Code::InternalCode ? txtCodiceInterno : txtCodiceABarre;
    const QString text = edit->text().trimmed();
    if (text.isEmpty()) {
        showMacro(std::nullopt);
        return;
    }
    const archive::OpenResult db = archive::openArchive();
    if (!db.connection) {
        showMacro(std::nullopt);
        return;
    }
    const pricelist::MacroStore store(*db.connection);
    switch (code) {
    case Code::Key: {
        bool ok = false;
        const qint32 key = text.toInt(&ok);
        showMacro(ok ? store.find(key) : std::nullopt);
        break;
    }
    case Code::InternalCode:
        showMacro(store.findByInternalCode(text));
        break;
    case Code::Barcode:
        showMacro(store.findByBarcode(text));
        break;
    }
}

void frmSelezioneMacro::chooseDescription(int)
{
    const int key = fnSelectedItemData(cmbDescrizione);
    txtID->setText(key > 0 ? QString::number(key) : QString());
    lookUp(Code::Key);
}

void frmSelezioneMacro::showMacro(const std::optional<pricelist::Macro> &macro)
{
    m_lines.clear();
    if (macro) {
        m_key = macro->key;
        txtID->setText(QString::number(macro->key));
        txtCodiceInterno->setText(macro->internalCode);
        txtCodiceABarre->setText(macro->barcode);
        cmbDescrizione->setCurrentIndex(std::max(0, fnIndexOfItemData(cmbDescrizione, macro->key)));
        if (const archive::OpenResult db = archive::openArchive(); db.connection)
            m_lines = pricelist::MacroStore(*db.connection).lines(macro->key);
    } else {
        m_key.reset();
        txtID->clear();
        txtCodiceInterno->clear();
        txtCodiceABarre->clear();
        cmbDescrizione->setCurrentIndex(cmbDescrizione->count() > 0 ? 0 : -1);
    }
    fnSetRecordSource(dcVociAssociate, pricelist::macroLinesSource(m_key.value_or(-1)));
    grdMain->resizeColumnsToContents();
    grdMain->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
}

void frmSelezioneMacro::onOk()
{
    if (m_pending)
        lookUp(*m_pending);
    for (QLineEdit *f : {txtID, txtCodiceInterno, txtCodiceABarre, txtQuantita})
        f->setText(f->text().trimmed());
    m_handed = 0;

    if (!m_key) {
        fnMessage(QString::fromLatin1(msg::CampoOmesso), lblDescrizione->text(), this);
        cmbDescrizione->setFocus();
        return;
    }
    const QString quantity = txtQuantita->text();
    bool numeric = quantity.isEmpty();
    if (!numeric)
        values::parseNumber(quantity, &numeric);
    if (!numeric) {
        fnMessage(QString::fromLatin1(msg::FormatoDati), lblQuantita->text(), this);
        txtQuantita->setFocus();
        return;
    }
    if (m_lines.isEmpty())
        return; // a macro without lines: nothing to hand, the dialog stays for another choice

    if (auto *receiver = dynamic_cast<LineReceiver *>(prForm.data()))
        m_handed = pricelist::fnDropLines(m_lines, pricelist::fnRepeatCount(quantity), *receiver);
    accept();
}
