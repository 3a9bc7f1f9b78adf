#include "registry/reference/ui/frmComuni.h"

#include "archive/ArchiveHelpers.h"
#include "registry/reference/ReferenceLists.h"
#include "registry/reference/ui/ReferencePrint.h"
#include "ui/frame/FieldGridLayout.h"
#include "ui/pickers/ListHelpers.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>

namespace {

// The nine fields in their order, with their label keys and built-in texts.
struct Column
{
    const char *field;
    const char *control;
    const char *labelKey;
    const char *labelDefault;
};
constexpr Column Columns[] = {
    {"sComune", "txtComune", "Comune", "Comune"},
    {"sProvincia", "txtProvincia", "Provincia", "Provincia"},
    {"sRegione", "txtRegione", "Regione", "Regione"},
    {"sNazione", "txtNazione", "Nazione", "Nazione"},
    {"sPrefisso", "txtPrefisso", "Prefisso", "Prefisso"},
    {"sCap", "txtCap", "Cap", "C.a.p."},
    {"sCapMax", "txtCapMax", "Cap Max", "C.a.p. Max"},
    {"sCab", "txtCab", "CAB", "C.A.B."},
    {"sCodiceCatastale", "txtCodiceCatastale", "Codice Catastale", "Codice Catastale"},
};

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

FormSpec frmComuni::spec()
{
    FormSpec f;
    f.name = QStringLiteral("frmComuni");
    f.table = QStringLiteral("tblComuni");
    f.title = QStringLiteral("Comuni");
    f.iconFile = QStringLiteral("gifComuni.gif");
    f.helpPage = QStringLiteral("comuni.html");
    f.reportFile = QStringLiteral("comuni.lst");
    f.findByCode = false;
    f.saveQuestionOptional = true; // nothing is lost by saving a reference row
    auto line = [](int i, const char *tag, int length) {
        const Column &c = Columns[i];
        return FieldSpec::line(s(c.control), s(c.field), s(tag), length, s(c.labelKey), s(c.labelDefault));
    };
    f.fields = {
        FieldSpec::key(QStringLiteral("IDComune")).at(0, 0),
        // The stored name is up to 50 characters wide: the longest Italian municipality has 34.
        line(0, "Standard", 50).required().bold().at(1, 0, 1, 2),
        line(1, "UCase", 2).centred().at(1, 2),
        line(2, "UCase", 3).centred().at(2, 0),
        line(3, "Integer", 3).centred().at(2, 1),
        line(4, "Integer", 4).centred().at(2, 2),
        line(5, "Integer", 5).centred().at(3, 0),
        line(6, "Integer", 5).centred().at(3, 1),
        line(7, "CodFisc", 6).centred().at(3, 2),
        line(8, "CodFisc", 4).centred().at(4, 0),
    };
    for (const Column &c : Columns)
        f.gridColumns.append({s(c.field), s(c.labelKey), s(c.labelDefault)});
    f.gridColumns[0].chars = 34;
    return f;
}

frmComuni::frmComuni(QWidget *parent)
    : RecordForm(spec(), parent)
{
    cmbSelezione = new QComboBox(this);
    cmbSelezione->setObjectName(QStringLiteral("cmbSelezione"));
    cmbOrdinamento = new QComboBox(this);
    cmbOrdinamento->setObjectName(QStringLiteral("cmbOrdinamento"));
    cmbSelezione->setMinimumContentsLength(4);
    cmbOrdinamento->setMinimumContentsLength(16);
    cmbSelezione->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cmbOrdinamento->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    fnFillLetters(cmbSelezione, false);

    QGridLayout *grid = fieldLayout();
    grid->addWidget(addLabel(QStringLiteral("lblSelezione"), QStringLiteral("Selezione")), 0, 2);
    grid->addWidget(cmbSelezione, 0, 3, Qt::AlignLeft);
    grid->addWidget(addLabel(QStringLiteral("lblOrdinamento"), QStringLiteral("Ordinamento")), 0, 4);
    grid->addWidget(cmbOrdinamento, 0, 5, Qt::AlignLeft);
    ui::FieldGridLayout::wrap(grid); // fewer columns on a narrow screen

    connect(cmbSelezione, &QComboBox::activated, this, [this] { fnApplySelection(); });
    connect(cmbOrdinamento, &QComboBox::activated, this, [this] { fnApplySelection(); });
}

void frmComuni::languageApplied(const core::LanguageSection &)
{
    // The ordering list: an empty entry and the nine texts, sorted; the chosen text is matched against
    // the language texts.
    const QString chosen = m_orderFields.value(cmbOrdinamento->currentText());
    m_orderFields.clear();
    QStringList texts;
    for (const Column &c : Columns) {
        const QString text = labelText(s(c.labelKey));
        m_orderFields.insert(text, s(c.field));
        texts << text;
    }
    texts.sort(Qt::CaseInsensitive);
    QSignalBlocker block(cmbOrdinamento);
    cmbOrdinamento->clear();
    cmbOrdinamento->addItem(QString());
    cmbOrdinamento->addItems(texts);
    int index = 0;
    for (int i = 1; i < cmbOrdinamento->count(); ++i)
        if (m_orderFields.value(cmbOrdinamento->itemText(i)) == chosen && !chosen.isEmpty())
            index = i;
    cmbOrdinamento->setCurrentIndex(index);
}

QString frmComuni::recordSource() const
{
    return registry::townsSource(cmbSelezione->currentText(), m_orderFields.value(cmbOrdinamento->currentText()));
}

void frmComuni::fnApplySelection()
{
    if (Operation() != 0)
        return;
    fnSetRecordSource(dcMain, recordSource());
    showCurrentRow();
    fnSetButtons();
}

void frmComuni::fnLockFields()
{
    RecordForm::fnLockFields();
    cmbSelezione->setEnabled(Operation() == 0);
    cmbOrdinamento->setEnabled(Operation() == 0);
}

// Stampa: the municipality on screen only.
void frmComuni::fnPrint(bool designer)
{
    static const registry::ReferencePrint print{
        reports::printtable::Comuni, "COM", registry::ReferencePrint::Rows::Shown,
        {{"Comune", "sComune"}, {"Provincia", "sProvincia"}, {"Regione", "sRegione"},
         {"Nazione", "sNazione"}, {"Prefisso", "sPrefisso"}, {"Cap", "sCap"}, {"CapMax", "sCapMax"}, {"Cab", "sCab"},
         {"CodiceCatastale", "sCodiceCatastale"}}};
    registry::fnPrintReference(*this, print, designer);
}
