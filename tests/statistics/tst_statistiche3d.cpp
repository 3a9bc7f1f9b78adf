// The five 3D kinds drawn by Data Visualization on a real (virtual) X display: each kind makes its graph
// with both sides, the months and the titled value axis, renders a picture holding both sides' colours,
// and is saved as PNG and PDF with the title and legend as text.

#include "archive/ArchiveFixture.h"
#include "reports/ReportTestSupport.h"
#include "statistics/ui/Chart3DView.h"
#include "statistics/ui/StatisticsWindows.h"
#include "statistics/ui/frmStatistiche.h"
#include "ui/WindowManager.h"
#include "core/testing/FixedClock.h"
#include "ui/testing/ScriptedMessageService.h"

#include <QtDataVisualization/Q3DBars>
#include <QtDataVisualization/Q3DSurface>
#include <QtDataVisualization/QBar3DSeries>
#include <QtDataVisualization/QBarDataProxy>
#include <QtDataVisualization/QCategory3DAxis>
#include <QtDataVisualization/QSurface3DSeries>
#include <QtDataVisualization/QValue3DAxis>

#include <QComboBox>
#include <QImage>
#include <QPainter>
#include <QtTest>

#include <memory>

class tst_Statistiche3D : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void kinds_data();
    void kinds();

private:
    std::unique_ptr<core::FixedClock> m_clock;
    std::unique_ptr<ArchiveFixture> m_fixture;
    std::unique_ptr<ui::ScriptedMessageService> m_boxes;
};

void tst_Statistiche3D::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    statistics::registerWindows(WindowManager::instance());
    // A failure here stops the whole run before any kind is tried, instead of reporting five
    // misleading failures.
    QVERIFY2(statistics::Chart3DView::openGlAvailable(), "no OpenGL on this display");
}

void tst_Statistiche3D::init()
{
    m_clock = std::make_unique<core::FixedClock>(QDateTime(QDate(2025, 6, 15), QTime(10, 0)));
    m_fixture = std::make_unique<ArchiveFixture>();
    QVERIFY(m_fixture->ok());
    m_boxes = std::make_unique<ui::ScriptedMessageService>();
    for (int m = 1; m <= 12; ++m)
        QVERIFY(m_fixture->db().execute("INSERT INTO [tblMovimentiCassa] ([IDMovimentoCassa], [dtData], [sDescrizione], "
                                        "[IDTipoPagamento], [dDare], [dAvere]) VALUES (?, ?, 'm', 1, ?, ?)",
                                        {m, QDate(2025, m, 5), 200.0 + 30 * (m % 4), 500.0 + 90 * m}));
}

void tst_Statistiche3D::cleanup()
{
    // Windows are unloaded and really deleted before the services they may use.
    WindowManager::instance().fnUnloadAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_boxes.reset();
    m_fixture.reset();
    m_clock.reset();
}

void tst_Statistiche3D::kinds_data()
{
    QTest::addColumn<int>("code");
    // Chooses the graph class to expect: steps are built as bars, while the combination is a
    // surface graph like ribbons and areas.
    QTest::addColumn<bool>("bars");
    QTest::newRow("Barre 3D") << 0 << true;
    QTest::newRow("Linee Nastro 3D") << 2 << false;
    QTest::newRow("Area 3D") << 4 << false;
    QTest::newRow("Incremento Scala 3D") << 6 << true;
    QTest::newRow("Combinazione 3D") << 8 << false;
}

void tst_Statistiche3D::kinds()
{
    QFETCH(int, code);
    QFETCH(bool, bars);
    auto *form = qobject_cast<frmStatistiche *>(WindowManager::instance().fnOpenForm("frmStatistiche"));
    QVERIFY(form);
    form->resize(1100, 750);
    form->show();
    // The graph needs a window that is really on screen, so nothing is drawn or checked before it
    // is exposed.
    QVERIFY(QTest::qWaitForWindowExposed(form));
    auto *kinds = form->findChild<QComboBox *>("cmbGrafico");
    kinds->setCurrentIndex(kinds->findData(code));
    // setCurrentIndex alone does not emit activated, which stands for the user's choice.
    emit kinds->activated(kinds->currentIndex());
    QAbstract3DGraph *graph = form->view3D()->graph();
    QVERIFY(graph);
    if (bars) {
        auto *b = qobject_cast<Q3DBars *>(graph);
        QVERIFY(b);
        // Both sides share one series as two rows of twelve months, so itemAt takes the row (0
        // debit, 1 credit) and then the month from 0: (1, 2) is the March credit. The two row
        // colours tell the sides apart.
        QBarDataProxy *proxy = b->seriesList().first()->dataProxy();
        QCOMPARE(proxy->rowCount(), 2);
        // The side with the smaller year in front, so that the other stays in view behind it.
        QCOMPARE(proxy->rowLabels(), (QStringList{"Dare", "Avere"}));
        QCOMPARE(proxy->columnLabels().first(), QStringLiteral("GEN"));
        QCOMPARE(proxy->itemAt(1, 2)->value(), 770.0f);
        QCOMPARE(proxy->itemAt(0, 2)->value(), 290.0f);
        QCOMPARE(b->seriesList().first()->rowColors().size(), 2);
        QCOMPARE(b->valueAxis()->title(), QStringLiteral("Importo (€)"));
    } else {
        auto *s = qobject_cast<Q3DSurface *>(graph);
        QVERIFY(s);
        // Here each side is a series of its own, credit first, whichever total is smaller.
        QCOMPARE(s->seriesList().size(), 2);
        QCOMPARE(s->seriesList()[0]->name(), QStringLiteral("Avere"));
        QCOMPARE(s->seriesList()[1]->name(), QStringLiteral("Dare"));
        QVERIFY(s->seriesList()[0]->baseColor() != s->seriesList()[1]->baseColor());
        QCOMPARE(s->axisY()->title(), QStringLiteral("Importo (€)"));
        QCOMPARE(s->axisX()->title(), QStringLiteral("Mese"));
    }
    // The picture shows both sides in their colours.
    QImage image(1000, 700, QImage::Format_ARGB32);
    QPainter painter(&image);
    QVERIFY(form->paintChart(painter, image.rect()));
    // Ends the painting before the pixels are read.
    painter.end();
    int green = 0, red = 0;
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3) {
            const QColor c = image.pixelColor(x, y);
            // Compares the channels with each other, not with fixed levels, because lighting
            // shades the colours of a 3D scene. A dark (60, 110, 80) still counts as green, while
            // greys and white count as neither.
            green += c.green() > c.red() + 40 && c.green() > c.blue() + 20;
            red += c.red() > c.green() + 60 && c.red() > c.blue() + 60;
        }
    // The grid has 334 x 234 = 78156 samples, so 200 asks for about 0.3% of the picture in each
    // colour: enough to rule out stray pixels.
    QVERIFY2(green > 200 && red > 200, qPrintable(QStringLiteral("green %1 red %2").arg(green).arg(red)));
    const QString png = m_fixture->folder() + "/3d.png";
    // Called with a path directly, so no dialog is involved; the suffix decides between picture
    // and PDF.
    QVERIFY(form->fnSaveChart(png));
    QVERIFY(!QImage(png).isNull());
    const QString pdf = m_fixture->folder() + "/3d.pdf";
    QVERIFY(form->fnSaveChart(pdf));
    // The title and both side names must be readable as text in the PDF, not just be part of the
    // rendered image.
    const QString text = reporttest::pdfText(pdf);
    QVERIFY2(text.contains("Prospetto 2025") && text.contains("Avere") && text.contains("Dare"), qPrintable(text));
}

QTEST_MAIN(tst_Statistiche3D)
#include "tst_statistiche3d.moc"
