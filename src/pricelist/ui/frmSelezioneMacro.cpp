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

    lblQuantita = newLabel("lblQuantita");
    lblSubLista = newLabel("lblSubLista");

    m_codes = new ItemLookupPanel(this, {});
    // A code the user types, not a record form's key: not shaded like one when the owner is a record form.
    m_codes->keyField()->setStyleSheet(QStringLiteral("QLineEdit#txtID { background: palette(base); }"));
    QFont bold = m_codes->descriptionList()->font();
    bold.setBold(true);
    m_codes->descriptionList()->setFont(bold);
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

    lblQuantita->setBuddy(txtQuantita);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    m_codes->placeCodes(grid, 0);
    m_codes->placeDescriptions(grid, 1, 5);
    grid->addWidget(lblQuantita, 2, 0);
    grid->addWidget(txtQuantita, 2, 1);
    grid->setColumnStretch(5, 1);
    auto *body = new QVBoxLayout;
    body->addLayout(grid);
    body->addWidget(lblSubLista);
    body->addWidget(grdMain, 1);
    setBodyLayout(body, QStringLiteral("gifMacro.gif"));
    setFixedSize(640, 460);

    connect(m_codes, &ItemLookupPanel::lookUpRequested, this, &frmSelezioneMacro::lookUp);
}

frmSelezioneMacro::~frmSelezioneMacro() = default;

void frmSelezioneMacro::fnInit(const QVariant &)
{
    fnApplyLanguage(AppSettings.LanguageFile);
    fnLoadGraphics(AppSettings.ThemeFolder);
    setIconFile(QStringLiteral("gifMacro.gif"));
    setHelpPage(QStringLiteral("cartella_clinica.html"));
    centreOnScreen();

    fillDescriptions();
    txtQuantita->setText(QStringLiteral("1"));
    showMacro(std::nullopt);
    m_codes->forgetPending();
    m_handed = 0;
}

void frmSelezioneMacro::fnApplyLanguage(const QString &languageFile)
{
    DialogForm::fnApplyLanguage(languageFile);
    const core::LanguageSection lang(objectName(), languageFile);
    m_codes->applyTexts(lang);
    lblQuantita->setText(lang.text("Quantita", "Q.tà"));
    lblSubLista->setText(lang.text("Sub Lista", "Voci Associate"));
    // The first column shows the line's price-list item.
    m_linesModel->setColumns({QStringLiteral("IDVoceDiListino"), QStringLiteral("sCodiceInterno"), QStringLiteral("sDescrizione"),
                              QStringLiteral("dPrezzo")},
                             {m_codes->keyLabel()->text(), lang.text("Codice Interno", "Codice Interno"),
                              m_codes->descriptionLabel()->text(), lang.text("Prezzo", "Prezzo")});
}

qint32 frmSelezioneMacro::macroKey() const
{
    // 0 stands for no macro chosen.
    return m_key.value_or(0);
}

void frmSelezioneMacro::fillDescriptions()
{
    if (fnSetRecordSource(dcMacro, pricelist::macrosSource()))
        fnFillComboFromRows(m_codes->descriptionList(), dcMacro, QStringLiteral("IDMacro"), QStringLiteral("sDescrizione"));
    else
        m_codes->descriptionList()->clear();
}

void frmSelezioneMacro::lookUp(Code code)
{
    const QString text = m_codes->text(code);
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

void frmSelezioneMacro::showMacro(const std::optional<pricelist::Macro> &macro)
{
    m_lines.clear();
    if (macro) {
        m_key = macro->key;
        m_codes->showFound(macro->key, macro->internalCode, macro->barcode);
        if (const archive::OpenResult db = archive::openArchive(); db.connection)
            m_lines = pricelist::MacroStore(*db.connection).lines(macro->key);
    } else {
        m_key.reset();
        m_codes->showNone();
    }
    fnSetRecordSource(dcVociAssociate, pricelist::macroLinesSource(m_key.value_or(-1)));
    grdMain->resizeColumnsToContents();
    grdMain->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
}

void frmSelezioneMacro::onOk()
{
    m_codes->runPending();
    for (QLineEdit *f : {m_codes->keyField(), m_codes->internalCodeField(), m_codes->barcodeField(), txtQuantita})
        f->setText(f->text().trimmed());
    m_handed = 0;

    if (!m_key) {
        fnMessage(QString::fromLatin1(msg::CampoOmesso), m_codes->descriptionLabel()->text(), this);
        m_codes->descriptionList()->setFocus();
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
