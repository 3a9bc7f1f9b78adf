// The save step of the record forms over a parent row and its child rows: one transaction for the main
// row and the detail list, broken at every statement; refusals of rows changed or removed elsewhere; the
// generic row dialog.

#include "archive/ArchiveFixture.h"
#include "archive/ArchiveSnapshot.h"
#include "archive/testing/FaultyConnection.h"
#include "core/Messages.h"
#include "core/NotificationHub.h"
#include "ui/forms/ImageButton.h"
#include "ui/forms/RecordForm.h"
#include "core/SavePipeline.h"
#include "ui/pickers/ListHelpers.h"
#include "ui/testing/ScriptedMessageService.h"

#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

namespace {

using Rows = QList<QVariantList>;

// A macro with its items, without a code field: the main row in tblMacro, the children in
// tblVociAssociate.
class MacroForm : public RecordForm
{
public:
    MacroForm() : RecordForm(spec())
    {
        forms::DetailSpec items;
        items.name = QStringLiteral("lvwVoci");
        items.table = QStringLiteral("tblVociAssociate");
        items.parentField = QStringLiteral("IDMacro");
        items.keyPrefix = QStringLiteral("VOC");
        items.columns = {{QStringLiteral("sDescrizione"), QStringLiteral("Descrizione"), {}, QStringLiteral("Standard"), 50, true},
                         {QStringLiteral("dQuantita"), QStringLiteral("Quantita"), QStringLiteral("Quantità"), QStringLiteral("Currency")}};
        // The tests script the rows' values instead of typing them into the dialog.
        items.editor = [this](QWidget *, forms::DetailRows &rows, int row) {
            if (nextRows.isEmpty())
                return false;
            const auto [description, quantity] = nextRows.takeFirst();
            rows.setValue(row, QStringLiteral("sDescrizione"), description);
            rows.setValue(row, QStringLiteral("dQuantita"), quantity);
            return true;
        };
        list = addDetailList(items);
    }
    static FormSpec spec()
    {
        FormSpec s;
        s.name = QStringLiteral("frmProvaMacro");
        s.table = QStringLiteral("tblMacro");
        s.title = QStringLiteral("Macro");
        s.fields = {FieldSpec::line(QStringLiteral("txtDescrizione"), QStringLiteral("sDescrizione"), QStringLiteral("Standard"),
                                    30, QStringLiteral("Descrizione")).required()};
        s.gridColumns = {{QStringLiteral("sDescrizione"), QStringLiteral("Descrizione")}};
        return s;
    }

    QList<std::pair<QString, double>> nextRows;
    forms::DetailList *list = nullptr;
    // Called inside the save's or the delete's transaction, after the window's own writes.
    std::function<void(Connection &)> inTransaction;

protected:
    bool writeDetails(forms::RecordSave &save, Connection &connection, qint32 key) override
    {
        const bool ok = RecordForm::writeDetails(save, connection, key);
        if (ok && inTransaction)
            inTransaction(connection);
        return ok;
    }
    bool deleteDetails(Connection &connection, qint32 key) override
    {
        const bool ok = RecordForm::deleteDetails(connection, key);
        if (ok && inTransaction)
            inTransaction(connection);
        return ok;
    }
};

} // namespace

class tst_DetailForm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy)); }
    void init();
    void cleanup();

    void pipelineWithoutWindow();
    void createEditDeleteInOneSave();
    void annullaRereadsTheChildren();
    void faultAtEveryStatement_data();
    void faultAtEveryStatement();
    void rowChangedOrRemovedElsewhere_data();
    void rowChangedOrRemovedElsewhere();
    void rowDialogChecksAndWrites();

private:
    // Macro 1 "Prima" with items 1 and 2, macro 2 "Seconda" with item 3.
    void seed();
    std::unique_ptr<MacroForm> openForm(bool faulty);
    Rows tableRows(const QString &table);
    static Rows recordSetRows(const DataSource &dc);
    static void click(RecordForm &form, const QString &name) { QTest::mouseClick(form.button(name), Qt::LeftButton); }
    static QLineEdit *description(RecordForm &form)
    {
        return qobject_cast<QLineEdit *>(form.fieldControl(QStringLiteral("txtDescrizione")));
    }
    // The changes of one save: a new macro with two items, or macro 1 renamed with an item changed, one
    // removed and one added.
    void makeChanges(MacroForm &form, bool adding);

    std::unique_ptr<ArchiveFixture> m_fixture;
    std::unique_ptr<ui::ScriptedMessageService> m_boxes;
    std::shared_ptr<FaultyConnection> m_faulty;
};

void tst_DetailForm::init()
{
    m_fixture = std::make_unique<ArchiveFixture>();
    QVERIFY(m_fixture->ok());
    m_boxes = std::make_unique<ui::ScriptedMessageService>();
    seed();
}

void tst_DetailForm::cleanup()
{
    m_faulty.reset();
    m_boxes.reset();
    m_fixture.reset();
}

void tst_DetailForm::seed()
{
    Connection &db = m_fixture->db();
    QVERIFY(db.execute(QStringLiteral("INSERT INTO [tblMacro] ([IDMacro], [sDescrizione]) VALUES (1, 'Prima'), (2, 'Seconda')")));
    QVERIFY(db.execute(QStringLiteral("INSERT INTO [tblVociAssociate] ([IDVoceAssociata], [IDMacro], [sDescrizione], [dQuantita]) "
                                      "VALUES (1, 1, 'Visita', 1), (2, 1, 'Ablazione', 2), (3, 2, 'Sbiancamento', 1)")));
}

std::unique_ptr<MacroForm> tst_DetailForm::openForm(bool faulty)
{
    auto form = std::make_unique<MacroForm>();
    form->fnInit();
    if (faulty) {
        m_faulty = std::make_shared<FaultyConnection>(form->dcMain.connection());
        form->dcMain.setConnection(m_faulty);
        form->dcMain.refresh();
        form->fnCallFindRecord(1);
    }
    form->resize(800, 600);
    form->show();
    return form;
}

Rows tst_DetailForm::tableRows(const QString &table)
{
    return archivetest::tableRows(m_fixture->db(), table);
}

Rows tst_DetailForm::recordSetRows(const DataSource &dc)
{
    Rows rows;
    const QStringList fields = dc.fieldNames();
    for (int r = 0; r < dc.recordCount(); ++r) {
        QVariantList row;
        for (const QString &f : fields)
            row << dc.rowValue(r, f);
        rows << row;
    }
    return rows;
}

void tst_DetailForm::makeChanges(MacroForm &form, bool adding)
{
    if (adding) {
        click(form, "Nuovo");
        description(form)->setText(QStringLiteral("Nuova"));
        form.nextRows = {{QStringLiteral("Otturazione"), 2.5}, {QStringLiteral("Controllo"), 1}};
        form.list->addRow();
        form.list->addRow();
    } else {
        click(form, "Modifica");
        description(form)->setText(QStringLiteral("Prima rivista"));
        form.nextRows = {{QStringLiteral("Visita completa"), 1}, {QStringLiteral("Radiografia"), 3}};
        form.list->editRow(0);
        form.list->removeRow(1);
        form.list->addRow();
    }
}

void tst_DetailForm::pipelineWithoutWindow()
{
    // The save step on a record set alone: the detail hook inside the transaction, the refresh and then
    // the notice after the commit; a hook that gives up leaves nothing written and the record set adding.
    ConnectionPtr db = archive::openArchive().connection;
    DataSource dc;
    dc.setConnection(db);
    dc.setRecordSource(QStringLiteral("tblMacro"));
    QVERIFY(dc.refresh());
    forms::SavePipeline pipeline(dc);
    QStringList steps;
    bool giveUp = true;
    pipeline.hooks.writeDetails = [&](Connection &c, qint32 key) {
        steps << (c.inTransaction() ? "details" : "details outside");
        return c.execute("INSERT INTO [tblVociAssociate] ([IDVoceAssociata], [IDMacro], [sDescrizione]) VALUES (50, ?, 'x')", {key})
               && !giveUp;
    };
    pipeline.hooks.refresh = [&](qint32) { steps << (db->inTransaction() ? "refresh inside" : "refresh"); };
    pipeline.hooks.notify = [&](qint32) { steps << (db->inTransaction() ? "notify inside" : "notify"); };

    dc.addNew();
    dc.setValue("sDescrizione", QStringLiteral("Terza"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^save of tblMacro refused at details")));
    QCOMPARE(pipeline.save(), forms::SaveOutcome::Failed);
    QCOMPARE(steps, QStringList{"details"});
    QCOMPARE(tableRows("tblMacro").size(), 2);
    QCOMPARE(m_fixture->db().scalar("SELECT COUNT(*) FROM [tblVociAssociate] WHERE [IDVoceAssociata] = 50").toInt(), 0);
    QCOMPARE(dc.editMode(), DataSource::EditMode::Adding);
    QCOMPARE(dc.recordCount(), 2);

    giveUp = false;
    steps.clear();
    dc.setValue("sDescrizione", QStringLiteral("Terza"));
    QCOMPARE(pipeline.save(), forms::SaveOutcome::Saved);
    QCOMPARE(steps, (QStringList{"details", "refresh", "notify"}));
    QCOMPARE(pipeline.key(), 3);
    QCOMPARE(m_fixture->db().scalar("SELECT [IDMacro] FROM [tblVociAssociate] WHERE [IDVoceAssociata] = 50").toInt(), 3);
    QCOMPARE(dc.recordCount(), 3);
}

void tst_DetailForm::createEditDeleteInOneSave()
{
    auto form = openForm(false);
    QSignalSpy notices(&NotificationHub::instance(), &NotificationHub::tableChanged);
    // A notice goes out once the save is committed: another workstation already reads the new macro.
    ConnectionPtr workstation = archive::createConnection();
    QVERIFY(workstation->open(AppSettings.DatabaseFile, AppSettings.archivePassword(), OpenMode::ReadOnly));
    QList<int> seenElsewhere;
    connect(&NotificationHub::instance(), &NotificationHub::tableChanged, form.get(), [&] {
        seenElsewhere << workstation->scalar("SELECT COUNT(*) FROM [tblVociAssociate] WHERE [IDMacro] = 3").toInt();
    });
    QCOMPARE(form->list->view()->topLevelItemCount(), 2); // macro 1's items
    QCOMPARE(form->list->view()->topLevelItem(1)->text(0), QStringLiteral("Ablazione"));
    QVERIFY(!form->findChild<ImageButton *>(QStringLiteral("imgBtnInserisciVoci"))->isEnabled());

    // A new macro and its items, in one save: the new key of the parent on every child, fresh child keys.
    makeChanges(*form, true);
    m_boxes->enqueue(ui::AnswerYes);
    click(*form, "Salva");
    QCOMPARE(form->Operation(), 0);
    QCOMPARE(tableRows("tblMacro").size(), 3);
    QCOMPARE(m_fixture->db().scalar("SELECT [sDescrizione] FROM [tblMacro] WHERE [IDMacro] = 3").toString(), QStringLiteral("Nuova"));
    QCOMPARE(m_fixture->db().scalar("SELECT COUNT(*) FROM [tblVociAssociate] WHERE [IDMacro] = 3").toInt(), 2);
    QCOMPARE(m_fixture->db().scalar("SELECT [dQuantita] FROM [tblVociAssociate] WHERE [IDVoceAssociata] = 4").toDouble(), 2.5);
    QCOMPARE(form->dcMain.value("IDMacro").toInt(), 3);
    QCOMPARE(form->list->view()->topLevelItem(0)->text(1), QStringLiteral("2,5"));
    QCOMPARE(notices.count(), 1);
    QCOMPARE(seenElsewhere, QList<int>{2});

    // Macro 1: renamed, one item changed, one removed, one added.
    form->fnCallFindRecord(1);
    makeChanges(*form, false);
    m_boxes->enqueue(ui::AnswerYes);
    click(*form, "Salva");
    QCOMPARE(form->Operation(), 0);
    ResultSet rs;
    QVERIFY(m_fixture->db().query("SELECT [sDescrizione], [dQuantita] FROM [tblVociAssociate] WHERE [IDMacro] = 1 "
                                  "ORDER BY [IDVoceAssociata]", rs));
    QCOMPARE(rs.rows.size(), 2);
    QCOMPARE(rs.rows[0].value(0).toString(), QStringLiteral("Visita completa"));
    QCOMPARE(rs.rows[1].value(0).toString(), QStringLiteral("Radiografia"));
    // The children were written again with the smallest free keys (1, 2 freed by the delete).
    QCOMPARE(m_fixture->db().scalar("SELECT MAX([IDVoceAssociata]) FROM [tblVociAssociate] WHERE [IDMacro] = 1").toInt(), 2);
    QCOMPARE(m_fixture->db().scalar("SELECT [sDescrizione] FROM [tblMacro] WHERE [IDMacro] = 1").toString(), QStringLiteral("Prima rivista"));

    // Elimina takes the children with it; the other macros keep theirs.
    m_boxes->enqueue(ui::AnswerYes);
    click(*form, "Elimina");
    QCOMPARE(m_fixture->db().scalar("SELECT COUNT(*) FROM [tblMacro] WHERE [IDMacro] = 1").toInt(), 0);
    QCOMPARE(m_fixture->db().scalar("SELECT COUNT(*) FROM [tblVociAssociate] WHERE [IDMacro] = 1").toInt(), 0);
    QCOMPARE(m_fixture->db().scalar("SELECT COUNT(*) FROM [tblVociAssociate]").toInt(), 3);
    QCOMPARE(notices.count(), 3);
}

void tst_DetailForm::annullaRereadsTheChildren()
{
    auto form = openForm(false);
    makeChanges(*form, false);
    QCOMPARE(form->list->view()->topLevelItem(0)->text(0), QStringLiteral("Visita completa"));
    m_boxes->enqueue(ui::AnswerYes);
    click(*form, "Annulla");
    QCOMPARE(form->list->view()->topLevelItemCount(), 2);
    QCOMPARE(form->list->view()->topLevelItem(0)->text(0), QStringLiteral("Visita"));
    QCOMPARE(form->list->view()->topLevelItem(1)->text(0), QStringLiteral("Ablazione"));
    // Nuovo starts with an empty list.
    click(*form, "Nuovo");
    QCOMPARE(form->list->view()->topLevelItemCount(), 0);
}

void tst_DetailForm::faultAtEveryStatement_data()
{
    QTest::addColumn<QString>("step");
    QTest::newRow("save of a new parent with children") << "new";
    QTest::newRow("save of an edited parent and children") << "edit";
    QTest::newRow("delete of a parent with children") << "delete";
}

void tst_DetailForm::faultAtEveryStatement()
{
    QFETCH(QString, step);
    const Rows parents = tableRows("tblMacro");
    const Rows children = tableRows("tblVociAssociate");

    // Statements of the step's transaction, its COMMIT included, when nothing fails (the reads of the
    // refresh after the commit are not part of it). The archive is then put back as seeded.
    int count = 0;
    {
        auto form = openForm(true);
        if (step != "delete")
            makeChanges(*form, step == "new");
        // The first hook after the commit: registered before the window's refresh, so it runs before it.
        form->inTransaction = [this, &count](Connection &c) {
            c.afterCommit([this, &count] { count = m_faulty->statementCount(); });
        };
        m_boxes->enqueue(ui::AnswerYes);
        m_faulty->disarm();
        click(*form, step == "delete" ? "Elimina" : "Salva");
        QVERIFY(tableRows("tblMacro") != parents);
        QVERIFY(count >= (step == "delete" ? 3 : 6));
        QVERIFY(m_fixture->db().execute("DELETE FROM [tblMacro]"));
        QVERIFY(m_fixture->db().execute("DELETE FROM [tblVociAssociate]"));
        seed();
    }

    for (int n = 1; n <= count; ++n) {
        auto form = openForm(true);
        if (step != "delete")
            makeChanges(*form, step == "new");
        const Rows shown = recordSetRows(form->dcMain);
        const int operation = form->Operation();
        QSignalSpy notices(&NotificationHub::instance(), &NotificationHub::tableChanged);
        m_boxes->clear();
        m_boxes->enqueue(ui::AnswerYes);
        m_faulty->arm(n);
        // The refusal is logged (with the engine's text where the engine still has it).
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^save of tblMacro refused at ")));
        click(*form, step == "delete" ? "Elimina" : "Salva");
        const QString where = QStringLiteral("%1, statement %2 of %3").arg(step).arg(n).arg(count);
        QVERIFY2(m_faulty->fired(), qPrintable(where));
        QVERIFY2(tableRows("tblMacro") == parents, qPrintable(where));
        QVERIFY2(tableRows("tblVociAssociate") == children, qPrintable(where));
        QVERIFY2(recordSetRows(form->dcMain) == shown, qPrintable(where));
        QCOMPARE(m_boxes->last().text, fnMessageText(msg::NonRiuscita));
        QCOMPARE(notices.count(), 0);
        QCOMPARE(form->Operation(), operation);
        if (step != "delete") {
            // The typed values and the edited children are still there, and a second save goes through.
            QCOMPARE(description(*form)->text(), step == "new" ? QStringLiteral("Nuova") : QStringLiteral("Prima rivista"));
            QCOMPARE(form->list->rows().count(), 2);
            QCOMPARE(form->list->rows().value(0, "sDescrizione").toString(),
                     step == "new" ? QStringLiteral("Otturazione") : QStringLiteral("Visita completa"));
        } else {
            QCOMPARE(form->dcMain.value("IDMacro").toInt(), 1);
            QCOMPARE(form->list->view()->topLevelItemCount(), 2);
        }
        m_faulty->disarm();
        m_boxes->enqueue(ui::AnswerYes);
        click(*form, step == "delete" ? "Elimina" : "Salva");
        QVERIFY2(form->Operation() == 0, qPrintable(where));
        QVERIFY2(tableRows("tblMacro") != parents, qPrintable(where));
        QCOMPARE(notices.count(), 1);

        form.reset();
        QVERIFY(m_fixture->db().execute("DELETE FROM [tblMacro]"));
        QVERIFY(m_fixture->db().execute("DELETE FROM [tblVociAssociate]"));
        seed();
    }
}

void tst_DetailForm::rowChangedOrRemovedElsewhere_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("other"); // what another workstation does to macro 1 meanwhile
    QTest::addColumn<QString>("detail");
    // Elimina: the cascade has already deleted the children when the main row is found gone; they come back.
    QTest::newRow("removed, then Elimina") << "Elimina" << "DELETE FROM [tblMacro] WHERE [IDMacro] = 1"
                                           << "[ Macro - Eliminato da un'altra postazione ]";
    QTest::newRow("changed") << "Salva" << "UPDATE [tblMacro] SET [sDescrizione] = 'Altrove' WHERE [IDMacro] = 1"
                             << "[ Macro - Cambiato da un'altra postazione ]";
    QTest::newRow("removed") << "Salva" << "DELETE FROM [tblMacro] WHERE [IDMacro] = 1" << "[ Macro - Eliminato da un'altra postazione ]";
}

void tst_DetailForm::rowChangedOrRemovedElsewhere()
{
    QFETCH(QString, action);
    QFETCH(QString, other);
    QFETCH(QString, detail);
    auto form = openForm(false);
    const Rows children = tableRows("tblVociAssociate");
    if (action == "Salva")
        makeChanges(*form, false);

    // Another workstation, with its own connection to the archive file.
    ConnectionPtr workstation = archive::createConnection();
    QVERIFY(workstation->open(AppSettings.DatabaseFile, AppSettings.archivePassword(), OpenMode::ReadWrite));
    QVERIFY(workstation->execute(other));
    workstation->close();

    m_boxes->enqueue(ui::AnswerYes);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("save of tblMacro refused")));
    click(*form, action);
    QCOMPARE(m_boxes->last().text, fnMessageText(msg::NonRiuscita));
    QCOMPARE(m_boxes->last().title, detail);
    // Nothing of the save was written, and the window shows what the archive holds.
    QCOMPARE(tableRows("tblVociAssociate"), children);
    QCOMPARE(form->Operation(), 0);
    if (QTest::currentDataTag() == QLatin1String("changed")) {
        QCOMPARE(description(*form)->text(), QStringLiteral("Altrove"));
        QCOMPARE(form->dcMain.value("IDMacro").toInt(), 1);
    } else {
        QCOMPARE(form->dcMain.recordCount(), 1);
        QCOMPARE(description(*form)->text(), QStringLiteral("Seconda"));
    }
    QCOMPARE(m_fixture->db().scalar("SELECT COUNT(*) FROM [tblMacro] WHERE [sDescrizione] = 'Prima rivista'").toInt(), 0);
}

void tst_DetailForm::rowDialogChecksAndWrites()
{
    forms::DetailSpec spec;
    spec.name = QStringLiteral("lvwVoci");
    spec.table = QStringLiteral("tblVociAssociate");
    spec.parentField = QStringLiteral("IDMacro");
    spec.keyPrefix = QStringLiteral("VOC");
    spec.columns = {{QStringLiteral("sDescrizione"), QStringLiteral("Descrizione"), {}, QStringLiteral("Standard"), 50, true},
                    {QStringLiteral("dQuantita"), QStringLiteral("Quantita"), QStringLiteral("Quantità"), {}}};
    forms::DetailList list(spec);
    QVERIFY(list.rows().load(m_fixture->db(), 1));
    list.fill();
    list.setEditable(true);

    // Answers the dialog: the typed texts, then OK; the boxes it shows are recorded.
    QStringList typed;
    auto answer = [&typed] {
        auto *dialog = qobject_cast<forms::frmRigaDettaglio *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        dialog->field("sDescrizione")->setText(typed.value(0));
        dialog->field("dQuantita")->setText(typed.value(1));
        dialog->findChild<QPushButton *>("cmdOK")->click();
        if (dialog->isVisible())
            dialog->reject();
    };
    const struct {
        QStringList typed;
        int rows;
        QString box;
    } cases[] = {
        {{"", "1"}, 2, "[ Descrizione ]"},
        {{"Impronta", "1.5"}, 2, "[ Quantità ]"}, // not a number in Italian
        {{" Impronta ", "1,5"}, 3, ""},
    };
    for (const auto &c : cases) {
        typed = c.typed;
        m_boxes->clear();
        QTimer::singleShot(0, answer);
        list.addRow();
        QCOMPARE(list.rows().count(), c.rows);
        QCOMPARE(m_boxes->count() > 0 ? m_boxes->last().title : QString(), c.box);
    }
    QCOMPARE(list.rows().value(2, "sDescrizione").toString(), QStringLiteral("Impronta"));
    QCOMPARE(list.rows().value(2, "dQuantita").toDouble(), 1.5);
    QCOMPARE(list.view()->topLevelItem(2)->text(1), QStringLiteral("1,5"));
    // The list keys: stored rows carry their key, a new row 0, each its place.
    QCOMPARE(fnItemKey(list.view()->topLevelItem(0)).mid(0, 13), QStringLiteral("VOC0000000001"));
}

QTEST_MAIN(tst_DetailForm)
#include "tst_detailform.moc"
