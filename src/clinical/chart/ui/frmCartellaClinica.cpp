#include "clinical/chart/ui/frmCartellaClinica.h"

#include "archive/ArchiveHelpers.h"
#include "archive/VatRates.h"
#include "base/AppSettings.h"
#include "base/Values.h"
#include "clinical/chart/ChartStore.h"
#include "recalls/RecallStore.h"
#include "recalls/RecallPlanRows.h"
#include "clinical/chart/ui/ScaledPicture.h"
#include "clinical/chart/ui/frmCercaCartelleCliniche.h"
#include "registry/people/PersonLookups.h"
#include "reports/driver/PrintCommand.h"
#include "reports/driver/PrintStaging.h"
#include "core/Clock.h"
#include "ui/DialogForm.h"
#include "ui/WindowManager.h"
#include "ui/frame/FieldGridLayout.h"
#include "core/LanguageSection.h"
#include "core/Messages.h"
#include "ui/forms/ChildRowPanel.h"
#include "ui/forms/ImageButton.h"
#include "ui/pickers/ListHelpers.h"

#include "clinical/imaging/ui/XrayPreview.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QString str(const char *text)
{
    return QString::fromUtf8(text);
}

QString indexed(const QString &name, int index)
{
    return name + QLatin1Char('_') + QString::number(index);
}

// The columns of the three lists (the first one hidden: the item's id).
enum TreatmentColumn {
    TrItem, TrCode, TrDescription, TrPrice, TrQuantity, TrTotal, TrBarcode, TrUnit, TrVat, TrNotes, TrInvoiced, TrCount
};
enum XrayColumn { XrKey, XrNumber, XrDescription, XrNotes, XrImage, XrDate, XrCount };
enum DiaryColumn { DiKey, DiDescription, DiNotes, DiDate, DiCount };

// Twips of the list widths as pixels.
int px(int twips)
{
    return twips / 15;
}

// A date column shows its dates whole, whatever the font.
int dateColumnWidth(const QWidget *list)
{
    return list->fontMetrics().horizontalAdvance(QStringLiteral("00/00/0000")) + 24;
}

// Widths of the tooth fields in characters, tooth 1 to 8: narrower towards the back of the arch.
constexpr int kToothChars[8] = {20, 18, 16, 14, 12, 11, 11, 11};

const char *const kQuestions[clinical::kQuestions] = {
    "Il paziente è stato ricoverato in ospedale nel corso degli ultimi due anni.",
    "Il paziente si è sottoposto a cure mediche nel corso degli ultimi due anni.",
    "Il paziente è ha assunto uno o più medicinali nel corso dell'ultimo anno.",
    "Il paziente è allergico alla penicillina, all'anestesia locale o a qualunque altro farmaco.",
    "Il paziente non ha mai avuto un sanguinamento eccessivo che abbia richiesto un trattamento speciale.",
    "In occasione di cure mediche (es. prelievi di sangue) o di cure odontoiatriche ha accusato dei disturbi (es. svenimento).",
    "Il paziente è in stato interessante (per le sole donne).",
    "Il paziente ha o ha avuto in passato qualche grave malattia.",
    "Il paziente pensa di avere paura delle cure odontoiatriche.",
};

QDate dateOf(const QVariant &value)
{
    return value.typeId() == QMetaType::QString ? values::parseDate(value.toString().trimmed()) : value.toDate();
}

} // namespace

FormSpec frmCartellaClinica::spec()
{
    FormSpec f;
    f.name = QStringLiteral("frmCartellaClinica");
    f.table = QStringLiteral("tblCartelleCliniche");
    f.title = QStringLiteral("Cartella Clinica");
    f.iconFile = QStringLiteral("gifCartellaClinica.gif");
    f.helpPage = QStringLiteral("cartella_clinica.html");
    f.reportFile = QStringLiteral("cartella_clinica.lst");
    f.hasGrid = false;
    f.sections = {{QStringLiteral("picArcSup"), QStringLiteral("Arcata Superiore"), QStringLiteral("Arcata Superiore")},
                  {QStringLiteral("picArcInf"), QStringLiteral("ArcataInferiore"), QStringLiteral("Arcata Inferiore")},
                  {QStringLiteral("picPrestazioni"), QStringLiteral("Conservativa"), QStringLiteral("Conservativa Prestazioni")},
                  {QStringLiteral("picProtesi"), QStringLiteral("Protesi"), QStringLiteral("Schema Protesico e Indicazioni")},
                  {QStringLiteral("picLastre"), QStringLiteral("Lastre"), QStringLiteral("Lastre")},
                  {QStringLiteral("picQuestionario"), QStringLiteral("Questionario"), QStringLiteral("Questionario Anamnesico")},
                  {QStringLiteral("picDiario"), QStringLiteral("Diario"), QStringLiteral("Diario")}};
    auto line = [](const char *control, const char *field, const char *tag, int length, const char *key) {
        return FieldSpec::line(str(control), str(field), str(tag), length, str(key));
    };
    auto none = [](const DataSource &) { return QString(); }; // filled from the patient's registry row
    f.fields = {
        FieldSpec::key(QStringLiteral("IDCartellaClinica")).centred().at(0, 0),
        line("txtCodiceInterno", "sCodiceInterno", "Serial", 10, "Codice Interno").centred()
            .actionButton(QStringLiteral("CodiceInterno")).at(0, 1),
        FieldSpec::combo(QStringLiteral("cmbPaziente"), QStringLiteral("IDPaziente"), QStringLiteral("Paziente"))
            .listFrom(clinical::ChartStore::patientsQuery(), QStringLiteral("IDAnagrafica"), QStringLiteral("sCognomeRS&sNome"))
            .required().actionButton(QStringLiteral("Paziente")).at(1, 0, 1, 2),
        line("txtData", "dtData", "Date", 10, "Data").centred().date().dateButton(QStringLiteral("Data")).at(0, 2),
        line("txtTelefono", "sTelefono", "Phone", 30, "Telefono").computed(none).chars(16)
            .actionButton(QStringLiteral("Telefono")).at(2, 0),
        line("txtCellulare", "sCellulare", "Phone", 30, "Cellulare").computed(none).chars(16)
            .actionButton(QStringLiteral("Cellulare")).at(2, 1),
        line("txtEMail", "sEMail", "Http", 70, "E-Mail").computed(none).chars(24)
            .actionButton(QStringLiteral("EMail")).at(2, 2),
    };
    // The teeth of both arches: the right side in the left column, the left side in the right one; tooth 1
    // at the top of the upper arch and at the bottom of the lower one.
    for (int half = 0; half < 4; ++half) {
        const bool upper = half < 2;
        const bool right = half % 2 == 0;
        for (int n = 1; n <= 8; ++n) {
            const int index = half * 8 + n - 1;
            const QString name = QStringLiteral("txtArc") + QLatin1String(clinical::kHalfArches[half]);
            f.fields << FieldSpec::line(indexed(name, n - 1), clinical::toothName("sArc", index), QStringLiteral("Standard"),
                                        20, QString())
                            .centred()
                            .chars(kToothChars[n - 1])
                            .inSection(upper ? ArcSup : ArcInf)
                            .at(upper ? n : 9 - n, right ? 0 : 2);
        }
    }
    // The prosthesis formula: upper row right 8…1 then left 1…8, the lower row the same.
    for (int half = 0; half < 4; ++half) {
        const bool upper = half < 2;
        const bool right = half % 2 == 0;
        for (int n = 1; n <= 8; ++n) {
            const int index = half * 8 + n - 1;
            const QString name = QStringLiteral("chkArc") + QLatin1String(clinical::kHalfArches[half]);
            f.fields << FieldSpec::check(indexed(name, n - 1), clinical::toothName("bArc", index))
                            .inSection(Protesi)
                            .at(upper ? 2 : 3, right ? 8 - n : 7 + n);
        }
    }
    f.fields << FieldSpec::memo(QStringLiteral("txtProtesi"), QStringLiteral("sProtesi"), QStringLiteral("Standard"), 255,
                                QStringLiteral("Sub-Protesi"), QStringLiteral("Schema Protesico"))
                    .inSection(Protesi).at(6, 0, 1, 17);
    f.fields << FieldSpec::memo(QStringLiteral("txtIndicazioni"), QStringLiteral("sIndicazioni"), QStringLiteral("Standard"),
                                255, QStringLiteral("Sub-Indicazioni"), QStringLiteral("Indicazioni"))
                    .inSection(Protesi).at(8, 0, 1, 17);
    for (int q = 0; q < clinical::kQuestions; ++q)
        f.fields << FieldSpec::check(indexed(QStringLiteral("chkQuestionario"), q),
                                     QStringLiteral("bQuestionario") + QString::number(q + 1),
                                     QStringLiteral("Domanda ") + QString::number(q + 1), str(kQuestions[q]))
                        .inSection(Questionario).at(q + 1, 0);
    return f;
}

frmCartellaClinica::frmCartellaClinica(QWidget *parent)
    : RecordForm(spec(), parent)
{
    ui::FieldGridLayout::wrap(fieldLayout()); // the fields above the sections in fewer columns on a narrow screen
    // The tooth fields take their widths and lean towards the arch's picture.
    for (int half = 0; half < 4; ++half) {
        const bool right = half % 2 == 0;
        QGridLayout *grid = sectionLayout(half < 2 ? ArcSup : ArcInf);
        for (int n = 0; n < 8; ++n) {
            auto *edit = qobject_cast<QLineEdit *>(
                fieldControl(indexed(QStringLiteral("txtArc") + QLatin1String(clinical::kHalfArches[half]), n)));
            if (!edit)
                continue;
            edit->setFixedWidth(edit->fontMetrics().averageCharWidth() * kToothChars[n] + 14);
            grid->setAlignment(edit, (right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        }
    }
    buildArch(ArcSup, true);
    buildArch(ArcInf, false);
    buildTreatments();
    buildProsthesis();
    buildXrays();
    buildQuestionnaire();
    buildDiary();
    // The scheme panels and the questionnaire scroll when the window is smaller than they are, so every
    // field stays whole at 800 x 600 and the lists keep the room.
    for (int section : {ArcSup, ArcInf})
        scrollSection(section, false);
    for (int section : {Protesi, Questionario})
        scrollSection(section, true);
    // The short fields keep room for their whole text.
    for (const char *name : {"txtCodiceInterno", "txtData"})
        if (auto *edit = qobject_cast<QLineEdit *>(fieldControl(str(name))))
            edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + 16);
    if (auto *patients = patientList()) {
        patients->setMinimumContentsLength(28);
        connect(patients, &QComboBox::activated, this, [this] {
            if (Operation() != 0)
                showPatient(chosenPatient());
        });
    }
}

// ---- layout ------------------------------------------------------------------------------------

void frmCartellaClinica::scrollSection(int section, bool keepTop)
{
    QWidget *panel = sectionPanel(section);
    QGridLayout *grid = sectionLayout(section);
    auto *column = static_cast<QVBoxLayout *>(panel->layout());
    auto *scroll = new QScrollArea(panel);
    scroll->setObjectName(QStringLiteral("scr") + panel->objectName().mid(3));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto *inner = new QWidget(scroll);
    inner->setObjectName(QStringLiteral("fra") + panel->objectName().mid(3));
    inner->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->viewport()->setObjectName(scroll->objectName() + QStringLiteral("Viewport"));
    scroll->setStyleSheet(QStringLiteral("QScrollArea#%1, QWidget#%1Viewport { background: transparent; }").arg(scroll->objectName()));
    auto *moved = new QGridLayout(inner);
    moved->setContentsMargins(0, 0, 0, 0);
    moved->setHorizontalSpacing(grid->horizontalSpacing());
    moved->setVerticalSpacing(3);
    for (int c = 0; c < grid->columnCount(); ++c) {
        moved->setColumnStretch(c, grid->columnStretch(c));
        moved->setColumnMinimumWidth(c, grid->columnMinimumWidth(c));
    }
    for (int r = 0; r < grid->rowCount(); ++r)
        moved->setRowStretch(r, grid->rowStretch(r));
    while (grid->count() > 0) {
        int row = 0, col = 0, rowSpan = 1, colSpan = 1;
        grid->getItemPosition(0, &row, &col, &rowSpan, &colSpan);
        QLayoutItem *item = grid->takeAt(0);
        const Qt::Alignment alignment = item->alignment();
        if (QWidget *w = item->widget()) {
            delete item;
            moved->addWidget(w, row, col, rowSpan, colSpan, alignment);
        } else {
            moved->addItem(item, row, col, rowSpan, colSpan, alignment);
        }
    }
    if (keepTop) // the rows stay together at the top on a tall screen
        moved->setRowStretch(moved->rowCount(), 1);
    scroll->setWidget(inner);
    inner->setAutoFillBackground(false); // setWidget turned it on: the panel's own colour shows through
    column->insertWidget(0, scroll, 1);
    column->setContentsMargins(8, 6, 8, 6);
    for (int i = 1; i < column->count(); ++i)
        column->setStretch(i, 0);
}

void frmCartellaClinica::buildArch(int section, bool upper)
{
    QGridLayout *grid = sectionLayout(section);
    QWidget *panel = sectionPanel(section);
    const char *arch = upper ? "Arcata Superiore" : "Arcata Inferiore";
    QLabel *title = addLabel(QStringLiteral("lblSub") + (upper ? QStringLiteral("ArcSup") : QStringLiteral("ArcInf")),
                             QStringLiteral("Sub-") + str(arch), str(arch));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    title->setAlignment(Qt::AlignCenter);
    QLabel *rightSide = addLabel(QStringLiteral("lblSubParteDX_%1").arg(section), QStringLiteral("Sub-ParteDX"),
                                 QStringLiteral("PARTE DESTRA"));
    QLabel *leftSide = addLabel(QStringLiteral("lblSubParteSX_%1").arg(section), QStringLiteral("Sub-ParteSX"),
                                QStringLiteral("PARTE SINISTRA"));
    rightSide->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(rightSide, 0, 0, 1, 3);
    grid->addWidget(title, 0, 3);
    grid->addWidget(leftSide, 0, 4, 1, 2);
    // The tooth numbers beside the picture, in the FDI notation the prints use (quadrants 1 and 2 above,
    // 4 and 3 below, the patient's right side first): right side fields in column 1, left side in column 5.
    for (int n = 1; n <= 8; ++n) {
        const int row = upper ? n : 9 - n;
        for (const bool right : {true, false}) {
            const int quadrant = upper ? (right ? 1 : 2) : (right ? 4 : 3);
            auto *number = new QLabel(QString::number(quadrant * 10 + n), panel);
            number->setObjectName(QStringLiteral("lblDente%1%2_%3").arg(upper ? "Sup" : "Inf", right ? "DX" : "SX").arg(n - 1));
            number->setAlignment(Qt::AlignCenter);
            number->setMinimumWidth(number->fontMetrics().horizontalAdvance(QStringLiteral("88")));
            grid->addWidget(number, row, right ? 2 : 4);
        }
    }
    auto *picture = new ScaledPicture(ScaledPicture::Fit::KeepProportions, panel);
    picture->setObjectName(upper ? QStringLiteral("imgArcataSuperiore") : QStringLiteral("imgArcataInferiore"));
    picture->setMinimumSize(140, 140);
    grid->addWidget(picture, 1, 3, 8, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(3, 3);
    (upper ? picArcataSuperiore : picArcataInferiore) = picture;
    // The panel's rows take its height, the picture with them.
    auto *column = static_cast<QVBoxLayout *>(panel->layout());
    column->setStretch(0, 1);
    column->setStretch(column->count() - 1, 0);
}

void frmCartellaClinica::buildProsthesis()
{
    QGridLayout *grid = sectionLayout(Protesi);
    QWidget *panel = sectionPanel(Protesi);
    QLabel *rightSide = addLabel(QStringLiteral("lblSubParteDX_%1").arg(int(Protesi)), QStringLiteral("Sub-ParteDX"),
                                 QStringLiteral("PARTE DESTRA"));
    QLabel *leftSide = addLabel(QStringLiteral("lblSubParteSX_%1").arg(int(Protesi)), QStringLiteral("Sub-ParteSX"),
                                QStringLiteral("PARTE SINISTRA"));
    rightSide->setAlignment(Qt::AlignCenter);
    leftSide->setAlignment(Qt::AlignCenter);
    grid->addWidget(rightSide, 0, 1, 1, 15);
    grid->addWidget(leftSide, 0, 17, 1, 15);
    // Tooth numbers above the upper row and below the lower one.
    for (int position = 0; position < 16; ++position) {
        const int n = position < 8 ? 8 - position : position - 7;
        for (const int row : {1, 4}) {
            auto *number = new QLabel(QString::number(n), panel);
            number->setObjectName(QStringLiteral("lblSchema%1_%2").arg(row == 1 ? "Sup" : "Inf").arg(position));
            number->setAlignment(Qt::AlignCenter);
            grid->addWidget(number, row, position * 2 + 1);
        }
    }
    // A gap at the midline; the formula centred, its boxes close together.
    grid->setColumnMinimumWidth(16, 24);
    grid->setColumnStretch(0, 1);
    grid->setHorizontalSpacing(4);
    // The two texts below the formula, each under its label, as wide as the formula.
    int row = 5;
    for (const char *name : {"txtProtesi", "txtIndicazioni"}) {
        QWidget *memo = fieldControl(str(name));
        QLabel *label = fieldLabel(str(name));
        if (!memo || !label)
            continue;
        grid->removeWidget(label);
        grid->removeWidget(memo);
        grid->addWidget(label, row, 1, 1, 31);
        grid->addWidget(memo, row + 1, 1, 1, 31);
        row += 2;
    }
}

ImageButton *frmCartellaClinica::listButton(QWidget *panel, const char *name, const char *picture)
{
    auto *b = new ImageButton(str(name), ImageButton::Size::Small, panel, str(picture));
    return b;
}

forms::ChildRowPanel *frmCartellaClinica::newPanel(QWidget *section, const char *name, const char *suffix, int columns,
                                                   QLabel *title)
{
    auto *panel = new forms::ChildRowPanel(str(name), str(suffix), forms::ChildRowPanel::Placement::Row, columns, section);
    panel->head()->insertWidget(0, title);
    panel->head()->insertStretch(1, 1);
    QTreeWidget *view = panel->view();
    view->setColumnHidden(0, true);
    return panel;
}

void frmCartellaClinica::buildTreatments()
{
    QWidget *section = sectionPanel(Prestazioni);
    auto *column = static_cast<QVBoxLayout *>(section->layout());
    QLabel *title = addLabel(QStringLiteral("lblSubConservativa"), QStringLiteral("Sub-Conservativa"),
                             QStringLiteral("Conservativa Prestazioni"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    forms::ChildRowPanel *panel = newPanel(section, "lvwPrestazioni", "PRE", TrCount, title);
    cmbPrestazioni = new QComboBox(panel);
    cmbPrestazioni->setObjectName(QStringLiteral("cmbPrestazioni"));
    cmbPrestazioni->addItems({QStringLiteral("Fatturate"), QStringLiteral("Da Fatturare")});
    cmbPrestazioni->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    panel->head()->insertWidget(1, cmbPrestazioni);
    for (const auto &[name, picture] : {std::pair{"MacroPRE", "Macro"}, {"StampaPRE", "Stampa"}})
        panel->head()->addWidget(listButton(panel, name, picture));
    column->insertWidget(column->count() - 1, panel, 1);

    lvwPrestazioni = panel->view();
    for (int c : {TrBarcode, TrUnit, TrVat, TrNotes})
        lvwPrestazioni->setColumnHidden(c, true);
    const int widths[TrCount] = {0, 1250, 3400, 1250, 650, 1250, 0, 0, 0, 0, 1100};
    for (int c = 1; c < TrCount; ++c)
        lvwPrestazioni->setColumnWidth(c, px(widths[c]));
    // The description takes the room left; "Fatturato" stays beside the totals.
    lvwPrestazioni->header()->setStretchLastSection(false);
    lvwPrestazioni->header()->setSectionResizeMode(TrDescription, QHeaderView::Stretch);
    for (int c : {TrPrice, TrQuantity, TrTotal})
        panel->setColumnAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    panel->setColumnAlignment(TrInvoiced, Qt::AlignCenter);

    auto *totals = new QHBoxLayout;
    totals->addStretch(1);
    lblTotalePrestazioni = addLabel(QStringLiteral("lblTotalePrestazioni"), QStringLiteral("Totale Prestazioni"),
                                    QStringLiteral("Totale"));
    txtTotalePrestazioni = new QLabel(QStringLiteral("0,00"), section);
    txtTotalePrestazioni->setObjectName(QStringLiteral("txtTotalePrestazioni"));
    txtTotalePrestazioni->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    txtTotalePrestazioni->setFrameShape(QFrame::StyledPanel);
    txtTotalePrestazioni->setMinimumWidth(txtTotalePrestazioni->fontMetrics().horizontalAdvance(QStringLiteral("0.000.000,00")) + 12);
    totals->addWidget(lblTotalePrestazioni);
    totals->addWidget(txtTotalePrestazioni);
    column->insertLayout(column->count() - 1, totals);
    column->setStretch(column->count() - 1, 0);
    // The patient's recalls, which the treatments of a kind's class move on.
    lvwRichiami = new QTreeWidget(panel);
    lvwRichiami->setObjectName(QStringLiteral("lvwRichiami"));
    lvwRichiami->setRootIsDecorated(false);
    lvwRichiami->setSelectionMode(QAbstractItemView::NoSelection);
    lvwRichiami->setMaximumHeight(lvwRichiami->fontMetrics().height() * 5 + 12);
    column->insertWidget(column->count() - 1, lvwRichiami);

    m_treatments = std::make_unique<forms::ChildRowList<clinical::TreatmentEntry>>(panel, clinical::ChartStore::treatmentColumns());
    m_treatments->cells = [this](const clinical::TreatmentEntry &t) {
        const LineValues &l = t.line;
        return QStringList{QString::number(l.itemKey), l.internalCode, l.description, values::formatAmount(l.price),
                           values::formatNumber(l.quantity), values::formatAmount(l.total), l.barcode,
                           QString::number(l.unitKey), QString::number(l.vatKey), l.notes, t.invoiced ? m_yesText : m_noText};
    };
    m_treatments->editor = [](QWidget *parent, const clinical::TreatmentEntry &t) -> std::optional<clinical::TreatmentEntry> {
        const QVariant line = WindowManager::instance().fnOpenDialog(QStringLiteral("frmRiga"), parent, QVariant::fromValue(t.line));
        if (!line.isValid())
            return std::nullopt;
        clinical::TreatmentEntry changed = t;
        changed.line = line.value<LineValues>();
        return changed;
    };
    m_treatments->rows().setFilter([this](const clinical::TreatmentEntry &t) {
        return t.invoiced == (cmbPrestazioni->currentIndex() == Invoiced);
    });
    m_treatments->changed = [this] {
        txtTotalePrestazioni->setText(values::formatAmount(clinical::ChartStore::treatmentsTotal(treatments())));
        setListButtons();
    };

    connect(cmbPrestazioni, &QComboBox::activated, this, [this] {
        if (Operation() == 0)
            fnListItems(shownKey());
    });
    connect(findChild<ImageButton *>(QStringLiteral("imgBtnMacroPRE")), &QAbstractButton::clicked, this, [this] { fnMacro(); });
    auto *print = findChild<ImageButton *>(QStringLiteral("imgBtnStampaPRE"));
    connect(print, &QAbstractButton::clicked, this, [this, print] {
        fnStampaPrestazioni(reports::PrintCommand::wantsDesigner(print->clickModifiers()));
    });
    connect(panel, &forms::ChildRowPanel::currentChanged, this, [this] { setListButtons(); });
}

void frmCartellaClinica::buildXrays()
{
    QWidget *section = sectionPanel(Lastre);
    auto *column = static_cast<QVBoxLayout *>(section->layout());
    auto *row = new QHBoxLayout;
    QLabel *title = addLabel(QStringLiteral("lblSubLastre"), QStringLiteral("Sub-Lastre"), QStringLiteral("Lastre"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    forms::ChildRowPanel *panel = newPanel(section, "lvwLastre", "LAS", XrCount, title);
    lvwLastre = panel->view();
    lvwLastre->setColumnHidden(XrNotes, true);
    const int widths[XrCount] = {0, 900, 3500, 0, 4000, 1200};
    for (int c = 1; c < XrCount; ++c)
        lvwLastre->setColumnWidth(c, px(widths[c]));
    lvwLastre->setColumnWidth(XrDate, qMax(px(widths[XrDate]), dateColumnWidth(lvwLastre)));
    row->addWidget(panel, 3);

    auto *right = new QVBoxLayout;
    QLabel *preview = addLabel(QStringLiteral("lblSubAnteprima"), QStringLiteral("Sub-Anteprima"), QStringLiteral("Anteprima"));
    preview->setFont(bold);
    right->addWidget(preview);
    imgImmagine = new clinical::XrayPreview(section);
    imgImmagine->setObjectName(QStringLiteral("imgImmagine"));
    imgImmagine->setFrameShape(QFrame::StyledPanel);
    imgImmagine->setMinimumSize(160, 160);
    right->addWidget(imgImmagine, 1);
    row->addLayout(right, 2);
    column->insertLayout(column->count() - 1, row, 1);
    column->setStretch(column->count() - 1, 0);

    m_xrays = std::make_unique<forms::ChildRowList<clinical::XrayEntry>>(panel, clinical::ChartStore::xrayColumns());
    m_xrays->cells = [](const clinical::XrayEntry &x) {
        return QStringList{QString::number(x.key), x.number, x.description, x.notes, x.image, values::formatDate(x.date)};
    };
    m_xrays->editor = [](QWidget *parent, const clinical::XrayEntry &x) -> std::optional<clinical::XrayEntry> {
        const QVariant xray = WindowManager::instance().fnOpenDialog(
            QStringLiteral("frmLastra"), parent,
            QVariant::fromValue(XrayValues::fromCells({x.key, x.number, x.description, x.notes, x.image, values::formatDate(x.date), x.rowKey})));
        if (!xray.isValid())
            return std::nullopt;
        return xrayOf(xray.value<XrayValues>(), x);
    };
    m_xrays->changed = [this] { setListButtons(); };
    connect(panel, &forms::ChildRowPanel::currentChanged, this, [this] {
        showPreview();
        setListButtons();
    });
}

void frmCartellaClinica::buildDiary()
{
    QWidget *section = sectionPanel(Diario);
    auto *column = static_cast<QVBoxLayout *>(section->layout());
    auto *title = new QLabel(QStringLiteral("Diario"), section); // a fixed text
    title->setObjectName(QStringLiteral("lblSubDiario"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    forms::ChildRowPanel *panel = newPanel(section, "lvwDiario", "DIA", DiCount, title);
    panel->head()->addWidget(listButton(panel, "StampaDIA", "Stampa"));
    lvwDiario = panel->view();
    lvwDiario->setColumnHidden(DiNotes, true);
    lvwDiario->setColumnWidth(DiDescription, px(6400));
    lvwDiario->setColumnWidth(DiDate, qMax(px(1200), dateColumnWidth(lvwDiario)));
    panel->setColumnAlignment(DiDate, Qt::AlignCenter);
    column->insertWidget(column->count() - 1, panel, 1);
    column->setStretch(column->count() - 1, 0);

    m_diary = std::make_unique<forms::ChildRowList<clinical::DiaryEntry>>(panel, clinical::ChartStore::diaryColumns());
    m_diary->cells = [](const clinical::DiaryEntry &d) {
        return QStringList{QString::number(d.key), d.description, d.notes, values::formatDate(d.date)};
    };
    m_diary->editor = [](QWidget *parent, const clinical::DiaryEntry &d) -> std::optional<clinical::DiaryEntry> {
        const QVariant entry = WindowManager::instance().fnOpenDialog(
            QStringLiteral("frmDiario"), parent,
            QVariant::fromValue(DiaryValues::fromCells({d.key, d.description, d.notes, values::formatDate(d.date), d.rowKey})));
        if (!entry.isValid())
            return std::nullopt;
        return diaryOf(entry.value<DiaryValues>(), d);
    };
    m_diary->changed = [this] { setListButtons(); };

    auto *print = findChild<ImageButton *>(QStringLiteral("imgBtnStampaDIA"));
    connect(print, &QAbstractButton::clicked, this,
            [this, print] { fnStampaDiario(reports::PrintCommand::wantsDesigner(print->clickModifiers())); });
    connect(panel, &forms::ChildRowPanel::currentChanged, this, [this] { setListButtons(); });
}

void frmCartellaClinica::buildQuestionnaire()
{
    QGridLayout *grid = sectionLayout(Questionario);
    QWidget *panel = sectionPanel(Questionario);
    QLabel *title = addLabel(QStringLiteral("lblSubQuestionario"), QStringLiteral("Sub-Questionario"),
                             QStringLiteral("Questionario Anamnesico"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    grid->addWidget(title, 0, 0, 1, 3);
    auto *print = listButton(panel, "StampaQUE", "Stampa");
    grid->addWidget(print, 0, 3, 1, 4, Qt::AlignRight);
    // Each question's text beside its box, on as many lines as the width asks.
    for (int q = 0; q < clinical::kQuestions; ++q) {
        auto *text = new QLabel(panel);
        text->setObjectName(indexed(QStringLiteral("lblDomanda"), q));
        text->setWordWrap(true);
        text->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        if (auto *box = qobject_cast<QCheckBox *>(fieldControl(indexed(QStringLiteral("chkQuestionario"), q))))
            text->setBuddy(box);
        grid->addWidget(text, q + 1, 2, 1, 5);
        m_questionLabels << text;
    }
    grid->setColumnStretch(2, 1);
    grid->setColumnStretch(6, 0);
    connect(print, &QAbstractButton::clicked, this,
            [this, print] { fnStampaQuestionario(reports::PrintCommand::wantsDesigner(print->clickModifiers())); });
}

void frmCartellaClinica::loadArchPictures()
{
    const QString folder = AppSettings.TechPath;
    picArcataSuperiore->load(QDir(folder).filePath(QStringLiteral("gifArcataSuperiore.gif")));
    picArcataInferiore->load(QDir(folder).filePath(QStringLiteral("gifArcataInferiore.gif")));
}

// ---- texts and opening -------------------------------------------------------------------------

void frmCartellaClinica::languageApplied(const core::LanguageSection &lang)
{
    lvwRichiami->setHeaderLabels(recalls::planListHeadings(AppSettings.LanguageFile));
    cmbPrestazioni->setItemText(Invoiced, lang.text(QStringLiteral("Fatturate"), QStringLiteral("Fatturate")));
    cmbPrestazioni->setItemText(ToInvoice, lang.text(QStringLiteral("Da Fatturate"), QStringLiteral("Da Fatturare")));
    lvwPrestazioni->setHeaderLabels({QString(), lang.text("Codice Interno"), lang.text("Descrizione"), lang.text("Prezzo Unitario", "Prezzo"),
                                     lang.text("Quantita", "Q.tà"), lang.text("Totale Riga", "Totale"), lang.text("Codice a Barre"),
                                     lang.text("Unita di Misura", "Unità di Misura"), lang.text("Aliquota IVA", "Aliquota I.V.A."),
                                     lang.text("Note"), lang.text("Fatturato")});
    for (int c : {TrPrice, TrQuantity, TrTotal})
        lvwPrestazioni->headerItem()->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    lvwLastre->setHeaderLabels({lang.text("Codice"), lang.text("Numero Lastra", "N. Lastra"), lang.text("Descrizione"), lang.text("Note"),
                                lang.text("Immagine"), lang.text("Data")});
    lvwDiario->setHeaderLabels({QString(), lang.text("Descrizione"), lang.text("Note"), lang.text("Data")});
    lvwDiario->headerItem()->setTextAlignment(DiDate, Qt::AlignCenter);
    // A heading is never cut: a column is at least as wide as its text.
    for (QTreeWidget *list : {lvwPrestazioni, lvwLastre, lvwDiario}) {
        const QFontMetrics metrics(list->header()->font());
        for (int c = 1; c < list->columnCount(); ++c)
            if (!list->isColumnHidden(c))
                list->setColumnWidth(c, qMax(list->columnWidth(c), metrics.horizontalAdvance(list->headerItem()->text(c)) + 16));
    }
    m_yesText = lang.text("Fatturato Si", "Sì");
    m_noText = lang.text("Fatturato No", "No");
    // The question texts live beside their boxes.
    for (int q = 0; q < clinical::kQuestions; ++q) {
        if (auto *box = qobject_cast<QCheckBox *>(fieldControl(indexed(QStringLiteral("chkQuestionario"), q)))) {
            m_questionLabels[q]->setText(labelText(QStringLiteral("Domanda ") + QString::number(q + 1)));
            box->setText(QString());
        }
    }
    // Tool tips: the list buttons their own names, the searches "Cerca", the date and patient buttons the
    // label with the button's text, the contact buttons the label with "Esegui".
    const QList<std::pair<const char *, const char *>> tips{
        {"imgBtnInserisciPRE", "Inserisci"}, {"imgBtnProprietaPRE", "Proprieta"}, {"imgBtnRimuoviPRE", "Rimuovi"},
        {"imgBtnMacroPRE", "Macro"},         {"imgBtnStampaPRE", "Stampa"},       {"imgBtnInserisciLAS", "Inserisci"},
        {"imgBtnProprietaLAS", "Proprieta"}, {"imgBtnRimuoviLAS", "Rimuovi"},     {"imgBtnInserisciDIA", "Inserisci"},
        {"imgBtnProprietaDIA", "Proprieta"}, {"imgBtnRimuoviDIA", "Rimuovi"},     {"imgBtnStampaDIA", "Stampa"},
        {"imgBtnStampaQUE", "Stampa"},       {"imgBtnCodiceInterno", "Cerca"}};
    for (const auto &[name, key] : tips)
        if (auto *b = findChild<ImageButton *>(str(name)))
            b->setToolTip(fnButtonText(str(key)));
    if (auto *b = findChild<ImageButton *>(QStringLiteral("imgBtnData")))
        b->setToolTip(labelText(QStringLiteral("Data")) + QLatin1String(" [") + fnButtonText(QStringLiteral("Seleziona")) + QLatin1Char(']'));
    if (auto *b = findChild<ImageButton *>(QStringLiteral("imgBtnPaziente")))
        b->setToolTip(labelText(QStringLiteral("Paziente")) + QLatin1String(" [") + fnButtonText(QStringLiteral("Nuovo")) + QLatin1Char(']'));
}

void frmCartellaClinica::fnInit(const QVariant &argument)
{
    cmbPrestazioni->setCurrentIndex(Invoiced);
    m_editingLists = false;
    m_units.clear();
    m_vatRates.clear();
    DataSource units;
    if (fnSetRecordSource(units, QStringLiteral("tblUnitaDiMisura")))
        for (int r = 0; r < units.recordCount(); ++r)
            m_units.insert(units.rowValue(r, QStringLiteral("IDUnitaDiMisura")).toInt(),
                           units.rowValue(r, QStringLiteral("sAbbreviazione")).toString());
    DataSource rates;
    QList<vatrates::VatRate> named;
    if (fnSetRecordSource(rates, QStringLiteral("tblAliquoteIVA")))
        for (int r = 0; r < rates.recordCount(); ++r) {
            vatrates::VatRate rate;
            rate.key = rates.rowValue(r, QStringLiteral("IDAliquotaIVA")).toInt();
            rate.percent = rates.rowValue(r, QStringLiteral("dPercentuale")).toDouble();
            rate.description = rates.rowValue(r, QStringLiteral("sDescrizione")).toString();
            m_vatRates.insert(rate.key, rate.percent);
            named << rate;
        }
    m_vatNames = vatrates::labels(named);
    RecordForm::fnInit(argument);
    loadArchPictures();
    fnShowSection(ArcSup);
}

QWidget *frmCartellaClinica::firstField() const
{
    return fieldControl(QStringLiteral("txtCodiceInterno"));
}

QComboBox *frmCartellaClinica::patientList() const
{
    return qobject_cast<QComboBox *>(fieldControl(QStringLiteral("cmbPaziente")));
}

qint32 frmCartellaClinica::shownKey() const
{
    return dcMain.hasCurrent() && dcMain.editMode() != DataSource::EditMode::Adding
               ? dcMain.value(QStringLiteral("IDCartellaClinica")).toInt()
               : 0;
}

qint32 frmCartellaClinica::chosenPatient() const
{
    QComboBox *c = patientList();
    return c ? c->currentData().toInt() : 0;
}

QString frmCartellaClinica::fieldText(const QString &control) const
{
    QWidget *w = fieldControl(control);
    if (auto *edit = qobject_cast<QLineEdit *>(w))
        return edit->text();
    if (auto *memo = qobject_cast<QPlainTextEdit *>(w))
        return memo->toPlainText();
    if (auto *combo = qobject_cast<QComboBox *>(w))
        return combo->currentText();
    return QString();
}

// ---- states ------------------------------------------------------------------------------------

void frmCartellaClinica::currentRowShown()
{
    if (!m_diary)
        return; // still building
    if (dcMain.editMode() == DataSource::EditMode::Adding) {
        // Nuovo: empty lists and preview, today's date, no patient yet.
        m_treatments->load({});
        m_xrays->load({});
        m_diary->load({});
        if (auto *date = qobject_cast<QLineEdit *>(fieldControl(QStringLiteral("txtData"))))
            date->setText(values::formatDate(core::Clock::today()));
        showPatient(0);
        showPreview();
        return;
    }
    showPatient(dcMain.hasCurrent() ? dcMain.value(QStringLiteral("IDPaziente")).toInt() : 0);
    if (Operation() != 0)
        return; // the working copies stay as edited
    loadLists();
}

void frmCartellaClinica::loadLists()
{
    const qint32 chart = shownKey();
    fnListItems(chart);
    fnListLastre(chart);
    fnListDiario(chart);
}

void frmCartellaClinica::showPatient(qint32 patient)
{
    // The contact texts come from the registry row even when the person is no longer a patient (the
    // list then shows nobody); a person not found empties them.
    clinical::ChartStore::Contacts contacts;
    if (patient > 0 && dcMain.connection() && !clinical::ChartStore::readContacts(*dcMain.connection(), patient, contacts))
        return; // a failed look-up leaves the texts as they were
    for (const auto &[name, text] :
         {std::pair{"txtTelefono", contacts.telephone}, {"txtCellulare", contacts.mobile}, {"txtEMail", contacts.email}})
        if (auto *edit = qobject_cast<QLineEdit *>(fieldControl(str(name)))) {
            edit->setText(text);
            edit->setCursorPosition(0);
        }
    if (lvwRichiami) {
        lvwRichiami->clear();
        for (const QStringList &row : recalls::planListRows(dcMain.connection().get(), patient))
            new QTreeWidgetItem(lvwRichiami, row);
    }
    fnSetButtons();
}

void frmCartellaClinica::fnSetButtons()
{
    RecordForm::fnSetButtons();
    if (!m_diary)
        return;
    const bool browse = Operation() == 0;
    const bool current = hasCurrentRecord();
    auto set = [this](const char *name, bool enabled) {
        if (auto *b = findChild<ImageButton *>(str(name)))
            b->setEnabled(enabled);
    };
    set("imgBtnCodiceInterno", browse && current);
    set("imgBtnData", !browse);
    set("imgBtnPaziente", !browse);
    set("imgBtnTelefono", browse && !fieldText(QStringLiteral("txtTelefono")).isEmpty());
    set("imgBtnCellulare", browse && !fieldText(QStringLiteral("txtCellulare")).isEmpty());
    set("imgBtnEMail", !browse || !fieldText(QStringLiteral("txtEMail")).isEmpty());
    set("imgBtnStampaQUE", browse && current);
    set("imgBtnMacroPRE", !browse);
    m_treatments->setEditable(!browse);
    m_xrays->setEditable(!browse);
    m_diary->setEditable(!browse);
    setListButtons();
}

void frmCartellaClinica::setListButtons()
{
    if (!m_diary)
        return;
    const bool browse = Operation() == 0;
    auto set = [this](const char *name, bool enabled) {
        if (auto *b = findChild<ImageButton *>(str(name)))
            b->setEnabled(enabled);
    };
    set("imgBtnStampaPRE", browse && !treatments().isEmpty() && hasCurrentRecord());
    // The diary print lists what is stored: browse only, with an entry chosen.
    set("imgBtnStampaDIA", browse && !m_diary->rows().isEmpty() && lvwDiario->currentItem());
}

void frmCartellaClinica::fnLockFields()
{
    RecordForm::fnLockFields();
    if (!cmbPrestazioni)
        return;
    const bool browse = Operation() == 0;
    cmbPrestazioni->setEnabled(browse);
    if (browse) {
        m_editingLists = false;
        return;
    }
    if (!m_editingLists) {
        // A new or edit starts: the treatments shown are those the save may write.
        m_editingLists = true;
        cmbPrestazioni->setCurrentIndex(ToInvoice);
        fnListItems(Operation() == 2 ? shownKey() : 0);
        fnSetButtons();
    }
}

bool frmCartellaClinica::fnValidate()
{
    // Trims every text, then: a patient chosen, a date that is empty or valid.
    return RecordForm::fnValidate();
}

// ---- save and delete ---------------------------------------------------------------------------

bool frmCartellaClinica::writeDetails(forms::RecordSave &, Connection &connection, qint32 key)
{
    // The rows take the chart's patient; only what differs from what was read is written.
    const qint32 patient = chosenPatient();
    m_treatments->rows().updateAll([patient](clinical::TreatmentEntry &t) { t.patient = patient; });
    m_diary->rows().updateAll([patient](clinical::DiaryEntry &d) { d.patient = patient; });
    clinical::ChartStore::ChartChanges changes;
    changes.treatments = m_treatments->rows().changes();
    changes.xrays = m_xrays->rows().changes();
    changes.diary = m_diary->rows().changes();
    // The patient's recalls follow the treatments of the chart, in the same transaction.
    return clinical::ChartStore::writeChanges(connection, key, changes)
           && recalls::RecallStore::refreshPatient(connection, patient);
}

bool frmCartellaClinica::deleteDetails(Connection &connection, qint32 key)
{
    return clinical::ChartStore::deleteChildren(connection, key)
           && recalls::RecallStore::refreshPatient(connection, chosenPatient());
}

// ---- the lists ---------------------------------------------------------------------------------

QList<clinical::TreatmentEntry> frmCartellaClinica::treatments() const
{
    return m_treatments->rows().visible();
}

const QList<clinical::XrayEntry> &frmCartellaClinica::xrays() const
{
    return m_xrays->rows().entries();
}

const QList<clinical::DiaryEntry> &frmCartellaClinica::diary() const
{
    return m_diary->rows().entries();
}

void frmCartellaClinica::fnListItems(qint32 chart)
{
    m_treatments->load(chart > 0 && dcMain.connection() ? clinical::ChartStore::readTreatments(*dcMain.connection(), chart)
                                                        : QList<clinical::TreatmentEntry>());
}

void frmCartellaClinica::fnListLastre(qint32 chart)
{
    m_xrays->load(chart > 0 && dcMain.connection() ? clinical::ChartStore::readXrays(*dcMain.connection(), chart)
                                                   : QList<clinical::XrayEntry>());
    showPreview();
}

void frmCartellaClinica::fnListDiario(qint32 chart)
{
    m_diary->load(chart > 0 && dcMain.connection() ? clinical::ChartStore::readDiary(*dcMain.connection(), chart)
                                                   : QList<clinical::DiaryEntry>());
}

bool frmCartellaClinica::fnAddItem(const LineValues &line)
{
    // A line of the macro selection, or one handed with the row key of the treatment it replaces.
    clinical::TreatmentEntry t;
    if (const int row = m_treatments->rows().indexOf(line.rowKey); row >= 0)
        t = m_treatments->rows().at(row);
    t.line = line;
    return m_treatments->take(t);
}

bool frmCartellaClinica::fnAddLastraEntry(const clinical::XrayEntry &entry)
{
    if (!m_xrays->take(entry))
        return false;
    showPreview();
    return true;
}

bool frmCartellaClinica::fnAddDiarioEntry(const clinical::DiaryEntry &entry)
{
    return m_diary->take(entry);
}

clinical::XrayEntry frmCartellaClinica::xrayOf(const XrayValues &values, const clinical::XrayEntry &listed)
{
    // The dialog's cells: key, number, description, notes, image, date, list row.
    const QVariantList c = values.cells();
    clinical::XrayEntry x = listed;
    x.number = c.value(1).toString();
    x.description = c.value(2).toString();
    x.notes = c.value(3).toString();
    x.image = c.value(4).toString();
    x.date = dateOf(c.value(5));
    return x;
}

clinical::DiaryEntry frmCartellaClinica::diaryOf(const DiaryValues &values, const clinical::DiaryEntry &listed)
{
    // The dialog's cells: key, description, notes, date, list row.
    const QVariantList c = values.cells();
    clinical::DiaryEntry d = listed;
    d.description = c.value(1).toString();
    d.notes = c.value(2).toString();
    d.date = dateOf(c.value(3));
    return d;
}

void frmCartellaClinica::showPreview()
{
    const clinical::XrayEntry *x = m_xrays->current();
    if (x)
        imgImmagine->setImagePath(x->image);
    else
        imgImmagine->clearImage();
}

void frmCartellaClinica::fnMacro()
{
    if (Operation() == 0)
        return;
    WindowManager::instance().fnOpenDialog(QStringLiteral("frmSelezioneMacro"), this);
}

// ---- patient -----------------------------------------------------------------------------------

void frmCartellaClinica::fnFindAnagrafica(const QString &field, const QVariant &value, bool exact)
{
    QComboBox *patients = patientList();
    const ConnectionPtr connection = dcMain.connection();
    if (!patients || !connection)
        return;
    // The list again, so that a person stored a moment ago is in it.
    {
        DataSource rows;
        if (fnSetRecordSource(rows, clinical::ChartStore::patientsQuery()))
            fnFillComboFromRows(patients, rows, QStringLiteral("IDAnagrafica"), QStringLiteral("sCognomeRS&sNome"));
    }
    const qint32 found = registry::findPersonKey(*connection, field, value, exact);
    patients->setCurrentIndex(found > 0 ? fnIndexOfItemData(patients, found) : 0);
    showPatient(found);
}

// ---- field buttons -----------------------------------------------------------------------------

void frmCartellaClinica::fnFieldButton(const QString &name)
{
    if (name == QLatin1String("CodiceInterno")) {
        if (Operation() != 0 || !hasCurrentRecord())
            return;
        frmCercaCartelleCliniche search(this);
        search.SourceForm = this;
        search.fnInit();
        search.exec();
    } else if (name == QLatin1String("Paziente")) {
        if (Operation() == 0)
            return;
        // The chart lists patients only: the new person starts as one.
        WindowManager::instance().fnOpenDialog(
            QStringLiteral("frmAnagraficheModal"), this,
            QVariantMap{{QStringLiteral("list"), QVariant::fromValue<QObject *>(patientList())},
                        {QStringLiteral("category"), 1}});
    }
    // The contact buttons only show their tool tips.
}

// ---- prints ------------------------------------------------------------------------------------

clinical::ChartCard frmCartellaClinica::chartCard() const
{
    clinical::ChartCard card;
    card.key = fieldText(QStringLiteral("txtID")).toInt();
    if (card.key == 0 && keyField())
        card.key = keyField()->text().toInt();
    card.internalCode = fieldText(QStringLiteral("txtCodiceInterno"));
    card.date = values::parseDate(fieldText(QStringLiteral("txtData")).trimmed());
    card.patient = fieldText(QStringLiteral("cmbPaziente"));
    card.telephone = fieldText(QStringLiteral("txtTelefono"));
    card.mobile = fieldText(QStringLiteral("txtCellulare"));
    card.email = fieldText(QStringLiteral("txtEMail"));
    card.indications = fieldText(QStringLiteral("txtIndicazioni"));
    card.prosthesis = fieldText(QStringLiteral("txtProtesi"));
    for (int i = 0; i < clinical::kTeeth; ++i) {
        const QString half = QLatin1String(clinical::kHalfArches[i / 8]);
        card.teeth[i] = fieldText(indexed(QStringLiteral("txtArc") + half, i % 8));
        if (auto *box = qobject_cast<QCheckBox *>(fieldControl(indexed(QStringLiteral("chkArc") + half, i % 8))))
            card.marks[i] = box->isChecked();
    }
    for (int q = 0; q < clinical::kQuestions; ++q)
        if (auto *box = qobject_cast<QCheckBox *>(fieldControl(indexed(QStringLiteral("chkQuestionario"), q))))
            card.answers[q] = box->isChecked();
    return card;
}

bool frmCartellaClinica::printChart(const QString &reportFile, bool designer)
{
    if (Operation() != 0 || !hasCurrentRecord())
        return false;
    reports::PrintCommand command(reportFile, QString::fromLatin1(reports::printtable::CartelleCliniche), QStringLiteral("CAR"),
                                  true);
    if (!command.begin() || !command.addRow(chartCard().printRow()))
        return false;
    command.run(designer ? Qt::ShiftModifier : Qt::NoModifier, this);
    return true;
}

void frmCartellaClinica::fnPrint(bool designer)
{
    printChart(formSpec().reportFile, designer);
}

void frmCartellaClinica::fnStampaQuestionario(bool designer)
{
    printChart(QStringLiteral("questionario.lst"), designer);
}

void frmCartellaClinica::fnStampaPrestazioni(bool designer)
{
    // What the list shows now, under its filter.
    const QList<clinical::TreatmentEntry> shown = treatments();
    if (Operation() != 0 || !hasCurrentRecord() || shown.isEmpty())
        return;
    reports::PrintCommand command(QStringLiteral("prestazioni.LST"), QString::fromLatin1(reports::printtable::VociDiListino),
                                  QStringLiteral("RIG"));
    command.setExtraTable(QString::fromLatin1(reports::printtable::CartelleCliniche), QStringLiteral("CAR"));
    if (!command.begin() || !command.setExtraRow(chartCard().printRow()))
        return;
    for (const clinical::TreatmentEntry &t : shown)
        if (!command.addRow(clinical::treatmentPrintRow(t.line, m_units.value(t.line.unitKey), m_vatRates.value(t.line.vatKey),
                                                        m_vatNames.value(t.line.vatKey))))
            return;
    command.run(designer ? Qt::ShiftModifier : Qt::NoModifier, this);
}

void frmCartellaClinica::fnStampaDiario(bool designer)
{
    if (Operation() != 0 || !hasCurrentRecord() || m_diary->rows().isEmpty())
        return;
    reports::PrintCommand command(QStringLiteral("diario.LST"), QString::fromLatin1(reports::printtable::Diario),
                                  QStringLiteral("DIA"));
    command.setExtraTable(QString::fromLatin1(reports::printtable::CartelleCliniche), QStringLiteral("CAR"));
    if (!command.begin() || !command.setExtraRow(chartCard().printRow()))
        return;
    for (const clinical::DiaryEntry &d : m_diary->rows().entries()) {
        QVariantHash row{{QStringLiteral("ID"), d.key}, {QStringLiteral("Descrizione"), d.description},
                         {QStringLiteral("Note"), d.notes}};
        if (d.date.isValid())
            row.insert(QStringLiteral("Data"), d.date);
        if (!command.addRow(row))
            return;
    }
    command.run(designer ? Qt::ShiftModifier : Qt::NoModifier, this);
}
