// The statistics window offscreen: its lists, the chart of the chosen year and collaborator in each 2D
// kind (title, month labels, both series, legend, titled axes), the translated kind names, the 3D kinds
// falling back to a message without OpenGL, and the chart saved as PNG and PDF.

#include "archive/ArchiveFixture.h"
#include "base/AppSettings.h"
#include "reports/ReportTestSupport.h"
#include "statistics/ui/Chart3DView.h"
#include "statistics/ui/StatisticsWindows.h"
#include "statistics/ui/frmStatistiche.h"
#include "ui/WindowManager.h"
#include "ui/pickers/ListHelpers.h"
#include "ui/system/SystemServices.h"
#include "core/testing/FixedClock.h"
#include "ui/testing/ScriptedMessageService.h"

#include <QtCharts/QAbstractAxis>
#include <QtCharts/QAreaSeries>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLegend>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QLineSeries>
#include <QtCharts/QPieSeries>
#include <QtCharts/QScatterSeries>

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QtTest>

#include <memory>

namespace {

// Plays the save dialog without opening a window: every call returns the current answer and
// ignores its arguments. An empty answer acts as a cancelled dialog.
class SaveDialog : public ui::system::FileDialogService
{
public:
    QString answer;
    QString getSaveFileName(QWidget *, const QString &, const QString &, const QString &) override { return answer; }
};

// Reads the legend markers, not the series, because a bar series has one marker per bar set and a
// pie one per slice. Bars therefore give the two sides and pies the months. Being a set, it drops
// the order and merges the equal month labels of the two pies. Hidden markers do not count.
QSet<QString> seriesNames(QChart *chart)
{
    QSet<QString> names;
    for (QLegendMarker *m : chart->legend()->markers())
        if (m->isVisible())
            names << m->label();
    return names;
}

} // namespace

class tst_Statistiche : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void listsAtOpening();
    void drawsTheYearAndTheCollaborator();
    void twoDimensionalKinds_data();
    void twoDimensionalKinds();
    void threeDimensionalKindsWithoutOpenGl();
    void translatedKindNames();
    void savedAsPngAndPdf();

private:
    frmStatistiche *open();
    // Inserts one cash movement; an invalid QVariant leaves that side NULL. QVERIFY returns only
    // from this helper, so after a failed insert the caller still runs on, although the test is
    // already marked as failed.
    void add(const QDate &date, const QVariant &debit, const QVariant &credit, int collaborator)
    {
        QVERIFY(m_fixture->db().execute("INSERT INTO [tblMovimentiCassa] ([IDMovimentoCassa], [dtData], [sDescrizione], "
                                        "[IDTipoPagamento], [dDare], [dAvere], [IDUtente]) VALUES (?, ?, 'm', 1, ?, ?, ?)",
                                        {++m_key, date, debit, credit, collaborator}));
    }
    // Finds the item by its data, not by its text or position, so it works in any language.
    // QComboBox emits activated only for a user's choice, never for setCurrentIndex, so the signal
    // is sent by hand. This also redraws when the item was already current. Unknown data gives
    // index -1.
    void choose(const char *combo, const QVariant &data)
    {
        auto *c = m_form->findChild<QComboBox *>(QString::fromLatin1(combo));
        c->setCurrentIndex(c->findData(data));
        emit c->activated(c->currentIndex());
    }
    QComboBox *combo(const char *name) const { return m_form->findChild<QComboBox *>(QString::fromLatin1(name)); }

    std::unique_ptr<core::FixedClock> m_clock;
    std::unique_ptr<ArchiveFixture> m_fixture;
    std::unique_ptr<ui::ScriptedMessageService> m_boxes;
    // Null until open() succeeds. The window is closed through the window manager, never deleted
    // from here, and cleanup() clears the pointer once the window is gone.
    frmStatistiche *m_form = nullptr;
    // Last movement key used. It goes back to 0 with each new archive, so the first row of every
    // test has key 1.
    int m_key = 0;
};

void tst_Statistiche::initTestCase()
{
    // Set before any window exists, so that text depending on the default locale does not change
    // with the machine running the test.
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    statistics::registerWindows(WindowManager::instance());
}

void tst_Statistiche::init()
{
    m_clock = std::make_unique<core::FixedClock>(QDateTime(QDate(2025, 6, 15), QTime(10, 0)));
    m_fixture = std::make_unique<ArchiveFixture>();
    QVERIFY(m_fixture->ok());
    m_boxes = std::make_unique<ui::ScriptedMessageService>();
    m_key = 0;
    QVERIFY(m_fixture->db().execute("INSERT INTO [tblAnagrafiche] ([IDAnagrafica], [IDCategoria], [sCognomeRS], [sNome]) VALUES "
                                    "(1, 1, 'Rossi', 'Mario'), (2, 4, 'Verdi', 'Carla'), (3, 4, 'Bianchi', 'Anna')"));
    add(QDate(2025, 3, 10), QVariant(), 100.5, 3);
    add(QDate(2025, 3, 11), QVariant(), 0.5, 3);
    add(QDate(2025, 4, 1), 2.5, QVariant(), 2);
    add(QDate(2025, 12, 31), 40, 1200, 0);
    add(QDate(2024, 3, 1), 7, 7, 3);
}

void tst_Statistiche::cleanup()
{
    // The order matters: windows go first, while the archive, message service and clock they may
    // use still exist. Sending the DeferredDelete events carries out pending deleteLater() calls
    // at once instead of leaving them to a later event loop.
    WindowManager::instance().fnUnloadAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_form = nullptr;
    m_boxes.reset();
    m_fixture.reset();
    m_clock.reset();
}

// Returns null both when the window does not open and when it is of another class, so callers wrap
// it in QVERIFY. The fixed size keeps the chart's layout and the saved picture independent of the
// default size.
frmStatistiche *tst_Statistiche::open()
{
    m_form = qobject_cast<frmStatistiche *>(WindowManager::instance().fnOpenForm("frmStatistiche"));
    if (m_form)
        m_form->resize(1100, 750);
    return m_form;
}

void tst_Statistiche::listsAtOpening()
{
    QVERIFY(open());
    QCOMPARE(m_form->windowTitle(), QStringLiteral("Statistiche"));
    // Both ends count: 2001 to 2025 makes 25 entries.
    QCOMPARE(combo("cmbAnno")->count(), 2025 - 2001 + 1);
    QCOMPARE(combo("cmbAnno")->itemText(0), QStringLiteral("2001"));
    QCOMPARE(combo("cmbAnno")->currentText(), QStringLiteral("2025"));
    QStringList people;
    // The empty first entry means no filter; its data is 0, which is how the next test returns to
    // everybody.
    for (int i = 0; i < combo("cmbUtente")->count(); ++i)
        people << combo("cmbUtente")->itemText(i);
    QCOMPARE(people, (QStringList{"", "Bianchi Anna", "Verdi Carla"})); // collaborators only, sorted
    // Five 3D and seven 2D kinds. Position and code differ: the last entry is at index 11 but
    // carries code 16, so choose() must be given the code.
    QCOMPARE(combo("cmbGrafico")->count(), 12);
    QCOMPARE(combo("cmbGrafico")->currentText(), QStringLiteral("Barre 2D"));
    QCOMPARE(combo("cmbGrafico")->itemText(11), QStringLiteral("Dispersione 2D XY"));
    QCOMPARE(m_form->findChild<QLabel *>("lblUtente")->text(), QStringLiteral("Collaboratore"));
    // Only Aiuto and Chiudi on the toolbar.
    QVERIFY(m_form->button("Aiuto") && m_form->button("Chiudi"));
    QVERIFY(!m_form->button("Nuovo") && !m_form->button("Stampa"));
}

void tst_Statistiche::drawsTheYearAndTheCollaborator()
{
    QVERIFY(open());
    QChart *chart = m_form->chart2D();
    QVERIFY(chart);
    QCOMPARE(chart->title(), QStringLiteral("Prospetto 2025"));
    // value(0) gives null on an empty list where first() would be invalid, so a missing axis ends
    // in a failed check, not a crash.
    auto *months = qobject_cast<QBarCategoryAxis *>(chart->axes(Qt::Horizontal).value(0));
    QVERIFY(months);
    QCOMPARE(months->categories(),
             (QStringList{"GEN", "FEB", "MAR", "APR", "MAG", "GIU", "LUG", "AGO", "SET", "OTT", "NOV", "DIC"}));
    auto *bars = qobject_cast<QBarSeries *>(chart->series().value(0));
    QVERIFY(bars);
    QCOMPARE(bars->barSets().size(), 2);
    QBarSet *credit = bars->barSets()[0];
    QBarSet *debit = bars->barSets()[1];
    QCOMPARE(credit->label(), QStringLiteral("Avere"));
    QCOMPARE(debit->label(), QStringLiteral("Dare"));
    QCOMPARE(credit->count(), 12);
    // The month is summed before it is rounded. Rounding each row to the even unit first would
    // give 100 + 0 = 100. Index 2 is March, as months count from 0.
    QCOMPARE(credit->at(2), 101.0); // 100.5 + 0.5
    QCOMPARE(debit->at(3), 2.0);    // 2.5 to the even unit
    QCOMPARE(credit->at(11), 1200.0);
    QCOMPARE(debit->at(11), 40.0);
    // A month without movements still has its bar, at zero, so the values stay aligned with the
    // twelve labels.
    QCOMPARE(credit->at(0), 0.0);

    // A collaborator: only the movements carrying that key, and the title says whose.
    choose("cmbUtente", 3);
    // The chart is fetched again after each choice, so the checks do not depend on whether the
    // window reuses the old object.
    chart = m_form->chart2D();
    QCOMPARE(chart->title(), QStringLiteral("Prospetto 2025 - [Collaboratore : Bianchi Anna]"));
    bars = qobject_cast<QBarSeries *>(chart->series().value(0));
    // Both March rows belong to collaborator 3, so the sum stays 101. The December row has key 0
    // and the April one key 2, so both drop to zero.
    QCOMPARE(bars->barSets()[0]->at(2), 101.0);
    QCOMPARE(bars->barSets()[0]->at(11), 0.0);
    QCOMPARE(bars->barSets()[1]->at(3), 0.0);

    // Another year, then a year without movements: twelve zero rows.
    choose("cmbAnno", 2024);
    QCOMPARE(m_form->chart2D()->title(), QStringLiteral("Prospetto 2024 - [Collaboratore : Bianchi Anna]"));
    QCOMPARE(qobject_cast<QBarSeries *>(m_form->chart2D()->series().value(0))->barSets()[0]->at(2), 7.0);
    // The collaborator is cleared first, so the zeros that follow come from the empty year alone
    // and not from the filter.
    choose("cmbUtente", 0);
    choose("cmbAnno", 2010);
    QCOMPARE(m_form->chartData().credit, QList<double>(12, 0.0));
    QCOMPARE(m_form->chartData().debit, QList<double>(12, 0.0));
    QCOMPARE(qobject_cast<QBarSeries *>(m_form->chart2D()->series().value(0))->barSets()[0]->count(), 12);
}

void tst_Statistiche::twoDimensionalKinds_data()
{
    // The code is the data of the item in cmbGrafico; the row name serves only to identify the
    // case in the test output.
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("seriesType"); // of the first series
    QTest::addColumn<bool>("axes");
    QTest::newRow("Barre 2D") << 1 << int(QAbstractSeries::SeriesTypeBar) << true;
    QTest::newRow("Linee Nastro 2D") << 3 << int(QAbstractSeries::SeriesTypeLine) << true;
    QTest::newRow("Area 2D") << 5 << int(QAbstractSeries::SeriesTypeArea) << true;
    // Steps are drawn with a line series too, so the type alone does not tell this kind from code
    // 3.
    QTest::newRow("Incremento Scala 2D") << 7 << int(QAbstractSeries::SeriesTypeLine) << true;
    QTest::newRow("Combinazione 2D") << 9 << int(QAbstractSeries::SeriesTypeBar) << true;
    QTest::newRow("Torte 2D") << 14 << int(QAbstractSeries::SeriesTypePie) << false;
    QTest::newRow("Dispersione 2D XY") << 16 << int(QAbstractSeries::SeriesTypeScatter) << true;
}

void tst_Statistiche::twoDimensionalKinds()
{
    QFETCH(int, code);
    QFETCH(int, seriesType);
    QFETCH(bool, axes);
    QVERIFY(open());
    choose("cmbGrafico", code);
    QChart *chart = m_form->chart2D();
    QVERIFY(chart);
    // The view must show this very chart; otherwise the checks below would pass on one the user
    // never sees.
    QCOMPARE(m_form->chartView()->chart(), chart);
    QCOMPARE(chart->title(), QStringLiteral("Prospetto 2025"));
    QCOMPARE(int(chart->series().first()->type()), seriesType);
    QVERIFY(chart->legend()->isVisible());
    if (axes) {
        QCOMPARE(seriesNames(chart), (QSet<QString>{"Avere", "Dare"}));
        QCOMPARE(chart->axes(Qt::Vertical).first()->titleText(), QStringLiteral("Importo (€)"));
        QCOMPARE(chart->axes(Qt::Horizontal).first()->titleText(), QStringLiteral("Mese"));
        // The months label the horizontal axis.
        QAbstractAxis *x = chart->axes(Qt::Horizontal).first();
        // The axis class depends on the kind, and the cast is unchecked: anything that is not a
        // bar category axis is read as a QCategoryAxis. A kind with a third axis class needs its
        // own branch here.
        QStringList labels = x->type() == QAbstractAxis::AxisTypeBarCategory ? static_cast<QBarCategoryAxis *>(x)->categories()
                                                                             : static_cast<QCategoryAxis *>(x)->categoriesLabels();
        QCOMPARE(labels.first(), QStringLiteral("GEN"));
        QCOMPARE(labels.size(), 12);
    } else {
        // Two pies, the credit and the debit, their slices named by month; the legend names the months.
        QCOMPARE(chart->series().size(), 2);
        auto *credit = static_cast<QPieSeries *>(chart->series()[0]);
        QCOMPARE(credit->name(), QStringLiteral("Avere"));
        QCOMPARE(credit->count(), 12);
        QCOMPARE(credit->slices()[2]->label(), QStringLiteral("MAR"));
        QCOMPARE(credit->slices()[2]->value(), 101.0);
        QCOMPARE(static_cast<QPieSeries *>(chart->series()[1])->name(), QStringLiteral("Dare"));
        QVERIFY(seriesNames(chart).contains("DIC"));
    }
    // The data stay when the kind changes; switching back draws the same values again, quickly.
    QElapsedTimer timer;
    // Times only the work done inside the signal call, not painting left to the event loop.
    timer.start();
    choose("cmbGrafico", 1);
    QVERIFY(timer.elapsed() < 2000);
    QCOMPARE(qobject_cast<QBarSeries *>(m_form->chart2D()->series().value(0))->barSets()[0]->at(2), 101.0);
}

void tst_Statistiche::threeDimensionalKindsWithoutOpenGl()
{
    // Checked first because everything below relies on it: with OpenGL there would be a graph in
    // place of the message.
    QVERIFY(!statistics::Chart3DView::openGlAvailable()); // the offscreen platform has no OpenGL
    QVERIFY(open());
    for (int code : {0, 2, 4, 6, 8}) {
        choose("cmbGrafico", code);
        QVERIFY(!m_form->chart2D());
        QCOMPARE(m_form->findChild<QStackedWidget *>()->currentWidget(), m_form->view3D());
        auto *message = m_form->findChild<QLabel *>("lblGrafico3DNonDisponibile");
        QVERIFY(message);
        QVERIFY(message->text().contains("OpenGL"));
        QCOMPARE(m_form->findChild<QLabel *>("lblTitolo3D")->text(), QStringLiteral("Prospetto 2025"));
        QVERIFY(!m_form->view3D()->graph());
    }
    // Saving has nothing to save, and says so.
    const QString file = m_fixture->folder() + "/grafico3d.png";
    QVERIFY(!m_form->fnSaveChart(file));
    QVERIFY(!QFile::exists(file));
    // Going back to a 2D kind must bring the chart back after the message page.
    choose("cmbGrafico", 3);
    QVERIFY(m_form->chart2D());
}

void tst_Statistiche::translatedKindNames()
{
    // Opening a file for writing does not create its folder. The whole file is written and closed
    // before open(), so the window finds the texts when it is built.
    QDir(m_fixture->folder()).mkpath("Language");
    QFile lng(AppSettings.LanguageFile);
    QVERIFY(lng.open(QIODevice::WriteOnly));
    QByteArray section = "[frmStatistiche]\nTitolo Finestra=Statistics\nProspetto=Summary\nUtente=Dentist\nAvere=Income\nDare=Expenses\n";
    const QStringList english{"3D bars", "2D bars", "3D ribbons", "2D lines", "3D area", "2D area", "3D steps", "2D steps",
                              "3D combination", "2D combination", "2D pies", "2D XY scatter"};
    // The keys come from the program's own table, so the English names must follow its order and
    // be at least as many.
    const auto &kinds = statistics::chartKinds();
    for (int i = 0; i < kinds.size(); ++i)
        section += kinds[i].key.toUtf8() + "=" + english[i].toUtf8() + "\n";
    lng.write(section);
    lng.close();
    QVERIFY(open());
    QStringList shown;
    for (int i = 0; i < combo("cmbGrafico")->count(); ++i)
        shown << combo("cmbGrafico")->itemText(i);
    QCOMPARE(shown, english);
    QCOMPARE(combo("cmbGrafico")->currentText(), QStringLiteral("2D bars"));
    choose("cmbUtente", 2);
    QCOMPARE(m_form->chart2D()->title(), QStringLiteral("Summary 2025 - [Dentist : Verdi Carla]"));
    QCOMPARE(seriesNames(m_form->chart2D()), (QSet<QString>{"Income", "Expenses"}));
}

void tst_Statistiche::savedAsPngAndPdf()
{
    QVERIFY(open());
    SaveDialog dialog;
    ui::system::FileDialogService::setInstance(&dialog);
    // Declared after dialog, so it runs before dialog is destroyed and the service never keeps a
    // dangling pointer, even when a check returns early.
    const auto restore = qScopeGuard([] { ui::system::FileDialogService::setInstance(nullptr); });
    choose("cmbGrafico", 3);

    dialog.answer = m_fixture->folder() + "/grafico.png";
    QTest::mouseClick(m_form->findChild<QPushButton *>("cmdSalvaGrafico"), Qt::LeftButton);
    QImage png(dialog.answer);
    QVERIFY(!png.isNull());
    QVERIFY(png.width() > 600 && png.height() > 300);
    // Both series' colours are in the picture.
    bool green = false, red = false;
    // Samples every second pixel both ways. The ranges leave room for blended edges but exclude
    // the background: white has green above 120, yet its red of 255 is far over 80.
    for (int y = 0; y < png.height(); y += 2)
        for (int x = 0; x < png.width(); x += 2) {
            const QColor c = png.pixelColor(x, y);
            green = green || (c.green() > 120 && c.red() < 80 && c.blue() < 110);
            red = red || (c.red() > 160 && c.green() < 80 && c.blue() < 70);
        }
    QVERIFY(green && red);

    dialog.answer = m_fixture->folder() + "/grafico.pdf";
    QTest::mouseClick(m_form->findChild<QPushButton *>("cmdSalvaGrafico"), Qt::LeftButton);
    // The words are looked for as text, so a PDF holding the chart only as a picture would fail
    // here.
    const QString text = reporttest::pdfText(dialog.answer);
    for (const char *expected : {"Prospetto 2025", "GEN", "DIC", "Avere", "Dare", "Mese"})
        QVERIFY2(text.contains(QString::fromUtf8(expected)), qPrintable(QString::fromUtf8(expected) + "\n" + text));
    QCOMPARE(m_boxes->count(), 0);

    // A name without a known suffix is saved as PNG; a cancelled dialog saves nothing.
    dialog.answer = m_fixture->folder() + "/senza";
    QTest::mouseClick(m_form->findChild<QPushButton *>("cmdSalvaGrafico"), Qt::LeftButton);
    QVERIFY(!QImage(dialog.answer + ".png").isNull());
    // The empty answer stands for Cancel, which must not raise a message either.
    dialog.answer.clear();
    QTest::mouseClick(m_form->findChild<QPushButton *>("cmdSalvaGrafico"), Qt::LeftButton);
    QCOMPARE(m_boxes->count(), 0);
}

QTEST_MAIN(tst_Statistiche)
#include "tst_statistiche.moc"
