#include "registry/people/ui/frmRubrica.h"

#include "archive/ArchiveHelpers.h"
#include "registry/people/PersonLookups.h"
#include "registry/people/PersonPrint.h"
#include "reports/driver/PrintCommand.h"
#include "reports/driver/PrintStaging.h"
#include "ui/forms/ImageButton.h"
#include "ui/system/SystemUtilities.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTabBar>

namespace {

QString str(const char *text)
{
    return QString::fromUtf8(text);
}

// The dial buttons and the fields whose number they dial.
constexpr const char *DialFields[] = {"Telefono", "Telefax", "Cellulare"};

} // namespace

FormSpec frmRubrica::spec()
{
    FormSpec f;
    f.name = QStringLiteral("frmRubrica");
    f.table = QStringLiteral("tblAnagrafiche");
    f.title = QStringLiteral("Rubrica");
    f.iconFile = QStringLiteral("gifRubrica.gif");
    f.helpPage = QStringLiteral("rubrica.html");
    f.reportFile = QStringLiteral("rubrica.lst");
    f.findByCode = false;
    f.buttons = {QStringLiteral("Stampa"), QStringLiteral("Primo"), QStringLiteral("Precedente"),
                 QStringLiteral("Successivo"), QStringLiteral("Ultimo"), QStringLiteral("Aiuto"),
                 QStringLiteral("Chiudi")};
    auto line = [](const char *control, const char *field, const char *tag, int length, const char *key,
                   const char *text) {
        return FieldSpec::line(str(control), str(field), str(tag), length, str(key), str(text));
    };
    // The numbers take any character here (no keystroke filter); the book only shows them.
    f.fields = {
        FieldSpec::key(QStringLiteral("IDAnagrafica")).at(0, 0),
        line("txtCognomeRS", "sCognomeRS", "Standard", 60, "CognomeRS", "Cognome o Ragione Sociale").bold().at(1, 0),
        line("txtNome", "sNome", "Standard", 60, "Nome", "Nome").bold().at(1, 1),
        line("txtIndirizzo", "sIndirizzo", "Standard", 50, "Indirizzo", "Indirizzo").at(2, 0, 1, 2),
        line("txtCitta", "sCitta", "Standard", 30, "Citta", "Città").at(3, 0),
        line("txtCap", "sCap", "Integer", 5, "Cap", "C.a.p.").centred().at(3, 1),
        line("txtProvincia", "sProvincia", "UCase", 2, "Provincia", "Provincia").centred().at(3, 2),
        line("txtRegione", "sRegione", "UCase", 3, "Regione", "Regione").centred().at(4, 1),
        line("txtNazione", "sNazione", "Integer", 3, "Nazione", "Nazione").centred().at(4, 2),
        line("txtTelefono", "sTelefono", "Standard", 30, "Telefono", "Telefono").actionButton(QStringLiteral("Telefono")).at(5, 0),
        line("txtTelefax", "sTelefax", "Standard", 30, "Telefax", "Telefax").actionButton(QStringLiteral("Telefax")).at(5, 1),
        line("txtCellulare", "sCellulare", "Standard", 30, "Cellulare", "Cellulare").actionButton(QStringLiteral("Cellulare")).at(5, 2),
        line("txtEMail", "sEMail", "Http", 70, "E-Mail", "E-Mail").openButton(QStringLiteral("EMail"), QStringLiteral("mailto:")).at(6, 0),
        line("txtSitoWeb", "sSitoWeb", "Http", 100, "Sito Web", "Sito Web")
            .openButton(QStringLiteral("SitoWeb"), QStringLiteral("http://")).at(6, 1, 1, 2),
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

const QStringList &frmRubrica::tabLabels()
{
    static const QStringList labels{"0-9", "A", "B", "C", "D", "E", "F", "G", "H-K", "L", "M",
                                    "N",   "O", "P-Q", "R", "S", "T", "U", "V", "W-Y", "Z"};
    return labels;
}

frmRubrica::frmRubrica(QWidget *parent)
    : RecordForm(spec(), parent)
{
    tabLettere = new QTabBar(this);
    tabLettere->setObjectName(QStringLiteral("tabLettere"));
    tabLettere->setExpanding(false);
    tabLettere->setUsesScrollButtons(false);
    for (const QString &label : tabLabels())
        tabLettere->addTab(label);
    extraBand()->addWidget(tabLettere, 1);
    connect(tabLettere, &QTabBar::currentChanged, this, &frmRubrica::fnSelectTab);
    for (const char *name : {"txtEMail", "txtSitoWeb"})
        if (QWidget *w = fieldControl(str(name)))
            w->installEventFilter(this);
}

bool frmRubrica::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && (key->modifiers() & Qt::ShiftModifier)) {
            auto *b = findChild<ImageButton *>(QStringLiteral("imgBtn") + watched->objectName().mid(3));
            if (b && b->isEnabled())
                b->click();
            return true;
        }
    }
    return RecordForm::eventFilter(watched, event);
}

void frmRubrica::fnInit(const QVariant &argument)
{
    {
        const QSignalBlocker block(tabLettere);
        tabLettere->setCurrentIndex(tabLabels().indexOf(QStringLiteral("A")));
    }
    RecordForm::fnInit(argument);
}

QString frmRubrica::recordSource() const
{
    const int index = tabLettere ? tabLettere->currentIndex() : -1;
    return registry::peopleWithSurnameSource(tabLabels().value(index < 0 ? 1 : index));
}

void frmRubrica::fnSelectTab(int index)
{
    if (tabLettere->currentIndex() != index) {
        tabLettere->setCurrentIndex(index); // lists through currentChanged
        return;
    }
    fnSetRecordSource(dcMain, recordSource());
    showCurrentRow();
    fnSetButtons();
}

void frmRubrica::fnSetButtons()
{
    RecordForm::fnSetButtons();
    setDialButtons();
}

void frmRubrica::currentRowShown()
{
    setDialButtons();
}

void frmRubrica::setDialButtons()
{
    for (const char *name : DialFields) {
        ImageButton *b = findChild<ImageButton *>(QStringLiteral("imgBtn") + str(name));
        auto *edit = qobject_cast<QLineEdit *>(fieldControl(QStringLiteral("txt") + str(name)));
        if (b && edit)
            b->setEnabled(!edit->text().trimmed().isEmpty());
    }
}

void frmRubrica::fnFieldButton(const QString &name)
{
    if (auto *edit = qobject_cast<QLineEdit *>(fieldControl(QStringLiteral("txt") + name)))
        fnDialPhone(edit->text().trimmed());
}

void frmRubrica::fnPrint(bool designer)
{
    if (!hasCurrentRecord())
        return;
    const QVariant shown = dcMain.value(QStringLiteral("IDAnagrafica"));
    reports::PrintCommand command(formSpec().reportFile, QString::fromLatin1(reports::printtable::Anagrafiche),
                                  QStringLiteral("ANA"));
    if (!command.begin())
        return;
    for (int row = 0; row < dcMain.recordCount(); ++row)
        command.addRow(registry::personPrintColumns(dcMain, row));
    fnCallFindRecord(shown);
    command.run(designer ? Qt::ShiftModifier : Qt::NoModifier, this);
}
