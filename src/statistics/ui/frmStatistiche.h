#pragma once

#include "statistics/ChartKinds.h"
#include "statistics/YearTotals.h"
#include "statistics/ui/ChartData.h"
#include "ui/FormProtocol.h"

#include <QHash>
#include <QWidget>

class ImageButton;
class QChart;
class QChartView;
class QComboBox;
class QLabel;
class QPainter;
class QPrinter;
class QPushButton;
class QStackedWidget;

namespace ui {
class FormFrame;
}

namespace statistics {
class Chart3DView;
}

// The yearly statistics: for the year of cmbAnno and the collaborator of cmbUtente (empty: all), the
// credit and debit totals of the cash book month by month, drawn in chtMain as the kind of cmbGrafico.
// Reads the archive and writes nothing. Besides Aiuto and Chiudi, the chart can be printed
// (cmdStampaGrafico) and saved as PNG or PDF (cmdSalvaGrafico).
class frmStatistiche : public QWidget, public FormProtocol
{
    Q_OBJECT
public:
    explicit frmStatistiche(QWidget *parent = nullptr);
    ~frmStatistiche() override;

    void fnInit(const QVariant &argument = QVariant()) override;
    void fnApplyLanguage(const QString &languageFile);
    void fnLoadGraphics(const QString &themeFolder);
    // Reads the totals of the chosen year and collaborator and draws them.
    void fnDraw();
    // Draws the data as the kind chosen in cmbGrafico.
    void fnSetChartType();

    const statistics::YearTotals &totals() const { return m_totals; }
    const statistics::ChartData &chartData() const { return m_data; }
    statistics::ChartKind currentKind() const;
    // The 2D chart shown (null while a 3D kind is shown) and the 3D view.
    QChart *chart2D() const;
    QChartView *chartView() const { return chtMain; }
    statistics::Chart3DView *view3D() const { return m_view3D; }
    ImageButton *button(const QString &name) const { return m_buttons.value(name); }

    // Paints the chart shown into `target`: the 2D chart as drawn (text stays text), a 3D graph as an
    // image under its title and above its legend.
    bool paintChart(QPainter &painter, const QRect &target) const;
    // Saves the chart as a PNG picture or, for a name ending in ".pdf", a PDF page. False on error.
    bool fnSaveChart(const QString &file) const;
    bool fnPrintChart(QPrinter &printer) const;
    // The buttons: the print dialog, and the save dialog for a PNG or PDF file.
    void fnStampaGrafico();
    void fnSalvaGrafico();

protected:
    void paintEvent(QPaintEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void fillCollaborators();
    QString text(const QString &key, const QString &defaultText) const;

    ui::FormFrame *m_frame;
    QHash<QString, ImageButton *> m_buttons;
    QComboBox *cmbAnno = nullptr;
    QComboBox *cmbUtente = nullptr;
    QComboBox *cmbGrafico = nullptr;
    QLabel *lblAnno = nullptr;
    QLabel *lblUtente = nullptr;
    QLabel *lblGrafico = nullptr;
    QPushButton *cmdStampaGrafico = nullptr;
    QPushButton *cmdSalvaGrafico = nullptr;
    QStackedWidget *m_charts = nullptr;
    QChartView *chtMain = nullptr;
    statistics::Chart3DView *m_view3D = nullptr;
    statistics::YearTotals m_totals;
    statistics::ChartData m_data;
    bool m_ready = false; // the lists are filled: choices draw
};
