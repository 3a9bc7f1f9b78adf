#include "statistics/ui/frmStatistiche.h"

#include "archive/Archive.h"
#include "archive/ArchiveHelpers.h"
#include "archive/DataSource.h"
#include "registry/people/PersonLookups.h"
#include "base/AppSettings.h"
#include "base/Values.h"
#include "statistics/ui/Chart3DView.h"
#include "statistics/ui/Charts2D.h"
#include "core/Clock.h"
#include "core/LanguageSection.h"
#include "core/Messages.h"
#include "ui/MessageService.h"
#include "ui/WindowManager.h"
#include "ui/frame/FormFrame.h"
#include "ui/pickers/ListHelpers.h"
#include "ui/system/SystemServices.h"

#include <QtCharts/QChart>
#include <QtCharts/QChartView>

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QHBoxLayout>
#include <QLabel>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

using statistics::ChartKind;

namespace {

constexpr int FirstYear = 2001;
const QString kName = QStringLiteral("frmStatistiche");

} // namespace

frmStatistiche::frmStatistiche(QWidget *parent)
    : QWidget(parent)
    , m_frame(new ui::FormFrame(this, kName, QStringLiteral("Statistiche")))
{
    setObjectName(kName);
    setWindowTitle(QStringLiteral("Statistiche"));
    m_frame->setIconFile(QStringLiteral("gifStatistiche.gif"));
    m_frame->setHelpPage(QStringLiteral("statistiche.html"));
    m_frame->setBackground(ui::FormFrame::Background::Child);
    // No minimum of its own: the layout's holds, and a narrow work area scrolls the window.

    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(12, 10, 16, 16);
    main->setSpacing(8);
    main->addWidget(m_frame->titleBand());

    main->addWidget(m_frame->helpAndCloseBar(&m_buttons));

    QFrame *choices = m_frame->choicesPanel(QStringLiteral("fraScelte"));
    auto *row = new QHBoxLayout(choices);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(8);
    auto labelled = [&](QLabel *&label, QComboBox *&combo, const char *labelName, const char *comboName, int chars) {
        label = new QLabel(choices);
        label->setObjectName(QString::fromLatin1(labelName));
        combo = new QComboBox(choices);
        combo->setObjectName(QString::fromLatin1(comboName));
        combo->setMinimumContentsLength(chars);
        label->setBuddy(combo);
        row->addWidget(label);
        row->addWidget(combo);
        row->addSpacing(10);
    };
    labelled(lblAnno, cmbAnno, "lblAnno", "cmbAnno", 5);
    labelled(lblUtente, cmbUtente, "lblUtente", "cmbUtente", 24);
    labelled(lblGrafico, cmbGrafico, "lblGrafico", "cmbGrafico", 18);
    row->addStretch(1);
    cmdStampaGrafico = new QPushButton(choices);
    cmdStampaGrafico->setObjectName(QStringLiteral("cmdStampaGrafico"));
    cmdSalvaGrafico = new QPushButton(choices);
    cmdSalvaGrafico->setObjectName(QStringLiteral("cmdSalvaGrafico"));
    row->addWidget(cmdStampaGrafico);
    row->addWidget(cmdSalvaGrafico);
    main->addWidget(choices);

    m_charts = new QStackedWidget(this);
    chtMain = new QChartView(m_charts);
    chtMain->setObjectName(QStringLiteral("chtMain"));
    chtMain->setRenderHint(QPainter::Antialiasing);
    m_charts->addWidget(chtMain);
    m_view3D = new statistics::Chart3DView(m_charts);
    m_view3D->setObjectName(QStringLiteral("chtMain3D"));
    m_charts->addWidget(m_view3D);
    main->addWidget(m_charts, 1);

    connect(cmbAnno, &QComboBox::activated, this, [this] { fnDraw(); });
    connect(cmbUtente, &QComboBox::activated, this, [this] { fnDraw(); });
    connect(cmbGrafico, &QComboBox::activated, this, [this] { fnSetChartType(); });
    connect(cmdStampaGrafico, &QPushButton::clicked, this, [this] { fnStampaGrafico(); });
    connect(cmdSalvaGrafico, &QPushButton::clicked, this, [this] { fnSalvaGrafico(); });
}

frmStatistiche::~frmStatistiche() = default;

// m_ready stays false while the lists are filled, which keeps fnApplyLanguage from drawing before
// cmbUtente has its entries. The single draw comes last, with all three choices in place. Calling
// this again puts the collaborator back to the first entry.
void frmStatistiche::fnInit(const QVariant &argument)
{
    Q_UNUSED(argument);
    m_ready = false;
    fnApplyLanguage(AppSettings.LanguageFile);
    fnLoadGraphics(AppSettings.ThemeFolder);
    m_frame->applyLinkCursor();
    fillCollaborators();
    m_ready = true;
    fnDraw();
}

QString frmStatistiche::text(const QString &key, const QString &defaultText) const
{
    return m_frame->text(key, defaultText);
}

void frmStatistiche::fnApplyLanguage(const QString &languageFile)
{
    m_frame->applyLanguage(languageFile);
    lblAnno->setText(text(QStringLiteral("Anno"), QStringLiteral("Anno")));
    lblUtente->setText(text(QStringLiteral("Utente"), QStringLiteral("Collaboratore")));
    lblGrafico->setText(text(QStringLiteral("Grafico"), QStringLiteral("Grafico")));
    cmdStampaGrafico->setText(text(QStringLiteral("Stampa Grafico"), QStringLiteral("Stampa grafico")));
    cmdSalvaGrafico->setText(text(QStringLiteral("Salva Grafico"), QStringLiteral("Salva grafico...")));
    cmdSalvaGrafico->setToolTip(text(QStringLiteral("Salva Grafico Suggerimento"),
                                     QStringLiteral("Salva il grafico come immagine PNG o come documento PDF")));
    m_view3D->setUnavailableText(text(QStringLiteral("3D Non Disponibile"),
                                      QStringLiteral("I grafici 3D richiedono OpenGL, che su questo computer non è "
                                                     "disponibile. Scegliere un grafico 2D.")));
    for (const auto &[name, b] : m_buttons.asKeyValueRange()) {
        b->setText(fnButtonText(name));
        b->setToolTip(fnButtonText(name));
    }

    // The years from 2001 to this one, this one chosen; the chart kinds, "Barre 2D" chosen.
    const int chosenYear = cmbAnno->count() > 0 ? cmbAnno->currentData().toInt() : core::Clock::today().year();
    const int chosenCode = cmbGrafico->count() > 0 ? cmbGrafico->currentData().toInt() : 1;
    {
        const QSignalBlocker block(cmbAnno);
        cmbAnno->clear();
        for (int y = FirstYear; y <= qMax(FirstYear, core::Clock::today().year()); ++y)
            cmbAnno->addItem(QString::number(y), y);
        cmbAnno->setCurrentIndex(qMax(0, cmbAnno->findData(chosenYear)));
    }
    {
        const QSignalBlocker block(cmbGrafico);
        cmbGrafico->clear();
        for (const statistics::ChartKindEntry &e : statistics::chartKinds())
            cmbGrafico->addItem(text(e.key, e.key), e.code);
        cmbGrafico->setCurrentIndex(qMax(0, cmbGrafico->findData(chosenCode)));
    }
    if (m_ready)
        fnDraw();
}

void frmStatistiche::fnLoadGraphics(const QString &themeFolder)
{
    m_frame->loadGraphics(themeFolder);
    update();
}

void frmStatistiche::fillCollaborators()
{
    DataSource people;
    const QSignalBlocker block(cmbUtente);
    if (fnSetRecordSource(people, registry::personNamesSource(registry::Collaborators)))
        fnFillComboFromRows(cmbUtente, people, QStringLiteral("IDAnagrafica"), QStringLiteral("sCognomeRS&sNome"));
    else
        cmbUtente->clear();
    if (cmbUtente->count() == 0)
        cmbUtente->addItem(QString(), 0);
    cmbUtente->setCurrentIndex(0);
}

// Falls back to Bars2D for a code not in the table, whereas fnSetChartType leaves the display
// unchanged in that case.
ChartKind frmStatistiche::currentKind() const
{
    const statistics::ChartKindEntry *e = statistics::chartKindOfCode(cmbGrafico->currentData().toInt());
    return e ? e->kind : ChartKind::Bars2D;
}

// chtMain keeps its last chart while the 3D page is in front, so the page has to be checked and
// not just the chart pointer.
QChart *frmStatistiche::chart2D() const
{
    return m_charts->currentWidget() == chtMain ? chtMain->chart() : nullptr;
}

void frmStatistiche::fnDraw()
{
    const int year = cmbAnno->currentData().toInt();
    const qint32 collaborator = fnSelectedItemData(cmbUtente);
    const archive::OpenResult r = archive::openArchive(OpenMode::ReadOnly);
    // If the archive can't be opened, default-constructed totals are drawn, so the figures of the
    // previous choice don't stay under the new title.
    m_totals = r.connection ? statistics::YearTotals::read(*r.connection, year, collaborator) : statistics::YearTotals();

    // Starts from an empty ChartData because the loop below appends: keeping the old one would
    // leave 24 values per series after a second draw. January ends up at index 0, December at
    // index 11.
    m_data = statistics::ChartData();
    m_data.title = statistics::chartTitle(text(QStringLiteral("Prospetto"), QStringLiteral("Prospetto")), year,
                                          text(QStringLiteral("Utente"), QStringLiteral("Collaboratore")),
                                          collaborator != 0 ? cmbUtente->currentText() : QString());
    m_data.months = statistics::monthLabels(values::locale());
    m_data.creditName = text(QStringLiteral("Avere"), QStringLiteral("Avere"));
    m_data.debitName = text(QStringLiteral("Dare"), QStringLiteral("Dare"));
    m_data.valueTitle = text(QStringLiteral("Importo"), QStringLiteral("Importo (€)"));
    m_data.monthTitle = text(QStringLiteral("Mese"), QStringLiteral("Mese"));
    for (int m = 1; m <= 12; ++m) {
        m_data.credit << double(m_totals.credit(m));
        m_data.debit << double(m_totals.debit(m));
    }
    fnSetChartType();
}

void frmStatistiche::fnSetChartType()
{
    const statistics::ChartKindEntry *entry = statistics::chartKindOfCode(cmbGrafico->currentData().toInt());
    if (!entry)
        return;
    if (entry->is3D) {
        m_view3D->showChart(entry->kind, m_data);
        m_charts->setCurrentWidget(m_view3D);
        return;
    }
    // setChart hands the previous chart back to the caller, who must delete it. Deleting it only
    // after the swap means the view never points to a destroyed chart.
    QChart *old = chtMain->chart();
    chtMain->setChart(statistics::build2DChart(entry->kind, m_data));
    delete old;
    m_charts->setCurrentWidget(chtMain);
}

// Follows the page on show and returns false if there is nothing to paint, which the save and
// print methods pass on as failure. The 2D path rebuilds its chart from m_data, so m_data must
// still be what the screen shows.
bool frmStatistiche::paintChart(QPainter &painter, const QRect &target) const
{
    if (m_charts->currentWidget() == m_view3D)
        return m_view3D->paint(painter, target);
    if (!chtMain->chart())
        return false;
    // A chart of its own, laid out at the target's proportions in the view's units and scaled onto it,
    // so that the one on screen is left as it is and text stays text on a page.
    const statistics::ChartKindEntry *entry = statistics::chartKindOfCode(cmbGrafico->currentData().toInt());
    QGraphicsScene scene;
    QChart *chart = statistics::build2DChart(entry ? entry->kind : ChartKind::Bars2D, m_data);
    if (!chart)
        return false;
    // The scene takes ownership of the chart and deletes it when the function returns.
    scene.addItem(chart);
    // A viewport narrower than 200 is replaced by 960 by 600, which also keeps a zero width out of
    // the division below.
    const QSize view = chtMain->viewport()->size().width() < 200 ? QSize(960, 600) : chtMain->viewport()->size();
    // Taking the smaller ratio gives a logical area with the target's proportions that is no
    // smaller than the view either way. For a 1600 by 900 target and an 800 by 600 view the ratios
    // are 2 and 1.5; scale 1.5 gives about 1067 by 600, which fills the target without distortion.
    const double scale = qMin(double(target.width()) / view.width(), double(target.height()) / view.height());
    const QSizeF logical(target.width() / scale, target.height() / scale);
    chart->setGeometry(QRectF(QPointF(0, 0), logical));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(target, Qt::white);
    scene.render(&painter, QRectF(target), QRectF(QPointF(0, 0), logical));
    painter.restore();
    return true;
}

bool frmStatistiche::fnSaveChart(const QString &file) const
{
    if (file.isEmpty())
        return false;
    // Only the suffix, in any letter case, selects PDF; every other name gets PNG data.
    if (QFileInfo(file).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0) {
        QPdfWriter pdf(file);
        pdf.setTitle(m_data.title);
        pdf.setCreator(QStringLiteral("Clinora 5"));
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(12, 12, 12, 12)));
        pdf.setResolution(150);
        QPainter painter;
        if (!painter.begin(&pdf))
            return false;
        // The painter's origin on a PDF page is the corner of the area inside the margins, so the
        // target starts at 0,0 and takes just the size of that area. The resolution must be set
        // beforehand, because the size is computed from it.
        const bool ok = paintChart(painter, QRect(QPoint(0, 0), pdf.pageLayout().paintRectPixels(pdf.resolution()).size()));
        painter.end();
        return ok;
    }
    // Saves at one and a half times the size on screen: 800 by 500 becomes 1200 by 750. An empty
    // size, with no area to scale, gets a fixed one.
    const QSize size = m_charts->size().isEmpty() ? QSize(1200, 750) : m_charts->size() * 1.5;
    QImage image(size, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, so whatever the chart doesn't cover needs a colour first.
    image.fill(Qt::white);
    QPainter painter(&image);
    const bool ok = paintChart(painter, image.rect());
    painter.end();
    return ok && image.save(file, "PNG");
}

// Sets landscape itself, so the orientation holds for any caller and replaces a portrait choice
// made in the print dialog.
bool frmStatistiche::fnPrintChart(QPrinter &printer) const
{
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setDocName(m_data.title);
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    // Shifts the printable area to 0,0, where the painter's origin already is; with the margin
    // offset left in, the chart would be moved by the margins twice.
    const bool ok = paintChart(painter, printer.pageLayout().paintRectPixels(printer.resolution()).translated(
                                            -printer.pageLayout().paintRectPixels(printer.resolution()).topLeft()));
    painter.end();
    return ok;
}

void frmStatistiche::fnStampaGrafico()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    QPrintDialog dialog(&printer, this);
    // Cancelling is not an error and ends without a message; only a failed print reports one.
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (!fnPrintChart(printer))
        fnMessage(QString::fromLatin1(msg::NonRiuscita), windowTitle(), this);
}

void frmStatistiche::fnSalvaGrafico()
{
    QString file = ui::system::FileDialogService::instance().getSaveFileName(
        this, cmdSalvaGrafico->text(), QDir::homePath(),
        QStringLiteral("Immagine PNG (*.png);;Documento PDF (*.pdf)"));
    if (file.isEmpty())
        return;
    // A name without one of the two known suffixes gets .png appended: "grafico" becomes
    // "grafico.png" and "grafico.v2" becomes "grafico.v2.png", while "grafico.PDF" stays as typed.
    const QString suffix = QFileInfo(file).suffix().toLower();
    if (suffix != QLatin1String("png") && suffix != QLatin1String("pdf"))
        file += QStringLiteral(".png");
    if (!fnSaveChart(file))
        fnMessage(QString::fromLatin1(msg::NonRiuscita), windowTitle(), this);
}

void frmStatistiche::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The plain window colour goes first, as a base under whatever the frame paints on top.
    painter.fillRect(rect(), palette().window());
    m_frame->paintBackground(painter);
}

// The base class handler isn't called, so whether the window closes depends on the state in which
// the frame leaves the event.
void frmStatistiche::closeEvent(QCloseEvent *event)
{
    m_frame->closeRequested(event);
}
