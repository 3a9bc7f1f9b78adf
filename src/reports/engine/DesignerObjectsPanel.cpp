/*
 * Edits the objects of a template's three bands in place, with no separate apply step. Choosing a
 * band rebuilds the list through loadObjects, choosing a row fills the boxes through
 * loadObjectEditor, and a change in a box goes back into the template through storeObjectEditor,
 * which emits changed. The flag m_loading separates values set by the code from the user's edits.
 * List rows and indexes in the band's objects must stay the same, as the methods use one for the
 * other.
 */
#include "reports/engine/DesignerObjectsPanel.h"

#include "reports/engine/DesignerWidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

namespace reports {

using namespace designer;

// Keeps the template pointer without owning it, so the template must outlive the panel. The
// signals are connected after the widgets are filled, so building them stores nothing; the objects
// appear once load() is called.
DesignerObjectsPanel::DesignerObjectsPanel(ReportTemplate *tpl, QWidget *parent) : QWidget(parent), m_tpl(tpl)
{
    auto *layout = new QVBoxLayout(this);
    m_band = new QComboBox(this);
    m_band->setObjectName(QStringLiteral("cmbBanda"));
    // currentBand() goes by position: 1 is the footer, 2 the last page and anything else the
    // header. A change of order here must be made there too.
    m_band->addItems({QStringLiteral("Intestazione"), QStringLiteral("Piè di pagina"), QStringLiteral("Ultima pagina")});
    m_part = new QLabel(this);
    m_part->setObjectName(QStringLiteral("lblParteCondivisa"));
    m_part->setWordWrap(true);
    m_objects = new QListWidget(this);
    m_objects->setObjectName(QStringLiteral("lstOggetti"));
    auto *buttons = new QHBoxLayout;
    auto *addTextBtn = pushButton(this, "btnAggiungiTesto", QStringLiteral("Testo"));
    auto *addLineBtn = pushButton(this, "btnAggiungiLinea", QStringLiteral("Linea"));
    auto *addRectBtn = pushButton(this, "btnAggiungiRettangolo", QStringLiteral("Rettangolo"));
    auto *addPicBtn = pushButton(this, "btnAggiungiImmagine", QStringLiteral("Immagine"));
    auto *removeBtn = pushButton(this, "btnRimuoviOggetto", QStringLiteral("Rimuovi"));
    for (auto *b : {addTextBtn, addLineBtn, addRectBtn, addPicBtn, removeBtn})
        buttons->addWidget(b);

    auto *props = new QGroupBox(QStringLiteral("Proprietà"), this);
    auto *form = new QFormLayout(props);
    m_x = mmBox(props, "spnX");
    m_y = mmBox(props, "spnY");
    m_w = mmBox(props, "spnLarghezza");
    m_h = mmBox(props, "spnAltezza");
    // Negative sizes are allowed so that one held in the template is not clamped when it is shown
    // and then stored back changed.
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
    // alignIndex and alignFromIndex work with the position in this list, so the order counts and
    // not the captions.
    m_align->addItems({QStringLiteral("Sinistra"), QStringLiteral("Centro"), QStringLiteral("Destra")});
    form->addRow(QStringLiteral("X"), m_x);
    form->addRow(QStringLiteral("Y"), m_y);
    form->addRow(QStringLiteral("Larghezza"), m_w);
    form->addRow(QStringLiteral("Altezza"), m_h);
    form->addRow(m_textLabel, m_text);
    form->addRow(QStringLiteral("Carattere"), m_fontSize);
    form->addRow(QString(), m_bold);
    form->addRow(QStringLiteral("Allineamento"), m_align);
    layout->addWidget(m_band);
    layout->addWidget(m_part);
    layout->addWidget(m_objects, 1);
    layout->addLayout(buttons);
    layout->addWidget(props);

    connect(m_band, &QComboBox::currentIndexChanged, this, [this] { loadObjects(); });
    connect(m_objects, &QListWidget::currentRowChanged, this, [this] { loadObjectEditor(); });
    connect(addTextBtn, &QPushButton::clicked, this, &DesignerObjectsPanel::addText);
    connect(addLineBtn, &QPushButton::clicked, this, &DesignerObjectsPanel::addLine);
    connect(addRectBtn, &QPushButton::clicked, this, &DesignerObjectsPanel::addRect);
    connect(addPicBtn, &QPushButton::clicked, this, &DesignerObjectsPanel::addPicture);
    connect(removeBtn, &QPushButton::clicked, this, &DesignerObjectsPanel::removeObject);
    // Each change of a value is stored at once, typing included.
    for (QDoubleSpinBox *b : {m_x, m_y, m_w, m_h, m_fontSize})
        connect(b, &QDoubleSpinBox::valueChanged, this, [this] { storeObjectEditor(); });
    connect(m_text, &QLineEdit::textChanged, this, [this] { storeObjectEditor(); });
    connect(m_bold, &QCheckBox::toggled, this, [this] { storeObjectEditor(); });
    connect(m_align, &QComboBox::currentIndexChanged, this, [this] { storeObjectEditor(); });
}

void DesignerObjectsPanel::load() { loadObjects(); }

DesignerObjectsPanel::Band DesignerObjectsPanel::currentBand() const
{
    switch (m_band->currentIndex()) {
    case 1: return Band::Footer;
    case 2: return Band::LastPage;
    default: return Band::Header;
    }
}

// Returns a reference into the template, so what callers append, remove or change is the
// template's own data. It depends on the band box at the time of the call; a reference should not
// be kept across a change of band.
ReportBand &DesignerObjectsPanel::band()
{
    switch (currentBand()) {
    case Band::Footer: return m_tpl->footer;
    case Band::LastPage: return m_tpl->lastPage;
    case Band::Header: break;
    }
    return m_tpl->header;
}

// The row serves as the object's index because loadObjects adds one item per object, in order.
int DesignerObjectsPanel::currentObject() const { return m_objects->currentRow(); }

QString DesignerObjectsPanel::caption(const ReportObject &o)
{
    switch (o.type) {
    case ReportObject::Type::Text: return QStringLiteral("Testo: ") + o.text;
    case ReportObject::Type::Line: return QStringLiteral("Linea");
    case ReportObject::Type::Rect: return QStringLiteral("Rettangolo");
    case ReportObject::Type::Picture: return QStringLiteral("Immagine: ") + o.text;
    }
    return QString();
}

void DesignerObjectsPanel::loadObjects()
{
    // Read before clear() loses the selection. It is a plain row number, so it also carries over
    // when another band is chosen.
    const int keep = m_objects->currentRow();
    m_loading = true;
    m_objects->clear();
    for (const ReportObject &o : band().objects)
        m_objects->addItem(caption(o));
    const BandPart &part = band().part;
    m_part->setVisible(!part.isEmpty());
    m_part->setText(part.isEmpty() ? QString()
                                   : QStringLiteral("Parte condivisa: %1 (si modifica nel suo file, vale per tutti i "
                                                    "modelli che la usano)")
                                         .arg(part.file));
    m_loading = false;
    // Limits the old row to the new list: with row 2 selected and the last of three objects
    // removed, row 1 is chosen. An empty list gives -1, no selection.
    m_objects->setCurrentRow(qMin(keep, m_objects->count() - 1));
    // Called directly because setCurrentRow sends no signal when the row stays the same, for
    // instance -1 before and after.
    loadObjectEditor();
}

void DesignerObjectsPanel::loadObjectEditor()
{
    const int i = currentObject();
    const bool valid = i >= 0 && i < band().objects.size();
    for (QWidget *w : std::initializer_list<QWidget *>{m_x, m_y, m_w, m_h, m_text, m_fontSize, m_bold, m_align})
        w->setEnabled(valid);
    // Without an object the boxes keep their last values, but they are disabled and
    // storeObjectEditor does nothing without a row.
    if (!valid)
        return;
    const ReportObject &o = band().objects[i];
    // Each setter below fires a signal that leads to storeObjectEditor. Without the flag, setting
    // X would write the previous object's Y, size and text into this object before they were read.
    m_loading = true;
    m_x->setValue(o.x);
    m_y->setValue(o.y);
    m_w->setValue(o.w);
    m_h->setValue(o.h);
    m_text->setText(o.text);
    m_textLabel->setText(o.type == ReportObject::Type::Picture ? QStringLiteral("File") : QStringLiteral("Testo"));
    // Narrows the general enabling above: only texts and pictures use the text, which for a
    // picture holds the file.
    m_text->setEnabled(o.type == ReportObject::Type::Text || o.type == ReportObject::Type::Picture);
    m_fontSize->setValue(o.font.size);
    m_bold->setChecked(o.font.bold);
    m_align->setCurrentIndex(alignIndex(o.align));
    m_loading = false;
}

// Writes all the properties from the boxes, not just the changed one, so the boxes must show the
// selected object completely before this may run.
void DesignerObjectsPanel::storeObjectEditor()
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
    // The box covers only the horizontal side; vertical centring is added to each stored
    // alignment, so index 2 gives right and vertically centred.
    o.align = alignFromIndex(m_align->currentIndex()) | Qt::AlignVCenter;
    // Only the caption is renewed. A full loadObjects would set the text box again and disturb the
    // cursor while the user types.
    m_objects->item(i)->setText(caption(o));
    emit changed();
}

void DesignerObjectsPanel::addObject(ReportObject::Type type)
{
    ReportObject o;
    o.type = type;
    o.font = m_tpl->defaultFont;
    switch (type) {
    case ReportObject::Type::Text: o.text = QStringLiteral("Testo"); break;
    // A new line is horizontal: as wide as the content area, with no height.
    case ReportObject::Type::Line: o.w = m_tpl->contentWidth(); o.h = 0; break;
    case ReportObject::Type::Rect: o.w = 40; o.h = 10; break;
    case ReportObject::Type::Picture: o.w = 30; o.h = 15; break;
    }
    band().objects.append(o);
    loadObjects();
    // The new object was appended, so it is the last row; selecting it brings its properties into
    // the boxes.
    m_objects->setCurrentRow(m_objects->count() - 1);
    emit changed();
}

void DesignerObjectsPanel::addText() { addObject(ReportObject::Type::Text); }
void DesignerObjectsPanel::addLine() { addObject(ReportObject::Type::Line); }
void DesignerObjectsPanel::addRect() { addObject(ReportObject::Type::Rect); }
void DesignerObjectsPanel::addPicture() { addObject(ReportObject::Type::Picture); }

void DesignerObjectsPanel::removeObject()
{
    const int i = currentObject();
    // Covers an empty band and a list without a selection, where the row is -1.
    if (i < 0 || i >= band().objects.size())
        return;
    // Removed from the template first, as loadObjects rebuilds the list from there and then picks
    // the nearest row.
    band().objects.removeAt(i);
    loadObjects();
    emit changed();
}

// The text is inserted as given, so the caller supplies the braces.
void DesignerObjectsPanel::insertPlaceholder(const QString &placeholder)
{
    // The test for -1 comes first, as the index would otherwise be used on the list. A selected
    // line, rectangle or picture also leads to a new text; addText selects it, and its sample text
    // is cleared so that the placeholder stands alone.
    if (currentObject() < 0 || band().objects[currentObject()].type != ReportObject::Type::Text) {
        addText();
        m_text->clear();
    }
    // Inserts at the cursor, replacing any selected text: "Pag. " with the cursor at its end
    // becomes "Pag. {LL_Page}". The text box's signal then stores it in the template.
    m_text->insert(placeholder);
}

}  // namespace reports
