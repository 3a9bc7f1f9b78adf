#include "ShellFixture.h"

#include "app/mainwindow/AppWindows.h"
#include "base/IniFile.h"
#include "app/mainwindow/Commands.h"
#include "app/mainwindow/mdiMain.h"
#include "app/startup/Startup.h"
#include "app/startup/ui/StartupWindows.h"
#include "app/system/ScreenGeometry.h"
#include "app/system/PrinterSetup.h"
#include "app/today/ui/frmLeft.h"
#include "core/Messages.h"
#include "ui/ShellService.h"
#include "ui/help/HelpWindow.h"

#include <QAction>
#include <QDockWidget>
#include <QScreen>
#include <QScrollBar>
#include <QHeaderView>
#include <QStyle>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QAbstractButton>
#include <QtTest>

#include "ui/WindowManager.h"
#include "accounting/ui/frmAcconto.h"
#include "app/login/ui/frmLogin.h"
#include "app/login/ui/frmPrimoAvvio.h"
#include "clinical/imaging/ui/frmDiario.h"
#include "clinical/imaging/ui/frmLastra.h"
#include "pricelist/ui/frmRiga.h"
#include "ui/pickers/frmCalendar.h"
#include "ui/pickers/frmCerca.h"
#include "ui/pickers/frmInserisci.h"
#include "ui/forms/ImageButton.h"
#include "ui/forms/RecordForm.h"

namespace {

// A document window with a pending edit, as a record form in edit state.
class EditingWindow : public QWidget, public FormProtocol
{
public:
    // The title is the one quit() expects on the question about the pending edit.
    explicit EditingWindow(QWidget *parent = nullptr) : QWidget(parent) { setWindowTitle("Prova"); }
    void fnInit(const QVariant &) override {}
    // Not zero from the start, so the window counts as being edited as soon as it opens, until
    // fnCancelUpdate sets it to 0.
    int Operation() const override { return m_operation; }
    bool hasOperation() const override { return true; }
    void fnCancelUpdate() override { ++cancelled; m_operation = 0; }
    // Static because WindowManager creates the window through a factory and the window is gone
    // after closing: the count must outlive it. quit() sets it to 0 before use.
    static inline int cancelled = 0;
    int m_operation = 2;
};

// A command can have one action in a menu and another on the toolbar; the parent tells them apart.
// Returns null when the name has no menu action, and most callers use the result unchecked, so
// pass a name that exists.
QAction *menuAction(mdiMain &window, const QString &name)
{
    for (QAction *action : window.commandActions(name))
        if (!qobject_cast<QToolBar *>(action->parent()))
            return action;
    return nullptr;
}

// The counterpart for the toolbar. It returns null for commands that are only in the menus, such
// as mnuPFAzienda.
QAction *toolbarAction(mdiMain &window, const QString &name)
{
    for (QAction *action : window.commandActions(name))
        if (qobject_cast<QToolBar *>(action->parent()))
            return action;
    return nullptr;
}

// What a user sees of a window laid out in `area`: visible leaf controls whose rectangles (in the
// window's coordinates, clipped to what the scroll area shows of them) overlap another's, and labels
// whose single-line text is wider than the label. Controls inside one another (a combo's line edit, a
// list's viewport) are not leaves and are skipped.
QStringList layoutFaults(QWidget *window)
{
    QStringList faults;
    QList<QWidget *> leaves;
    const auto kinds = [](QWidget *w) {
        return qobject_cast<QLabel *>(w) || qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w)
               || qobject_cast<QAbstractButton *>(w) || qobject_cast<QPlainTextEdit *>(w)
               || qobject_cast<QAbstractItemView *>(w);
    };
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (!w->isVisibleTo(window) || !kinds(w) || w->width() <= 0 || w->height() <= 0)
            continue;
        bool inner = false;
        for (QWidget *p = w->parentWidget(); p && p != window; p = p->parentWidget())
            if (kinds(p) && !qobject_cast<QLabel *>(p))
                inner = true;
        if (!inner)
            leaves << w;
    }
    // What shows of a control: its rectangle cut by each of its parents' (a scroll area's viewport).
    const auto rectOf = [window](QWidget *w) {
        QRect shown(w->mapTo(window, QPoint(0, 0)), w->size());
        for (QWidget *p = w->parentWidget(); p && p != window; p = p->parentWidget())
            shown &= QRect(p->mapTo(window, QPoint(0, 0)), p->size());
        return shown;
    };
    for (int i = 0; i < leaves.size(); ++i) {
        QWidget *a = leaves[i];
        if (auto *label = qobject_cast<QLabel *>(a); label && !label->wordWrap() && !label->text().isEmpty()
            && label->pixmap().isNull() && !label->text().contains(QLatin1Char('<')) && !label->text().contains(QLatin1Char('\n'))) {
            const int needed = label->fontMetrics().horizontalAdvance(label->text()) + label->contentsMargins().left()
                               + label->contentsMargins().right();
            if (needed > label->width() + 1)
                faults << QStringLiteral("%1 cut (%2 of %3)").arg(label->objectName(), QString::number(label->width()), QString::number(needed));
        }
        // A column header's caption fits its section, where the section does not just take the room left.
        if (auto *view = qobject_cast<QAbstractItemView *>(a))
            for (QHeaderView *header : view->findChildren<QHeaderView *>()) {
                if (header->orientation() != Qt::Horizontal || !header->isVisible() || !header->model())
                    continue;
                const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
                for (int s = 0; s < header->count(); ++s) {
                    const QString caption = header->model()->headerData(s, Qt::Horizontal).toString();
                    if (header->isSectionHidden(s) || caption.isEmpty()
                        || header->sectionResizeMode(s) == QHeaderView::Stretch
                        || (header->stretchLastSection() && header->visualIndex(s) == header->count() - 1))
                        continue;
                    const int needed = header->fontMetrics().horizontalAdvance(caption) + 2 * margin;
                    if (header->sectionSize(s) < needed)
                        faults << QStringLiteral("%1 column \"%2\" cut (%3 of %4)")
                                      .arg(a->objectName(), caption)
                                      .arg(header->sectionSize(s))
                                      .arg(needed);
                }
            }
        for (int j = i + 1; j < leaves.size(); ++j) {
            QWidget *b = leaves[j];
            if (a->isAncestorOf(b) || b->isAncestorOf(a))
                continue;
            const QRect overlap = rectOf(a).intersected(rectOf(b));
            if (overlap.width() > 2 && overlap.height() > 2)
                faults << QStringLiteral("%1 over %2").arg(a->objectName(), b->objectName());
        }
    }
    return faults;
}

// A layout that arranges itself anew for its width (fields in fewer columns, a toolbar on two rows)
// asks its window to lay out again: the posted layout requests until none is left.
void settleLayouts()
{
    for (int i = 0; i < 8; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
    }
}

// A dialog as a user meets it: at the size it opens with, within its screen, and made as small as it
// lets itself be made.
QStringList dialogFaults(QWidget *dialog, const QScreen *screen)
{
    settleLayouts();
    QStringList faults;
    if (!screen->availableGeometry().contains(dialog->frameGeometry()))
        faults << QStringLiteral("opens at %1 x %2 at %3, %4, not within its screen")
                      .arg(dialog->width())
                      .arg(dialog->height())
                      .arg(dialog->x())
                      .arg(dialog->y());
    for (const QString &fault : layoutFaults(dialog))
        faults << QStringLiteral("opening size: ") + fault;
    dialog->resize(1, 1);
    settleLayouts();
    for (const QString &fault : layoutFaults(dialog))
        faults << QStringLiteral("smallest size %1 x %2: ").arg(dialog->width()).arg(dialog->height()) + fault;
    return faults;
}

} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this before each test function and each data row, so a login made by one
    // start-up test is not carried into the next.
    void init() { CurrentUser.clear(); }

    void menusAndCaptions()
    {
        ShellFixture fx;
        QVERIFY(fx.ok());
        mdiMain window;
        window.fnInit();

        const QStringList popups = {"popFile", "popArchivi", "popGestionePazienti", "popMagazzino",
                                    "popCassa", "popStrumenti", "popPreferenze", "popAiuto"};
        const QList<QAction *> bar = window.menuBar()->actions();
        QCOMPARE(bar.size(), 8);
        for (int i = 0; i < popups.size(); ++i)
            QCOMPARE(bar.at(i)->menu()->objectName(), popups.at(i));
        QCOMPARE(bar.at(7)->text(), QStringLiteral("&?"));
        QCOMPARE(bar.at(7)->objectName(), QStringLiteral("mnuAiuto"));

        // Every command with its menu, built-in caption and icon file, as the product documents them.
        struct Expected
        {
            const char *name, *menu, *caption, *icon;
        };
        const QList<Expected> commands = {
            {"mnuFLPrinterSetup", "mnuFile", "&Imposta Stampante", "gifImpostaPagina.gif"},
            {"mnuFLQuit", "mnuFile", "&Esci", ""},
            {"mnuARAnagrafiche", "mnuArchivi", "&Anagrafiche", "gifAnagrafiche.gif"},
            {"mnuARClassiVoci", "mnuArchivi", "C&lassi Voci", "gifClassi.gif"},
            {"mnuARMacro", "mnuArchivi", "&Macro", "gifMacro.gif"},
            {"mnuARVociDiListino", "mnuArchivi", "&Voci di Listino", "gifVociDiListino.gif"},
            {"mnuARAliquoteIVA", "mnuArchivi", "Aliquote &I.V.A.", "gifAliquoteIVA.gif"},
            {"mnuARComuni", "mnuArchivi", "&Comuni", "gifComuni.gif"},
            {"mnuARTitoliAnagrafici", "mnuArchivi", "&Titoli Anagrafici", "gifTitoli.gif"},
            {"mnuARUnitaDiMisura", "mnuArchivi", "&Unità di Misura", "gifUnitaDiMisura.gif"},
            {"mnuARTipiRichiamo", "mnuArchivi", "Tipi &Richiamo", "gifClassi.gif"},
            {"mnuGPCartellaClinica", "mnuGestionePazienti", "&Cartella Clinica", "gifCartellaClinica.gif"},
            {"mnuGPPrescrizioneMedica", "mnuGestionePazienti", "&Prescrizione Medica", "gifPrescrizioneMedica.gif"},
            {"mnuMGMovimentazione", "mnuMagazzino", "&Movimentazione", "gifMovimentazione.gif"},
            {"mnuMGSituazioneScorte", "mnuMagazzino", "&Situazione Scorte", "gifSituazioneScorte.gif"},
            {"mnuCSDocumentiFiscali", "mnuCassa", "&Documenti Fiscali", "gifDocumentiFiscali.gif"},
            {"mnuCSMovimentiCassa", "mnuCassa", "&Movimenti Cassa", "gifMovimentiCassa.gif"},
            {"mnuCSInvioSpeseSanitarie", "mnuCassa", "&Invio Spese Sanitarie", "gifDocumentiFiscali.gif"},
            {"mnuSTAgenda", "mnuStrumenti", "&Agenda", "gifAgenda.gif"},
            {"mnuSTEMailer", "mnuStrumenti", "&E-Mailer", "gifEMailer.gif"},
            {"mnuSTRichiami", "mnuStrumenti", "Ric&hiami", "gifAgenda.gif"},
            {"mnuSTPromemoria", "mnuStrumenti", "&Promemoria Appuntamenti", "gifEMailer.gif"},
            {"mnuSTRubrica", "mnuStrumenti", "&Rubrica", "gifRubrica.gif"},
            {"mnuSTStatistiche", "mnuStrumenti", "&Statistiche", "gifStatistiche.gif"},
            {"mnuPFAzienda", "mnuPreferenze", "&Studio", "gifAzienda.gif"},
            {"mnuPFInternet", "mnuPreferenze", "&Internet", "gifInternet.gif"},
            {"mnuPFPercorsi", "mnuPreferenze", "&Percorsi", "gifPercorsi.gif"},
            {"mnuPFProgressivi", "mnuPreferenze", "P&rogressivi", "gifProgressivi.gif"},
            {"mnuPFCopieDiSicurezza", "mnuPreferenze", "&Copie di Sicurezza", "gifPercorsi.gif"},
            {"mnuPFModelliMessaggio", "mnuPreferenze", "&Modelli Messaggi", "gifEMailer.gif"},
            {"mnuPFRegistroAttivita", "mnuPreferenze", "&Registro Attività", "gifAzienda.gif"},
            {"mnuPFSistemaTS", "mnuPreferenze", "Sistema &TS", "gifAzienda.gif"},
            {"mnuHLGuidaInLinea", "mnuAiuto", "&Guida in Linea", "gifGuidaInLinea.gif"},
            {"mnuHLSommario", "mnuAiuto", "&Sommario", "gifSommario.gif"},
            {"mnuHLLiveUpdate", "mnuAiuto", "&Varnex Live Update", "gifLiveUpdate.gif"},
            {"mnuHLInformazioni", "mnuAiuto", "&Informazioni su...", ""},
        };
        const QStringList menuCaptions = {"&File", "&Archivi", "&Gestione Pazienti", "&Magazzino", "&Cassa",
                                          "&Strumenti", "&Preferenze", "&?"};
        for (int i = 0; i < menuCaptions.size(); ++i)
            QCOMPARE(bar.at(i)->text(), menuCaptions.at(i));
        int listed = 0;
        for (QAction *menu : bar)
            for (QAction *action : menu->menu()->actions())
                listed += action->isSeparator() || action->menu() ? 0 : 1;
        QCOMPARE(listed, commands.size());
        for (const Expected &e : commands) {
            QAction *action = menuAction(window, e.name);
            QVERIFY2(action, e.name);
            QVERIFY(action->isVisible());
            QCOMPARE(action->text(), QString::fromUtf8(e.caption));
            QCOMPARE(qobject_cast<QMenu *>(action->parent())->menuAction()->objectName(), QString::fromLatin1(e.menu));
            // The icon is the named file of the icons folder.
            const QString icon = QString::fromLatin1(e.icon);
            QVERIFY(icon.isEmpty() || QFile::exists(AppSettings.IconsPath + icon));
            QCOMPARE(action->icon().isNull(), icon.isEmpty());
        }

        // The toolbar: fifteen commands, captions without "&", tool tips equal to the caption.
        const QStringList toolbarNames = {"mnuFLPrinterSetup", "mnuFLQuit", "mnuARAnagrafiche", "mnuARMacro",
                                          "mnuARVociDiListino", "mnuGPCartellaClinica", "mnuGPPrescrizioneMedica",
                                          "mnuMGMovimentazione", "mnuMGSituazioneScorte", "mnuCSDocumentiFiscali",
                                          "mnuCSMovimentiCassa", "mnuSTAgenda", "mnuSTEMailer", "mnuSTRubrica",
                                          "mnuSTStatistiche"};
        auto *toolbar = window.findChild<QToolBar *>("tlbMain");
        QVERIFY(toolbar);
        QStringList onToolbar;
        for (QAction *action : toolbar->actions())
            if (!action->isSeparator())
                onToolbar << action->objectName();
        onToolbar.sort();
        QStringList expected = toolbarNames;
        expected.sort();
        QCOMPARE(onToolbar, expected);
        QCOMPARE(toolbarAction(window, "mnuFLQuit")->text(), QStringLiteral("[--- Esci ---]"));
        QCOMPARE(toolbarAction(window, "mnuARVociDiListino")->text(), QStringLiteral("Voci di Listino"));
        QCOMPARE(toolbarAction(window, "mnuARVociDiListino")->toolTip(), QStringLiteral("Voci di Listino"));
        QCOMPARE(toolbarAction(window, "mnuSTEMailer")->text(), QStringLiteral("E-Mailer"));

        QCOMPARE(window.windowTitle(), QStringLiteral("Clinora 5"));
    }

    // The entries are written before fnInit, which builds the captions. One entry serves both
    // places: "&Chiudi programma" keeps its access key in the menu, and on the toolbar loses the
    // "&" and gains the frame.
    void languageFileRenamesCommands()
    {
        ShellFixture fx;
        QVERIFY(fx.ok());
        fnWriteIni("mdiMain", "Esci", "&Chiudi programma", AppSettings.LanguageFile);
        fnWriteIni("mdiMain", "Archivi", "&Tabelle", AppSettings.LanguageFile);
        mdiMain window;
        window.fnInit();
        QCOMPARE(menuAction(window, "mnuFLQuit")->text(), QStringLiteral("&Chiudi programma"));
        QCOMPARE(toolbarAction(window, "mnuFLQuit")->text(), QStringLiteral("[--- Chiudi programma ---]"));
        QCOMPARE(window.menuBar()->actions().at(1)->text(), QStringLiteral("&Tabelle"));
    }

    // The limit lies between 4 and 5. From 5 on the title is the bare name, which keeps its "5"
    // even for major 6; below that the version and the note are added, so 4, 1 and 98 become
    // "v4.1.98".
    void title_data()
    {
        QTest::addColumn<int>("major");
        QTest::addColumn<QString>("title");
        QTest::newRow("5") << 5 << "Clinora 5";
        QTest::newRow("6") << 6 << "Clinora 5";
        QTest::newRow("4") << 4 << "Clinora 5 - v4.1.98 [ ***** VERSIONE DI TEST ***** ]";
    }

    // windowTitleFor is static and takes all it needs as arguments, so no window or fixture is
    // built.
    void title()
    {
        QFETCH(int, major);
        QFETCH(QString, title);
        QCOMPARE(mdiMain::windowTitleFor(major, 1, 98, "VERSIONE DI TEST"), title);
    }

    // Window commands light up when their window is registered; the others always work.
    void unregisteredWindowsAreDisabled()
    {
        ShellFixture fx;
        QVERIFY(fx.ok());
        mdiMain window;
        window.fnInit();
        QVERIFY(!WindowManager::instance().isRegistered("frmStatistiche"));
        for (QAction *action : window.commandActions("mnuSTStatistiche")) {
            QVERIFY(action->isVisible());
            QVERIFY(!action->isEnabled());
        }
        for (const char *always : {"mnuFLPrinterSetup", "mnuFLQuit", "mnuHLGuidaInLinea", "mnuHLSommario", "mnuHLLiveUpdate"})
            QVERIFY2(menuAction(window, always)->isEnabled(), always);

        WindowManager::instance().registerForm("frmStatistiche", WindowManager::Kind::Document,
                                               [](QWidget *parent) { return new EditingWindow(parent); });
        // Opening the menu looks again.
        emit window.findChild<QMenu *>("popStrumenti")->aboutToShow();
        for (QAction *action : window.commandActions("mnuSTStatistiche"))
            QVERIFY(action->isEnabled());
        // The application's own windows are registered by app::registerWindows.
        app::registerWindows(WindowManager::instance());
        window.fnRefreshCommands();
        QVERIFY(menuAction(window, "mnuPFPercorsi")->isEnabled());
        QVERIFY(menuAction(window, "mnuHLInformazioni")->isEnabled());
        QVERIFY(menuAction(window, "mnuPFAzienda")->isEnabled() == WindowManager::instance().isRegistered("frmAzienda"));
    }

    // The document window's Ctrl+Shift shortcuts wherever the focus is in the main window: on opening
    // (the focus is in the first field), after the today panel had the focus, after a click on the
    // window's own toolbar and on the main toolbar, and after a save locked the fields.
    void shortcutsWhereverTheFocusIs()
    {
        ShellFixture fx;
        QVERIFY(fx.ok());
        app::registerWindows(WindowManager::instance());
        mdiMain window;
        window.fnInit();
        window.resize(1024, 768);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        const auto chord = Qt::ControlModifier | Qt::ShiftModifier;
        const auto press = [&](Qt::Key key) {
            QWidget *focus = QApplication::focusWidget();
            QTest::keyClick(focus ? focus : static_cast<QWidget *>(&window), key, chord);
        };

        window.fnDispatch("mnuARTitoliAnagrafici");
        auto *form = qobject_cast<RecordForm *>(WindowManager::instance().loadedForm("frmTitoliAnagrafici"));
        QVERIFY(form);
        QWidget *description = form->fieldControl("txtDescrizione");
        QTRY_COMPARE(QApplication::focusWidget(), description);

        // The today panel takes the focus: Ctrl+Shift+N still starts a new record, in the first field.
        auto *tree = window.todayPanel()->findChild<QWidget *>("tvwMain");
        QVERIFY(tree);
        tree->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), tree);
        press(Qt::Key_N);
        QCOMPARE(form->Operation(), 1);
        QCOMPARE(QApplication::focusWidget(), description);
        QTest::keyClicks(description, "Cav. Uff.");

        // A save through the shortcut: the fields are locked, and the next shortcut still works.
        fx.boxes.enqueue(ui::AnswerYes);
        press(Qt::Key_S);
        QCOMPARE(form->Operation(), 0);
        QCOMPARE(fx.db().scalar("SELECT COUNT(*) FROM [tblTitoli] WHERE [sDescrizione] = 'Cav. Uff.'").toInt(), 1);
        press(Qt::Key_M);
        QCOMPARE(form->Operation(), 2);

        // A click on the window's own toolbar (Annulla), then the shortcut of another button.
        fx.boxes.enqueue(ui::AnswerYes);
        QTest::mouseClick(form->button("Annulla"), Qt::LeftButton);
        QCOMPARE(form->Operation(), 0);
        press(Qt::Key_N);
        QCOMPARE(form->Operation(), 1);
        fx.boxes.enqueue(ui::AnswerYes);
        press(Qt::Key_A);
        QCOMPARE(form->Operation(), 0);

        // The main toolbar opens another window: its first field has the focus, its shortcuts work.
        QAction *registry = toolbarAction(window, "mnuSTRubrica");
        QVERIFY(registry);
        auto *toolbar = window.findChild<QToolBar *>();
        QTest::mouseClick(toolbar->widgetForAction(registry), Qt::LeftButton);
        QTRY_VERIFY(WindowManager::instance().loadedForm("frmRubrica"));
        auto *book = qobject_cast<RecordForm *>(WindowManager::instance().loadedForm("frmRubrica"));
        QVERIFY(book);
        QTRY_VERIFY(QApplication::focusWidget() && book->isAncestorOf(QApplication::focusWidget()));
        press(Qt::Key_C);
        QTRY_VERIFY(!WindowManager::instance().fnIsLoaded("frmRubrica"));
        WindowManager::instance().fnUnloadAll(&window);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The window as it was left: its size (within the screen, at least 800 x 600), or maximised.
    void windowStateRemembered()
    {
        ShellFixture fx;
        QVERIFY(fx.ok());
        {
            mdiMain fresh;
            fresh.resize(1000, 700);
            QVERIFY(!fresh.fnRestoreWindowState(QSize(1280, 1024))); // nothing stored: left as it is
            QCOMPARE(fresh.size(), QSize(1000, 700));
        }
        {
            mdiMain window;
            window.fnInit();
            window.show();
            window.resize(930, 690);
            QCoreApplication::processEvents();
            window.fnSaveWindowState();
        }
        QCOMPARE(fnReadIni("mdiMain", "Larghezza", "", AppSettings.IniFile), QStringLiteral("930"));
        QCOMPARE(fnReadIni("mdiMain", "Massimizzata", "", AppSettings.IniFile), QStringLiteral("0"));
        mdiMain again;
        QVERIFY(!again.fnRestoreWindowState(QSize(1280, 1024)));
        QCOMPARE(again.size(), QSize(930, 690));
        QVERIFY(!again.fnRestoreWindowState(QSize(800, 600)) && again.size() == QSize(800, 600)); // a smaller screen
        fnWriteIni("mdiMain", "Massimizzata", "1", AppSettings.IniFile);
        QVERIFY(again.fnRestoreWindowState(QSize(1280, 1024)));
    }

    // Every document window of the menus in the main window at 800 x 600 and at 1280 x 1024: no visible
    // control over another, no label cut.
    void layoutAtBothSizes_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QSize>("size");
        for (const app::CommandDef &c : app::commandDefs())
            if (c.kind == app::CommandKind::Document)
                for (const QSize size : {QSize(800, 600), QSize(1280, 1024)})
                    QTest::newRow(qPrintable(QStringLiteral("%1 %2x%3").arg(c.window).arg(size.width()).arg(size.height())))
                        << c.name << size;
    }
    void layoutAtBothSizes()
    {
        QFETCH(QString, command);
        QFETCH(QSize, size);
        ShellFixture fx;
        QVERIFY(fx.ok());
        app::registerWindows(WindowManager::instance());
        mdiMain window;
        window.fnInit();
        window.resize(size);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const app::CommandDef *def = app::findCommand(command);
        if (!WindowManager::instance().isRegistered(def->window))
            QSKIP("window not built into the program");
        window.fnDispatch(command);
        QWidget *form = WindowManager::instance().loadedForm(def->window);
        QVERIFY(form);
        settleLayouts();
        const QStringList faults = layoutFaults(form);
        const bool sideways = window.workArea()->horizontalScrollBar()->isVisible();
        const QString widths = QStringLiteral("%1 wide in %2").arg(form->minimumSizeHint().width()).arg(window.workArea()->viewport()->width());
        WindowManager::instance().fnUnloadAll(&window);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
        // The window fits the work area's width: no sideways scrolling. These windows still need more room
        // than 800 x 600 leaves them beside the today panel.
        static const QStringList wide{"frmMovimentiCassa", "frmRubrica", "frmStatistiche"};
        if (wide.contains(def->window) && size.width() < 1000)
            QEXPECT_FAIL("", "still wider than the work area at 800 x 600", Continue);
        QVERIFY2(!sideways, qPrintable(QStringLiteral("scrolls sideways (%1)").arg(widths)));
    }

    // Every modal dialog: the program's registered ones opened as the menus and windows open them, the
    // row, picker and login dialogs made as their callers make them.
    void layoutOfDialogs_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        for (const char *name : {"frmCaricoScarico", "frmSottoscorta", "frmSelezioneMacro", "frmPrfPercorsi", "frmAboutBox",
                                 "frmCercaCartelleCliniche", "frmPrfEMail", "frmPrfSistemaTS", "frmCercaDocumenti",
                                 "frmPrfProgressivi", "frmAnagraficheModal", "frmCopieDiSicurezza", "frmRiga", "frmAcconto",
                                 "frmDiario", "frmLastra", "frmCerca", "frmInserisci", "frmCalendar", "frmLogin",
                                 "frmPrimoAvvio"})
            for (const QSize size : {QSize(800, 600), QSize(1280, 1024)})
                QTest::newRow(qPrintable(QStringLiteral("%1 %2x%3").arg(name).arg(size.width()).arg(size.height())))
                    << QString::fromLatin1(name) << size;
    }
    void layoutOfDialogs()
    {
        QFETCH(QString, name);
        QFETCH(QSize, size);
        QScreen *screen = nullptr;
        for (QScreen *s : QGuiApplication::screens())
            if (s->geometry().size() == size)
                screen = s;
        if (!screen)
            QSKIP("no screen of that size");
        ShellFixture fx;
        QVERIFY(fx.ok());
        app::registerWindows(WindowManager::instance());
        mdiMain window;
        window.fnInit();
        window.move(screen->availableGeometry().topLeft());
        window.resize(800, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QStringList faults;
        if (WindowManager::instance().isRegistered(name)) {
            bool seen = false;
            ModalWatcher watcher([&](QWidget *modal) {
                seen = true;
                faults = dialogFaults(modal, screen);
                fx.boxes.enqueue(ui::AnswerYes); // a dialog that asks before it closes is answered
                if (auto *dialog = qobject_cast<QDialog *>(modal))
                    dialog->reject();
                else
                    modal->close();
            });
            WindowManager::instance().fnOpenForm(name, true);
            QVERIFY(seen);
        } else {
            QLineEdit date;
            std::unique_ptr<QWidget> dialog;
            if (name == QLatin1String("frmRiga")) {
                auto *d = new frmRiga(&window);
                d->fnLetRiga({});
                d->fnInit();
                dialog.reset(d);
            } else if (name == QLatin1String("frmAcconto")) {
                auto *d = new frmAcconto(&window);
                d->fnLetRiga({});
                d->fnInit();
                dialog.reset(d);
            } else if (name == QLatin1String("frmDiario")) {
                auto *d = new frmDiario(&window);
                d->fnLetRiga({});
                d->fnInit();
                dialog.reset(d);
            } else if (name == QLatin1String("frmLastra")) {
                auto *d = new frmLastra(&window);
                d->fnLetRiga({});
                d->fnInit();
                dialog.reset(d);
            } else if (name == QLatin1String("frmCerca")) {
                auto *d = new frmCerca(&window);
                d->SearchTable = QStringLiteral("tblAliquoteIVA");
                d->SearchField = d->MainField = QStringLiteral("IDAliquotaIVA");
                d->fnInit();
                dialog.reset(d);
            } else if (name == QLatin1String("frmInserisci")) {
                auto *d = new frmInserisci(&window);
                d->prTblAName = QStringLiteral("tblAnagrafiche");
                d->prTblAIndex = QStringLiteral("IDAnagrafica");
                d->prTblAFieldA = QStringLiteral("sCognomeRS");
                d->prTblAFieldB = QStringLiteral("sNome");
                d->prTblBName = QStringLiteral("tblCategorie");
                d->prTblBIndex = QStringLiteral("IDCategoria");
                d->prTblBFieldA = QStringLiteral("sDescrizione");
                d->fnInit();
                dialog.reset(d);
            } else if (name == QLatin1String("frmCalendar")) {
                auto *d = new frmCalendar(&window);
                d->fnInit(QVariant::fromValue<QObject *>(&date));
                dialog.reset(d);
            } else if (name == QLatin1String("frmLogin")) {
                auto *d = new frmLogin;
                d->fnInit();
                dialog.reset(d);
            } else if (name == QLatin1String("frmPrimoAvvio")) {
                dialog = std::make_unique<frmPrimoAvvio>();
            }
            QVERIFY(dialog);
            if (dialog->isWindow() && !dialog->parentWidget())
                dialog->move(screen->availableGeometry().topLeft() + QPoint(40, 40));
            dialog->show();
            QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
            faults = dialogFaults(dialog.get(), screen);
        }
        WindowManager::instance().fnUnloadAll(&window);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
    }

    void helpAndPrinterCommands()
    {
        ShellFixture fx;
        QVERIFY(fx.ok());
        mdiMain window;
        window.fnInit();
        QStringList opened;
        ui::setHelpHandler([&opened](const QString &target) { opened << target; return true; });
        int setups = 0;
        app::setPrinterSetupHandler([&setups](QWidget *) { ++setups; });

        menuAction(window, "mnuHLGuidaInLinea")->trigger();
        menuAction(window, "mnuHLSommario")->trigger();
        toolbarAction(window, "mnuFLPrinterSetup")->trigger();
        ui::setHelpHandler({});
        app::setPrinterSetupHandler({});

        QCOMPARE(opened, QStringList({AppSettings.LanguageFolder + "HELP/finestra_principale.html",
                                      AppSettings.LanguageFolder + "HELP/INDEX.HTML"}));
        QCOMPARE(setups, 1);
    }

    // Quitting asks "Esci"; No keeps the program. A pending edit is then asked about as when its window is
    // left: No keeps the program and the edit, Yes drops the edit and quits.
    void quit()
    {
        ShellFixture fx;
        QVERIFY(fx.ok());
        // The command's real form name is given to the test window, so a document with a pending
        // edit can be opened as any other form is.
        WindowManager::instance().registerForm("frmMacro", WindowManager::Kind::Document,
                                               [](QWidget *parent) { return new EditingWindow(parent); });
        mdiMain window;
        window.fnInit();
        window.show();
        QVERIFY(WindowManager::instance().fnOpenForm("frmMacro"));
        EditingWindow::cancelled = 0;

        // Only one answer is queued: after No to leaving, the pending edit must not be asked about
        // at all.
        fx.boxes.enqueue(ui::AnswerNo);
        toolbarAction(window, "mnuFLQuit")->trigger();
        QCOMPARE(fx.boxes.count(), 1);
        QCOMPARE(fx.boxes.last().text, QStringLiteral("Confermi l'uscita?"));
        QCOMPARE(fx.boxes.last().title, QStringLiteral("Clinora 5"));
        QCOMPARE(fx.boxes.last().buttons, ui::MessageButtons::YesNo);
        QVERIFY(window.isVisible());
        QVERIFY(WindowManager::instance().fnIsLoaded("frmMacro"));

        // Two answers, used in order: Yes to leaving, No to dropping the edit. The box count goes
        // from 1 to 3, and close() returns false because the second answer stops it.
        fx.boxes.enqueue({ui::AnswerYes, ui::AnswerNo});
        QVERIFY(!window.close());
        QCOMPARE(fx.boxes.count(), 3);
        QCOMPARE(fx.boxes.last().text, fnMessageText(QLatin1String(msg::Annulla)));
        QCOMPARE(fx.boxes.last().title, QStringLiteral("Prova"));
        QCOMPARE(EditingWindow::cancelled, 0);
        QVERIFY(window.isVisible());
        QVERIFY(WindowManager::instance().fnIsLoaded("frmMacro"));

        // The same two questions again, 3 + 2 = 5 boxes. This time the edit is cancelled exactly
        // once before its window goes.
        fx.boxes.enqueue({ui::AnswerYes, ui::AnswerYes});
        QVERIFY(window.close());
        QCOMPARE(fx.boxes.count(), 5);
        QCOMPARE(EditingWindow::cancelled, 1);
        QVERIFY(!WindowManager::instance().fnIsLoaded("frmMacro"));
        QVERIFY(!window.isVisible());
    }

    void minimumSizeAndPanel()
    {
        ShellFixture fx;
        QVERIFY(fx.ok());
        mdiMain window;
        window.fnInit();
        window.show();
        window.resize(640, 480);
        QCoreApplication::processEvents();
        QCOMPARE(window.frameGeometry().size(), QSize(800, 600)); // the whole window, its frame included
        window.resize(900, 700);
        QCoreApplication::processEvents();
        QCOMPARE(window.size(), QSize(900, 700));
        // Larger than the screen and partly off it: brought within the screen's free area.
        const QRect free = window.screen()->availableGeometry();
        window.move(free.left() + 300, free.top() + 200);
        window.resize(free.width() + 100, free.height() + 50);
        QCoreApplication::processEvents();
        app::fnFitOnScreen(&window);
        QCoreApplication::processEvents();
        QCOMPARE(window.frameGeometry(), free);
        window.resize(900, 700);

        auto *dock = window.findChild<QDockWidget *>("tlbLeft");
        QVERIFY(dock);
        QCOMPARE(window.dockWidgetArea(dock), Qt::LeftDockWidgetArea);
        QVERIFY(qobject_cast<frmLeft *>(dock->widget()));
        QCOMPARE(WindowManager::instance().workArea(), window.workArea());
        QCOMPARE(window.imlMain().size(), 2);
        QVERIFY(!window.imlMain().at(0).isNull());
    }

    void aboutBox()
    {
        ShellFixture fx;
        QVERIFY(fx.ok());
        // Registered before fnInit, so the command is enabled when it is triggered: a disabled
        // QAction ignores trigger().
        app::registerWindows(WindowManager::instance());
        mdiMain window;
        window.fnInit();
        window.show();
        QString title, version, legal, platform;
        bool picture = false;
        // trigger() does not return while the box is open, so the watcher copies the texts out and
        // then presses OK. The checks come afterwards, when the box and its labels may no longer
        // exist.
        ModalWatcher watcher([&](QWidget *modal) {
            title = modal->windowTitle();
            version = modal->findChild<QLabel *>("lblVersione")->text();
            legal = modal->findChild<QPlainTextEdit *>("txtCopyright")->toPlainText();
            platform = modal->findChild<QLabel *>("lblPerWindows")->text();
            picture = !modal->findChild<QLabel *>("imgAbout")->pixmap().isNull();
            modal->findChild<QPushButton *>("cmdOK")->click();
        });
        menuAction(window, "mnuHLInformazioni")->trigger();
        QCOMPARE(title, QStringLiteral("Informazioni su..."));
        QCOMPARE(version, QStringLiteral("Versione ") + app::versionText());
        QVERIFY(legal.contains("Fonte: ISTAT"));
        QVERIFY(legal.contains("CC BY 3.0 IT"));
        QVERIFY(legal.contains("GPL-3.0-or-later"));
        QVERIFY(platform.startsWith("Per sistemi"));
        QVERIFY(picture);
        QVERIFY(!WindowManager::instance().fnIsLoaded("frmAboutBox"));
    }

    // Start-up from the archive check on: screen test, login, splash, main window.
    void startupScreen_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<bool>("running");
        QTest::addColumn<bool>("centred");
        // The rows sit on both sides of two limits: 799 is refused, exactly 800 runs without
        // centring, and 801 is the first width at which the window is centred.
        QTest::newRow("799") << QSize(799, 600) << false << false;
        QTest::newRow("640") << QSize(640, 480) << false << false;
        QTest::newRow("800") << QSize(800, 600) << true << false;
        QTest::newRow("801") << QSize(801, 600) << true << true;
        QTest::newRow("1280") << QSize(1280, 800) << true << true;
    }

    void startupScreen()
    {
        QFETCH(QSize, screen);
        QFETCH(bool, running);
        QFETCH(bool, centred);
        ShellFixture fx;
        QVERIFY(fx.ok());
        app::setScreenSizeOverride(screen);
        int logins = 0;
        StartupWindows windows;
        windows.setSplashDuration(0);
        windows.setLoginStep([&logins] { ++logins; return true; });
        const StartupWindows::Outcome outcome = windows.run();
        app::setScreenSizeOverride(QSize());

        QCOMPARE(outcome == StartupWindows::Outcome::Running, running);
        QCOMPARE(windows.centred(), centred);
        if (!running) {
            QCOMPARE(outcome, StartupWindows::Outcome::ScreenTooSmall);
            QCOMPARE(logins, 0);
            QCOMPARE(fx.boxes.count(), 1);
            QCOMPARE(fx.boxes.last().text,
                     QStringLiteral("Clinora 5 per poter funzionare necessita di una risoluzione minima di 800x600!"));
            QCOMPARE(fx.boxes.last().title, QStringLiteral("Clinora 5"));
            QCOMPARE(fx.boxes.last().icon, ui::MessageIcon::Critical);
            QVERIFY(!windows.mainWindow());
            return;
        }
        QCOMPARE(logins, 1);
        QCOMPARE(fx.boxes.count(), 0);
        mdiMain *main = windows.mainWindow();
        QVERIFY(main && main->isVisible());
        QVERIFY(main->todayPanel());
        for (QAction *action : main->commandActions("mnuHLLiveUpdate"))
            QVERIFY(action->isVisible() && action->isEnabled());
        // The whole window within the screen; centred: as much room on either side (to the pixel).
        const QRect outer = main->frameGeometry();
        QVERIFY(QRect(QPoint(0, 0), screen).contains(outer));
        if (centred) {
            QVERIFY(qAbs(outer.left() - (screen.width() - 1 - outer.right())) <= 1);
            QVERIFY(qAbs(outer.top() - (screen.height() - 1 - outer.bottom())) <= 1);
        }
        fx.boxes.enqueue(ui::AnswerYes);
        main->close();
    }

    // No login step is set, so the real login window opens and the watcher cancels it. Cancelling
    // ends the start-up without a box and with no window left on screen.
    void startupLoginCancelled()
    {
        ShellFixture fx;
        QVERIFY(fx.ok());
        app::setScreenSizeOverride(QSize(1024, 768));
        ModalWatcher watcher([](QWidget *modal) { modal->findChild<QPushButton *>("cmdAnnulla")->click(); });
        StartupWindows windows;
        windows.setSplashDuration(0);
        const StartupWindows::Outcome outcome = windows.run();
        app::setScreenSizeOverride(QSize());
        QCOMPARE(outcome, StartupWindows::Outcome::LoginCancelled);
        QVERIFY(!windows.mainWindow());
        QCOMPARE(fx.boxes.count(), 0);
        for (QWidget *w : QApplication::topLevelWidgets())
            QVERIFY2(!w->isVisible(), qPrintable(w->objectName()));
    }

    void startupSecondInstance()
    {
        ShellFixture fx;
        QVERIFY(fx.ok());
        // This object holds the single instance for the folder until the test ends; the second
        // one, on the same folder, must find it taken.
        Startup first(fx.folder());
        QVERIFY(first.acquireSingleInstance());
        Startup second(fx.folder());
        StartupWindows windows;
        int logins = 0;
        windows.setLoginStep([&logins] { ++logins; return true; });
        // The second start gives up silently: it returns false before the login and shows no
        // message.
        QVERIFY(!StartupWindows::start(second, windows));
        QCOMPARE(logins, 0);
        QCOMPARE(fx.boxes.count(), 0);
        QVERIFY(!windows.mainWindow());
        for (QWidget *w : QApplication::topLevelWidgets())
            QVERIFY2(!w->isVisible(), qPrintable(w->objectName()));
    }

    void startupWithSplash()
    {
        ShellFixture fx;
        QVERIFY(fx.ok());
        // With the flag set the real login step goes through without a window, so nothing has to
        // be typed or clicked.
        QVERIFY(fx.exec("UPDATE [tblAzienda] SET [bAutoLogin] = True"));
        app::setScreenSizeOverride(QSize(1280, 800));
        Startup startup(fx.folder());
        StartupWindows windows;
        windows.setSplashDuration(300);
        // Looked for now and then while the start-up runs (a loaded machine may show it late).
        bool splashSeen = false;
        // The timer can fire only while start() runs an event loop, as it does when the splash is
        // waited for. At 10 ms there are up to about thirty looks in the 300 ms.
        QTimer look;
        look.setInterval(10);
        QObject::connect(&look, &QTimer::timeout, [&splashSeen] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->objectName() == QLatin1String("frmSplashScreen") && w->isVisible())
                    splashSeen = splashSeen || w->size() == QSize(400, 263);
        });
        look.start();
        QElapsedTimer elapsed;
        elapsed.start();
        QVERIFY(StartupWindows::start(startup, windows));
        app::setScreenSizeOverride(QSize());
        // The splash time is a minimum: start() must not return before it has passed.
        QVERIFY(elapsed.elapsed() >= 300);
        QVERIFY(splashSeen);
        QVERIFY(CurrentUser.LoggedIn);
        // The splash object may still exist after the start, but it must not be visible.
        for (QWidget *w : QApplication::topLevelWidgets())
            QVERIFY(w->objectName() != QLatin1String("frmSplashScreen") || !w->isVisible());
        QVERIFY(windows.mainWindow()->isVisible());
        fx.boxes.enqueue(ui::AnswerYes);
        windows.mainWindow()->close();
    }

    // A damaged archive is refused after the login (typed, or automatic without the window), when the
    // integrity check's verdict comes: no splash, no main window, nobody logged in, the file untouched.
    void startupDamagedArchive_data()
    {
        QTest::addColumn<bool>("automatic");
        QTest::newRow("typed login") << false;
        QTest::newRow("automatic login") << true;
    }
    void startupDamagedArchive()
    {
        QFETCH(bool, automatic);
        ShellFixture fx;
        QVERIFY(fx.ok());
        QVERIFY(fx.exec("UPDATE [tblAzienda] SET [bAutoLogin] = ?", {automatic}));
        // Filler that makes the file long enough to damage away from the accounts: 400 rows of 200
        // characters are 80,000 bytes, or about 20 pages of 4096.
        QVERIFY(fx.exec("CREATE TABLE [tblRiempimento] ([ID] INTEGER, [sTesto] TEXT)"));
        for (int i = 0; i < 400; ++i)
            QVERIFY(fx.exec("INSERT INTO [tblRiempimento] VALUES (?, ?)", {i, QString(200, QChar('x'))}));
        // The archive must be closed before the file is changed directly, so that its contents are
        // on disk and no open connection works on the old pages.
        archive::closeAll();
        QFile f(AppSettings.DatabaseFile);
        QVERIFY(f.open(QIODevice::ReadWrite));
        // Starts 100 bytes into the third page from the end. With 40 pages that is 37 * 4096 + 100
        // = 151652, and the 2000 bytes written end at 2100 within the page, so the neighbouring
        // pages stay whole.
        f.seek((f.size() / 4096 - 3) * 4096 + 100); // a page of those rows
        f.write(QByteArray(2000, '\x5a'));
        f.seek(0);
        // Read after the damage, so the comparison at the end shows whether the start-up itself
        // wrote to the file.
        const QByteArray before = f.readAll();
        f.close();

        app::setScreenSizeOverride(QSize(1280, 800));
        Startup startup(fx.folder());
        StartupWindows windows;
        windows.setSplashDuration(0);
        int logins = 0;
        // -1 means that the login step was not called; 0 means that it was called and no box had
        // been shown by then.
        qsizetype boxesAtLogin = -1;
        // In the automatic row the real login stays in place and passes by the flag set above.
        if (!automatic)
            windows.setLoginStep([&] {
                ++logins;
                boxesAtLogin = fx.boxes.count();
                // Acts as a successful login would, so the check below proves that the refusal
                // logs the user out again.
                CurrentUser.LoggedIn = true;
                return true;
            });
        const bool running = StartupWindows::start(startup, windows);
        app::setScreenSizeOverride(QSize());
        QVERIFY(!running);
        QCOMPARE(logins, automatic ? 0 : 1);
        QCOMPARE(boxesAtLogin, automatic ? -1 : 0);
        // One box for the whole start-up, and it names the damaged file.
        QCOMPARE(fx.boxes.count(), 1);
        QVERIFY2(fx.boxes.last().text.contains("danneggiato: ripristinare una copia"), qPrintable(fx.boxes.last().text));
        QVERIFY(fx.boxes.last().text.contains(AppSettings.DatabaseFile));
        QVERIFY(!windows.mainWindow());
        QVERIFY(!CurrentUser.LoggedIn);
        for (QWidget *w : QApplication::topLevelWidgets())
            QVERIFY2(!w->isVisible(), qPrintable(w->objectName()));
        // Connections opened by the start-up are closed first, so anything they still had to write
        // would show up in the comparison.
        archive::closeAll();
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll() == before);
    }
};

// The offscreen platform's screen is 800 x 600 unless it is told otherwise: the windows are tried on a
// screen of 1280 x 1024, so that the main window can take both sizes, and the dialogs on it and on a
// second screen of 800 x 600.
int main(int argc, char *argv[])
{
    QTemporaryDir folder;
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen" && folder.isValid()) {
        QFile config(folder.filePath(QStringLiteral("screens.json")));
        if (config.open(QIODevice::WriteOnly)
            && config.write(R"({"screens": [{"name": "Screen", "x": 0, "y": 0, "width": 1280, "height": 1024,)"
                            R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1},)"
                            R"( {"name": "Small", "x": 1280, "y": 0, "width": 800, "height": 600,)"
                            R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                   > 0) {
            config.close();
            qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config.fileName()));
        }
    }
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestMainWindow test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_mainwindow.moc"
