#include "reports/engine/DesignerTablePanel.h"

#include "reports/engine/DesignerWidgets.h"
#include "base/Values.h"
#include "reports/engine/ReportValue.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace reports {

using namespace designer;

namespace {
// The values are grid column numbers, so their order must match the header labels in the
// constructor. ColCount stays last because it sizes the grid.
enum ColumnField { ColTitle, ColWidth, ColAlign, ColExpression, ColFormat, ColTotal, ColWrap, ColCount };
}  // namespace

DesignerTablePanel::DesignerTablePanel(ReportTemplate *tpl, const QLocale &locale, QWidget *parent)
    : QWidget(parent), m_tpl(tpl), m_locale(locale)
{
    auto *layout = new QVBoxLayout(this);
    m_columns = new QTableWidget(0, ColCount, this);
    m_columns->setObjectName(QStringLiteral("grdColonne"));
    m_columns->setHorizontalHeaderLabels({QStringLiteral("Titolo"), QStringLiteral("Largh. mm"),
                                          QStringLiteral("Allineamento"), QStringLiteral("Espressione"),
                                          QStringLiteral("Formato"), QStringLiteral("Totale"), QStringLiteral("A capo")});
    // The expression takes whatever width is left, which is why it has no entry in the list of
    // fixed widths below.
    m_columns->horizontalHeader()->setSectionResizeMode(ColExpression, QHeaderView::Stretch);
    m_columns->horizontalHeader()->setMinimumSectionSize(40);
    m_columns->verticalHeader()->setDefaultSectionSize(28);
    for (const auto &[col, width] : {std::pair{ColTitle, 100}, std::pair{ColWidth, 70}, std::pair{ColAlign, 84},
                                     std::pair{ColFormat, 56}, std::pair{ColTotal, 96}, std::pair{ColWrap, 56}})
        m_columns->setColumnWidth(col, width);
    m_columns->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_columns->setSelectionMode(QAbstractItemView::SingleSelection);
    m_columns->horizontalHeaderItem(ColWidth)->setToolTip(QStringLiteral("Larghezza in millimetri; 0 = lo spazio rimasto"));
    m_columns->horizontalHeaderItem(ColFormat)->setToolTip(
        QStringLiteral("N2 numero con 2 decimali e separatore delle migliaia; F2 senza separatore; "
                       "D data gg/mm/aaaa; T ora; DT data e ora; B Sì/No; vuoto secondo il tipo"));
    m_columns->horizontalHeaderItem(ColWrap)->setToolTip(
        QStringLiteral("I testi lunghi vanno a capo e la riga si allunga, invece di essere tagliati"));
    auto *buttons = new QHBoxLayout;
    auto *addBtn = pushButton(this, "btnAggiungiColonna", QStringLiteral("Aggiungi colonna"));
    auto *removeBtn = pushButton(this, "btnRimuoviColonna", QStringLiteral("Rimuovi colonna"));
    auto *upBtn = pushButton(this, "btnSpostaSu", QStringLiteral("Sposta su"));
    auto *downBtn = pushButton(this, "btnSpostaGiu", QStringLiteral("Sposta giù"));
    for (auto *b : {addBtn, removeBtn, upBtn, downBtn})
        buttons->addWidget(b);
    buttons->addStretch(1);

    auto *form = new QFormLayout;
    m_rowHeight = mmBox(this, "spnAltezzaRiga", 50);
    // mmBox starts its range at 0; a row needs some height, so the minimum is raised to 2 mm.
    m_rowHeight->setMinimum(2);
    m_linesPerTable = new QSpinBox(this);
    m_linesPerTable->setObjectName(QStringLiteral("spnRighePerTabella"));
    m_linesPerTable->setRange(0, 500);
    // Qt shows this text in place of the minimum value, so a stored 0 reads as automatic.
    m_linesPerTable->setSpecialValueText(QStringLiteral("Automatico"));
    m_totalsLabel = new QLineEdit(this);
    m_totalsLabel->setObjectName(QStringLiteral("txtEtichettaTotali"));
    m_groupBy = new QLineEdit(this);
    m_groupBy->setObjectName(QStringLiteral("txtRaggruppaPer"));
    m_groupBy->setPlaceholderText(QStringLiteral("{DOC_Data}: nessun gruppo se vuoto"));
    m_groupHeader = new QLineEdit(this);
    m_groupHeader->setObjectName(QStringLiteral("txtIntestazioneGruppo"));
    m_groupTotalsLabel = new QLineEdit(this);
    m_groupTotalsLabel->setObjectName(QStringLiteral("txtEtichettaTotaliGruppo"));
    form->addRow(QStringLiteral("Altezza riga"), m_rowHeight);
    form->addRow(QStringLiteral("Righe per pagina"), m_linesPerTable);
    form->addRow(QStringLiteral("Etichetta totali"), m_totalsLabel);
    form->addRow(QStringLiteral("Raggruppa per"), m_groupBy);
    form->addRow(QStringLiteral("Intestazione del gruppo"), m_groupHeader);
    form->addRow(QStringLiteral("Etichetta totali del gruppo"), m_groupTotalsLabel);
    layout->addWidget(m_columns, 1);
    layout->addLayout(buttons);
    layout->addLayout(form);

    // Fires for typed text and for the wrap check box alike. The column number is ignored because
    // storeColumn reads the whole row again.
    connect(m_columns, &QTableWidget::cellChanged, this, [this](int row, int) { storeColumn(row); });
    connect(addBtn, &QPushButton::clicked, this, &DesignerTablePanel::addColumn);
    connect(removeBtn, &QPushButton::clicked, this, &DesignerTablePanel::removeColumn);
    connect(upBtn, &QPushButton::clicked, this, &DesignerTablePanel::moveColumnUp);
    connect(downBtn, &QPushButton::clicked, this, &DesignerTablePanel::moveColumnDown);
    // setValue emits valueChanged too, so the guard is needed to tell a user's edit from load
    // filling the box.
    connect(m_rowHeight, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        if (!m_loading) {
            m_tpl->table.rowHeight = v;
            emit changed();
        }
    });
    connect(m_linesPerTable, &QSpinBox::valueChanged, this, [this](int v) {
        if (!m_loading) {
            m_tpl->table.linesPerTable = v;
            emit changed();
        }
    });
    // These are pointers into the template itself, so they stay good only while the object behind
    // m_tpl lives at the same address. Assigning new contents to that object is fine.
    const std::pair<QLineEdit *, QString *> texts[] = {{m_totalsLabel, &m_tpl->table.totalsLabel},
                                                       {m_groupBy, &m_tpl->table.groupBy},
                                                       {m_groupHeader, &m_tpl->table.groupHeader},
                                                       {m_groupTotalsLabel, &m_tpl->table.groupTotalsLabel}};
    // textEdited fires for typing but not for setText, so these four need no m_loading check.
    for (const auto &[edit, value] : texts)
        connect(edit, &QLineEdit::textEdited, this, [this, value = value](const QString &t) {
            *value = t;
            emit changed();
        });
}

// Fills the widgets from the template without emitting changed. A box may show a rounded or
// limited value, for example one decimal of a height of 4.25, but the template keeps its own
// number until the user edits it.
void DesignerTablePanel::load()
{
    m_loading = true;
    m_rowHeight->setValue(m_tpl->table.rowHeight);
    m_linesPerTable->setValue(m_tpl->table.linesPerTable);
    m_totalsLabel->setText(m_tpl->table.totalsLabel);
    m_groupBy->setText(m_tpl->table.groupBy);
    m_groupHeader->setText(m_tpl->table.groupHeader);
    m_groupTotalsLabel->setText(m_tpl->table.groupTotalsLabel);
    // Cleared before loadColumns, which raises and clears the same flag itself. Calling it earlier
    // would end the guard while the other widgets were still being filled.
    m_loading = false;
    loadColumns();
}

int DesignerTablePanel::currentColumn() const { return m_columns->currentRow(); }

// Rebuilds all rows from the template. It must follow every insertion, removal or move, because
// the combo boxes remember their row number and would otherwise store into the wrong column.
void DesignerTablePanel::loadColumns()
{
    m_loading = true;
    // Read before the rows are dropped, since emptying the grid also loses the current row.
    const int keep = m_columns->currentRow();
    // The combo boxes go at once, so that no stale one answers to its name.
    for (int r = 0; r < m_columns->rowCount(); ++r)
        for (int c : {int(ColAlign), int(ColTotal)})
            delete m_columns->cellWidget(r, c);
    m_columns->setRowCount(0);
    m_columns->setRowCount(int(m_tpl->table.columns.size()));
    for (int r = 0; r < m_tpl->table.columns.size(); ++r) {
        const ReportColumn &c = m_tpl->table.columns[r];
        m_columns->setItem(r, ColTitle, new QTableWidgetItem(c.title));
        m_columns->setItem(r, ColWidth, new QTableWidgetItem(m_locale.toString(c.width, 'f', 1)));
        m_columns->setItem(r, ColExpression, new QTableWidgetItem(c.expression));
        m_columns->setItem(r, ColFormat, new QTableWidgetItem(c.format));
        auto *wrap = new QTableWidgetItem;
        wrap->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        wrap->setCheckState(c.wrap ? Qt::Checked : Qt::Unchecked);
        m_columns->setItem(r, ColWrap, wrap);
        auto *align = new QComboBox(m_columns);
        align->setObjectName(QStringLiteral("cmbAllineamentoColonna_%1").arg(r));
        align->addItems({QStringLiteral("Sinistra"), QStringLiteral("Centro"), QStringLiteral("Destra")});
        align->setCurrentIndex(alignIndex(c.align));
        // Connected after the index is set, so the initial choice does not count as an edit. The
        // row is captured by value and holds until the next rebuild.
        connect(align, &QComboBox::currentIndexChanged, this, [this, r] { storeColumn(r); });
        m_columns->setCellWidget(r, ColAlign, align);
        auto *total = new QComboBox(m_columns);
        total->setObjectName(QStringLiteral("cmbTotaleColonna_%1").arg(r));
        total->addItems({QString(), QStringLiteral("Somma"), QStringLiteral("Conteggio")});
        total->setCurrentIndex(totalIndex(c.total));
        connect(total, &QComboBox::currentIndexChanged, this, [this, r] { storeColumn(r); });
        m_columns->setCellWidget(r, ColTotal, total);
    }
    // Skipped when the old row no longer exists: after removing the last of three columns, keep is
    // 2 and only rows 0 and 1 remain.
    if (keep >= 0 && keep < m_columns->rowCount())
        m_columns->setCurrentCell(keep, ColTitle);
    m_loading = false;
}

void DesignerTablePanel::storeColumn(int row)
{
    if (m_loading || row < 0 || row >= m_tpl->table.columns.size())
        return;
    ReportColumn &c = m_tpl->table.columns[row];
    auto text = [this, row](int col) {
        const QTableWidgetItem *i = m_columns->item(row, col);
        return i ? i->text() : QString();
    };
    c.title = text(ColTitle);
    bool ok = false;
    const double w = m_locale.toDouble(text(ColWidth), &ok);
    bool number = false;
    values::readNumber(text(ColWidth), &number);
    if (ok || number)
        c.width = ok ? w : text(ColWidth).toDouble();
    c.expression = text(ColExpression);
    c.format = text(ColFormat).trimmed();
    if (const QTableWidgetItem *wrap = m_columns->item(row, ColWrap))
        c.wrap = wrap->checkState() == Qt::Checked;
    if (auto *a = qobject_cast<QComboBox *>(m_columns->cellWidget(row, ColAlign)))
        c.align = alignFromIndex(a->currentIndex());
    if (auto *t = qobject_cast<QComboBox *>(m_columns->cellWidget(row, ColTotal)))
        c.total = totalFromIndex(t->currentIndex());
    emit changed();
}

void DesignerTablePanel::addColumn()
{
    ReportColumn c;
    c.title = QStringLiteral("Colonna");
    c.width = 30;
    // The new column goes right after the current one: with row 1 chosen it becomes row 2. With
    // none chosen, -1 + 1 gives 0, which the test below turns into an append at the end.
    int at = currentColumn() + 1;
    if (at <= 0 || at > m_tpl->table.columns.size())
        at = int(m_tpl->table.columns.size());
    m_tpl->table.columns.insert(at, c);
    loadColumns();
    // Selects the new column, which insertName relies on to find it.
    m_columns->setCurrentCell(at, ColTitle);
    emit changed();
}

void DesignerTablePanel::removeColumn()
{
    const int r = currentColumn();
    if (r < 0 || r >= m_tpl->table.columns.size())
        return;
    m_tpl->table.columns.removeAt(r);
    loadColumns();
    emit changed();
}

// Puts the column at index `to` and keeps it selected, so repeated clicks carry the same column
// along. Moves past either end, or with nothing chosen (from is -1), do nothing.
void DesignerTablePanel::moveColumn(int from, int to)
{
    if (from < 0 || to < 0 || from >= m_tpl->table.columns.size() || to >= m_tpl->table.columns.size())
        return;
    m_tpl->table.columns.move(from, to);
    loadColumns();
    m_columns->setCurrentCell(to, ColTitle);
    emit changed();
}

void DesignerTablePanel::moveColumnUp() { moveColumn(currentColumn(), currentColumn() - 1); }
void DesignerTablePanel::moveColumnDown() { moveColumn(currentColumn(), currentColumn() + 1); }

// Works through the grid's items instead of the template: each setText fires cellChanged, and
// storeColumn then saves the row.
void DesignerTablePanel::insertName(const QString &name)
{
    const QString placeholder = QLatin1Char('{') + name + QLatin1Char('}');
    int r = currentColumn();
    if (r < 0) {
        // No column chosen: a new column for the name, titled without its prefix.
        addColumn();
        r = currentColumn();
        // Only the part up to the first underscore is dropped, so DOC_Data is titled "Data"; a
        // name without an underscore is used whole.
        const int bar = name.indexOf(QLatin1Char('_'));
        m_columns->item(r, ColTitle)->setText(bar >= 0 ? name.mid(bar + 1) : name);
        // Zero gives the new column the space left over, replacing the 30 mm set by addColumn.
        m_columns->item(r, ColWidth)->setText(QStringLiteral("0"));
        m_columns->item(r, ColExpression)->setText(placeholder);
        return;
    }
    // The placeholder is added after existing text with a space between, so "{A}" followed by the
    // name B becomes "{A} {B}".
    QTableWidgetItem *item = m_columns->item(r, ColExpression);
    item->setText(item->text().isEmpty() ? placeholder : item->text() + QLatin1Char(' ') + placeholder);
}

}  // namespace reports
