/*
 * Shows a report document one page at a time in a scrolling dialog, with buttons for paging, zoom,
 * printing and PDF export. The current page, zoom and zoom mode live in the dialog; the page
 * widget gets a document pointer, a 0-based index and a resolution, and renders its picture when
 * it is next painted. Page changes go through showPage, which keeps the zoom, while zoom changes
 * go through applyZoom, which keeps the page. Both end in updateControls, which brings the
 * buttons, page box and percentage back in line.
 */
#include "reports/engine/ReportPreview.h"

#include "reports/engine/ReportDocument.h"
#include "reports/engine/ReportEngine.h"
#include "reports/engine/ReportMessages.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStandardPaths>
#include <QToolButton>
#include <QVBoxLayout>

namespace reports {

namespace {
ReportPreview::SaveFileHook &saveHookRef()
{
    // Made on first use and shared by all previews; it stays empty until setSaveFileHook fills it,
    // and exportPdf then opens the file dialog.
    static ReportPreview::SaveFileHook hook;
    return hook;
}
// Limits for both the zoom buttons and the fit modes: 20% to 400%.
constexpr double kMinZoom = 0.2, kMaxZoom = 4.0;
constexpr int kPageMargin = 16;   // px of grey around the page
}  // namespace

// Paints one page at the current zoom; the picture is made once per page and zoom.
class PreviewPage : public QWidget {
public:
    explicit PreviewPage(QWidget *parent) : QWidget(parent) { setObjectName(QStringLiteral("picPagina")); }

    // The document is not owned here; the dialog's shared pointer keeps it alive. Every call drops
    // the cached picture, even when page and resolution are unchanged.
    void setPage(const ReportDocument *doc, int page, double dpi)
    {
        m_doc = doc;
        m_pageIndex = page;
        m_dpi = dpi;
        m_cache = QImage();
        // Without a document the sheet is A4 portrait. At 96 dpi that gives 210 * 96 / 25.4 = 794
        // by 1123 pixels.
        const QSizeF mm = doc ? doc->pageSizeMm() : QSizeF(210, 297);
        m_pageSize = QSize(qRound(mm.width() * dpi / 25.4), qRound(mm.height() * dpi / 25.4));
        // The scroll area takes its scroll range from this size, so the grey margin is counted on
        // both sides.
        setFixedSize(m_pageSize + QSize(2 * kPageMargin, 2 * kPageMargin));
        update();
    }
    // Renders on first request after setPage and returns a null image when there is no document.
    const QImage &image()
    {
        if (m_cache.isNull() && m_doc) {
            // On a high-density screen the page is rendered with more pixels but keeps its logical
            // size: at ratio 2 and 96 dpi it is drawn at 192 dpi and still covers 794 logical
            // pixels. Without the ratio the text would look blurred.
            const qreal ratio = devicePixelRatioF();
            m_cache = m_doc->renderImage(m_pageIndex, m_dpi * ratio);
            m_cache.setDevicePixelRatio(ratio);
        }
        return m_cache;
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(0x7a, 0x80, 0x88));
        const QRect pageRect(QPoint(kPageMargin, kPageMargin), m_pageSize);
        // The shadow is painted before the white sheet, so just its right and bottom edges stay
        // visible.
        p.fillRect(pageRect.translated(3, 3), QColor(0, 0, 0, 70));
        p.fillRect(pageRect, Qt::white);
        // An index past the last page, as with a document of no pages, leaves a blank white sheet.
        if (m_doc && m_pageIndex < m_doc->pageCount())
            p.drawImage(pageRect, image());
    }

private:
    const ReportDocument *m_doc = nullptr;
    int m_pageIndex = 0;
    // Screen resolution times zoom, before the device pixel ratio is applied.
    double m_dpi = 96;
    QSize m_pageSize;
    // Null means the page has to be rendered again.
    QImage m_cache;
};

void ReportPreview::setSaveFileHook(SaveFileHook hook) { saveHookRef() = std::move(hook); }

ReportPreview::ReportPreview(std::shared_ptr<const ReportDocument> document, QWidget *parent)
    : QDialog(parent), m_doc(std::move(document))
{
    setObjectName(QStringLiteral("frmAnteprima"));
    setWindowTitle(m_doc && !m_doc->title.isEmpty() ? QStringLiteral("Anteprima di stampa - ") + m_doc->title
                                                    : QStringLiteral("Anteprima di stampa"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    resize(900, 1000);

    auto button = [this](const char *name, const QString &text, const QString &tip) {
        auto *b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setText(text);
        b->setToolTip(tip);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setAutoRaise(true);
        return b;
    };

    auto *bar = new QHBoxLayout;
    auto *print = button("btnStampa", QStringLiteral("Stampa..."), QStringLiteral("Stampa su stampante"));
    auto *pdf = button("btnEsportaPDF", QStringLiteral("Esporta PDF..."), QStringLiteral("Esporta PDF"));
    m_first = button("btnPrimaPagina", QStringLiteral("|<"), QStringLiteral("Prima pagina"));
    m_prev = button("btnPaginaPrecedente", QStringLiteral("<"), QStringLiteral("Pagina precedente"));
    m_pageBox = new QSpinBox(this);
    m_pageBox->setObjectName(QStringLiteral("txtPagina"));
    m_pageBox->setToolTip(QStringLiteral("Pagina"));
    m_pagesLabel = new QLabel(this);
    m_pagesLabel->setObjectName(QStringLiteral("lblPagine"));
    m_next = button("btnPaginaSuccessiva", QStringLiteral(">"), QStringLiteral("Pagina successiva"));
    m_last = button("btnUltimaPagina", QStringLiteral(">|"), QStringLiteral("Ultima pagina"));
    auto *zoomOut = button("btnRiduci", QStringLiteral("−"), QStringLiteral("Riduci"));
    m_zoomLabel = new QLabel(this);
    m_zoomLabel->setObjectName(QStringLiteral("lblZoom"));
    m_zoomLabel->setMinimumWidth(48);
    m_zoomLabel->setAlignment(Qt::AlignCenter);
    auto *zoomIn = button("btnIngrandisci", QStringLiteral("+"), QStringLiteral("Ingrandisci"));
    auto *width = button("btnLarghezzaPagina", QStringLiteral("Larghezza pagina"), QStringLiteral("Adatta alla larghezza"));
    auto *whole = button("btnPaginaIntera", QStringLiteral("Pagina intera"), QStringLiteral("Adatta alla pagina"));
    auto *close = button("btnChiudi", QStringLiteral("Chiudi"), QStringLiteral("Chiudi l'anteprima"));

    bar->addWidget(print);
    bar->addWidget(pdf);
    bar->addSpacing(12);
    bar->addWidget(m_first);
    bar->addWidget(m_prev);
    bar->addWidget(new QLabel(QStringLiteral("Pagina"), this));
    bar->addWidget(m_pageBox);
    bar->addWidget(m_pagesLabel);
    bar->addWidget(m_next);
    bar->addWidget(m_last);
    bar->addSpacing(12);
    bar->addWidget(zoomOut);
    bar->addWidget(m_zoomLabel);
    bar->addWidget(zoomIn);
    bar->addWidget(width);
    bar->addWidget(whole);
    bar->addStretch(1);
    bar->addWidget(close);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("scrPagina"));
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Dark);
    // The scroll area takes ownership of the page widget through setWidget.
    m_view = new PreviewPage(m_scroll);
    m_scroll->setWidget(m_view);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addLayout(bar);
    layout->addWidget(m_scroll, 1);

    const int pages = pageCount();
    // The range is set before valueChanged is connected, so moving the box from 0 to its minimum
    // of 1 triggers nothing.
    m_pageBox->setRange(pages > 0 ? 1 : 0, qMax(1, pages));
    m_pagesLabel->setText(QStringLiteral("di %1").arg(pages));

    connect(print, &QToolButton::clicked, this, &ReportPreview::print);
    connect(pdf, &QToolButton::clicked, this, [this] { exportPdf(); });
    connect(m_first, &QToolButton::clicked, this, &ReportPreview::firstPage);
    connect(m_prev, &QToolButton::clicked, this, &ReportPreview::previousPage);
    connect(m_next, &QToolButton::clicked, this, &ReportPreview::nextPage);
    connect(m_last, &QToolButton::clicked, this, &ReportPreview::lastPage);
    connect(zoomIn, &QToolButton::clicked, this, &ReportPreview::zoomIn);
    connect(zoomOut, &QToolButton::clicked, this, &ReportPreview::zoomOut);
    connect(width, &QToolButton::clicked, this, &ReportPreview::fitWidth);
    connect(whole, &QToolButton::clicked, this, &ReportPreview::fitPage);
    connect(close, &QToolButton::clicked, this, &QDialog::accept);
    connect(m_pageBox, &QSpinBox::valueChanged, this, [this](int v) {
        if (v != m_page)
            showPage(v);
    });
    // The viewport has not been laid out yet, so this zoom is provisional; showEvent works it out
    // again.
    applyZoom();
}

ReportPreview::~ReportPreview() = default;

int ReportPreview::pageCount() const { return m_doc ? m_doc->pageCount() : 0; }

double ReportPreview::screenDpi() const
{
    const QScreen *s = screen();
    return s ? s->logicalDotsPerInch() : 96.0;
}

// Works out the zoom for the current mode and passes page and resolution to the view. In Fixed
// mode m_zoom is kept as the zoom buttons left it.
void ReportPreview::applyZoom()
{
    if (!m_doc)
        return;
    const QSizeF mm = m_doc->pageSizeMm();
    const double base = screenDpi();
    // The 4 extra pixels keep a fitted page slightly narrower than the viewport, so it does not
    // call up a horizontal scroll bar.
    const QSize room = m_scroll->viewport()->size() - QSize(2 * kPageMargin + 4, 2 * kPageMargin + 4);
    // With 844 pixels of room, an A4 page at 96 dpi is 793.7 pixels wide, which gives a zoom of
    // about 1.06.
    const double widthZoom = room.width() / (mm.width() / 25.4 * base);
    const double pageZoom = qMin(widthZoom, room.height() / (mm.height() / 25.4 * base));
    if (m_mode == ZoomMode::FitWidth)
        m_zoom = widthZoom;
    else if (m_mode == ZoomMode::FitPage)
        m_zoom = pageZoom;
    // A very small window can make the room negative; the lower limit turns that into a usable
    // zoom.
    m_zoom = qBound(kMinZoom, m_zoom, kMaxZoom);
    m_view->setPage(m_doc.get(), m_page - 1, base * m_zoom);
    updateControls();
}

void ReportPreview::updateControls()
{
    const int pages = pageCount();
    m_first->setEnabled(m_page > 1);
    m_prev->setEnabled(m_page > 1);
    m_next->setEnabled(m_page < pages);
    m_last->setEnabled(m_page < pages);
    {
        // The box just mirrors m_page here, so its signal is held back and not taken for a page
        // typed by the user.
        const QSignalBlocker block(m_pageBox);
        m_pageBox->setValue(m_page);
    }
    m_zoomLabel->setText(QStringLiteral("%1%").arg(qRound(m_zoom * 100)));
}

void ReportPreview::showPage(int page)
{
    const int pages = pageCount();
    // Besides having nothing to show, qBound below needs an upper limit of at least 1.
    if (pages == 0)
        return;
    m_page = qBound(1, page, pages);
    m_view->setPage(m_doc.get(), m_page - 1, screenDpi() * m_zoom);
    // A new page starts at its top, wherever the previous one was scrolled to.
    m_scroll->verticalScrollBar()->setValue(0);
    updateControls();
}

void ReportPreview::firstPage() { showPage(1); }
// Stepping past either end is harmless, since showPage clamps the number: page 0 becomes 1.
void ReportPreview::previousPage() { showPage(m_page - 1); }
void ReportPreview::nextPage() { showPage(m_page + 1); }
void ReportPreview::lastPage() { showPage(pageCount()); }

void ReportPreview::zoomIn()
{
    // Leaving the fit mode comes first, otherwise applyZoom would replace the new factor with the
    // fitted one. The step starts from the zoom on screen, so a fitted 1.06 becomes about 1.33.
    m_mode = ZoomMode::Fixed;
    m_zoom = qMin(kMaxZoom, m_zoom * 1.25);
    applyZoom();
}

void ReportPreview::zoomOut()
{
    m_mode = ZoomMode::Fixed;
    m_zoom = qMax(kMinZoom, m_zoom / 1.25);
    applyZoom();
}

void ReportPreview::fitWidth()
{
    m_mode = ZoomMode::FitWidth;
    applyZoom();
}

void ReportPreview::fitPage()
{
    m_mode = ZoomMode::FitPage;
    applyZoom();
}

void ReportPreview::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // Fit modes follow the window size; a zoom chosen with the buttons stays as it is.
    if (m_mode != ZoomMode::Fixed)
        applyZoom();
}

void ReportPreview::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    applyZoom();
}

void ReportPreview::print()
{
    if (!m_doc)
        return;
    // A printer error is the one result reported here; other results close the call without a
    // message.
    if (ReportEngine::printWithDialog(*m_doc, this) == LL_ERR_PRINTER)
        reportMessage(this, QStringLiteral("Clinora 5"), errorText(LL_ERR_PRINTER), ReportMessageKind::Warning);
}

QString ReportPreview::exportPdf()
{
    if (!m_doc)
        return QString();
    QString suggested = m_doc->title.isEmpty() ? QStringLiteral("stampa") : m_doc->title;
    // Each run of characters that file names cannot hold, or of dots, becomes one space, and
    // simplified() later trims and merges spaces: "Elenco: A/B." is suggested as "Elenco A B.pdf".
    suggested.replace(QRegularExpression(QStringLiteral("[\\\\/:*?\"<>|.]+")), QStringLiteral(" "));
    // The dialog opens in the user's documents folder, made when the user never had one (a dialog given
    // a folder that does not exist opens elsewhere).
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QDir().mkpath(documents);
    suggested = documents + QLatin1Char('/') + suggested.simplified() + QStringLiteral(".pdf");
    const QString caption = QStringLiteral("Esporta PDF");
    QString path;
    if (const auto &hook = saveHookRef())
        path = hook(this, caption, suggested);
    else
        path = QFileDialog::getSaveFileName(this, caption, suggested, QStringLiteral("Documenti PDF (*.pdf)"));
    if (path.isEmpty())
        return QString();
    // A name typed without an extension gets .pdf, while one such as "elenco.v2" already has a
    // suffix and is kept.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".pdf");
    QString err;
    if (!m_doc->exportPdf(path, &err)) {
        reportMessage(this, QStringLiteral("Clinora 5"), errorText(LL_ERR_EXPORT) + QStringLiteral(": ") + err,
                      ReportMessageKind::Warning);
        // A failed export returns the same empty path as a cancelled one, but the user has already
        // seen the error.
        return QString();
    }
    return path;
}

}  // namespace reports
