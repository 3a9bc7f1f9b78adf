/*
 * Builds a Qt Charts chart for one of the flat chart kinds. build2DChart() makes the chart with
 * its title and legend, then each kind adds its axes and series through the helpers above it. The
 * axes are added to the chart first and the series are then tied to them by attach(); pies have no
 * axes. The chart owns what is added to it, and the caller receives the chart itself, or null for
 * a kind not drawn here.
 */
#include "statistics/ui/Charts2D.h"

#include <QtCharts/QAreaSeries>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QLegend>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QLineSeries>
#include <QtCharts/QPieSeries>
#include <QtCharts/QPieSlice>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>

#include <QFont>
#include <QGraphicsSimpleTextItem>
#include <QPen>

#include <algorithm>

namespace statistics {

double ChartData::maximum() const
{
    // Starting from 0 means that empty or wholly negative data gives 0, which the value axes take
    // as "nothing to show" and answer with a top of 10.
    double top = 0;
    for (double v : credit + debit)
        top = std::max(top, v);
    return top;
}

namespace {

QValueAxis *valueAxis(QChart *chart, const ChartData &data, Qt::Alignment where = Qt::AlignLeft)
{
    auto *axis = new QValueAxis(chart);
    axis->setTitleText(data.valueTitle);
    axis->setLabelFormat(QStringLiteral("%.0f"));
    double top = data.maximum();
    double low = 0;
    for (double v : data.credit + data.debit)
        low = std::min(low, v);
    // Zero is always inside the range, with 10% of headroom above the highest value.
    // applyNiceNumbers() then widens the range to round tick values, so it has to follow
    // setRange().
    axis->setRange(low, top > 0 ? top * 1.1 : 10);
    axis->applyNiceNumbers();
    chart->addAxis(axis, where);
    return axis;
}

QBarCategoryAxis *monthAxis(QChart *chart, const ChartData &data)
{
    // Category m is centred on x = m and reaches half a unit to both sides. The line and point
    // series rely on this when they use the month index as x.
    auto *axis = new QBarCategoryAxis(chart);
    axis->append(data.months);
    axis->setTitleText(data.monthTitle);
    chart->addAxis(axis, Qt::AlignBottom);
    return axis;
}

QLineSeries *line(const QString &name, const QList<double> &values, const QColor &color, bool step)
{
    auto *series = new QLineSeries;
    series->setName(name);
    for (int m = 0; m < values.size(); ++m) {
        if (step) {
            // Two points a month, at the edges of its category. Values 200 and 500 give (-0.5,
            // 200), (0.5, 200), (0.5, 500), (1.5, 500): the shared x makes the upright step.
            series->append(m - 0.5, values[m]);
            series->append(m + 0.5, values[m]);
        } else {
            series->append(m, values[m]);
        }
    }
    QPen pen(color);
    pen.setWidthF(2.5);
    series->setPen(pen);
    return series;
}

void attach(QChart *chart, QAbstractSeries *series, QAbstractAxis *x, QAbstractAxis *y)
{
    // The series must be in the chart before it can be attached to an axis, and the axes must have
    // been added earlier.
    chart->addSeries(series);
    series->attachAxis(x);
    series->attachAxis(y);
}

QBarSet *barSet(const QString &name, const QList<double> &values, const QColor &color)
{
    auto *set = new QBarSet(name);
    for (double v : values)
        *set << v;
    set->setColor(color);
    set->setBorderColor(color.darker(130));
    return set;
}

void addPie(QChart *chart, const ChartData &data, const QList<double> &values, const QString &name, double x,
            bool inLegend)
{
    auto *pie = new QPieSeries;
    pie->setName(name);
    for (int m = 0; m < values.size(); ++m) {
        // A slice cannot be negative, so such a month counts as 0. It keeps its place in the pie,
        // without a label, so the month colours do not shift.
        QPieSlice *slice = pie->append(data.months.value(m), std::max(0.0, values[m]));
        // Hues 30 degrees apart, 0 to 330 for twelve months. A month has the same colour in both
        // pies, which is why one legend serves the two.
        slice->setColor(QColor::fromHsv((m * 30) % 360, 150, 215));
        slice->setBorderColor(Qt::white);
        slice->setLabelVisible(values[m] > 0);
        slice->setLabel(data.months.value(m));
    }
    pie->setHorizontalPosition(x);
    pie->setVerticalPosition(0.55);
    pie->setPieSize(0.5);
    pie->setHoleSize(0.3);
    chart->addSeries(pie);
    // The name of the side in the pie's hole.
    auto *caption = new QGraphicsSimpleTextItem(name, chart);
    QFont font = caption->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.2);
    caption->setFont(font);
    // The side is told by the position: the left half is credit, the right half debit.
    caption->setBrush(x < 0.5 ? ChartData::creditColor() : ChartData::debitColor());
    // The plot area is known only after the chart has been laid out and changes with its size, so
    // the caption is centred again each time. The 0.55 must equal the pie's vertical position
    // above.
    QObject::connect(chart, &QChart::plotAreaChanged, chart, [caption, x](const QRectF &area) {
        const QRectF box = caption->boundingRect();
        caption->setPos(area.left() + area.width() * x - box.width() / 2, area.top() + area.height() * 0.55 - box.height() / 2);
    });
    // The legend has markers for a series only once it is in the chart.
    const auto markers = chart->legend()->markers(pie);
    for (QLegendMarker *marker : markers)
        marker->setVisible(inLegend);
}

} // namespace

QChart *build2DChart(ChartKind kind, const ChartData &data)
{
    auto *chart = new QChart;
    chart->setTitle(data.title);
    QFont titleFont = chart->titleFont();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
    titleFont.setBold(true);
    chart->setTitleFont(titleFont);
    chart->legend()->setVisible(true);
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->setAnimationOptions(QChart::NoAnimation);
    const QColor credit = ChartData::creditColor();
    const QColor debit = ChartData::debitColor();

    switch (kind) {
    case ChartKind::Bars2D: {
        auto *bars = new QBarSeries;
        bars->append(barSet(data.creditName, data.credit, credit));
        bars->append(barSet(data.debitName, data.debit, debit));
        QAbstractAxis *x = monthAxis(chart, data);
        QAbstractAxis *y = valueAxis(chart, data);
        attach(chart, bars, x, y);
        break;
    }
    case ChartKind::Lines2D:
    case ChartKind::Step2D: {
        const bool step = kind == ChartKind::Step2D;
        QAbstractAxis *x = monthAxis(chart, data);
        QAbstractAxis *y = valueAxis(chart, data);
        attach(chart, line(data.creditName, data.credit, credit, step), x, y);
        QLineSeries *d = line(data.debitName, data.debit, debit, step);
        QPen pen = d->pen();
        pen.setStyle(Qt::DashLine); // told apart also without colour
        d->setPen(pen);
        attach(chart, d, x, y);
        break;
    }
    case ChartKind::Area2D: {
        QAbstractAxis *x = monthAxis(chart, data);
        QAbstractAxis *y = valueAxis(chart, data);
        for (int s = 0; s < 2; ++s) {
            const QColor color = s == 0 ? credit : debit;
            QLineSeries *upper = line(s == 0 ? data.creditName : data.debitName, s == 0 ? data.credit : data.debit, color, false);
            auto *area = new QAreaSeries(upper);
            // Ties the line's lifetime to the area, as the line itself is never added to the
            // chart.
            upper->setParent(area);
            area->setName(upper->name());
            QColor fill = color;
            // Half transparent, so the credit area stays visible behind the debit area drawn over
            // it.
            fill.setAlpha(110);
            area->setBrush(fill);
            QPen pen(color.darker(120));
            pen.setWidthF(2);
            area->setPen(pen);
            attach(chart, area, x, y);
        }
        break;
    }
    case ChartKind::Combination2D: {
        auto *bars = new QBarSeries;
        bars->append(barSet(data.creditName, data.credit, credit));
        QAbstractAxis *x = monthAxis(chart, data);
        QAbstractAxis *y = valueAxis(chart, data);
        attach(chart, bars, x, y);
        QLineSeries *d = line(data.debitName, data.debit, debit, false);
        attach(chart, d, x, y);
        // Dots over the months of the debit line. They bear the same name as the line, so their
        // legend marker is hidden below to avoid a second entry.
        auto *points = new QScatterSeries;
        points->setName(data.debitName);
        for (int m = 0; m < data.debit.size(); ++m)
            points->append(m, data.debit[m]);
        points->setColor(debit);
        points->setBorderColor(debit.darker(130));
        points->setMarkerSize(9);
        attach(chart, points, x, y);
        for (QLegendMarker *marker : chart->legend()->markers(points))
            marker->setVisible(false);
        break;
    }
    case ChartKind::Pie2D: {
        addPie(chart, data, data.credit, data.creditName, 0.25, true);
        addPie(chart, data, data.debit, data.debitName, 0.73, false);
        // Twelve months are listed here instead of two sides, so the legend goes beside the pies.
        chart->legend()->setAlignment(Qt::AlignRight);
        break;
    }
    case ChartKind::ScatterXY2D: {
        auto *x = new QCategoryAxis(chart);
        // Each label is given the upper end of its interval. From the start value 0.5 the first
        // month covers 0.5 to 1.5 and is labelled in the middle, at 1, which is why the points
        // below use m + 1.
        for (int m = 0; m < data.months.size(); ++m)
            x->append(data.months[m], m + 1.5);
        x->setStartValue(0.5);
        x->setRange(0.5, 12.5);
        x->setLabelsPosition(QCategoryAxis::AxisLabelsPositionCenter);
        x->setTitleText(data.monthTitle);
        chart->addAxis(x, Qt::AlignBottom);
        QAbstractAxis *y = valueAxis(chart, data);
        for (int s = 0; s < 2; ++s) {
            auto *points = new QScatterSeries;
            points->setName(s == 0 ? data.creditName : data.debitName);
            const QList<double> &values = s == 0 ? data.credit : data.debit;
            for (int m = 0; m < values.size(); ++m)
                points->append(m + 1, values[m]);
            const QColor color = s == 0 ? credit : debit;
            points->setColor(color);
            points->setBorderColor(color.darker(140));
            // Circles and squares tell the two sides apart without colour.
            points->setMarkerShape(s == 0 ? QScatterSeries::MarkerShapeCircle : QScatterSeries::MarkerShapeRectangle);
            points->setMarkerSize(12);
            attach(chart, points, x, y);
        }
        break;
    }
    default:
        // The 3D kinds end here; the chart belongs to nobody yet, so it is deleted before
        // returning null.
        delete chart;
        return nullptr;
    }
    return chart;
}

} // namespace statistics
