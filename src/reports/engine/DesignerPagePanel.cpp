/*
 * Edits a template's title, page format, margins and band heights, writing each change straight
 * into the template and emitting changed. load() goes the other way and copies the template into
 * the boxes, with m_loading set so that the handlers do not write back. It has to be called after
 * construction, and again whenever the template is changed elsewhere, since the constructor only
 * builds and connects the boxes.
 */
#include "reports/engine/DesignerPagePanel.h"

#include "reports/engine/DesignerWidgets.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>

namespace reports {

namespace {
// The two arrays belong together by position: the combo index picks the entry in kPageIds, so
// index 2 is A3 in both. A size must be added to both at the same place.
const char *kPageSizes[] = {"A4", "A5", "A3", "Letter", "Legal"};
const QPageSize::PageSizeId kPageIds[] = {QPageSize::A4, QPageSize::A5, QPageSize::A3, QPageSize::Letter,
                                          QPageSize::Legal};
}  // namespace

DesignerPagePanel::DesignerPagePanel(ReportTemplate *tpl, QWidget *parent) : QWidget(parent), m_tpl(tpl)
{
    auto *form = new QFormLayout(this);
    m_title = new QLineEdit(this);
    m_title->setObjectName(QStringLiteral("txtTitolo"));
    m_pageSize = new QComboBox(this);
    m_pageSize->setObjectName(QStringLiteral("cmbFormato"));
    for (const char *s : kPageSizes)
        m_pageSize->addItem(QLatin1String(s));
    m_orientation = new QComboBox(this);
    m_orientation->setObjectName(QStringLiteral("cmbOrientamento"));
    m_orientation->addItems({QStringLiteral("Verticale"), QStringLiteral("Orizzontale")});
    // The order left, top, right, bottom is that of QMarginsF, and both the handler and load()
    // rely on it.
    const char *marginNames[] = {"spnMargineSinistro", "spnMargineSuperiore", "spnMargineDestro", "spnMargineInferiore"};
    const QString marginLabels[] = {QStringLiteral("Margine sinistro"), QStringLiteral("Margine superiore"),
                                    QStringLiteral("Margine destro"), QStringLiteral("Margine inferiore")};
    form->addRow(QStringLiteral("Titolo"), m_title);
    form->addRow(QStringLiteral("Formato"), m_pageSize);
    form->addRow(QStringLiteral("Orientamento"), m_orientation);
    for (int i = 0; i < 4; ++i) {
        m_margins[i] = designer::mmBox(this, marginNames[i], 100);
        form->addRow(marginLabels[i], m_margins[i]);
    }
    m_headerHeight = designer::mmBox(this, "spnAltezzaIntestazione", 200);
    m_footerHeight = designer::mmBox(this, "spnAltezzaPiede", 200);
    m_lastPageHeight = designer::mmBox(this, "spnAltezzaUltimaPagina", 200);
    m_lastPageHeight->setToolTip(QStringLiteral("La banda stampata solo sull'ultima pagina, sopra il piè di pagina"));
    form->addRow(QStringLiteral("Altezza intestazione"), m_headerHeight);
    form->addRow(QStringLiteral("Altezza piè di pagina"), m_footerHeight);
    form->addRow(QStringLiteral("Altezza banda ultima pagina"), m_lastPageHeight);

    // textEdited fires for the user's typing and not for setText, so this handler needs no
    // m_loading check.
    connect(m_title, &QLineEdit::textEdited, this, [this](const QString &t) {
        m_tpl->title = t;
        emit changed();
    });
    connect(m_pageSize, &QComboBox::currentIndexChanged, this, [this](int i) {
        // The index is -1 when the box has no selection, which would read outside kPageIds.
        if (!m_loading && i >= 0) {
            m_tpl->pageSize = kPageIds[i];
            emit changed();
        }
    });
    connect(m_orientation, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (!m_loading) {
            m_tpl->orientation = i == 1 ? QPageLayout::Landscape : QPageLayout::Portrait;
            emit changed();
        }
    });
    for (int i = 0; i < 4; ++i)
        connect(m_margins[i], &QDoubleSpinBox::valueChanged, this, [this] {
            // The four margins are stored together, so the check matters most here. With boxes at
            // 0 and template margins of 10, 15, 10, 15, loading the left one would store 10, 0, 0,
            // 0, and load() would then read 0 for the top.
            if (m_loading)
                return;
            m_tpl->margins = QMarginsF(m_margins[0]->value(), m_margins[1]->value(), m_margins[2]->value(),
                                       m_margins[3]->value());
            emit changed();
        });
    // The handlers keep pointers to the bands inside the template, so the template object must
    // stay where it is; giving it new contents is possible when load() follows.
    const std::pair<QDoubleSpinBox *, ReportBand *> heights[] = {
        {m_headerHeight, &m_tpl->header}, {m_footerHeight, &m_tpl->footer}, {m_lastPageHeight, &m_tpl->lastPage}};
    // The init-capture copies the pointer, as a structured binding cannot be captured by its plain
    // name before C++20.
    for (const auto &[box, band] : heights)
        connect(box, &QDoubleSpinBox::valueChanged, this, [this, band = band](double v) {
            if (!m_loading) {
                band->height = v;
                emit changed();
            }
        });
}

void DesignerPagePanel::load()
{
    m_loading = true;
    m_title->setText(m_tpl->title);
    // A page size that is not in the list matches nothing: the box keeps its selection and the
    // template its size until the user picks another.
    for (int i = 0; i < int(std::size(kPageIds)); ++i)
        if (kPageIds[i] == m_tpl->pageSize)
            m_pageSize->setCurrentIndex(i);
    m_orientation->setCurrentIndex(m_tpl->orientation == QPageLayout::Landscape ? 1 : 0);
    m_margins[0]->setValue(m_tpl->margins.left());
    m_margins[1]->setValue(m_tpl->margins.top());
    m_margins[2]->setValue(m_tpl->margins.right());
    m_margins[3]->setValue(m_tpl->margins.bottom());
    m_headerHeight->setValue(m_tpl->header.height);
    m_footerHeight->setValue(m_tpl->footer.height);
    m_lastPageHeight->setValue(m_tpl->lastPage.height);
    // Cleared last; from here on a change in a box counts as the user's.
    m_loading = false;
}

}  // namespace reports
