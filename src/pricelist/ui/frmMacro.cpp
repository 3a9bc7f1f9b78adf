#include "pricelist/ui/frmMacro.h"

#include "archive/Connection.h"
#include "pricelist/MacroPrint.h"
#include "pricelist/ui/frmRiga.h"
#include "reports/driver/PrintCommand.h"
#include "core/Messages.h"
#include "ui/forms/DetailList.h"
#include "ui/forms/ImageButton.h"
#include "ui/frame/FieldGridLayout.h"
#include "ui/pickers/ListHelpers.h"
#include "ui/pickers/frmCerca.h"

#include <QGridLayout>
#include <QLabel>
#include <QTreeWidget>

namespace {

QString str(const char *text)
{
    return QString::fromUtf8(text);
}

// The constructor creates the list under this name and lineList() finds it by the same name.
const QString LinesName = QStringLiteral("lvwMain");

} // namespace

// Evaluated as an argument of the base constructor, before any member of frmMacro exists, so it
// must not read one.
FormSpec frmMacro::spec()
{
    FormSpec f;
    f.name = QStringLiteral("frmMacro");
    f.table = QStringLiteral("tblMacro");
    f.title = QStringLiteral("Macro");
    f.iconFile = QStringLiteral("gifMacro.gif");
    f.helpPage = QStringLiteral("macro.html");
    f.reportFile = QStringLiteral("macro.lst");
    f.findByCode = true;
    f.fields = {
        FieldSpec::key(QStringLiteral("IDMacro")).at(0, 0),
        FieldSpec::line(QStringLiteral("txtCodiceInterno"), QStringLiteral("sCodiceInterno"), QStringLiteral("Serial"), 10,
                        QStringLiteral("Codice Interno"))
            .at(0, 1),
        FieldSpec::line(QStringLiteral("txtCodiceABarre"), QStringLiteral("sCodiceABarre"), QStringLiteral("Integer"), 13,
                        QStringLiteral("Codice a Barre"))
            .chars(15).at(0, 2),
        FieldSpec::line(QStringLiteral("txtDescrizione"), QStringLiteral("sDescrizione"), QStringLiteral("Standard"), 30,
                        QStringLiteral("Descrizione"))
            .required().bold().actionButton(QStringLiteral("Descrizione")).at(1, 0, 1, 3),
        FieldSpec::memo(QStringLiteral("txtNote"), QStringLiteral("sNote"), QStringLiteral("Standard"), 255, QStringLiteral("Note"))
            .at(2, 0, 1, 3),
    };
    f.gridColumns = {{QStringLiteral("IDMacro"), QStringLiteral("Codice")},
                     {QStringLiteral("sCodiceInterno"), QStringLiteral("Codice Interno")},
                     {QStringLiteral("sDescrizione"), QStringLiteral("Descrizione")}};
    return f;
}

frmMacro::frmMacro(QWidget *parent)
    : RecordForm(spec(), parent)
{
    QLabel *heading = addLabel(QStringLiteral("lblSubVoci"), QStringLiteral("Sub Voci"), QStringLiteral("Voci di Listino"));
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    fieldLayout()->addWidget(heading, 3, 0, 1, 2);
    ui::FieldGridLayout::wrap(fieldLayout()); // fewer columns on a narrow screen

    forms::DetailSpec lines;
    lines.name = LinesName;
    lines.table = QStringLiteral("tblVociAssociate");
    lines.parentField = QStringLiteral("IDMacro");
    lines.keyPrefix = QStringLiteral("VOC");
    lines.columns = {{QStringLiteral("sCodiceInterno"), QStringLiteral("Codice Interno")},
                     {QStringLiteral("sDescrizione"), QStringLiteral("Descrizione")},
                     {QStringLiteral("dPrezzo"), QStringLiteral("Prezzo Unitario")},
                     {QStringLiteral("dQuantita"), QStringLiteral("Quantita"), QStringLiteral("Q.tà")},
                     {QStringLiteral("dTotale"), QStringLiteral("Totale Riga"), QStringLiteral("Totale")}};
    lines.columns[2].amount = true;
    lines.columns[4].amount = true;
    lines.editor = [this](QWidget *parent, forms::DetailRows &rows, int row) { return editLine(parent, rows, row); };
    forms::DetailList *list = addDetailList(lines);
    QTreeWidget *view = list->view();
    for (int c = 2; c <= 4; ++c)
        view->headerItem()->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    view->setColumnWidth(0, 110);
    view->setColumnWidth(1, 320);
    connect(list, &forms::DetailList::changed, this, [this] {
        alignNumbers();
        fnSetButtons();
    });
    connect(view, &QTreeWidget::itemSelectionChanged, this, [this] { fnSetButtons(); });
}

// Price, quantity and total to the right, whenever the list was filled again.
void frmMacro::alignNumbers()
{
    QTreeWidget *view = lineList()->view();
    for (int r = 0; r < view->topLevelItemCount(); ++r)
        for (int c = 2; c <= 4; ++c)
            view->topLevelItem(r)->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
}

void frmMacro::currentRowShown()
{
    if (lineList())
        alignNumbers();
}

void frmMacro::languageApplied(const core::LanguageSection &lang)
{
    Q_UNUSED(lang);
    // The two search buttons: "Cerca [Codice]" and "Cerca [Descrizione]".
    const std::pair<const char *, const char *> searches[] = {{"imgBtnID", "Codice"}, {"imgBtnDescrizione", "Descrizione"}};
    for (const auto &[name, label] : searches)
        if (auto *b = findChild<ImageButton *>(str(name)))
            b->setToolTip(fnButtonText(QStringLiteral("Cerca")) + QLatin1String(" [") + labelText(str(label)) + QLatin1Char(']'));
}

forms::DetailList *frmMacro::lineList() const
{
    return detailList(LinesName);
}

QWidget *frmMacro::firstField() const
{
    return fieldControl(QStringLiteral("txtCodiceInterno"));
}

void frmMacro::fnSetButtons()
{
    // The base class sets its buttons first, so that the settings below have the last word.
    RecordForm::fnSetButtons();
    const bool browse = Operation() == 0;
    // The search is offered only while browsing on a current record, the same condition
    // fnFieldButton() tests again.
    if (auto *b = findChild<ImageButton *>(QStringLiteral("imgBtnDescrizione")))
        b->setEnabled(browse && hasCurrentRecord());
    // Proprietà and Rimuovi need a line to act on.
    forms::DetailList *list = lineList();
    const bool lines = list && list->rows().count() > 0;
    for (const char *name : {"imgBtnProprietaMain", "imgBtnRimuoviMain"})
        if (auto *b = findChild<ImageButton *>(str(name)))
            b->setEnabled(!browse && lines);
}

// ---- lines ---------------------------------------------------------------------------------------

LineValues frmMacro::lineAt(int row) const
{
    const forms::DetailRows &rows = lineList()->rows();
    auto value = [&rows, row](const char *field) { return rows.value(row, str(field)); };
    LineValues line;
    line.itemKey = value("IDVoceDiListino").toInt();
    line.internalCode = value("sCodiceInterno").toString();
    line.description = value("sDescrizione").toString();
    line.price = value("dPrezzo").toDouble();
    line.quantity = value("dQuantita").toDouble();
    line.total = value("dTotale").toDouble();
    line.barcode = value("sCodiceABarre").toString();
    line.unitKey = value("IDUnitaDiMisura").toInt();
    line.vatKey = value("IDAliquotaIVA").toInt();
    line.notes = value("sNote").toString();
    // The row key lives in the view's item, not among the fields. Without an item it stays empty,
    // which LineEntry and fnAddItem() read as a new line.
    if (QTreeWidgetItem *item = lineList()->view()->topLevelItem(row))
        line.rowKey = fnItemKey(item);
    return line;
}

void frmMacro::setLine(int row, const LineValues &line)
{
    // Only the data changes here: the view is not refilled and the row's own key is not written,
    // so the caller has to bring the list up to date.
    forms::DetailRows &rows = lineList()->rows();
    rows.setValue(row, QStringLiteral("IDVoceDiListino"), line.itemKey);
    rows.setValue(row, QStringLiteral("sCodiceInterno"), line.internalCode);
    rows.setValue(row, QStringLiteral("sDescrizione"), line.description);
    rows.setValue(row, QStringLiteral("dPrezzo"), line.price);
    rows.setValue(row, QStringLiteral("dQuantita"), line.quantity);
    rows.setValue(row, QStringLiteral("dTotale"), line.total);
    rows.setValue(row, QStringLiteral("sCodiceABarre"), line.barcode);
    rows.setValue(row, QStringLiteral("IDUnitaDiMisura"), line.unitKey);
    rows.setValue(row, QStringLiteral("IDAliquotaIVA"), line.vatKey);
    rows.setValue(row, QStringLiteral("sNote"), line.notes);
}

QVector<LineValues> frmMacro::lines() const
{
    QVector<LineValues> out;
    if (forms::DetailList *list = lineList())
        for (int r = 0; r < list->rows().count(); ++r)
            out << lineAt(r);
    return out;
}

bool frmMacro::editLine(QWidget *parent, forms::DetailRows &rows, int row)
{
    // A row just appended by Inserisci holds nothing yet: the dialog opens empty for it.
    const bool added = row == rows.count() - 1 && !rows.value(row, rows.keyField()).isValid()
                       && !rows.value(row, QStringLiteral("sDescrizione")).isValid();
    // For example, with three rows, row 2 counts as new while it has neither a key nor a
    // description; once its description is filled, opening it again loads the line.
    LineValues line = added ? LineValues() : lineAt(row);
    frmRiga dialog(parent);
    dialog.prForm = this;
    dialog.fnLetRiga(line);
    dialog.fnInit();
    // Set just around exec(), so that an fnAddItem() call made while the dialog runs writes into
    // this row. It goes back to -1, or later lines would overwrite the same row.
    m_editorRow = row;
    const bool accepted = dialog.exec() == QDialog::Accepted;
    m_editorRow = -1;
    return accepted;
}

// Three routes: the row open in the line dialog, a new row for an empty row key, or the listed row
// with the given key. False means that nothing was changed, and a caller such as fnDropLines()
// stops on it.
bool frmMacro::fnAddItem(const LineValues &line)
{
    forms::DetailList *list = lineList();
    if (!list || Operation() == 0)
        return false;
    if (m_editorRow >= 0 && m_editorRow < list->rows().count()) {
        setLine(m_editorRow, line); // the line dialog opened by the list: the list shows it afterwards
        return true;
    }
    int row = -1;
    if (line.rowKey.isEmpty()) {
        row = list->rows().append();
    } else {
        // The view's index serves as the row number for setLine(); the search ends at the first
        // match.
        for (int r = 0; r < list->view()->topLevelItemCount() && row < 0; ++r)
            if (fnItemKey(list->view()->topLevelItem(r)) == line.rowKey)
                row = r;
        // A key no longer listed is refused, not appended as a new line.
        if (row < 0)
            return false;
    }
    setLine(row, line);
    // Refilled before the signal, because its handler aligns the items that fill() has just built.
    list->fill();
    emit list->changed();
    return true;
}

// ---- searches and print --------------------------------------------------------------------------

void frmMacro::fnFieldButton(const QString &name)
{
    // Descrizione is the name given to actionButton() in spec(); other names are ignored.
    if (name != QLatin1String("Descrizione") || Operation() != 0 || !hasCurrentRecord())
        return;
    frmCerca search(this);
    search.SourceForm = this;
    search.SearchTable = QStringLiteral("tblMacro");
    search.MainField = QStringLiteral("IDMacro");
    search.SearchField = QStringLiteral("sDescrizione");
    search.ValType = frmCerca::Text;
    search.fnInit();
    search.exec();
}

void frmMacro::fnPrint(bool designer)
{
    const QVector<LineValues> all = lines();
    const ConnectionPtr connection = dcMain.connection();
    if (!dcMain.hasCurrent() || all.isEmpty() || !connection)
        return; // a macro without lines prints nothing
    reports::HeaderValues header;
    header.texts[0] = dcMain.value(QStringLiteral("sDescrizione")).toString();
    header.texts[1] = dcMain.value(QStringLiteral("sNote")).toString();
    reports::PrintCommand command(formSpec().reportFile, QString::fromLatin1(reports::printtable::VociDiListino),
                                  QStringLiteral("VOC"));
    if (!command.begin(header))
        return;
    for (const QVariantHash &row : pricelist::macroPrintRows(*connection, all))
        command.addRow(row);
    command.run(designer ? Qt::ShiftModifier : Qt::NoModifier, this);
}
