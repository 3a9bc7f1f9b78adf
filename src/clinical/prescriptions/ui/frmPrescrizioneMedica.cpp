#include "clinical/prescriptions/ui/frmPrescrizioneMedica.h"

#include "archive/ArchiveHelpers.h"
#include "archive/Connection.h"
#include "archive/Schema.h"
#include "base/AppSettings.h"
#include "base/Values.h"
#include "clinical/prescriptions/PrescriptionPrint.h"
#include "registry/people/PersonLookups.h"
#include "ui/WindowManager.h"
#include "reports/driver/PrintCommand.h"
#include "core/Clock.h"
#include "ui/DialogForm.h"
#include "core/LanguageSection.h"
#include "core/Messages.h"
#include "ui/MessageService.h"
#include "core/ValueHelpers.h"
#include "ui/FieldEditing.h"
#include "ui/forms/ImageButton.h"
#include "ui/frame/FormFrame.h"
#include "ui/pickers/ListHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QString str(const char *text)
{
    return QString::fromUtf8(text);
}

const QString kPatients = registry::peopleSource(registry::Patients);
const QString kTechnicians = registry::peopleSource(registry::Technicians);
const QString kPersonDisplay = QStringLiteral("sCognomeRS&sNome");

// The quadrants of the tooth scheme: field and control prefix, grid row, whether the right side.
struct Quadrant
{
    const char *name; // "SupDX"
    int row;
    bool left;        // the patient's right side, drawn on the left
};
constexpr Quadrant kQuadrants[] = {{"SupDX", 2, true}, {"SupSX", 2, false}, {"InfDX", 3, true}, {"InfSX", 3, false}};

// The face-shape pictures of the technical-images folder, by shape.
constexpr const char *kFaceShapes[] = {"Round", "Triangle", "Rectangle"};

FieldSpec textField(const char *control, const char *field, const char *tag, int length, const char *key, const char *text = "")
{
    return FieldSpec::line(str(control), str(field), str(tag), length, str(key), str(text));
}

FieldSpec check(const char *control, const char *field, const char *key, const char *text = "")
{
    return FieldSpec::check(str(control), str(field), str(key), str(text));
}

FieldSpec dateLine(const char *control, const char *field, const char *key, const char *button)
{
    return textField(control, field, "Date", 10, key).centred().date().dateButton(str(button));
}

FieldSpec timeLine(const char *control, const char *field, const char *key)
{
    return textField(control, field, "Time", 5, key).centred();
}

} // namespace

FormSpec frmPrescrizioneMedica::spec()
{
    FormSpec f;
    f.name = QStringLiteral("frmPrescrizioneMedica");
    f.table = QStringLiteral("tblPrescrizioniMediche");
    f.title = QStringLiteral("Prescrizione Medica");
    f.iconFile = QStringLiteral("gifPrescrizioneMedica.gif");
    f.helpPage = QStringLiteral("prescrizione_medica.html");
    f.reportFile = QStringLiteral("prescrizione_medica.lst");
    f.hasGrid = false;
    f.sections = {{QStringLiteral("picDescrizione"), QStringLiteral("Descrizione"), QStringLiteral("Descrizione")},
                  {QStringLiteral("picAllegati"), QStringLiteral("Allegati"), QStringLiteral("Allegati")},
                  {QStringLiteral("picSchema"), QStringLiteral("Schema"), QStringLiteral("Schema")},
                  {QStringLiteral("picProve"), QStringLiteral("Prove"), QStringLiteral("Prove")}};

    const int D = SectionDescrizione, A = SectionAllegati, S = SectionSchema, P = SectionProve;
    f.fields = {
        FieldSpec::key(QStringLiteral("IDPrescrizioneMedica")).at(0, 0),
        dateLine("txtData", "dtData", "Data", "Data").at(0, 1),
        FieldSpec::combo(QStringLiteral("cmbPaziente"), QStringLiteral("IDPaziente"), QStringLiteral("Paziente"))
            .listFrom(kPatients, QStringLiteral("IDAnagrafica"), kPersonDisplay)
            .actionButton(QStringLiteral("Paziente"))
            .at(1, 0),
        FieldSpec::combo(QStringLiteral("cmbOdontotecnico"), QStringLiteral("IDOdontotecnico"), QStringLiteral("Odontotecnico"))
            .listFrom(kTechnicians, QStringLiteral("IDAnagrafica"), kPersonDisplay)
            .actionButton(QStringLiteral("Odontotecnico"))
            .at(1, 1),

        // Descrizione: the request, the alloy, the kind of work, three boxes a row.
        FieldSpec::memo(QStringLiteral("txtSiRichiede"), QStringLiteral("sSiRichiede"), QStringLiteral("Standard"), 0, QString())
            .inSection(D).at(1, 0, 1, 4),
        check("chkLegaOro", "bLegaOro", "Oro").inSection(D).at(3, 0),
        check("chkLegaOroPalladio", "bLegaOroPalladio", "Oro Palladio", "Oro-Palladio").inSection(D).at(3, 1),
        check("chkLegaPalladiata", "bLegaPalladiata", "Palladiata").inSection(D).at(3, 2),
        check("chkLegaLegavile", "bLegaLegavile", "Legavile").inSection(D).at(4, 0),
        textField("txtLegaAltro", "sLegaAltro", "Standard", 25, "Altro").inSection(D).at(5, 0, 1, 2),
        check("chkLavoroProtesiFissa", "bLavoroProtesiFissa", "Protesi Fissa", "Protesi fissa").inSection(D).at(7, 0),
        check("chkLavoroProtesiMobile", "bLavoroProtesiMobile", "Protesi Mobile", "Protesi mobile").inSection(D).at(7, 1),
        check("chkLavoroScheletrica", "bLavoroScheletrica", "Scheletrica").inSection(D).at(7, 2),
        check("chkLavoroProtesiProvvisoria", "bLavoroProtesiProvvisoria", "Protesi Provvisoria", "Protesi provvisoria")
            .inSection(D).at(8, 0),
        check("chkLavoroCombinata", "bLavoroCombinata", "Combinata").inSection(D).at(8, 1),
        check("chkLavoroOrtodonzia", "bLavoroOrtodonzia", "Ortodonzia").inSection(D).at(8, 2),
        check("chkLavoroResina", "bLavoroResina", "Resina", "Assembl. Denti/Resina su scheletrato").inSection(D).at(9, 0, 1, 3),
        textField("txtLavoroAltro", "sLavoroAltro", "Standard", 25, "Altro").inSection(D).at(10, 0, 1, 2),

        // Allegati: references and attachments, each group under its name, its "Altro" below.
        textField("txtAltriDispositivi", "sAltriDispositivi", "Standard", 50, "").inSection(A).at(2, 0, 1, 3),
        textField("txtPrecauzioni", "sPrecauzioni", "Standard", 50, "").inSection(A).at(4, 0, 1, 3),
        check("chkDocumentiFoto", "bDocumentiFoto", "Foto").inSection(A).at(6, 0),
        check("chkDocumentiDiapositive", "bDocumentiDiapositive", "Diapositive").inSection(A).at(6, 1),
        check("chkDocumentiRX", "bDocumentiRX", "RX").inSection(A).at(6, 2),
        check("chkModSviluppatiSup", "bModSviluppatiSup", "Superiore").inSection(A).at(8, 0),
        check("chkModSviluppatiInf", "bModSviluppatiInf", "Inferiore").inSection(A).at(8, 1),
        check("chkModStudioSup", "bModStudioSup", "Superiore").inSection(A).at(10, 0),
        check("chkModStudioInf", "bModStudioInf", "Inferiore").inSection(A).at(10, 1),
        check("chkApparecchioSup", "bApparecchioSup", "Superiore").inSection(A).at(12, 0),
        check("chkApparecchioInf", "bApparecchioInf", "Inferiore").inSection(A).at(12, 1),
        check("chkApparecchioCeratura", "bApparecchioCeratura", "Ceratura", "Ceratura Diagnostica").inSection(A).at(12, 2),
        textField("txtApparecchioAltro", "sApparecchioAltro", "Standard", 50, "Altro").inSection(A).at(13, 0, 1, 3),
        check("chkRegSiliconi", "bRegSiliconi", "Siliconi").inSection(A).at(15, 0),
        check("chkRegCere", "bRegCere", "Cere").inSection(A).at(15, 1),
        check("chkRegGesso", "bRegGesso", "Gesso").inSection(A).at(15, 2),
        check("chkRegArco", "bRegArco", "Arco Facciale").inSection(A).at(16, 0),
        check("chkRegResine", "bRegResine", "Resine").inSection(A).at(16, 1),
        check("chkRegMorso", "bRegMorso", "Morso").inSection(A).at(16, 2),
        textField("txtRegAltro", "sRegAltro", "Standard", 50, "Altro").inSection(A).at(17, 0, 1, 3),
        check("chkImpronteAlginato", "bImpronteAlginato", "Alginato").inSection(A).at(19, 0),
        check("chkImpronteSilicone", "bImpronteSilicone", "Silicone").inSection(A).at(19, 1),
        check("chkImpronteElastometro", "bImpronteElastometro", "Elastometro").inSection(A).at(19, 2),
        textField("txtImpronteAltro", "sImpronteAltro", "Standard", 50, "Altro").inSection(A).at(20, 0, 1, 3),
        dateLine("txtImpronteData", "dtImpronte", "Data", "DtImpronte").inSection(A).at(21, 0),
        timeLine("txtImpronteOra", "tmImpronte", "Ora").inSection(A).at(21, 1),
        textField("txtImpronteDisinfettate", "sImpronteDisinfettate", "Standard", 50, "").inSection(A).at(23, 0, 1, 3),

        // Schema: the face shape and the two requests (the teeth are added below).
        check("chkMorfologia1", "bMorfologia1", "").inSection(S).at(5, 0),
        check("chkMorfologia2", "bMorfologia2", "").inSection(S).at(5, 1),
        check("chkMorfologia3", "bMorfologia3", "").inSection(S).at(5, 2),
        check("chkProgettoTecnico", "bProgettoTecnico", "Progetto Tecnico", "Si richiede Progetto Tecnico").inSection(S).at(6, 0, 1, 16),
        check("chkPreventivo", "bPreventivo", "Preventivo", "Si richiede Preventivo").inSection(S).at(7, 0, 1, 16),

        // Prove: the shade and the delivery (the trials are added below).
        textField("txtCampionario", "sCampionario", "Standard", 50, "Campionario").chars(30).inSection(P).at(8, 0),
        textField("txtColore", "sColore", "Standard", 50, "Colore").chars(30).inSection(P).at(9, 0),
        textField("txtCaratterizzazioni", "sCaratterizzazioni", "Standard", 50, "Caratterizzazioni").chars(30).inSection(P).at(10, 0),
        dateLine("txtConsegnaData", "dtConsegna", "Consegna", "DtConsegna").inSection(P).at(11, 0),
        timeLine("txtConsegnaOra", "tmConsegna", "Ora").inSection(P).at(11, 2),
    };
    // The tooth scheme as the dental formula: the right side drawn on the left, tooth 8 outermost.
    for (const Quadrant &q : kQuadrants)
        for (int n = 1; n <= 8; ++n) {
            const QString name = str(q.name);
            f.fields << FieldSpec::check(QStringLiteral("chkArc%1_%2").arg(name).arg(n - 1), QStringLiteral("bArc%1%2").arg(name).arg(n),
                                         QString(), QString::number(n))
                            .inSection(S)
                            .at(q.row, q.left ? 8 - n : 7 + n);
        }
    // The five trials: type, date and time.
    for (int i = 0; i < 5; ++i) {
        const QString n = QString::number(i + 1);
        const QString index = QString::number(i);
        f.fields << FieldSpec::line(QStringLiteral("txtProvaTipo_") + index, QStringLiteral("sTipo") + n, QStringLiteral("Standard"), 50, QString())
                        .chars(30).inSection(P).at(2 + i, 0)
                 << FieldSpec::line(QStringLiteral("txtProvaData_") + index, QStringLiteral("dtProva") + n, QStringLiteral("Date"), 10, QString())
                        .centred().date().dateButton(QStringLiteral("DtProva_") + index).inSection(P).at(2 + i, 1)
                 << FieldSpec::line(QStringLiteral("txtProvaOra_") + index, QStringLiteral("tmProva") + n, QStringLiteral("Time"), 5, QString())
                        .centred().inSection(P).at(2 + i, 2);
    }
    return f;
}

frmPrescrizioneMedica::frmPrescrizioneMedica(QWidget *parent)
    : RecordForm(spec(), parent)
{
    buildDescription();
    buildAttachments();
    buildScheme();
    buildTrials();
    // On a small screen a section scrolls rather than squeezing its boxes.
    for (int section = SectionDescrizione; section <= SectionProve; ++section)
        scrollSection(section);
}

void frmPrescrizioneMedica::scrollSection(int section)
{
    QWidget *panel = sectionPanel(section);
    auto *column = qobject_cast<QVBoxLayout *>(panel ? panel->layout() : nullptr);
    QGridLayout *grid = sectionLayout(section);
    if (!column || !grid)
        return;
    column->removeItem(grid);
    grid->setParent(nullptr);
    // The stretch that kept the fields at the top goes into the scrolled content.
    for (int i = column->count() - 1; i >= 0; --i)
        if (column->itemAt(i)->spacerItem())
            delete column->takeAt(i);
    auto *content = new QWidget;
    content->setObjectName(panel->objectName() + QStringLiteral("Contenuto"));
    auto *inner = new QVBoxLayout(content);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->addLayout(grid);
    inner->addStretch(1);
    auto *scroll = new QScrollArea(panel);
    scroll->setObjectName(panel->objectName() + QStringLiteral("Scorrimento"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(content);
    scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    column->insertWidget(0, scroll, 1);
}

QLineEdit *frmPrescrizioneMedica::line(const QString &control) const
{
    return qobject_cast<QLineEdit *>(fieldControl(control));
}

QComboBox *frmPrescrizioneMedica::patientList() const
{
    return qobject_cast<QComboBox *>(fieldControl(QStringLiteral("cmbPaziente")));
}

QComboBox *frmPrescrizioneMedica::technicianList() const
{
    return qobject_cast<QComboBox *>(fieldControl(QStringLiteral("cmbOdontotecnico")));
}

QWidget *frmPrescrizioneMedica::firstField() const
{
    return fieldControl(QStringLiteral("txtData"));
}

// ---- layout ----------------------------------------------------------------------------------------

void frmPrescrizioneMedica::buildDescription()
{
    QGridLayout *grid = sectionLayout(SectionDescrizione);
    QLabel *request = addLabel(QStringLiteral("lblSiRichiede"), QStringLiteral("Si Richiede"),
                               str("Si richiede l'esecuzione di un Dispositivo Medico Odontoiatrico su misura con le seguenti "
                                   "caratteristiche"));
    request->setWordWrap(true);
    QLabel *title = addLabel(QStringLiteral("lblSubDescrizione"), QStringLiteral("Sub-Descrizione"), QStringLiteral("Descrizione"));
    QFont heading = title->font();
    heading.setBold(true);
    title->setFont(heading);
    auto *top = new QVBoxLayout;
    top->setSpacing(4);
    top->addWidget(title);
    top->addWidget(request);
    grid->addLayout(top, 0, 0, 1, 10);
    if (auto *memo = qobject_cast<QPlainTextEdit *>(fieldControl(QStringLiteral("txtSiRichiede"))))
        memo->setFixedHeight(memo->fontMetrics().lineSpacing() * 5 + 14);
    QLabel *alloy = addLabel(QStringLiteral("lblTipoLega"), QStringLiteral("Tipo Lega"), str("Tipo di lega da utilizzare"));
    QLabel *work = addLabel(QStringLiteral("lblTipoLavoro"), QStringLiteral("Tipo Lavoro"), str("Tipo di lavoro"));
    for (QLabel *l : {alloy, work}) {
        QFont bold = l->font();
        bold.setBold(true);
        l->setFont(bold);
    }
    grid->addWidget(alloy, 2, 0, 1, 10);
    grid->addWidget(work, 6, 0, 1, 10);
}

void frmPrescrizioneMedica::buildAttachments()
{
    QGridLayout *grid = sectionLayout(SectionAllegati);
    QLabel *title = addLabel(QStringLiteral("lblSubAllegati"), QStringLiteral("SubAllegati"), str("Riferimenti e Allegati"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    grid->addWidget(title, 0, 0, 1, 10);
    // Each group's name above its boxes or its text.
    const struct
    {
        const char *name, *key, *text;
        int row;
    } groups[] = {
        {"lblAltriDispositivi", "Altri Dispositivi", "Altri Dispositivi presenti e loro materiali costruttivi", 1},
        {"lblPrecauzioni", "Precauzioni", "Particolari Precauzioni da adottare nella fabbricazione", 3},
        {"lblDocumenti", "Documenti", "Documenti", 5},
        {"lblModSviluppati", "ModSviluppati", "Modd. già sviluppati", 7},
        {"lblModStudio", "ModStudio", "Modd. in studio", 9},
        {"lblApparecchio", "Apparecchio", "Apparecchio scheletrico", 11},
        {"lblRegOccusale", "Reg Occusale", "Registrazione occusale in", 14},
        {"lblImpronte", "Impronte", "Impronte rilevate in", 18},
        {"lblImpronteDisinfettate", "Impronte Disinfettate", "Impronte disinfettate con", 22},
    };
    QFont group = bold;
    group.setPointSizeF(bold.pointSizeF() * 0.95);
    for (const auto &g : groups) {
        QLabel *l = addLabel(str(g.name), str(g.key), str(g.text));
        l->setFont(group);
        grid->addWidget(l, g.row, 0, 1, 10);
    }
    addStepButtons(grid, 21, 4, QStringLiteral("txtImpronteOra"), QStringLiteral("TmImpronte"));
}

void frmPrescrizioneMedica::buildScheme()
{
    QGridLayout *grid = sectionLayout(SectionSchema);
    grid->setHorizontalSpacing(2);
    QLabel *title = addLabel(QStringLiteral("lblSubSchema"), QStringLiteral("Schema"), QStringLiteral("Schema"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    grid->addWidget(title, 0, 0, 1, 33);
    QLabel *right = addLabel(QStringLiteral("lblSubParteDX"), QStringLiteral("Sub-ParteDX"), QStringLiteral("PARTE DESTRA"));
    QLabel *left = addLabel(QStringLiteral("lblSubParteSX"), QStringLiteral("Sub-ParteSX"), QStringLiteral("PARTE SINISTRA"));
    right->setAlignment(Qt::AlignCenter);
    left->setAlignment(Qt::AlignCenter);
    grid->addWidget(right, 1, 1, 1, 15);
    grid->addWidget(left, 1, 17, 1, 15);
    // The quadrant numbers beside their teeth, and the midline between the two sides.
    const std::pair<int, int> quadrants[] = {{2, 0}, {2, 32}, {3, 32}, {3, 0}};
    for (int q = 0; q < 4; ++q) {
        auto *number = new QLabel(QString::number(q + 1), this);
        number->setObjectName(QStringLiteral("lblQuadrante%1").arg(q + 1));
        number->setFont(bold);
        number->setAlignment(Qt::AlignCenter);
        number->setMinimumWidth(22);
        grid->addWidget(number, quadrants[q].first, quadrants[q].second);
    }
    auto *midline = new QFrame(this);
    midline->setFrameShape(QFrame::VLine);
    grid->addWidget(midline, 2, 16, 2, 1);
    auto *occlusal = new QFrame(this);
    occlusal->setFrameShape(QFrame::HLine);
    grid->addWidget(occlusal, 4, 0, 1, 33);

    // The face shape: each box with its picture, in a row of its own below the teeth.
    QLabel *shape = addLabel(QStringLiteral("lblMorfologia"), QStringLiteral("Morfologia"), str("Morfologia del viso"));
    shape->setFont(bold);
    auto *shapes = new QHBoxLayout;
    shapes->setSpacing(8);
    shapes->addWidget(shape);
    for (int n = 1; n <= 3; ++n) {
        QWidget *box = fieldControl(QStringLiteral("chkMorfologia%1").arg(n));
        grid->removeWidget(box);
        auto *picture = new QLabel(this);
        picture->setObjectName(QStringLiteral("imgMorfologia%1").arg(n));
        picture->setFixedSize(40, 48);
        m_faceShapes << picture;
        shapes->addSpacing(12);
        shapes->addWidget(box);
        shapes->addWidget(picture);
        if (auto *c = qobject_cast<QCheckBox *>(box))
            connect(c, &QCheckBox::toggled, this, &frmPrescrizioneMedica::showFaceShapes);
    }
    shapes->addStretch(1);
    grid->addLayout(shapes, 5, 0, 1, 33);
}

void frmPrescrizioneMedica::buildTrials()
{
    QGridLayout *grid = sectionLayout(SectionProve);
    QLabel *title = addLabel(QStringLiteral("lblSubProve"), QStringLiteral("Sub-Prove"), QStringLiteral("Prove"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    grid->addWidget(title, 0, 0, 1, 8);
    auto *type = new QLabel(QStringLiteral("Tipo"), this); // a fixed heading
    type->setObjectName(QStringLiteral("lblProvaTipo"));
    grid->addWidget(type, 1, 1);
    grid->addWidget(addLabel(QStringLiteral("lblProvaData"), QStringLiteral("Data")), 1, 3);
    grid->addWidget(addLabel(QStringLiteral("lblProvaOra"), QStringLiteral("Ora")), 1, 5);
    for (int i = 0; i < 5; ++i) {
        auto *number = new QLabel(QString::number(i + 1), this);
        number->setObjectName(QStringLiteral("lblProva_%1").arg(i));
        grid->addWidget(number, 2 + i, 0);
        addStepButtons(grid, 2 + i, 6, QStringLiteral("txtProvaOra_%1").arg(i), QStringLiteral("TmProva_%1").arg(i));
    }
    grid->setRowMinimumHeight(7, 10);
    addStepButtons(grid, 11, 6, QStringLiteral("txtConsegnaOra"), QStringLiteral("TmConsegna"));
}

void frmPrescrizioneMedica::addStepButtons(QGridLayout *layout, int row, int column, const QString &timeControl,
                                           const QString &name)
{
    Stepper s;
    s.name = name;
    s.field = timeControl;
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(1);
    for (bool up : {true, false}) {
        auto *b = new QToolButton(this);
        b->setObjectName((up ? QStringLiteral("imgADD") : QStringLiteral("imgSUB")) + name);
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->setIconSize(QSize(12, 12));
        buttons->addWidget(b);
        (up ? s.up : s.down) = b;
        connect(b, &QToolButton::clicked, this, [this, timeControl, up] {
            QLineEdit *field = line(timeControl);
            if (!field || Operation() == 0)
                return;
            field->setFocus();
            up ? fnTimeUp(field) : fnTimeDown(field);
        });
    }
    buttons->addStretch(1);
    layout->addLayout(buttons, row, column);
    m_steppers << s;
}

QToolButton *frmPrescrizioneMedica::stepButton(const QString &name, bool up) const
{
    for (const Stepper &s : m_steppers)
        if (s.name == name)
            return up ? s.up : s.down;
    return nullptr;
}

// ---- opening, texts, pictures ----------------------------------------------------------------------

void frmPrescrizioneMedica::fnInit(const QVariant &argument)
{
    RecordForm::fnInit(argument);
    // The step buttons' pictures of the theme, arrows when the theme has none.
    for (const Stepper &s : std::as_const(m_steppers))
        for (bool up : {true, false}) {
            QToolButton *b = up ? s.up : s.down;
            const QString file = AppSettings.ThemeFolder + (up ? QStringLiteral("gifSpinUp.gif") : QStringLiteral("gifSpinDown.gif"));
            if (QFile::exists(file))
                b->setIcon(QIcon(file));
            else
                b->setArrowType(up ? Qt::UpArrow : Qt::DownArrow);
        }
    showFaceShapes();
}

void frmPrescrizioneMedica::languageApplied(const core::LanguageSection &)
{
    const QString date = labelText(QStringLiteral("Data"));
    const QString time = labelText(QStringLiteral("Ora"));
    auto bracket = [](const QString &text, const QString &button) { return text + QStringLiteral(" [") + fnButtonText(button) + QLatin1Char(']'); };
    for (const char *name : {"imgBtnData", "imgBtnDtImpronte", "imgBtnDtConsegna", "imgBtnDtProva_0", "imgBtnDtProva_1",
                             "imgBtnDtProva_2", "imgBtnDtProva_3", "imgBtnDtProva_4"})
        if (auto *b = findChild<ImageButton *>(str(name)))
            b->setToolTip(bracket(date, QStringLiteral("Seleziona")));
    for (auto [name, key] : {std::pair{"imgBtnPaziente", "Paziente"}, {"imgBtnOdontotecnico", "Odontotecnico"}})
        if (auto *b = findChild<ImageButton *>(str(name)))
            b->setToolTip(bracket(labelText(str(key)), QStringLiteral("Nuovo")));
    for (const Stepper &s : std::as_const(m_steppers)) {
        s.up->setToolTip(bracket(time, QStringLiteral("Incrementa")));
        s.down->setToolTip(bracket(time, QStringLiteral("Decrementa")));
    }
}

QString frmPrescrizioneMedica::faceShapeFile(int shape) const
{
    if (shape < 1 || shape > 3)
        return QString();
    const auto *box = qobject_cast<QCheckBox *>(fieldControl(QStringLiteral("chkMorfologia%1").arg(shape)));
    return AppSettings.TechPath + QStringLiteral("gif") + str(kFaceShapes[shape - 1])
           + (box && box->isChecked() ? QStringLiteral("On.gif") : QStringLiteral("Off.gif"));
}

QLabel *frmPrescrizioneMedica::faceShapePicture(int shape) const
{
    return shape >= 1 && shape <= m_faceShapes.size() ? m_faceShapes.at(shape - 1) : nullptr;
}

void frmPrescrizioneMedica::showFaceShapes()
{
    for (int n = 1; n <= m_faceShapes.size(); ++n) {
        const QString file = faceShapeFile(n);
        m_faceShapes[n - 1]->setPixmap(QFile::exists(file) ? QPixmap(file) : QPixmap());
        m_faceShapes[n - 1]->setProperty("pictureFile", file);
    }
}

void frmPrescrizioneMedica::currentRowShown()
{
    // A new prescription is dated today.
    if (Operation() == 1 && dcMain.editMode() == DataSource::EditMode::Adding && dcMain.value(QStringLiteral("dtData")).isNull()) {
        if (QLineEdit *date = line(QStringLiteral("txtData")); date && date->text().isEmpty())
            date->setText(values::formatDate(core::Clock::today()));
    }
    showFaceShapes();
}

// ---- states ----------------------------------------------------------------------------------------

void frmPrescrizioneMedica::fnSetButtons()
{
    RecordForm::fnSetButtons();
    const bool editing = Operation() != 0;
    for (const Stepper &s : std::as_const(m_steppers)) {
        s.up->setEnabled(editing);
        s.down->setEnabled(editing);
    }
}

void frmPrescrizioneMedica::fnLockFields()
{
    RecordForm::fnLockFields();
    // The occlusal registration's "Altro" is disabled, not only read-only, while browsing.
    if (QLineEdit *other = line(QStringLiteral("txtRegAltro")))
        other->setEnabled(Operation() != 0);
}

// ---- checks and save -------------------------------------------------------------------------------

clinical::PrescriptionLabels frmPrescrizioneMedica::labels() const
{
    clinical::PrescriptionLabels l;
    l.patient = labelText(QStringLiteral("Paziente"));
    l.technician = labelText(QStringLiteral("Odontotecnico"));
    l.date = labelText(QStringLiteral("Data"));
    l.time = labelText(QStringLiteral("Ora"));
    const core::LanguageSection &lang = frame().language();
    l.impressions = lang.text(QStringLiteral("Impronte"), QStringLiteral("Impronte rilevate in"));
    l.trials = lang.text(QStringLiteral("Sub-Prove"), QStringLiteral("Prove"));
    l.delivery = labelText(QStringLiteral("Consegna"));
    return l;
}

void frmPrescrizioneMedica::trimTexts()
{
    const QList<FieldSpec> &fields = formSpec().fields;
    for (const FieldSpec &f : fields) {
        QWidget *control = fieldControl(f.control);
        if (auto *edit = qobject_cast<QLineEdit *>(control); edit && !edit->isReadOnly() && edit->text() != edit->text().trimmed())
            edit->setText(edit->text().trimmed());
        else if (auto *memo = qobject_cast<QPlainTextEdit *>(control);
                 memo && memo->toPlainText() != memo->toPlainText().trimmed())
            memo->setPlainText(memo->toPlainText().trimmed());
    }
}

bool frmPrescrizioneMedica::fnValidate()
{
    trimTexts();
    auto text = [this](const QString &control) {
        const QLineEdit *edit = line(control);
        return edit ? edit->text() : QString();
    };
    clinical::PrescriptionEntry entry;
    entry.patient = fnSelectedItemData(patientList());
    entry.technician = fnSelectedItemData(technicianList());
    entry.date = text(QStringLiteral("txtData"));
    entry.impressionDate = text(QStringLiteral("txtImpronteData"));
    entry.impressionTime = text(QStringLiteral("txtImpronteOra"));
    for (int i = 0; i < 5; ++i) {
        entry.trialDates[i] = text(QStringLiteral("txtProvaData_%1").arg(i));
        entry.trialTimes[i] = text(QStringLiteral("txtProvaOra_%1").arg(i));
    }
    entry.deliveryDate = text(QStringLiteral("txtConsegnaData"));
    entry.deliveryTime = text(QStringLiteral("txtConsegnaOra"));
    const std::optional<clinical::PrescriptionRefusal> refusal = clinical::checkPrescription(entry, labels());
    if (!refusal)
        return true;

    using Field = clinical::PrescriptionRefusal::Field;
    QString control;
    int section = -1;
    switch (refusal->field) {
    case Field::Patient: control = QStringLiteral("cmbPaziente"); break;
    case Field::Technician: control = QStringLiteral("cmbOdontotecnico"); break;
    case Field::Date: control = QStringLiteral("txtData"); break;
    case Field::ImpressionDate: control = QStringLiteral("txtImpronteData"); section = SectionAllegati; break;
    case Field::ImpressionTime: control = QStringLiteral("txtImpronteOra"); section = SectionAllegati; break;
    case Field::TrialDate: control = QStringLiteral("txtProvaData_%1").arg(refusal->trial - 1); section = SectionProve; break;
    case Field::TrialTime: control = QStringLiteral("txtProvaOra_%1").arg(refusal->trial - 1); section = SectionProve; break;
    case Field::DeliveryDate: control = QStringLiteral("txtConsegnaData"); section = SectionProve; break;
    case Field::DeliveryTime: control = QStringLiteral("txtConsegnaOra"); section = SectionProve; break;
    }
    fnMessage(refusal->message, refusal->title, this);
    // The field in question is brought into view.
    if (section >= 0)
        fnShowSection(section);
    if (QWidget *w = fieldControl(control))
        w->setFocus();
    return false;
}

// ---- the patient -----------------------------------------------------------------------------------

void frmPrescrizioneMedica::fnFindAnagrafica(const QString &field, const QVariant &value, bool exact)
{
    QComboBox *patients = patientList();
    const ConnectionPtr connection = dcMain.connection();
    if (!patients || !connection)
        return;
    // The list again, so that a person stored a moment ago is in it (the quick entry fills it with the
    // category it stored, which need not be the patients').
    {
        DataSource rows;
        if (fnSetRecordSource(rows, kPatients))
            fnFillComboFromRows(patients, rows, QStringLiteral("IDAnagrafica"), kPersonDisplay);
    }
    const qint32 found = registry::findPersonKey(*connection, field, value, exact, registry::Patients);
    const int index = found > 0 ? fnIndexOfItemData(patients, found) : 0;
    patients->setCurrentIndex(index >= 0 ? index : 0);
}

void frmPrescrizioneMedica::fnFieldButton(const QString &name)
{
    if (name != QLatin1String("Paziente") || Operation() == 0)
        return; // the technician's button has no action here
    WindowManager::instance().fnOpenDialog(QStringLiteral("frmAnagraficheModal"), this,
                                           QVariantMap{{QStringLiteral("list"), QVariant::fromValue<QObject *>(patientList())}});
}

// ---- print -----------------------------------------------------------------------------------------

void frmPrescrizioneMedica::fnPrint(bool designer)
{
    if (Operation() != 0 || !dcMain.hasCurrent())
        return;
    const ConnectionPtr connection = dcMain.connection();
    if (!connection)
        return;
    const QDate today = core::Clock::today();
    const clinical::PrescriptionPerson patient =
        clinical::readPrescriptionPerson(*connection, dcMain.value(QStringLiteral("IDPaziente")).toInt(), today);
    const clinical::PrescriptionPerson technician =
        clinical::readPrescriptionPerson(*connection, dcMain.value(QStringLiteral("IDOdontotecnico")).toInt(), today);
    const auto shown = [this](const QString &field) -> QVariant {
        const QVariant v = dcMain.value(field);
        const FieldKind kind = dcMain.fieldKind(field);
        if (kind == FieldKind::Bool)
            return v.toBool();
        if (field.compare(QLatin1String("IDPrescrizioneMedica"), Qt::CaseInsensitive) == 0)
            return v;
        return values::display(v, kind);
    };
    reports::PrintCommand command(formSpec().reportFile, QString::fromLatin1(reports::printtable::PrescrizioniMediche),
                                  QStringLiteral("PMD"));
    if (!command.begin())
        return;
    command.addRow(clinical::prescriptionPrintRow(shown, patientList()->currentText().trimmed(), technicianList()->currentText().trimmed(),
                                                  patient, technician));
    command.run(designer ? Qt::ShiftModifier : Qt::NoModifier, this);
}
