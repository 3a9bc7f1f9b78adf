#include "reports/engine/ReportDesigner.h"

#include "reports/engine/ReportEngine.h"
#include "reports/engine/ReportMessages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace reports {

namespace {
enum ColumnField { ColTitle, ColWidth, ColAlign, ColExpression, ColFormat, ColTotal, ColCount };

const char *kPageSizes[] = {"A4", "A5", "A3", "Letter", "Legal"};
const QPageSize::PageSizeId kPageIds[] = {QPageSize::A4, QPageSize::A5, QPageSize::A3, QPageSize::Letter,
                                          QPageSize::Legal};

QDoubleSpinBox *mmBox(QWidget *parent, const char *name, double max = 500)
{
    auto *b = new QDoubleSpinBox(parent);
    b->setObjectName(QLatin1String(name));
    b->setRange(0, max);
    b->setDecimals(1);
    b->setSingleStep(0.5);
    b->setSuffix(QStringLiteral(" mm"));
    return b;
}

QPushButton *pushButton(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

int alignIndex(Qt::Alignment a) { return (a & Qt::AlignRight) ? 2 : (a & Qt::AlignHCenter) ? 1 : 0; }
Qt::Alignment alignFromIndex(int i) { return i == 2 ? Qt::AlignRight : i == 1 ? Qt::AlignHCenter : Qt::AlignLeft; }
int totalIndex(const QString &t) { return t == QLatin1String("sum") ? 1 : t == QLatin1String("count") ? 2 : 0; }
QString totalFromIndex(int i) { return i == 1 ? QStringLiteral("sum") : i == 2 ? QStringLiteral("count") : QString(); }
}  // namespace

ReportDesigner::ReportDesigner(const QString &file, const ReportTemplate &tpl, const DesignerDefinitions &defs,
                               QWidget *parent)
    : QDialog(parent), m_file(file), m_tpl(tpl), m_defs(defs)
{
    setObjectName(QStringLiteral("frmDesigner"));
    setWindowTitle(QStringLiteral("Designer - ") + QFileInfo(file).fileName());
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    resize(1280, 820);

    // Names defined by the print.
    auto *names = new QWidget(this);
    auto *namesLayout = new QVBoxLayout(names);
    namesLayout->setContentsMargins(0, 0, 0, 0);
    m_variables = new QListWidget(names);
    m_variables->setObjectName(QStringLiteral("lstVariabili"));
    m_fields = new QListWidget(names);
    m_fields->setObjectName(QStringLiteral("lstCampi"));
    auto fill = [this](QListWidget *list, const QStringList &order, const ValueMap &values) {
        for (const QString &n : order) {
            auto *item = new QListWidgetItem(n, list);
            const ReportValue v = values.value(n.toLower());
            item->setToolTip(formatValue(v, QString(), m_locale));
        }
    };
    fill(m_variables, m_defs.variableNames, m_defs.variables);
    fill(m_fields, m_defs.fieldNames, m_defs.fields);
    auto *insert = pushButton(names, "btnInserisci", QStringLiteral("Inserisci"));
    namesLayout->addWidget(new QLabel(QStringLiteral("Variabili"), names));
    namesLayout->addWidget(m_variables, 2);
    namesLayout->addWidget(new QLabel(QStringLiteral("Campi"), names));
    namesLayout->addWidget(m_fields, 1);
    namesLayout->addWidget(insert);
    auto *builtIns = new QLabel(
        QStringLiteral("Sempre disponibili: {LL_Page} pagina, {LL_Pages} pagine, {LL_Date} data, {LL_Time} ora"), names);
    builtIns->setWordWrap(true);
    namesLayout->addWidget(builtIns);
    connect(m_variables, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *i) { insertName(i->text()); });
    connect(m_fields, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *i) { insertName(i->text()); });
    connect(insert, &QPushButton::clicked, this, [this] {
        QListWidgetItem *i = m_fields->currentItem() ? m_fields->currentItem() : m_variables->currentItem();
        if (m_variables->hasFocus() || !m_fields->currentItem())
            i = m_variables->currentItem() ? m_variables->currentItem() : i;
        if (i)
            insertName(i->text());
    });

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("tabDesigner"));

    // Page.
    auto *page = new QWidget(m_tabs);
    auto *pageForm = new QFormLayout(page);
    m_title = new QLineEdit(page);
    m_title->setObjectName(QStringLiteral("txtTitolo"));
    m_pageSize = new QComboBox(page);
    m_pageSize->setObjectName(QStringLiteral("cmbFormato"));
    for (const char *s : kPageSizes)
        m_pageSize->addItem(QLatin1String(s));
    m_orientation = new QComboBox(page);
    m_orientation->setObjectName(QStringLiteral("cmbOrientamento"));
    m_orientation->addItems({QStringLiteral("Verticale"), QStringLiteral("Orizzontale")});
    const char *marginNames[] = {"spnMargineSinistro", "spnMargineSuperiore", "spnMargineDestro", "spnMargineInferiore"};
    const QString marginLabels[] = {QStringLiteral("Margine sinistro"), QStringLiteral("Margine superiore"),
                                    QStringLiteral("Margine destro"), QStringLiteral("Margine inferiore")};
    pageForm->addRow(QStringLiteral("Titolo"), m_title);
    pageForm->addRow(QStringLiteral("Formato"), m_pageSize);
    pageForm->addRow(QStringLiteral("Orientamento"), m_orientation);
    for (int i = 0; i < 4; ++i) {
        m_margins[i] = mmBox(page, marginNames[i], 100);
        pageForm->addRow(marginLabels[i], m_margins[i]);
    }
    m_headerHeight = mmBox(page, "spnAltezzaIntestazione", 200);
    m_footerHeight = mmBox(page, "spnAltezzaPiede", 200);
    pageForm->addRow(QStringLiteral("Altezza intestazione"), m_headerHeight);
    pageForm->addRow(QStringLiteral("Altezza piè di pagina"), m_footerHeight);
    m_tabs->addTab(page, QStringLiteral("Pagina"));

    // Header and footer objects.
    auto *objs = new QWidget(m_tabs);
    auto *objsLayout = new QVBoxLayout(objs);
    m_band = new QComboBox(objs);
    m_band->setObjectName(QStringLiteral("cmbBanda"));
    m_band->addItems({QStringLiteral("Intestazione"), QStringLiteral("Piè di pagina")});
    m_objects = new QListWidget(objs);
    m_objects->setObjectName(QStringLiteral("lstOggetti"));
    auto *objButtons = new QHBoxLayout;
    auto *addTextBtn = pushButton(objs, "btnAggiungiTesto", QStringLiteral("Testo"));
    auto *addLineBtn = pushButton(objs, "btnAggiungiLinea", QStringLiteral("Linea"));
    auto *addRectBtn = pushButton(objs, "btnAggiungiRettangolo", QStringLiteral("Rettangolo"));
    auto *addPicBtn = pushButton(objs, "btnAggiungiImmagine", QStringLiteral("Immagine"));
    auto *removeObjBtn = pushButton(objs, "btnRimuoviOggetto", QStringLiteral("Rimuovi"));
    for (auto *b : {addTextBtn, addLineBtn, addRectBtn, addPicBtn, removeObjBtn})
        objButtons->addWidget(b);
    auto *props = new QGroupBox(QStringLiteral("Proprietà"), objs);
    auto *propsForm = new QFormLayout(props);
    m_x = mmBox(props, "spnX");
    m_y = mmBox(props, "spnY");
    m_w = mmBox(props, "spnLarghezza");
    m_h = mmBox(props, "spnAltezza");
    m_w->setMinimum(-500);
    m_h->setMinimum(-500);
    m_text = new QLineEdit(props);
    m_text->setObjectName(QStringLiteral("txtTesto"));
    m_textLabel = new QLabel(QStringLiteral("Testo"), props);
    m_fontSize = new QDoubleSpinBox(props);
    m_fontSize->setObjectName(QStringLiteral("spnCarattere"));
    m_fontSize->setRange(4, 72);
    m_fontSize->setDecimals(1);
    m_fontSize->setSuffix(QStringLiteral(" pt"));
    m_bold = new QCheckBox(QStringLiteral("Grassetto"), props);
    m_bold->setObjectName(QStringLiteral("chkGrassetto"));
    m_align = new QComboBox(props);
    m_align->setObjectName(QStringLiteral("cmbAllineamento"));
    m_align->addItems({QStringLiteral("Sinistra"), QStringLiteral("Centro"), QStringLiteral("Destra")});
    propsForm->addRow(QStringLiteral("X"), m_x);
    propsForm->addRow(QStringLiteral("Y"), m_y);
    propsForm->addRow(QStringLiteral("Larghezza"), m_w);
    propsForm->addRow(QStringLiteral("Altezza"), m_h);
    propsForm->addRow(m_textLabel, m_text);
    propsForm->addRow(QStringLiteral("Carattere"), m_fontSize);
    propsForm->addRow(QString(), m_bold);
    propsForm->addRow(QStringLiteral("Allineamento"), m_align);
    objsLayout->addWidget(m_band);
    objsLayout->addWidget(m_objects, 1);
    objsLayout->addLayout(objButtons);
    objsLayout->addWidget(props);
    m_tabs->addTab(objs, QStringLiteral("Oggetti"));

    // Table.
    auto *table = new QWidget(m_tabs);
    auto *tableLayout = new QVBoxLayout(table);
    m_columns = new QTableWidget(0, ColCount, table);
    m_columns->setObjectName(QStringLiteral("grdColonne"));
    m_columns->setHorizontalHeaderLabels({QStringLiteral("Titolo"), QStringLiteral("Largh. mm"),
                                          QStringLiteral("Allineamento"), QStringLiteral("Espressione"),
                                          QStringLiteral("Formato"), QStringLiteral("Totale")});
    m_columns->horizontalHeader()->setSectionResizeMode(ColExpression, QHeaderView::Stretch);
    m_columns->horizontalHeader()->setMinimumSectionSize(40);
    m_columns->verticalHeader()->setDefaultSectionSize(28);
    for (const auto &[col, width] : {std::pair{ColTitle, 100}, std::pair{ColWidth, 70}, std::pair{ColAlign, 84},
                                     std::pair{ColFormat, 56}, std::pair{ColTotal, 96}})
        m_columns->setColumnWidth(col, width);
    m_columns->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_columns->setSelectionMode(QAbstractItemView::SingleSelection);
    m_columns->horizontalHeaderItem(ColWidth)->setToolTip(QStringLiteral("Larghezza in millimetri; 0 = lo spazio rimasto"));
    m_columns->horizontalHeaderItem(ColFormat)->setToolTip(
        QStringLiteral("N2 numero con 2 decimali e separatore delle migliaia; F2 senza separatore; "
                       "D data gg/mm/aaaa; T ora; DT data e ora; B Sì/No; vuoto secondo il tipo"));
    auto *colButtons = new QHBoxLayout;
    auto *addColBtn = pushButton(table, "btnAggiungiColonna", QStringLiteral("Aggiungi colonna"));
    auto *removeColBtn = pushButton(table, "btnRimuoviColonna", QStringLiteral("Rimuovi colonna"));
    auto *upBtn = pushButton(table, "btnSpostaSu", QStringLiteral("Sposta su"));
    auto *downBtn = pushButton(table, "btnSpostaGiu", QStringLiteral("Sposta giù"));
    for (auto *b : {addColBtn, removeColBtn, upBtn, downBtn})
        colButtons->addWidget(b);
    colButtons->addStretch(1);
    auto *tableForm = new QFormLayout;
    m_rowHeight = mmBox(table, "spnAltezzaRiga", 50);
    m_rowHeight->setMinimum(2);
    m_linesPerTable = new QSpinBox(table);
    m_linesPerTable->setObjectName(QStringLiteral("spnRighePerTabella"));
    m_linesPerTable->setRange(0, 500);
    m_linesPerTable->setSpecialValueText(QStringLiteral("Automatico"));
    m_totalsLabel = new QLineEdit(table);
    m_totalsLabel->setObjectName(QStringLiteral("txtEtichettaTotali"));
    tableForm->addRow(QStringLiteral("Altezza riga"), m_rowHeight);
    tableForm->addRow(QStringLiteral("Righe per pagina"), m_linesPerTable);
    tableForm->addRow(QStringLiteral("Etichetta totali"), m_totalsLabel);
    tableLayout->addWidget(m_columns, 1);
    tableLayout->addLayout(colButtons);
    tableLayout->addLayout(tableForm);
    m_tabs->addTab(table, QStringLiteral("Tabella"));

    // Live preview.
    auto *previewScroll = new QScrollArea(this);
    previewScroll->setObjectName(QStringLiteral("scrAnteprima"));
    previewScroll->setAlignment(Qt::AlignCenter);
    previewScroll->setBackgroundRole(QPalette::Dark);
    m_preview = new QLabel(previewScroll);
    m_preview->setObjectName(QStringLiteral("picAnteprima"));
    previewScroll->setWidget(m_preview);
    previewScroll->setWidgetResizable(false);

    auto *splitter = new QSplitter(this);
    splitter->addWidget(names);
    splitter->addWidget(m_tabs);
    splitter->addWidget(previewScroll);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 3);
    splitter->setStretchFactor(2, 3);
    splitter->setSizes({200, 640, 440});

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("lblStato"));
    auto *saveBtn = pushButton(this, "btnSalva", QStringLiteral("Salva"));
    auto *closeBtn = pushButton(this, "btnChiudi", QStringLiteral("Chiudi"));
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_status, 1);
    bottom->addWidget(saveBtn);
    bottom->addWidget(closeBtn);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(splitter, 1);
    layout->addLayout(bottom);

    m_previewTimer = new QTimer(this);
    m_previewTimer->setSingleShot(true);
    m_previewTimer->setInterval(150);
    connect(m_previewTimer, &QTimer::timeout, this, &ReportDesigner::refreshPreview);

    // Page edits.
    connect(m_title, &QLineEdit::textEdited, this, [this](const QString &t) { m_tpl.title = t; changed(); });
    connect(m_pageSize, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (!m_loading && i >= 0) {
            m_tpl.pageSize = kPageIds[i];
            changed();
        }
    });
    connect(m_orientation, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (!m_loading) {
            m_tpl.orientation = i == 1 ? QPageLayout::Landscape : QPageLayout::Portrait;
            changed();
        }
    });
    for (int i = 0; i < 4; ++i)
        connect(m_margins[i], &QDoubleSpinBox::valueChanged, this, [this] {
            if (m_loading)
                return;
            m_tpl.margins = QMarginsF(m_margins[0]->value(), m_margins[1]->value(), m_margins[2]->value(),
                                      m_margins[3]->value());
            changed();
        });
    connect(m_headerHeight, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        if (!m_loading) {
            m_tpl.header.height = v;
            changed();
        }
    });
    connect(m_footerHeight, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        if (!m_loading) {
            m_tpl.footer.height = v;
            changed();
        }
    });

    // Objects.
    connect(m_band, &QComboBox::currentIndexChanged, this, [this] { loadObjects(); });
    connect(m_objects, &QListWidget::currentRowChanged, this, [this] { loadObjectEditor(); });
    connect(addTextBtn, &QPushButton::clicked, this, &ReportDesigner::addText);
    connect(addLineBtn, &QPushButton::clicked, this, &ReportDesigner::addLine);
    connect(addRectBtn, &QPushButton::clicked, this, &ReportDesigner::addRect);
    connect(addPicBtn, &QPushButton::clicked, this, &ReportDesigner::addPicture);
    connect(removeObjBtn, &QPushButton::clicked, this, &ReportDesigner::removeObject);
    for (QDoubleSpinBox *b : {m_x, m_y, m_w, m_h, m_fontSize})
        connect(b, &QDoubleSpinBox::valueChanged, this, [this] { storeObjectEditor(); });
    connect(m_text, &QLineEdit::textChanged, this, [this] { storeObjectEditor(); });
    connect(m_bold, &QCheckBox::toggled, this, [this] { storeObjectEditor(); });
    connect(m_align, &QComboBox::currentIndexChanged, this, [this] { storeObjectEditor(); });

    // Columns.
    connect(m_columns, &QTableWidget::cellChanged, this, [this](int row, int) { storeColumn(row); });
    connect(addColBtn, &QPushButton::clicked, this, &ReportDesigner::addColumn);
    connect(removeColBtn, &QPushButton::clicked, this, &ReportDesigner::removeColumn);
    connect(upBtn, &QPushButton::clicked, this, &ReportDesigner::moveColumnUp);
    connect(downBtn, &QPushButton::clicked, this, &ReportDesigner::moveColumnDown);
    connect(m_rowHeight, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        if (!m_loading) {
            m_tpl.table.rowHeight = v;
            changed();
        }
    });
    connect(m_linesPerTable, &QSpinBox::valueChanged, this, [this](int v) {
        if (!m_loading) {
            m_tpl.table.linesPerTable = v;
            changed();
        }
    });
    connect(m_totalsLabel, &QLineEdit::textEdited, this, [this](const QString &t) {
        m_tpl.table.totalsLabel = t;
        changed();
    });

    connect(saveBtn, &QPushButton::clicked, this, [this] { save(); });
    connect(closeBtn, &QPushButton::clicked, this, [this] {
        if (m_modified) {
            const int answer = reportMessage(this, windowTitle(), QStringLiteral("Salvare le modifiche al modello di stampa?"),
                                             ReportMessageKind::Question);
            if (answer == kAnswerCancel || answer == 0 || (answer == kAnswerYes && save() != LL_OK))
                return;
        }
        reject();
    });

    loadAll();
    refreshPreview();
}

void ReportDesigner::setValueLocale(const QLocale &locale)
{
    m_locale = locale;
    refreshPreview();
}

void ReportDesigner::setReportTemplate(const ReportTemplate &tpl)
{
    m_tpl = tpl;
    loadAll();
    changed();
}

void ReportDesigner::loadAll()
{
    m_loading = true;
    m_title->setText(m_tpl.title);
    for (int i = 0; i < int(std::size(kPageIds)); ++i)
        if (kPageIds[i] == m_tpl.pageSize)
            m_pageSize->setCurrentIndex(i);
    m_orientation->setCurrentIndex(m_tpl.orientation == QPageLayout::Landscape ? 1 : 0);
    m_margins[0]->setValue(m_tpl.margins.left());
    m_margins[1]->setValue(m_tpl.margins.top());
    m_margins[2]->setValue(m_tpl.margins.right());
    m_margins[3]->setValue(m_tpl.margins.bottom());
    m_headerHeight->setValue(m_tpl.header.height);
    m_footerHeight->setValue(m_tpl.footer.height);
    m_rowHeight->setValue(m_tpl.table.rowHeight);
    m_linesPerTable->setValue(m_tpl.table.linesPerTable);
    m_totalsLabel->setText(m_tpl.table.totalsLabel);
    m_loading = false;
    loadObjects();
    loadColumns();
}

ReportDesigner::Band ReportDesigner::currentBand() const
{
    return m_band->currentIndex() == 1 ? Band::Footer : Band::Header;
}

ReportBand &ReportDesigner::band() { return currentBand() == Band::Footer ? m_tpl.footer : m_tpl.header; }

int ReportDesigner::currentObject() const { return m_objects->currentRow(); }

int ReportDesigner::currentColumn() const { return m_columns->currentRow(); }

QString ReportDesigner::objectCaption(const ReportObject &o) const
{
    switch (o.type) {
    case ReportObject::Type::Text: return QStringLiteral("Testo: ") + o.text;
    case ReportObject::Type::Line: return QStringLiteral("Linea");
    case ReportObject::Type::Rect: return QStringLiteral("Rettangolo");
    case ReportObject::Type::Picture: return QStringLiteral("Immagine: ") + o.text;
    }
    return QString();
}

void ReportDesigner::loadObjects()
{
    const int keep = m_objects->currentRow();
    m_loading = true;
    m_objects->clear();
    for (const ReportObject &o : band().objects)
        m_objects->addItem(objectCaption(o));
    m_loading = false;
    m_objects->setCurrentRow(qMin(keep, m_objects->count() - 1));
    loadObjectEditor();
}

void ReportDesigner::loadObjectEditor()
{
    const int i = currentObject();
    const bool valid = i >= 0 && i < band().objects.size();
    for (QWidget *w : std::initializer_list<QWidget *>{m_x, m_y, m_w, m_h, m_text, m_fontSize, m_bold, m_align})
        w->setEnabled(valid);
    if (!valid)
        return;
    const ReportObject &o = band().objects[i];
    m_loading = true;
    m_x->setValue(o.x);
    m_y->setValue(o.y);
    m_w->setValue(o.w);
    m_h->setValue(o.h);
    m_text->setText(o.text);
    m_textLabel->setText(o.type == ReportObject::Type::Picture ? QStringLiteral("File") : QStringLiteral("Testo"));
    m_text->setEnabled(o.type == ReportObject::Type::Text || o.type == ReportObject::Type::Picture);
    m_fontSize->setValue(o.font.size);
    m_bold->setChecked(o.font.bold);
    m_align->setCurrentIndex(alignIndex(o.align));
    m_loading = false;
}

void ReportDesigner::storeObjectEditor()
{
    const int i = currentObject();
    if (m_loading || i < 0 || i >= band().objects.size())
        return;
    ReportObject &o = band().objects[i];
    o.x = m_x->value();
    o.y = m_y->value();
    o.w = m_w->value();
    o.h = m_h->value();
    o.text = m_text->text();
    o.font.size = m_fontSize->value();
    o.font.bold = m_bold->isChecked();
    o.align = alignFromIndex(m_align->currentIndex()) | Qt::AlignVCenter;
    m_objects->item(i)->setText(objectCaption(o));
    changed();
}

void ReportDesigner::addObject(ReportObject::Type type)
{
    ReportObject o;
    o.type = type;
    o.font = m_tpl.defaultFont;
    switch (type) {
    case ReportObject::Type::Text: o.text = QStringLiteral("Testo"); break;
    case ReportObject::Type::Line: o.w = m_tpl.contentWidth(); o.h = 0; break;
    case ReportObject::Type::Rect: o.w = 40; o.h = 10; break;
    case ReportObject::Type::Picture: o.w = 30; o.h = 15; break;
    }
    band().objects.append(o);
    loadObjects();
    m_objects->setCurrentRow(m_objects->count() - 1);
    changed();
}

void ReportDesigner::addText() { addObject(ReportObject::Type::Text); }
void ReportDesigner::addLine() { addObject(ReportObject::Type::Line); }
void ReportDesigner::addRect() { addObject(ReportObject::Type::Rect); }
void ReportDesigner::addPicture() { addObject(ReportObject::Type::Picture); }

void ReportDesigner::removeObject()
{
    const int i = currentObject();
    if (i < 0 || i >= band().objects.size())
        return;
    band().objects.removeAt(i);
    loadObjects();
    changed();
}

void ReportDesigner::loadColumns()
{
    m_loading = true;
    const int keep = m_columns->currentRow();
    // The combo boxes go at once, so that no stale one answers to its name.
    for (int r = 0; r < m_columns->rowCount(); ++r)
        for (int c : {int(ColAlign), int(ColTotal)})
            delete m_columns->cellWidget(r, c);
    m_columns->setRowCount(0);
    m_columns->setRowCount(int(m_tpl.table.columns.size()));
    for (int r = 0; r < m_tpl.table.columns.size(); ++r) {
        const ReportColumn &c = m_tpl.table.columns[r];
        m_columns->setItem(r, ColTitle, new QTableWidgetItem(c.title));
        m_columns->setItem(r, ColWidth, new QTableWidgetItem(m_locale.toString(c.width, 'f', 1)));
        m_columns->setItem(r, ColExpression, new QTableWidgetItem(c.expression));
        m_columns->setItem(r, ColFormat, new QTableWidgetItem(c.format));
        auto *align = new QComboBox(m_columns);
        align->setObjectName(QStringLiteral("cmbAllineamentoColonna_%1").arg(r));
        align->addItems({QStringLiteral("Sinistra"), QStringLiteral("Centro"), QStringLiteral("Destra")});
        align->setCurrentIndex(alignIndex(c.align));
        connect(align, &QComboBox::currentIndexChanged, this, [this, r] { storeColumn(r); });
        m_columns->setCellWidget(r, ColAlign, align);
        auto *total = new QComboBox(m_columns);
        total->setObjectName(QStringLiteral("cmbTotaleColonna_%1").arg(r));
        total->addItems({QString(), QStringLiteral("Somma"), QStringLiteral("Conteggio")});
        total->setCurrentIndex(totalIndex(c.total));
        connect(total, &QComboBox::currentIndexChanged, this, [this, r] { storeColumn(r); });
        m_columns->setCellWidget(r, ColTotal, total);
    }
    if (keep >= 0 && keep < m_columns->rowCount())
        m_columns->setCurrentCell(keep, ColTitle);
    m_loading = false;
}

void ReportDesigner::storeColumn(int row)
{
    if (m_loading || row < 0 || row >= m_tpl.table.columns.size())
        return;
    ReportColumn &c = m_tpl.table.columns[row];
    auto text = [this, row](int col) {
        const QTableWidgetItem *i = m_columns->item(row, col);
        return i ? i->text() : QString();
    };
    c.title = text(ColTitle);
    bool ok = false;
    const double w = m_locale.toDouble(text(ColWidth), &ok);
    if (ok || parseNumber(text(ColWidth), nullptr))
        c.width = ok ? w : text(ColWidth).toDouble();
    c.expression = text(ColExpression);
    c.format = text(ColFormat).trimmed();
    if (auto *a = qobject_cast<QComboBox *>(m_columns->cellWidget(row, ColAlign)))
        c.align = alignFromIndex(a->currentIndex());
    if (auto *t = qobject_cast<QComboBox *>(m_columns->cellWidget(row, ColTotal)))
        c.total = totalFromIndex(t->currentIndex());
    changed();
}

void ReportDesigner::addColumn()
{
    ReportColumn c;
    c.title = QStringLiteral("Colonna");
    c.width = 30;
    int at = currentColumn() + 1;
    if (at <= 0 || at > m_tpl.table.columns.size())
        at = int(m_tpl.table.columns.size());
    m_tpl.table.columns.insert(at, c);
    loadColumns();
    m_columns->setCurrentCell(at, ColTitle);
    changed();
}

void ReportDesigner::removeColumn()
{
    const int r = currentColumn();
    if (r < 0 || r >= m_tpl.table.columns.size())
        return;
    m_tpl.table.columns.removeAt(r);
    loadColumns();
    changed();
}

void ReportDesigner::moveColumn(int from, int to)
{
    if (from < 0 || to < 0 || from >= m_tpl.table.columns.size() || to >= m_tpl.table.columns.size())
        return;
    m_tpl.table.columns.move(from, to);
    loadColumns();
    m_columns->setCurrentCell(to, ColTitle);
    changed();
}

void ReportDesigner::moveColumnUp() { moveColumn(currentColumn(), currentColumn() - 1); }
void ReportDesigner::moveColumnDown() { moveColumn(currentColumn(), currentColumn() + 1); }

void ReportDesigner::insertName(const QString &name)
{
    const QString placeholder = QLatin1Char('{') + name + QLatin1Char('}');
    if (m_tabs->currentIndex() == 2) {
        int r = currentColumn();
        if (r < 0) {
            // No column chosen: a new column for the name, titled without its prefix.
            addColumn();
            r = currentColumn();
            const int bar = name.indexOf(QLatin1Char('_'));
            m_columns->item(r, ColTitle)->setText(bar >= 0 ? name.mid(bar + 1) : name);
            m_columns->item(r, ColWidth)->setText(QStringLiteral("0"));
            m_columns->item(r, ColExpression)->setText(placeholder);
            return;
        }
        QTableWidgetItem *item = m_columns->item(r, ColExpression);
        item->setText(item->text().isEmpty() ? placeholder : item->text() + QLatin1Char(' ') + placeholder);
        return;
    }
    if (m_tabs->currentIndex() != 1)
        m_tabs->setCurrentIndex(1);
    if (currentObject() < 0 || band().objects[currentObject()].type != ReportObject::Type::Text) {
        addText();
        m_text->clear();
    }
    m_text->insert(placeholder);
}

void ReportDesigner::changed()
{
    if (m_loading)
        return;
    m_modified = true;
    m_status->setText(QStringLiteral("Modificato"));
    m_previewTimer->start();
}

int ReportDesigner::save()
{
    QString detail;
    const int rc = m_tpl.save(m_file, &detail);
    if (rc == LL_OK) {
        m_modified = false;
        m_status->setText(QStringLiteral("Modello salvato"));
    } else {
        m_status->setText(errorText(rc) + QStringLiteral(": ") + detail);
    }
    return rc;
}

void ReportDesigner::refreshPreview()
{
    m_previewTimer->stop();
    ReportLayouter layouter(m_tpl, QFileInfo(m_file).absolutePath(), m_locale);
    layouter.beginPage(ValueScope{&m_defs.variables, &m_defs.fields});
    // The current row, a few times, shows how the table's lines will look.
    const int rows = qMin(layouter.itemsPerTable(), 3);
    for (int i = 0; i < rows; ++i)
        layouter.addRow(ValueScope{&m_defs.fields, &m_defs.variables});
    if (layouter.totalsFit())
        layouter.addTotals();
    m_previewDoc = layouter.finish();
    m_previewImage = m_previewDoc->renderImage(0, 50);
    m_preview->setPixmap(QPixmap::fromImage(m_previewImage));
    m_preview->resize(m_previewImage.size());
}

}  // namespace reports
