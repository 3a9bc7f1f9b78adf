#pragma once

#include "statistics/ChartKinds.h"
#include "statistics/ui/ChartData.h"

#include <QImage>
#include <QWidget>

class QLabel;
class QPainter;
class QStackedLayout;

class Q3DBars;
class Q3DSurface;
class QAbstract3DGraph;

namespace statistics {

// The 3D kinds, drawn by Qt Data Visualization: bars and steps (bars without gaps along the months) as
// 3D bars in one row per side; ribbons, areas (ribbons walled down to the floor) and the combination
// (credit as blocks, debit as a ribbon) as surfaces, one depth row per side. Above the graph the title,
// below it the legend naming the two sides in their colours. The two graphs are made once and kept, so
// changing the kind only changes their data.
//
// Data Visualization draws with OpenGL: where the platform offers none (the offscreen platform, a
// display without GLX) nothing of it is made and the view shows `unavailableText` instead.
class Chart3DView : public QWidget
{
    Q_OBJECT
public:
    explicit Chart3DView(QWidget *parent = nullptr);
    ~Chart3DView() override;

    // Whether OpenGL contexts can be made on this platform (checked once).
    static bool openGlAvailable();

    void setUnavailableText(const QString &text);
    // Draws `kind` (a 3D kind) over `data`. False when 3D cannot be drawn here.
    bool showChart(ChartKind kind, const ChartData &data);
    // The graph drawn now, or null.
    QAbstract3DGraph *graph() const;
    // Paints the graph into `target` of `painter` (a page, an image), with the title above and the
    // legend below as text. False when nothing is drawn.
    bool paint(QPainter &painter, const QRect &target) const;

private:
    void ensureGraphs();
    void showBars(ChartKind kind, const ChartData &data);
    void showSurface(ChartKind kind, const ChartData &data);

    QStackedLayout *m_stack = nullptr;
    QLabel *m_title = nullptr;
    QWidget *m_legend = nullptr;
    QLabel *m_creditName = nullptr;
    QLabel *m_debitName = nullptr;
    QLabel *m_unavailable = nullptr;
    Q3DBars *m_bars = nullptr;
    Q3DSurface *m_surface = nullptr;
    QWidget *m_barsBox = nullptr;
    QWidget *m_surfaceBox = nullptr;
    QAbstract3DGraph *m_current = nullptr;
};

} // namespace statistics
