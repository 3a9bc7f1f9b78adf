#include "app/mainwindow/AppWindows.h"
#include "app/mainwindow/Commands.h"
#include <QMdiArea> // before WindowManager.h
#include "ui/WindowManager.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

// The help pages as the program folder ships them.
namespace {

const QString HelpFolder = QStringLiteral(CLINORA_PROGRAM_DIR "/Language/HELP/");

QString page(const QString &name)
{
    QFile f(HelpFolder + name);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

QStringList links(const QString &html)
{
    QStringList found;
    static const QRegularExpression href(QStringLiteral("href=\"([^\"#]+)"));
    for (auto it = href.globalMatch(html); it.hasNext();)
        found << it.next().captured(1);
    return found;
}

} // namespace

class TestHelpPages : public QObject
{
    Q_OBJECT
private slots:
    // The Sommario command opens INDEX.HTML (in capitals, as the command names it), which links every
    // page; no page links to a file that is not there.
    void indexLinksEveryPage()
    {
        const app::CommandDef *sommario = app::findCommand(QStringLiteral("mnuHLSommario"));
        QVERIFY(sommario);
        QVERIFY(QDir(HelpFolder).entryList(QDir::Files).contains(sommario->window));
        const QStringList indexLinks = links(page(sommario->window));
        const QSet<QString> fromIndex(indexLinks.cbegin(), indexLinks.cend());
        const QStringList pages = QDir(HelpFolder).entryList({QStringLiteral("*.html")}, QDir::Files);
        QVERIFY(pages.size() > 20);
        for (const QString &name : pages) {
            if (name == sommario->window)
                continue;
            QVERIFY2(fromIndex.contains(name), qPrintable(name + " is not in the index"));
            for (const QString &target : links(page(name)))
                QVERIFY2(QFile::exists(HelpFolder + target), qPrintable(name + " links to " + target));
        }
        for (const app::CommandDef &def : app::commandDefs())
            if (def.kind == app::CommandKind::Help)
                QVERIFY2(QFile::exists(HelpFolder + def.window), qPrintable(def.window));
    }

    // The main page lists the menus as the program shows them and names the today panel by its title.
    void mainPageMatchesTheProgram()
    {
        const QString html = page(QStringLiteral("finestra_principale.html"));
        // The captions of the menus and their commands, without the access-key marks.
        const QStringList menus = {"File", "Archivi", "Gestione Pazienti", "Magazzino", "Cassa", "Strumenti",
                                   "Preferenze"};
        for (const QString &menu : menus)
            QVERIFY2(html.contains("<b>" + menu + "</b>"), qPrintable(menu));
        QVERIFY(html.contains(QStringLiteral("Documenti Fiscali, Movimenti Cassa")));
        QVERIFY(html.contains(QStringLiteral("Imposta Stampante, Esci")));
        QVERIFY(html.contains(QStringLiteral("pannello <b>Appuntamenti</b>")));
        QVERIFY(!html.contains(QStringLiteral("Oggi")));
    }

    // A page about a window this version does not have yet (its command is disabled) says so; a page about
    // a window the program has does not.
    void pagesSayWhatIsBuilt_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("name");
        const QList<QPair<const char *, const char *>> pages = {
            {"mnuARAnagrafiche", "anagrafiche.html"}, {"mnuARClassiVoci", "classi.html"},
            {"mnuARMacro", "macro.html"}, {"mnuARVociDiListino", "voci_di_listino.html"},
            {"mnuARAliquoteIVA", "aliquote_iva.html"}, {"mnuARComuni", "comuni.html"},
            {"mnuARTitoliAnagrafici", "titoli.html"}, {"mnuARUnitaDiMisura", "unita_di_misura.html"},
            {"mnuGPCartellaClinica", "cartella_clinica.html"}, {"mnuGPPrescrizioneMedica", "prescrizione_medica.html"},
            {"mnuMGMovimentazione", "movimentazione.html"}, {"mnuMGSituazioneScorte", "sottoscorta.html"},
            {"mnuCSDocumentiFiscali", "documenti_fiscali.html"}, {"mnuCSMovimentiCassa", "movimenti_cassa.html"},
            {"mnuSTAgenda", "agenda.html"}, {"mnuSTEMailer", "emailer.html"}, {"mnuSTRubrica", "rubrica.html"},
            {"mnuSTStatistiche", "statistiche.html"}};
        for (const auto &[command, name] : pages)
            QTest::newRow(name) << QString::fromLatin1(command) << QString::fromLatin1(name);
    }
    void pagesSayWhatIsBuilt()
    {
        QFETCH(QString, command);
        QFETCH(QString, name);
        static const bool registered = [] {
            app::registerWindows(WindowManager::instance());
            return true;
        }();
        Q_UNUSED(registered);
        const app::CommandDef *def = app::findCommand(command);
        QVERIFY(def);
        const bool built = WindowManager::instance().isRegistered(def->window);
        QCOMPARE(page(name).contains(QStringLiteral("non è ancora disponibile")), !built);
    }
};

QTEST_MAIN(TestHelpPages)
#include "tst_helppages.moc"
