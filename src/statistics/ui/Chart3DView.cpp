/*
 * Draws the yearly totals as 3D bars or 3D surfaces inside one widget, with a title above and a
 * colour legend below. showChart() sets the texts, checks for OpenGL, makes the two graphs on
 * first need and hands the data to showBars() or showSurface(). Both put the side with the smaller
 * total first and end by setting m_current and raising their page of the stack. paint() and
 * graph() work from m_current, which is null until a graph has been filled and again when OpenGL
 * is missing.
 */
#include "statistics/ui/Chart3DView.h"

#include <QtDataVisualization/Q3DBars>
#include <QtDataVisualization/Q3DCamera>
#include <QtDataVisualization/Q3DSurface>
#include <QtDataVisualization/Q3DTheme>
#include <QtDataVisualization/QBar3DSeries>
#include <QtDataVisualization/QBarDataProxy>
#include <QtDataVisualization/QCategory3DAxis>
#include <QtDataVisualization/QSurface3DSeries>
#include <QtDataVisualization/QSurfaceDataProxy>
#include <QtDataVisualization/QValue3DAxis>
#include <QtDataVisualization/QValue3DAxisFormatter>

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QPainter>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace statistics {

namespace {

// A value axis labelled with fixed names, one in the middle of each of its segments (the months along x,
// the two sides along z).
class NamedTicksFormatter : public QValue3DAxisFormatter
{
public:
    explicit NamedTicksFormatter(const QStringList &names = {}) : m_names(names) {}
    void setNames(const QStringList &names)
    {
        m_names = names;
        // Tells the axis that its labels changed too; without it the graph could go on showing the
        // former names.
        markDirty(true);
    }

protected:
    // The graph draws from its own copy of the formatter, made here and filled by populateCopy().
    // Both must pass the names on, or the drawn axis would have none.
    QValue3DAxisFormatter *createNewInstance() const override { return new NamedTicksFormatter(m_names); }
    void populateCopy(QValue3DAxisFormatter &copy) const override
    {
        QValue3DAxisFormatter::populateCopy(copy);
        static_cast<NamedTicksFormatter &>(copy).m_names = m_names;
    }
    void recalculate() override
    {
        // The base class works out the grid lines and its own numeric labels first; the grid is
        // kept and the labels are replaced below.
        QValue3DAxisFormatter::recalculate();
        QList<float> &positions = labelPositions();
        QStringList &labels = labelStrings();
        positions.clear();
        labels.clear();
        const qsizetype n = m_names.size();
        for (qsizetype i = 0; i < n; ++i) {
            // Positions run from 0 to 1 along the axis. With twelve names the first sits at 0.5 /
            // 12, which on the range -0.5 to 11.5 is x = 0, the place of the first month. With no
            // names the loop does not run, so nothing is divided by 0.
            positions << float((i + 0.5) / n);
            labels << m_names[i];
        }
    }

private:
    QStringList m_names;
};

void styleTheme(Q3DTheme *theme)
{
    // Must come first: choosing a theme type resets the other properties to that type's presets
    // and would undo the settings below.
    theme->setType(Q3DTheme::ThemeQt);
    theme->setBackgroundColor(QColor(0xf4, 0xf6, 0xf8));
    theme->setWindowColor(QColor(0xf4, 0xf6, 0xf8));
    theme->setLabelBackgroundEnabled(false);
    theme->setLabelBorderEnabled(false);
    theme->setLabelTextColor(QColor(0x20, 0x28, 0x30));
    theme->setGridLineColor(QColor(0xb8, 0xc0, 0xc8));
    theme->setLightStrength(4.0);
    theme->setAmbientLightStrength(0.45);
    QFont font = theme->font();
    font.setPointSize(36);
    theme->setFont(font);
}

QLabel *swatch(const QColor &color, QWidget *parent)
{
    auto *box = new QLabel(parent);
    box->setFixedSize(16, 16);
    box->setStyleSheet(QStringLiteral("background: %1; border: 1px solid #404040;").arg(color.name()));
    return box;
}

// The top of the value axis: above the highest value, a round number that five segments divide into
// round steps (1, 2, 2.5, 3, 4, 5, 6 or 8 times a power of ten).
double topOf(const ChartData &data)
{
    const double top = data.maximum();
    // Nothing above zero to show: a fixed top keeps the axis from having an empty range, and
    // log10() below from getting 0.
    if (top <= 0)
        return 10;
    // One fifth of the highest value plus 5% headroom. For 1234 this is 259.14, the power is 100,
    // and the first factor that reaches it is 3, so the step is 300 and the axis ends at 1500.
    const double raw = top * 1.05 / 5;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    // Start value for the case that rounding in log10() leaves the loop without a match.
    double step = power * 10;
    for (double f : {1.0, 2.0, 2.5, 3.0, 4.0, 5.0, 6.0, 8.0, 10.0})
        if (raw <= f * power) {
            step = f * power;
            break;
        }
    return step * 5;
}

// The side drawn in front: the one with the smaller year, so that the taller one behind it stays in view.
bool debitInFront(const ChartData &data)
{
    double credit = 0, debit = 0;
    for (double v : data.credit)
        credit += v;
    for (double v : data.debit)
        debit += v;
    // Equal sums put the debit in front. The sums cover the whole year, so in a single month the
    // front side can still be the taller one.
    return debit <= credit;
}

double lowOf(const ChartData &data)
{
    // Starts from 0, so the floor stays at zero unless a month is negative.
    double low = 0;
    for (double v : data.credit + data.debit)
        low = std::min(low, v);
    return low;
}

} // namespace

Chart3DView::Chart3DView(QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("lblTitolo3D"));
    m_title->setAlignment(Qt::AlignCenter);
    QFont font = m_title->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.3);
    m_title->setFont(font);
    column->addWidget(m_title);
    m_stack = new QStackedLayout;
    column->addLayout(m_stack, 1);
    m_unavailable = new QLabel(this);
    m_unavailable->setObjectName(QStringLiteral("lblGrafico3DNonDisponibile"));
    m_unavailable->setAlignment(Qt::AlignCenter);
    m_unavailable->setWordWrap(true);
    // The first page added is the one a stacked layout shows, so this label is what the view
    // displays until showChart() raises another page.
    m_stack->addWidget(m_unavailable);

    m_legend = new QWidget(this);
    m_legend->setObjectName(QStringLiteral("picLegenda3D"));
    auto *legend = new QHBoxLayout(m_legend);
    legend->setContentsMargins(0, 0, 0, 0);
    legend->addStretch(1);
    legend->addWidget(swatch(ChartData::creditColor(), m_legend));
    m_creditName = new QLabel(m_legend);
    legend->addWidget(m_creditName);
    legend->addSpacing(18);
    legend->addWidget(swatch(ChartData::debitColor(), m_legend));
    m_debitName = new QLabel(m_legend);
    legend->addWidget(m_debitName);
    legend->addStretch(1);
    column->addWidget(m_legend);
}

Chart3DView::~Chart3DView() = default;

bool Chart3DView::openGlAvailable()
{
    // Tried once by really making a context current, and the answer is kept for the life of the
    // program. The application object must therefore exist before the first call.
    static const bool available = [] {
        const QString platform = QGuiApplication::platformName();
        // These two platforms count as having no OpenGL without a trial.
        if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
            return false;
        QOpenGLContext context;
        if (!context.create())
            return false;
        QOffscreenSurface surface;
        // The surface takes the format the context really got, and it has to be set before
        // create(), so that the two match in makeCurrent().
        surface.setFormat(context.format());
        surface.create();
        if (!surface.isValid() || !context.makeCurrent(&surface))
            return false;
        context.doneCurrent();
        return true;
    }();
    return available;
}

void Chart3DView::setUnavailableText(const QString &text)
{
    m_unavailable->setText(text);
}

QAbstract3DGraph *Chart3DView::graph() const
{
    return m_current;
}

void Chart3DView::ensureGraphs()
{
    // Both graphs are made together, so one pointer answers for the two. They are made here and
    // not in the constructor because they need OpenGL, which showChart() has checked by then.
    if (m_bars)
        return;
    m_bars = new Q3DBars;
    m_bars->setObjectName(QStringLiteral("chtBarre3D"));
    styleTheme(m_bars->activeTheme());
    m_bars->setShadowQuality(QAbstract3DGraph::ShadowQualityNone);
    m_bars->setSelectionMode(QAbstract3DGraph::SelectionItem);
    // Turned 32 degrees sideways and raised 28, at 100% zoom. The surface graph gets the same
    // view, so changing the kind does not turn the picture.
    m_bars->scene()->activeCamera()->setCameraPosition(-32, 28, 100);
    // The one series of this graph; showBars() takes it as the first in the list and only
    // exchanges its data.
    m_bars->addSeries(new QBar3DSeries);
    m_bars->valueAxis()->setTitleVisible(true);
    m_bars->valueAxis()->setLabelFormat(QStringLiteral("%.0f"));
    m_bars->columnAxis()->setTitleVisible(true);
    // The graph is a window of its own. The container embeds it in the widget layout and takes
    // ownership of it, so the destructor has nothing to delete.
    m_barsBox = QWidget::createWindowContainer(m_bars, this);
    m_barsBox->setObjectName(QStringLiteral("chtMain3DBarre"));
    m_stack->addWidget(m_barsBox);

    m_surface = new Q3DSurface;
    m_surface->setObjectName(QStringLiteral("chtSuperficie3D"));
    styleTheme(m_surface->activeTheme());
    m_surface->setShadowQuality(QAbstract3DGraph::ShadowQualityNone);
    m_surface->setSelectionMode(QAbstract3DGraph::SelectionNone);
    m_surface->scene()->activeCamera()->setCameraPosition(-32, 28, 100);
    m_surface->setAxisX(new QValue3DAxis);
    m_surface->setAxisY(new QValue3DAxis);
    m_surface->setAxisZ(new QValue3DAxis);
    // The axis owns its formatter. showSurface() casts the formatters of x and z back to this type
    // without a check, so these two axes must keep it.
    m_surface->axisX()->setFormatter(new NamedTicksFormatter);
    m_surface->axisZ()->setFormatter(new NamedTicksFormatter);
    // Twelve segments of width 1, with month m in the middle of segment m: the first month, at x =
    // 0, lies between -0.5 and 0.5. The z axis does the same for the two sides, at depths 0 and 1.
    m_surface->axisX()->setRange(-0.5, 11.5);
    m_surface->axisX()->setSegmentCount(12);
    m_surface->axisZ()->setRange(-0.5, 1.5);
    m_surface->axisZ()->setSegmentCount(2);
    m_surface->axisY()->setLabelFormat(QStringLiteral("%.0f"));
    for (QValue3DAxis *axis : {m_surface->axisX(), m_surface->axisY()})
        axis->setTitleVisible(true);
    m_surfaceBox = QWidget::createWindowContainer(m_surface, this);
    m_surfaceBox->setObjectName(QStringLiteral("chtMain3DSuperficie"));
    m_stack->addWidget(m_surfaceBox);
}

bool Chart3DView::showChart(ChartKind kind, const ChartData &data)
{
    // The texts are set before the OpenGL check, so the title also stands above the "unavailable"
    // message. paint() later reads them back from these labels.
    m_title->setText(data.title);
    m_creditName->setText(data.creditName);
    m_debitName->setText(data.debitName);
    if (!openGlAvailable()) {
        // Makes graph() return null and paint() return false.
        m_current = nullptr;
        m_legend->hide();
        m_stack->setCurrentWidget(m_unavailable);
        return false;
    }
    ensureGraphs();
    m_legend->show();
    switch (kind) {
    case ChartKind::Bars3D:
    case ChartKind::Step3D:
        showBars(kind, data);
        return true;
    case ChartKind::Ribbon3D:
    case ChartKind::Area3D:
    case ChartKind::Combination3D:
        showSurface(kind, data);
        return true;
    default:
        return false;
    }
}

void Chart3DView::showBars(ChartKind kind, const ChartData &data)
{
    QBar3DSeries *series = m_bars->seriesList().first();
    auto *rows = new QBarDataArray;
    const bool debitFirst = debitInFront(data);
    // Pointers to the two lists in drawing order, so the row loop needs no copy of the values. Row
    // names and row colours below must follow the same order, or a side would appear under the
    // other's name.
    const QList<const QList<double> *> order = debitFirst ? QList<const QList<double> *>{&data.debit, &data.credit}
                                                          : QList<const QList<double> *>{&data.credit, &data.debit};
    for (const QList<double> *values : order) {
        auto *row = new QBarDataRow(int(values->size()));
        for (int m = 0; m < values->size(); ++m)
            (*row)[m].setValue(float(values->at(m)));
        rows->append(row);
    }
    if (debitFirst) {
        // The proxy takes ownership of the new rows and frees the earlier ones.
        series->dataProxy()->resetArray(rows, {data.debitName, data.creditName}, data.months);
        series->setRowColors({ChartData::debitColor(), ChartData::creditColor()});
    } else {
        series->dataProxy()->resetArray(rows, {data.creditName, data.debitName}, data.months);
        series->setRowColors({ChartData::creditColor(), ChartData::debitColor()});
    }
    series->setMesh(QAbstract3DSeries::MeshBevelBar);
    // Text shown for a selected bar, filled in from the row, the column and the value axis format,
    // for example "Avere GEN: 1200".
    series->setItemLabelFormat(QStringLiteral("@rowLabel @colLabel: @valueLabel"));
    series->setName(data.creditName + QStringLiteral(" / ") + data.debitName);
    // Steps: the months' blocks touch one another, so each side climbs and falls like a staircase.
    const bool step = kind == ChartKind::Step3D;
    m_bars->setBarThickness(step ? 1.6f : 1.0f);
    // With relative spacing the gaps count in bar sizes: 0.35 of a bar between months, or none for
    // steps, and a whole bar between the two sides.
    m_bars->setBarSpacing(step ? QSizeF(0.0, 1.0) : QSizeF(0.35, 1.0));
    m_bars->setBarSpacingRelative(true);
    m_bars->valueAxis()->setRange(float(lowOf(data)), float(topOf(data)));
    m_bars->valueAxis()->setSegmentCount(5);
    m_bars->valueAxis()->setTitle(data.valueTitle);
    m_bars->columnAxis()->setTitle(data.monthTitle);
    m_current = m_bars;
    m_stack->setCurrentWidget(m_barsBox);
}

void Chart3DView::showSurface(ChartKind kind, const ChartData &data)
{
    const QList<QSurface3DSeries *> old = m_surface->seriesList();
    // Surfaces are built anew each time, as the number of points and rows depends on the kind.
    // Removing a series from the graph does not delete it, hence the delete. The loop runs over a
    // copy of the list.
    for (QSurface3DSeries *s : old) {
        m_surface->removeSeries(s);
        delete s;
    }
    static_cast<NamedTicksFormatter *>(m_surface->axisX()->formatter())->setNames(data.months);
    const bool debitFirst = debitInFront(data);
    // Name order along z must agree with the depths given to the two ribbons at the end: the first
    // name labels depth 0, the second depth 1.
    static_cast<NamedTicksFormatter *>(m_surface->axisZ()->formatter())
        ->setNames(debitFirst ? QStringList{data.debitName, data.creditName} : QStringList{data.creditName, data.debitName});
    m_surface->axisX()->setTitle(data.monthTitle);
    m_surface->axisY()->setTitle(data.valueTitle);
    m_surface->axisY()->setRange(float(lowOf(data)), float(topOf(data)));
    m_surface->axisY()->setSegmentCount(5);

    // Half the depth of a ribbon. Around the centres 0 and 1 the sides fill -0.3 to 0.3 and 0.7 to
    // 1.3, which leaves a gap of 0.4 between them.
    const float half = 0.3f;
    auto addSeries = [&](QSurfaceDataArray *rows, const QColor &color, const QString &name) {
        auto *series = new QSurface3DSeries;
        // The rows now belong to the proxy, and the series to the graph once it is added.
        series->dataProxy()->resetArray(rows);
        series->setDrawMode(QSurface3DSeries::DrawSurfaceAndWireframe);
        // Gives each face a single shade, so the bends between months and the edges of the blocks
        // stay sharp.
        series->setFlatShadingEnabled(true);
        series->setBaseColor(color);
        series->setWireframeColor(color.darker(150));
        series->setColorStyle(Q3DTheme::ColorStyleUniform);
        series->setName(name);
        m_surface->addSeries(series);
    };
    // A row of the surface at depth z: x (the month, or a block edge) and y.
    auto row = [](const QList<QPointF> &profile, float z) {
        auto *r = new QSurfaceDataRow(int(profile.size()));
        for (int i = 0; i < profile.size(); ++i)
            (*r)[i].setPosition(QVector3D(float(profile[i].x()), float(profile[i].y()), z));
        return r;
    };
    auto lineProfile = [](const QList<double> &values) {
        QList<QPointF> p;
        for (int m = 0; m < values.size(); ++m)
            p << QPointF(m, values[m]);
        return p;
    };
    auto flat = [](const QList<QPointF> &profile) {
        // Keeps the x values and the number of points, because the rows of one surface must be
        // equally long.
        QList<QPointF> p = profile;
        for (QPointF &point : p)
            point.setY(0);
        return p;
    };
    // A ribbon: the line drawn at two depths; walled: also down to the floor in front and behind.
    auto ribbon = [&](const QList<QPointF> &profile, float centre, bool walled) {
        // Rows go from front to back. Walled around centre 0 there are four: floor at -0.3, line
        // at -0.3, line at 0.3, floor at 0.3. The repeated depth is what makes the walls upright.
        auto *rows = new QSurfaceDataArray;
        if (walled)
            rows->append(row(flat(profile), centre - half));
        rows->append(row(profile, centre - half));
        rows->append(row(profile, centre + half));
        if (walled)
            rows->append(row(flat(profile), centre + half));
        return rows;
    };
    // Blocks: each month a flat top between two vertical edges, on the floor between months.
    auto blocks = [](const QList<double> &values) {
        QList<QPointF> p;
        // Four points a month. Month 3 with 500 gives (2.65, 0), (2.65, 500), (3.35, 500), (3.35,
        // 0); the next block starts at 3.65, so the stretch between lies on the floor.
        for (int m = 0; m < values.size(); ++m)
            p << QPointF(m - 0.35, 0) << QPointF(m - 0.35, values[m]) << QPointF(m + 0.35, values[m]) << QPointF(m + 0.35, 0);
        return p;
    };
    const QList<QPointF> credit = kind == ChartKind::Combination3D ? blocks(data.credit) : lineProfile(data.credit);
    // Holds for the credit side: walled as an area and as blocks, open as a ribbon. The debit side
    // is walled for areas alone, since the combination shows it as a ribbon.
    const bool walled = kind != ChartKind::Ribbon3D;
    addSeries(ribbon(credit, debitFirst ? 1.0f : 0.0f, walled), ChartData::creditColor(), data.creditName);
    addSeries(ribbon(lineProfile(data.debit), debitFirst ? 0.0f : 1.0f, kind == ChartKind::Area3D), ChartData::debitColor(),
              data.debitName);
    m_current = m_surface;
    m_stack->setCurrentWidget(m_surfaceBox);
}

bool Chart3DView::paint(QPainter &p, const QRect &target) const
{
    if (!m_current)
        return false;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QFont titleFont = m_title->font();
    // Sizes in pixels taken from the target's height, so the texts keep their proportion on a
    // small image and on a high-resolution page: 1400 high gives a title of 50 and a legend of 35.
    titleFont.setPixelSize(qMax(12, target.height() / 28));
    QFont legendFont = font();
    legendFont.setPixelSize(qMax(10, target.height() / 40));
    const int titleHeight = QFontMetrics(titleFont).height() * 2;
    const int legendHeight = QFontMetrics(legendFont).height() * 2;
    const QRect graphRect(target.left(), target.top() + titleHeight, target.width(), target.height() - titleHeight - legendHeight);
    // Drawn afresh at the target's size with 4 samples per pixel, not enlarged from the screen.
    const QImage graph = m_current->renderToImage(4, graphRect.size());
    // The same colour as the graph's background, so the image has no visible border against the
    // title and legend strips.
    p.fillRect(target, QColor(0xf4, 0xf6, 0xf8));
    p.setFont(titleFont);
    p.setPen(Qt::black);
    p.drawText(QRect(target.left(), target.top(), target.width(), titleHeight), Qt::AlignCenter, m_title->text());
    if (!graph.isNull())
        p.drawImage(graphRect, graph);
    p.setFont(legendFont);
    const QFontMetrics fm(legendFont);
    const QString names[2] = {m_creditName->text(), m_debitName->text()};
    const QColor colors[2] = {ChartData::creditColor(), ChartData::debitColor()};
    const int box = fm.height() * 3 / 4;
    // Two boxes with their gaps, the two names and one space between the entries. The loop below
    // advances by the same amounts, so a change to one must be made in the other to keep the
    // legend centred.
    const int width = 2 * (box + box / 2) + fm.horizontalAdvance(names[0]) + fm.horizontalAdvance(names[1]) + 2 * box;
    int x = target.left() + (target.width() - width) / 2;
    const int y = graphRect.bottom() + (legendHeight - box) / 2;
    for (int i = 0; i < 2; ++i) {
        p.fillRect(QRect(x, y, box, box), colors[i]);
        p.setPen(QColor(0x40, 0x40, 0x40));
        p.drawRect(QRect(x, y, box, box));
        x += box + box / 2;
        // Three boxes high around the box's middle, so the text is centred on it without being cut
        // off; the 4 extra pixels do the same for the width.
        p.drawText(QRect(x, y - box, fm.horizontalAdvance(names[i]) + 4, box * 3), Qt::AlignVCenter, names[i]);
        x += fm.horizontalAdvance(names[i]) + 2 * box;
    }
    p.restore();
    // Without an image the title and the legend have been painted all the same, but the caller
    // gets false.
    return !graph.isNull();
}

} // namespace statistics
