// The child-row copy and its store: rows written by difference (untouched rows left alone, a changed row
// updated in place keeping its key and the fields the list does not hold, removed rows deleted or
// detached, new rows under the smallest free keys), rows that may not be rewritten, and a write broken
// at every statement leaving the archive as it was, on both engines.

#include "EngineArchive.h"

#include "archive/ArchiveSnapshot.h"
#include "archive/Transaction.h"
#include "archive/testing/FaultyConnection.h"
#include "core/ChildRowStore.h"
#include "core/ChildRows.h"

#include <QLoggingCategory>
#include <QScopeGuard>
#include <QtTest>

namespace {

// A treatment of a chart as the test's list holds it: the document link (IDDocumentoFiscale) is not the
// list's, so only the store's care keeps it.
struct Entry
{
    qint32 key = 0;
    QString rowKey;
    QString description;
    double price = 0;
    bool invoiced = false;
};

forms::ChildColumns<Entry> columns()
{
    forms::ChildColumns<Entry> c;
    c.key = [](const Entry &e) { return e.key; };
    c.setKey = [](Entry &e, qint32 key) { e.key = key; };
    c.rowKey = [](Entry &e) -> QString & { return e.rowKey; };
    c.values = [](const Entry &e) { return QVariantList{e.description, e.price}; };
    c.locked = [](const Entry &e) { return e.invoiced; };
    return c;
}

forms::ChildTable table(bool detach = false)
{
    forms::ChildTable t;
    t.table = QStringLiteral("tblPrestazioni");
    t.keyField = QStringLiteral("IDPrestazione");
    t.parentField = QStringLiteral("IDCartellaClinica");
    t.fields = {QStringLiteral("sDescrizione"), QStringLiteral("dPrezzo")};
    t.newRowValues = {{QStringLiteral("bFatturato"), false}, {QStringLiteral("IDDocumentoFiscale"), 0}};
    if (detach)
        t.detach = {{QStringLiteral("IDCartellaClinica"), 0}};
    return t;
}

QList<Entry> read(Connection &c, qint32 parent)
{
    ResultSet rs;
    c.query(QStringLiteral("SELECT [IDPrestazione], [sDescrizione], [dPrezzo], [bFatturato] FROM [tblPrestazioni] "
                           "WHERE [IDCartellaClinica] = ? ORDER BY [IDPrestazione]"),
            rs, {parent});
    QList<Entry> out;
    for (const auto &r : std::as_const(rs.rows))
        out << Entry{r.value(0).toInt(), QString(), r.value(1).toString(), r.value(2).toDouble(), r.value(3).toBool()};
    return out;
}

} // namespace

class tst_ChildRows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QLoggingCategory::setFilterRules(QStringLiteral("clinora.*.warning=false")); }
    void theCopy();
    void writesByDifference_data();
    void writesByDifference();
    void keysAndLinksSurviveTenSaves_data() { EngineArchive::addEngineRows(); }
    void keysAndLinksSurviveTenSaves();
    void faultAtEveryStatement_data() { EngineArchive::addEngineRows(); }
    void faultAtEveryStatement();

private:
    // Chart 1 with treatments 1 to 4 (3 invoiced by document 9, 4 linked to document 8 though open),
    // chart 2 with treatment 5.
    static bool seed(Connection &c)
    {
        return c.execute("INSERT INTO [tblCartelleCliniche] ([IDCartellaClinica], [IDPaziente]) VALUES (1, 1), (2, 1)")
               && seedTreatments(c);
    }
    static bool seedTreatments(Connection &c)
    {
        return c.execute("DELETE FROM [tblPrestazioni]")
               && c.execute("INSERT INTO [tblPrestazioni] ([IDPrestazione], [IDCartellaClinica], [IDPaziente], [IDDocumentoFiscale], "
                            "[sDescrizione], [dPrezzo], [bFatturato]) VALUES "
                            "(1, 1, 1, 0, 'Ablazione', 60, False), (2, 1, 1, 0, 'Otturazione', 80, False), "
                            "(3, 1, 1, 9, 'Corona', 400, True), (4, 1, 1, 8, 'Sigillatura', 30, False), "
                            "(5, 2, 1, 0, 'Visita', 50, False)");
    }
};

// The copy alone: row keys kept by replace, unknown and locked rows refused, the filter, the changes.
void tst_ChildRows::theCopy()
{
    forms::ChildRows<Entry> rows(columns());
    rows.load({{1, {}, "A", 1, false}, {2, {}, "B", 2, true}, {3, {}, "C", 3, false}});
    QVERIFY(rows.changes().isEmpty());
    const QString first = rows.at(0).rowKey;
    QCOMPARE(first, QStringLiteral("ITM0100000001000000010001"));
    QVERIFY(rows.replace(first, {0, {}, "A2", 1, false}));
    QCOMPARE(rows.at(0).rowKey, first);
    QCOMPARE(rows.at(0).key, 1); // the stored key stays the row's
    QVERIFY(!rows.replace(rows.at(1).rowKey, {2, {}, "B2", 2, true})); // invoiced: never rewritten
    QVERIFY(!rows.removeAt(1));
    QVERIFY(!rows.replace(QStringLiteral("ITM0100000099000000990001"), {}));
    QVERIFY(rows.remove(rows.at(2).rowKey));
    const QString added = rows.add({0, {}, "D", 4, false});
    QVERIFY(!added.isEmpty());
    QVERIFY(added != first);
    QVERIFY(rows.take({0, added, "D2", 5, false}));
    QCOMPARE(rows.size(), 3);

    rows.setFilter([](const Entry &e) { return !e.invoiced; });
    QCOMPARE(rows.visible().size(), 2);
    QCOMPARE(rows.rowOfVisible(1), 2);

    const QList<forms::ChildChange> changes = rows.changes();
    QCOMPARE(changes.size(), 3);
    QCOMPARE(changes[0].kind, forms::ChildChange::Kind::Remove);
    QCOMPARE(changes[0].key, 3);
    QCOMPARE(changes[1].kind, forms::ChildChange::Kind::Update);
    QCOMPARE(changes[1].before, (QVariantList{"A", 1.0}));
    QCOMPARE(changes[1].after, (QVariantList{"A2", 1.0}));
    QCOMPARE(changes[2].kind, forms::ChildChange::Kind::Insert);
    QCOMPARE(changes[2].after, (QVariantList{"D2", 5.0}));
}

void tst_ChildRows::writesByDifference_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("edit");
    QTest::addColumn<int>("statements"); // the store's statements, key look-up included
    QTest::addColumn<QList<int>>("keys");  // chart 1's keys afterwards
    for (const QString &engine : EngineArchive::engines()) {
        const QByteArray e = engine.toLatin1();
        QTest::newRow(e + " nothing changed") << engine << "none" << 0 << QList<int>{1, 2, 3, 4};
        QTest::newRow(e + " one changed") << engine << "change" << 1 << QList<int>{1, 2, 3, 4};
        QTest::newRow(e + " one removed") << engine << "remove" << 1 << QList<int>{1, 3, 4};
        QTest::newRow(e + " one removed, detached") << engine << "detach" << 1 << QList<int>{1, 3, 4};
        QTest::newRow(e + " one added") << engine << "add" << 2 << QList<int>{1, 2, 3, 4, 6};
        QTest::newRow(e + " removed and added: the freed key taken") << engine << "replace" << 3 << QList<int>{1, 2, 3, 4};
    }
}

void tst_ChildRows::writesByDifference()
{
    QFETCH(QString, engine);
    QFETCH(QString, edit);
    QFETCH(int, statements);
    QFETCH(QList<int>, keys);
    EngineArchive archive(engine, QStringLiteral("childrows_diff"));
    QVERIFY2(archive.ok(), qPrintable(archive.errorText()));
    Connection &db = archive.db();
    QVERIFY(seed(db));
    const auto before = archivetest::tableRows(db, QStringLiteral("tblPrestazioni"));

    forms::ChildRows<Entry> rows(columns());
    rows.load(read(db, 1));
    if (edit == "change")
        QVERIFY(rows.replace(rows.at(3).rowKey, {4, {}, "Sigillatura", 35, false}));
    else if (edit == "remove" || edit == "detach")
        QVERIFY(rows.removeAt(1));
    else if (edit == "add")
        QVERIFY(!rows.add({0, {}, "Igiene", 45, false}).isEmpty());
    else if (edit == "replace") {
        QVERIFY(rows.removeAt(1));
        QVERIFY(!rows.add({0, {}, "Igiene", 45, false}).isEmpty());
    }
    forms::ChildRowStore store(db, table(edit == "detach"));
    {
        Transaction tx(db);
        QVERIFY(store.write(1, rows.changes()));
        QVERIFY(tx.commit());
    }
    QCOMPARE(store.statements(), statements);
    QList<int> stored;
    for (const Entry &e : read(db, 1))
        stored << e.key;
    QCOMPARE(stored, keys);

    // Every row the edit did not name is as it was, links and all.
    const auto after = archivetest::tableRows(db, QStringLiteral("tblPrestazioni"));
    int same = 0;
    for (const QVariantList &row : before)
        same += after.contains(row) ? 1 : 0;
    QCOMPARE(same, edit == "none" || edit == "add" ? 5 : 4);
    if (edit == "change")
        QCOMPARE(db.scalar("SELECT [IDDocumentoFiscale] FROM [tblPrestazioni] WHERE [IDPrestazione] = 4").toInt(), 8);
    if (edit == "detach")
        QCOMPARE(db.scalar("SELECT [IDCartellaClinica] FROM [tblPrestazioni] WHERE [IDPrestazione] = 2").toInt(), 0);
    if (edit == "replace")
        QCOMPARE(db.scalar("SELECT [sDescrizione] FROM [tblPrestazioni] WHERE [IDPrestazione] = 2").toString(), QStringLiteral("Igiene"));
}

// Ten saves, each changing one row: one statement each, and every key and link as it was.
void tst_ChildRows::keysAndLinksSurviveTenSaves()
{
    QFETCH(QString, engine);
    EngineArchive archive(engine, QStringLiteral("childrows_ten"));
    QVERIFY2(archive.ok(), qPrintable(archive.errorText()));
    QVERIFY(seed(archive.db()));
    auto counting = std::make_shared<FaultyConnection>(archive.shared());
    const auto links = [&] {
        ResultSet rs;
        archive.db().query("SELECT [IDPrestazione], [IDCartellaClinica], [IDDocumentoFiscale], [bFatturato] FROM [tblPrestazioni] "
                           "ORDER BY [IDPrestazione]",
                           rs);
        return rs.rows;
    };
    const auto linked = links();
    for (int save = 0; save < 10; ++save) {
        forms::ChildRows<Entry> rows(columns());
        rows.load(read(*counting, 1));
        const int row = save % 2 == 0 ? 0 : 3; // two open treatments taking turns
        Entry changed = rows.at(row);
        changed.price += 1;
        QVERIFY(rows.replace(changed.rowKey, changed));
        forms::ChildRowStore store(*counting, table());
        Transaction tx(*counting);
        counting->disarm();
        QVERIFY(store.write(1, rows.changes()));
        QCOMPARE(counting->statementCount(), 1);
        QVERIFY(tx.commit());
    }
    QCOMPARE(links(), linked);
    QCOMPARE(archive.db().scalar("SELECT [dPrezzo] FROM [tblPrestazioni] WHERE [IDPrestazione] = 1").toDouble(), 65.0);
    QCOMPARE(archive.db().scalar("SELECT [dPrezzo] FROM [tblPrestazioni] WHERE [IDPrestazione] = 4").toDouble(), 35.0);
}

// A write of every kind of change broken at each of its statements: the archive as it was.
void tst_ChildRows::faultAtEveryStatement()
{
    QFETCH(QString, engine);
    EngineArchive archive(engine, QStringLiteral("childrows_faults"));
    QVERIFY2(archive.ok(), qPrintable(archive.errorText()));
    QVERIFY(seed(archive.db()));
    auto faulty = std::make_shared<FaultyConnection>(archive.shared());
    const auto seeded = archivetest::tableRows(archive.db(), QStringLiteral("tblPrestazioni"));
    const auto attempt = [&](int n) {
        forms::ChildRows<Entry> rows(columns());
        rows.load(read(archive.db(), 1));
        rows.removeAt(1);
        Entry changed = rows.at(0);
        changed.description = QStringLiteral("Ablazione tartaro");
        rows.replace(changed.rowKey, changed);
        rows.add({0, {}, "Igiene", 45, false});
        rows.add({0, {}, "Sbiancamento", 120, false});
        forms::ChildRowStore store(*faulty, table());
        Transaction tx(*faulty);
        if (n > 0)
            faulty->arm(n);
        else
            faulty->disarm();
        const bool written = tx.isActive() && store.write(1, rows.changes()) && tx.commit();
        return std::pair{written, faulty->statementCount()};
    };
    // Written once to count the statements (the transaction's begin and commit among them).
    const int statements = attempt(0).second;
    QVERIFY(statements >= 6);
    for (int n = 1; n <= statements + 1; ++n) {
        QVERIFY(seedTreatments(archive.db()));
        const bool written = attempt(n).first;
        const QString where = QStringLiteral("statement %1 of %2").arg(n).arg(statements);
        if (n <= statements) {
            QVERIFY2(!written, qPrintable(where));
            QVERIFY2(archivetest::tableRows(archive.db(), QStringLiteral("tblPrestazioni")) == seeded, qPrintable(where));
        } else {
            QVERIFY2(written, qPrintable(where));
        }
    }
}

QTEST_MAIN(tst_ChildRows)
#include "tst_childrows.moc"
