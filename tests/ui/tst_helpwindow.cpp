#include "base/AppSettings.h"
#include "core/Messages.h"
#include "ui/help/HelpWindow.h"
#include "ui/testing/ScriptedMessageService.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

// The program's own help window over the language folder's HELP pages: the index, the pages' links,
// back and forward, and the message for a page that is not there.
class tst_HelpWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void pagesLinksAndHistory();
    void missingPageIsTold_data();
    void missingPageIsTold();

private:
    static void write(const QString &path, const QString &html)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(html.toUtf8());
    }
    QString page() const { return QFileInfo(ui::frmGuida::instance()->browser()->source().toLocalFile()).fileName(); }

    QTemporaryDir m_folder;
};

void tst_HelpWindow::initTestCase()
{
    QVERIFY(m_folder.isValid());
    AppSettings.LanguageFolder = m_folder.path() + QLatin1String("/Language/");
    QVERIFY(QDir().mkpath(AppSettings.LanguageFolder + "HELP"));
    const QString help = AppSettings.LanguageFolder + "HELP/";
    write(help + "INDEX.HTML", "<html><head><title>Sommario</title></head><body><a href=\"agenda.html\">Agenda</a> "
                               "<a href=\"manca.html\">Manca</a></body></html>");
    write(help + "agenda.html", "<html><head><title>Agenda</title></head><body><p>Appuntamenti</p>"
                                "<a href=\"INDEX.HTML\">Sommario</a></body></html>");
    write(help + "anagrafiche.html", "<html><head><title>Anagrafiche</title></head><body>Pazienti</body></html>");
}

void tst_HelpWindow::cleanupTestCase()
{
    delete ui::frmGuida::instance();
}

void tst_HelpWindow::pagesLinksAndHistory()
{
    ui::ScriptedMessageService boxes;
    QVERIFY(ui::fnShowHelp(QStringLiteral("anagrafiche.html")));
    ui::frmGuida *window = ui::frmGuida::instance();
    QVERIFY(window->isVisible());
    QCOMPARE(page(), QStringLiteral("anagrafiche.html"));
    QVERIFY(window->browser()->toPlainText().contains(QStringLiteral("Pazienti")));
    QCOMPARE(window->windowTitle(), QStringLiteral("Guida in Linea - Anagrafiche"));
    auto *back = window->findChild<QToolButton *>("cmdIndietro");
    auto *forward = window->findChild<QToolButton *>("cmdAvanti");

    // Sommario, then a link of the index: the same window, with its history.
    QTest::mouseClick(window->findChild<QToolButton *>("cmdSommario"), Qt::LeftButton);
    QCOMPARE(page(), QStringLiteral("INDEX.HTML"));
    window->browser()->setSource(QUrl(QStringLiteral("agenda.html"))); // as a click on the link does
    QCOMPARE(page(), QStringLiteral("agenda.html"));
    QVERIFY(back->isEnabled());
    QVERIFY(!forward->isEnabled());
    QTest::mouseClick(back, Qt::LeftButton);
    QCOMPARE(page(), QStringLiteral("INDEX.HTML"));
    QVERIFY(forward->isEnabled());
    QTest::mouseClick(forward, Qt::LeftButton);
    QCOMPARE(page(), QStringLiteral("agenda.html"));

    // Another Aiuto brings the one window to the front with its page.
    QVERIFY(ui::fnShowHelp(QStringLiteral("anagrafiche.html")));
    QCOMPARE(ui::frmGuida::instance(), window);
    QCOMPARE(page(), QStringLiteral("anagrafiche.html"));
    QCOMPARE(boxes.count(), 0);
}

void tst_HelpWindow::missingPageIsTold_data()
{
    QTest::addColumn<bool>("throughALink");
    QTest::newRow("asked by a window") << false;
    QTest::newRow("a link of a page") << true;
}

void tst_HelpWindow::missingPageIsTold()
{
    QFETCH(bool, throughALink);
    ui::ScriptedMessageService boxes;
    QVERIFY(ui::fnShowHelp(QStringLiteral("INDEX.HTML")));
    if (throughALink)
        ui::frmGuida::instance()->browser()->setSource(QUrl(QStringLiteral("manca.html")));
    else
        QVERIFY(!ui::fnShowHelp(QStringLiteral("manca.html")));
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().text, fnMessageText(msg::FileNonTrovato));
    QVERIFY2(boxes.last().title.contains(QStringLiteral("manca.html")), qPrintable(boxes.last().title));
    QCOMPARE(page(), QStringLiteral("INDEX.HTML")); // the page shown stays
}

QTEST_MAIN(tst_HelpWindow)
#include "tst_helpwindow.moc"
