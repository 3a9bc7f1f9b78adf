#include "archive/ArchiveFixture.h"
#include "archive/ArchiveHelpers.h"
#include "archive/DataSource.h"
#include "ui/pickers/ListHelpers.h"
#include "ui/testing/ScriptedMessageService.h"

#include <QColor>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QLocale>
#include <QTreeWidget>
#include <QtTest>

namespace {

// Tries both casts and collects from the one that fits; another kind of widget gives an empty
// list.
QStringList texts(QWidget *list)
{
    QStringList out;
    if (auto *combo = qobject_cast<QComboBox *>(list))
        for (int i = 0; i < combo->count(); ++i)
            out << combo->itemText(i);
    if (auto *box = qobject_cast<QListWidget *>(list))
        for (int i = 0; i < box->count(); ++i)
            out << box->item(i)->text();
    return out;
}

// Reads the data as numbers, so a text key that is not numeric would show up as 0. The test with
// text keys therefore reads the combo box directly.
QList<int> itemData(QWidget *list)
{
    QList<int> out;
    if (auto *combo = qobject_cast<QComboBox *>(list))
        for (int i = 0; i < combo->count(); ++i)
            out << combo->itemData(i, ui::ItemDataRole).toInt();
    if (auto *box = qobject_cast<QListWidget *>(list))
        for (int i = 0; i < box->count(); ++i)
            out << box->item(i)->data(ui::ItemDataRole).toInt();
    return out;
}

// Gives -1 for no selection in both kinds of widget. The argument must be a combo box or a list
// widget, as the second cast is used without a check.
int currentIndex(QWidget *list)
{
    if (auto *combo = qobject_cast<QComboBox *>(list))
        return combo->currentIndex();
    auto *box = qobject_cast<QListWidget *>(list);
    // A list can have a current row that is not selected, so the row counts only when it is both.
    return box->currentItem() && box->currentItem()->isSelected() ? box->currentRow() : -1;
}

// Builds a node for the key tests. With a null parent the item becomes a top-level one of the
// tree, otherwise a child, and the tree owns it either way.
QTreeWidgetItem *keyedItem(QTreeWidget *tree, QTreeWidgetItem *parent, const QString &key)
{
    auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
    fnSetItemKey(item, key);
    return item;
}

} // namespace

class tst_ListHelpers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase() { m_fx.reset(); }

    void fillCombo_data();
    void fillCombo();
    void fillComboLargeTable();
    void fillComboEmptyTable();
    void fillComboTextKeys();
    void itemDataLookups();
    void itemDataLookupsFollowChanges();
    void filledComboTakesChanges();
    void listColumnsSource_data();
    void listColumnsSource();
    void selectText();
    void fillLetters();
    void checkMatching();

    void treeKeys();
    void listKeyCountsTopLevelOnly();
    void keysFollowTheView();
    void keysOfRowsAddedAtOnce();
    void keyRoundTrip_data();
    void keyRoundTrip();
    void badKeyArguments_data();
    void badKeyArguments();
    void hasSelection();

    void columnSum_data();
    void columnSum();
    void columnSumDivisionByZero();

private:
    // Lives from initTestCase to cleanupTestCase. Rows a test adds to an existing table stay
    // visible to the later tests unless it deletes them.
    std::unique_ptr<ArchiveFixture> m_fx;
};

void tst_ListHelpers::initTestCase()
{
    // Set before any other test runs; the column sum data is written in this format, with a
    // decimal comma and a dot for thousands.
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    m_fx = std::make_unique<ArchiveFixture>();
    QVERIFY(m_fx->ok());
    Connection &c = m_fx->db();
    const QString insert = QStringLiteral(
        "INSERT INTO [tblAnagrafiche] ([IDAnagrafica], [sCognomeRS], [sNome], [IDCategoria]) VALUES (?, ?, ?, ?)");
    QVERIFY(c.execute(insert, {1, QStringLiteral("Rossi"), QStringLiteral("Mario"), 1}));
    // The odd row of the three: a null name, which shows how a missing second field is displayed,
    // and a category that the filter on 1 must drop.
    QVERIFY(c.execute(insert, {2, QStringLiteral("Bianchi"), QVariant(), 4}));
    QVERIFY(c.execute(insert, {3, QStringLiteral("Verdi"), QStringLiteral("Anna"), 1}));
}

// The display text names up to three fields separated by &: the first two are joined by a space
// and the third is put in brackets, as in "Rossi Mario [1]".
void tst_ListHelpers::fillCombo_data()
{
    QTest::addColumn<QString>("display");
    QTest::addColumn<bool>("addEmpty");
    QTest::addColumn<int>("selectKey");
    QTest::addColumn<QString>("selectText");
    QTest::addColumn<QString>("filterField");
    QTest::addColumn<int>("filterValue");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<int>("current");

    // The space after "Bianchi" is expected: the separator is added even when the second field is
    // null. With the key shown, this gives two spaces before the bracket.
    const QStringList names{"", "Rossi Mario", "Bianchi ", "Verdi Anna"};
    QTest::newRow("surname and name, empty entry first")
        << "sCognomeRS&sNome" << true << 0 << "" << "" << 0 << names << QList<int>{0, 1, 2, 3} << -1;
    QTest::newRow("key shown in brackets")
        << "sCognomeRS&sNome&IDAnagrafica" << false << 0 << "" << "" << 0
        << QStringList{"Rossi Mario [1]", "Bianchi  [2]", "Verdi Anna [3]"} << QList<int>{1, 2, 3} << -1;
    // Leaving the second name out of the display text also leaves out its separator, so "Bianchi
    // [2]" has one space.
    QTest::newRow("no second field")
        << "sCognomeRS&&IDAnagrafica" << false << 0 << "" << "" << 0
        << QStringList{"Rossi [1]", "Bianchi [2]", "Verdi [3]"} << QList<int>{1, 2, 3} << -1;
    // Key 3 is expected at index 3 because the empty entry takes index 0; without that entry it
    // would be at 2.
    QTest::newRow("select key") << "sCognomeRS&sNome" << true << 3 << "" << "" << 0 << names
                                << QList<int>{0, 1, 2, 3} << 3;
    // An unknown key leaves nothing selected, not even the empty entry at index 0.
    QTest::newRow("unknown select key selects nothing")
        << "sCognomeRS&sNome" << true << 99 << "" << "" << 0 << names << QList<int>{0, 1, 2, 3} << -1;
    // The text is tried when the key finds nothing: "bia" matches "Bianchi " regardless of case,
    // at index 2.
    QTest::newRow("unknown select key falls back to the text")
        << "sCognomeRS&sNome" << true << 99 << "bia" << "" << 0 << names << QList<int>{0, 1, 2, 3} << 2;
    // People 1 and 3 have category 1, so key 2 is missing from the expected keys.
    QTest::newRow("filter on category")
        << "sCognomeRS" << true << 0 << "" << "IDCategoria" << 1 << QStringList{"", "Rossi", "Verdi"}
        << QList<int>{0, 1, 3} << -1;
    // A filter on a field the rows lack drops them all, but the empty entry is still added.
    QTest::newRow("filter on a missing field keeps nothing")
        << "sCognomeRS" << true << 0 << "" << "sNoSuchField" << 1 << QStringList{""} << QList<int>{0} << -1;
}

void tst_ListHelpers::fillCombo()
{
    QFETCH(QString, display);
    QFETCH(bool, addEmpty);
    QFETCH(int, selectKey);
    QFETCH(QString, selectText);
    QFETCH(QString, filterField);
    QFETCH(int, filterValue);
    QFETCH(QStringList, texts);
    QFETCH(QList<int>, keys);
    QFETCH(int, current);

    DataSource ds;
    QVERIFY(fnSetRecordSource(ds, QStringLiteral("SELECT * FROM [tblAnagrafiche]"), QStringLiteral("[IDAnagrafica]")));
    QComboBox combo;
    // Old entries in both widgets must be gone after the fill, which has to clear before it adds.
    combo.addItem(QStringLiteral("left over"), 77);
    QListWidget list;
    list.addItem(QStringLiteral("left over"));
    // Both widgets are filled from the same DataSource, so the second fill must again get all its
    // rows after the first has read them.
    for (QWidget *w : {static_cast<QWidget *>(&combo), static_cast<QWidget *>(&list)}) {
        // The two widget classes have different signals, hence the string-based form. The spy
        // starts after the old entries were added, so their signals don't count.
        QSignalSpy changed(w, w == &combo ? SIGNAL(currentIndexChanged(int)) : SIGNAL(currentRowChanged(int)));
        fnFillCombo(w, ds, QStringLiteral("IDAnagrafica"), display, selectKey, selectText, filterField,
                    filterField.isEmpty() ? QVariant() : QVariant(filterValue), addEmpty);
        // The fetched variable hides the function of the same name, so the global scope has to be
        // given.
        QCOMPARE(::texts(w), texts);
        QCOMPARE(itemData(w), keys);
        QCOMPARE(currentIndex(w), current);
        // The fill must stay silent even when it clears old entries and selects a new one, so
        // connected slots don't react to a half-filled list.
        QCOMPARE(changed.count(), 0);
    }
}

void tst_ListHelpers::fillComboLargeTable()
{
    Connection &c = m_fx->db();
    QVERIFY(c.execute(QStringLiteral("CREATE TABLE [tblGrande] ([IDGrande] LONG, [sNome] TEXT(50))")));
    QVERIFY(c.beginTransaction());
    for (int i = 1; i <= 8000; ++i)
        QVERIFY(c.execute(QStringLiteral("INSERT INTO [tblGrande] ([IDGrande], [sNome]) VALUES (?, ?)"),
                          {i, QStringLiteral("Nome %1").arg(i, 5, 10, QLatin1Char('0'))}));
    QVERIFY(c.commit());

    DataSource ds;
    QVERIFY(fnSetRecordSource(ds, QStringLiteral("SELECT * FROM [tblGrande]"), QStringLiteral("[IDGrande]")));
    QComboBox combo;
    QListWidget list;
    list.setSortingEnabled(true);
    combo.show();
    list.show();
    for (QWidget *w : {static_cast<QWidget *>(&combo), static_cast<QWidget *>(&list)}) {
        QElapsedTimer timer;
        timer.start();
        fnFillCombo(w, ds, QStringLiteral("IDGrande"), QStringLiteral("sNome&&IDGrande"), 7999);
        QCoreApplication::processEvents();
        const qint64 ms = timer.elapsed();
        qInfo() << w->metaObject()->className() << "8000 rows in" << ms << "ms";
        QVERIFY2(ms < 1500, qPrintable(QStringLiteral("%1 ms").arg(ms)));
        QCOMPARE(itemData(w).size(), 8001);
        QCOMPARE(fnSelectedItemData(w), 7999);
        QCOMPARE(fnTextOfItemData(w, 8000), QStringLiteral("Nome 08000 [8000]"));
    }
    // So long a list is sized by the length of its first entries, not by measuring all 8,001, and its
    // drop-down rows are of one height.
    QCOMPARE(combo.sizeAdjustPolicy(), QComboBox::AdjustToMinimumContentsLengthWithIcon);
    QCOMPARE(combo.minimumContentsLength(), int(QStringLiteral("Nome 00500 [500]").size())); // the longest of the first
    QVERIFY(qobject_cast<QListView *>(combo.view())->uniformItemSizes());
    QComboBox small;
    fnFillCombo(&small, ds, QStringLiteral("IDGrande"), QStringLiteral("sNome"), 0, QString(),
                QStringLiteral("IDGrande"), 3);
    QCOMPARE(small.sizeAdjustPolicy(), QComboBox::AdjustToContentsOnFirstShow);

    // fnFillCombo reads the record source again; fnFillComboFromRows fills from the rows as read.
    QVERIFY(c.execute(QStringLiteral("INSERT INTO [tblGrande] ([IDGrande], [sNome]) VALUES (8001, 'Nuovo')")));
    QComboBox asRead;
    fnFillComboFromRows(&asRead, ds, QStringLiteral("IDGrande"), QStringLiteral("sNome"));
    QCOMPARE(asRead.count(), 8001);
    fnFillCombo(&asRead, ds, QStringLiteral("IDGrande"), QStringLiteral("sNome"));
    QCOMPARE(asRead.count(), 8002);
    QCOMPARE(fnTextOfItemData(&asRead, 8001), QStringLiteral("Nuovo"));
}

void tst_ListHelpers::fillComboEmptyTable()
{
    DataSource ds;
    // The record source may be a bare table name as well as a SELECT statement.
    QVERIFY(fnSetRecordSource(ds, QStringLiteral("tblMacro")));
    QComboBox combo;
    fnFillCombo(&combo, ds, QStringLiteral("IDMacro"), QStringLiteral("sDescrizione"), 1, QStringLiteral("x"));
    QCOMPARE(::texts(&combo), QStringList{QString()});
    // The same 0 stands for no selection and for the empty entry, so callers can't tell the two
    // apart by this value.
    QCOMPARE(fnSelectedItemData(&combo), 0);
    fnFillCombo(&combo, ds, QStringLiteral("IDMacro"), QStringLiteral("sDescrizione"), 0, QString(), QString(),
                QVariant(), false);
    QCOMPARE(combo.count(), 0);
}

void tst_ListHelpers::fillComboTextKeys()
{
    // Rows keyed by a text (the municipalities by their cadastral code) carry the text as item data, and
    // the empty entry an empty text, not 0.
    Connection &db = m_fx->db();
    // Numbers above 9000 mark the rows of this test, so the query and the final delete can pick
    // out just these.
    QVERIFY(db.execute("INSERT INTO [tblComuni] ([IDComune], [sComune], [sCodiceCatastale]) VALUES (9001, 'Roma', 'H501'), "
                       "(9002, 'Milano', 'F205')"));
    DataSource ds;
    QVERIFY(fnSetRecordSource(ds, QStringLiteral("SELECT * FROM [tblComuni] WHERE [IDComune] > 9000")));
    QComboBox combo;
    fnFillCombo(&combo, ds, QStringLiteral("sCodiceCatastale"), QStringLiteral("sComune"));
    QCOMPARE(::texts(&combo), (QStringList{QString(), "Roma", "Milano"}));
    // The type is checked as well, because an unset value would also convert to an empty text.
    QCOMPARE(combo.itemData(0).typeId(), QMetaType::QString);
    QVERIFY(combo.itemData(0).toString().isEmpty());
    QCOMPARE(combo.itemData(2).toString(), QStringLiteral("F205"));
    // The fixture is shared, so the added rows are removed again.
    QVERIFY(db.execute("DELETE FROM [tblComuni] WHERE [IDComune] > 9000"));
}

// Covers hits, misses, duplicates and the wrong kind of widget. A miss gives -1 for an index, an
// empty string for a text and 0 for the selected data.
void tst_ListHelpers::itemDataLookups()
{
    QComboBox combo;
    combo.addItem(QString(), 0);
    combo.addItem(QStringLiteral("Rossi"), 12);
    // Has the same data as the entry before it: lookups must stop at the first match, index 1.
    combo.addItem(QStringLiteral("Rossi bis"), 12);
    QCOMPARE(fnIndexOfItemData(&combo, 12), 1);
    QCOMPARE(fnIndexOfItemData(&combo, 0), 0);
    QCOMPARE(fnIndexOfItemData(&combo, 5), -1);
    QCOMPARE(fnTextOfItemData(&combo, 12), QStringLiteral("Rossi"));
    QCOMPARE(fnTextOfItemData(&combo, 5), QString());
    combo.setCurrentIndex(-1);
    QCOMPARE(fnSelectedItemData(&combo), 0);
    combo.setCurrentIndex(2);
    // Reads the entry that is current, index 2, so duplicate data is no obstacle here.
    QCOMPARE(fnSelectedItemData(&combo), 12);

    QListWidget list;
    auto *item = new QListWidgetItem(QStringLiteral("Verdi"), &list);
    item->setData(ui::ItemDataRole, 7);
    QCOMPARE(fnIndexOfItemData(&list, 7), 0);
    // The item exists but no row is selected yet, so the lookup finds it while the selection still
    // gives 0.
    QCOMPARE(fnSelectedItemData(&list), 0);
    list.setCurrentRow(0);
    QCOMPARE(fnSelectedItemData(&list), 7);

    QLineEdit notAList;
    QCOMPARE(fnIndexOfItemData(&notAList, 7), -1);
    QCOMPARE(fnSelectText(&notAList, QStringLiteral("V")), -1);
    QCOMPARE(fnSelectedItemData(nullptr), 0);
}

// The row of a key is looked up in a hash beside the model: it must answer as a search of the model does
// (the combo's findData) whatever the data's type and however the items change.
void tst_ListHelpers::itemDataLookupsFollowChanges()
{
    QComboBox combo;
    const QList<QVariant> data{QVariant(), 0, QStringLiteral("12"), 12.0, 12, true, qlonglong(1) << 40, 7, 7.5};
    for (const QVariant &value : data)
        combo.addItem(value.toString(), value);
    const auto agrees = [&combo] {
        for (const int key : {0, 1, 7, 12, 99})
            if (fnIndexOfItemData(&combo, key) != combo.findData(key, ui::ItemDataRole, Qt::MatchExactly))
                return false;
        return true;
    };
    QVERIFY(agrees());
    QCOMPARE(fnIndexOfItemData(&combo, 12), 2); // the text "12" equals the number, as for the model
    combo.removeItem(2);
    QVERIFY(agrees());
    QCOMPARE(fnIndexOfItemData(&combo, 12), 2); // now 12.0
    combo.insertItem(0, QStringLiteral("first"), 7);
    QVERIFY(agrees());
    QCOMPARE(fnIndexOfItemData(&combo, 7), 0);
    combo.setItemData(0, 99, ui::ItemDataRole);
    QVERIFY(agrees());
    QCOMPARE(fnTextOfItemData(&combo, 99), QStringLiteral("first"));
    combo.clear();
    QCOMPARE(fnIndexOfItemData(&combo, 7), -1);
    combo.addItem(QStringLiteral("again"), 7);
    QCOMPARE(fnIndexOfItemData(&combo, 7), 0);

    // A list box compares the data converted to a number, the text " 12" included.
    QListWidget list;
    for (const QVariant &value : {QVariant(QStringLiteral(" 12")), QVariant(5)}) {
        auto *item = new QListWidgetItem(value.toString(), &list);
        item->setData(ui::ItemDataRole, value);
    }
    QCOMPARE(fnIndexOfItemData(&list, 12), 0);
    QCOMPARE(fnIndexOfItemData(&list, 5), 1);
    delete list.takeItem(0);
    QCOMPARE(fnIndexOfItemData(&list, 12), -1);
    QCOMPARE(fnIndexOfItemData(&list, 5), 0);
}

// A combo filled from rows holds them in a model of its own: the combo's own calls (insert, remove,
// rename, data of any role, clear) work on it as on the combo's item model, and the look-ups follow.
void tst_ListHelpers::filledComboTakesChanges()
{
    DataSource ds;
    QVERIFY(fnSetRecordSource(ds, QStringLiteral("SELECT * FROM [tblCategorie] ORDER BY [IDCategoria]")));
    QComboBox combo;
    fnFillComboFromRows(&combo, ds, QStringLiteral("IDCategoria"), QStringLiteral("sDescrizione"));
    QVERIFY(combo.count() > 2);
    const int rows = combo.count();
    const auto agrees = [&combo] {
        for (const int key : {0, 1, 2, 7, 99})
            if (fnIndexOfItemData(&combo, key) != combo.findData(key, ui::ItemDataRole, Qt::MatchExactly))
                return false;
        return true;
    };
    QVERIFY(agrees());
    QCOMPARE(fnIndexOfItemData(&combo, 1), 1);
    combo.insertItem(0, QStringLiteral("primo"), 99);
    QCOMPARE(combo.count(), rows + 1);
    QCOMPARE(combo.itemText(0), QStringLiteral("primo"));
    QCOMPARE(fnIndexOfItemData(&combo, 99), 0);
    QVERIFY(agrees());
    combo.setItemText(0, QStringLiteral("rinominato"));
    combo.setItemData(0, QColor(Qt::red), Qt::ForegroundRole);
    QCOMPARE(fnTextOfItemData(&combo, 99), QStringLiteral("rinominato"));
    QCOMPARE(combo.itemData(0, Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    QVERIFY(!combo.itemData(1, Qt::ForegroundRole).isValid());
    combo.removeItem(0);
    QCOMPARE(fnIndexOfItemData(&combo, 99), -1);
    QVERIFY(!combo.itemData(0, Qt::ForegroundRole).isValid());
    combo.setCurrentIndex(2);
    QCOMPARE(fnSelectedItemData(&combo), combo.itemData(2, ui::ItemDataRole).toInt());
    QCOMPARE(fnSelectText(&combo, combo.itemText(1).left(3)), combo.findText(combo.itemText(1).left(3), Qt::MatchStartsWith));
    combo.clear();
    QCOMPARE(combo.count(), 0);
    combo.addItem(QStringLiteral("di nuovo"), 7);
    QCOMPARE(fnIndexOfItemData(&combo, 7), 0);
    // Filled again: the rows as read, the added entry gone.
    fnFillComboFromRows(&combo, ds, QStringLiteral("IDCategoria"), QStringLiteral("sDescrizione"));
    QCOMPARE(combo.count(), rows);
    QCOMPARE(fnIndexOfItemData(&combo, 7), combo.findData(7, ui::ItemDataRole, Qt::MatchExactly));
}

void tst_ListHelpers::listColumnsSource_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("expected");
    QTest::newRow("table") << "tblTitoli" << "sDescrizione" << "" << "SELECT [IDTitolo], [sDescrizione] FROM [tblTitoli]";
    QTest::newRow("bracketed table") << "[tblTitoli]" << "sDescrizione&&IDTitolo" << ""
                                     << "SELECT [IDTitolo], [sDescrizione] FROM [tblTitoli]";
    QTest::newRow("select all") << "select *  FROM [tblTitoli] WHERE [IDTitolo] > 1 ORDER BY [sDescrizione]"
                                << "sDescrizione&sNote" << "sNote"
                                << "SELECT [IDTitolo], [sDescrizione], [sNote] FROM [tblTitoli] WHERE "
                                   "[IDTitolo] > 1 ORDER BY [sDescrizione]";
    QTest::newRow("own columns") << "SELECT [IDTitolo], [sDescrizione] FROM [tblTitoli]" << "sDescrizione" << ""
                                 << "SELECT [IDTitolo], [sDescrizione] FROM [tblTitoli]";
    QTest::newRow("not a plain field") << "SELECT * FROM [tblTitoli]" << "sDescrizione] FROM x; --" << ""
                                       << "SELECT * FROM [tblTitoli]";
}

void tst_ListHelpers::listColumnsSource()
{
    QFETCH(QString, source);
    QFETCH(QString, display);
    QFETCH(QString, filter);
    QFETCH(QString, expected);
    const QString sql = fnListColumnsSource(source, QStringLiteral("IDTitolo"), display, filter);
    QCOMPARE(sql, expected);
    if (filter.isEmpty()) { // and it reads the same entries
        DataSource all, narrow;
        QVERIFY(fnSetRecordSource(all, source.contains(QLatin1Char(' ')) ? source : QStringLiteral("SELECT * FROM ") + source));
        QVERIFY(fnSetRecordSource(narrow, sql));
        QComboBox a, b;
        fnFillComboFromRows(&a, all, QStringLiteral("IDTitolo"), display.contains(QLatin1Char(']')) ? QStringLiteral("sDescrizione") : display);
        fnFillComboFromRows(&b, narrow, QStringLiteral("IDTitolo"), display.contains(QLatin1Char(']')) ? QStringLiteral("sDescrizione") : display);
        QCOMPARE(::texts(&b), ::texts(&a));
        QCOMPARE(itemData(&b), itemData(&a));
    }
}

// Partial text is matched without regard to case and the first hit wins: "ROS" gives "Rossi" at 2,
// not "rossini" at 3.
void tst_ListHelpers::selectText()
{
    QComboBox combo;
    combo.addItems({QString(), QStringLiteral("Bianchi"), QStringLiteral("Rossi"), QStringLiteral("rossini")});
    combo.setCurrentIndex(1);
    QCOMPARE(fnSelectText(&combo, QStringLiteral("ROS")), 2);
    QCOMPARE(combo.currentIndex(), 2);
    QCOMPARE(fnSelectText(&combo, QStringLiteral("Verdi")), -1);
    // A failed search keeps the previous selection instead of clearing it.
    QCOMPARE(combo.currentIndex(), 2);

    QListWidget list;
    list.addItems({QStringLiteral("Bianchi"), QStringLiteral("Rossi")});
    QCOMPARE(fnSelectText(&list, QStringLiteral("ro")), 1);
    QCOMPARE(list.currentRow(), 1);
}

void tst_ListHelpers::fillLetters()
{
    QComboBox combo;
    combo.addItem(QStringLiteral("old"));
    fnFillLetters(&combo);
    // The empty entry plus 26 letters; the old entry is gone.
    QCOMPARE(combo.count(), 27);
    QCOMPARE(combo.itemText(0), QString());
    QCOMPARE(fnTextOfItemData(&combo, 1), QStringLiteral("A"));
    QCOMPARE(fnTextOfItemData(&combo, 26), QStringLiteral("Z"));
    fnFillLetters(&combo, true);
    // Ten digits follow the letters. Their data runs on from 27, so digit 0 has 27 and digit 9 has
    // 36.
    QCOMPARE(combo.count(), 37);
    QCOMPARE(fnTextOfItemData(&combo, 27), QStringLiteral("0"));
    QCOMPARE(fnTextOfItemData(&combo, 36), QStringLiteral("9"));
}

void tst_ListHelpers::checkMatching()
{
    QComboBox chosen;
    chosen.addItem(QStringLiteral("Verdi"), 3);
    chosen.addItem(QStringLiteral("Rossi"), 1);
    // Has no counterpart in the other two lists and must simply be skipped.
    chosen.addItem(QStringLiteral("gone"), 42);

    QListWidget checkable;
    QListWidget selectable;
    // Several items have to stay selected together; in single selection the second would deselect
    // the first.
    selectable.setSelectionMode(QAbstractItemView::MultiSelection);
    // The double 3 shows that an entry marks only the first item with its key, so the fourth item
    // stays unmarked.
    for (int key : {1, 2, 3, 3}) {
        auto *a = new QListWidgetItem(QString::number(key), &checkable);
        a->setData(ui::ItemDataRole, key);
        a->setFlags(a->flags() | Qt::ItemIsUserCheckable);
        // Giving these items a check state sets them apart: they are to be checked, while the
        // items of the other list have none and are to be selected.
        a->setCheckState(Qt::Unchecked);
        auto *b = new QListWidgetItem(QString::number(key), &selectable);
        b->setData(ui::ItemDataRole, key);
    }
    fnCheckMatching(&chosen, &checkable);
    fnCheckMatching(&chosen, &selectable);
    const QList<Qt::CheckState> states{Qt::Checked, Qt::Unchecked, Qt::Checked, Qt::Unchecked};
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(checkable.item(i)->checkState(), states[i]);
        QCOMPARE(selectable.item(i)->isSelected(), states[i] == Qt::Checked);
    }
}

void tst_ListHelpers::treeKeys()
{
    // Catches messages for the whole test; the count of 0 at the end shows that valid arguments
    // raise none.
    ui::testing::ScriptedMessageService boxes;
    QTreeWidget tree;
    const QString first = fnTreeKey(&tree, QStringLiteral("ANA"), QStringLiteral("00"), 12, 0);
    // prefix, level "00", the first number in eight digits, the second in eight, the counter in four
    QCOMPARE(first, QStringLiteral("ANA" "00" "00000012" "00000000" "0001"));
    // 3 + 2 + 8 + 8 + 4 characters, 25 in all.
    QCOMPARE(first.size(), ui::ItemKeyLength);
    QTreeWidgetItem *person = keyedItem(&tree, nullptr, first);
    // The first key is now in the tree, so the same arguments get the next counter, 0002. A key
    // has to be attached to an item before the next one is asked for.
    QCOMPARE(fnTreeKey(&tree, QStringLiteral("ANA"), QStringLiteral("00"), 12, 0),
             QStringLiteral("ANA" "00" "00000012" "00000000" "0002"));

    // A child's key counts too: the tree looks at every node.
    const QString childKey = fnTreeKey(&tree, QStringLiteral("AGE"), QStringLiteral("01"), 12, 345);
    QCOMPARE(childKey, QStringLiteral("AGE0100000012000003450001"));
    QTreeWidgetItem *child = keyedItem(&tree, person, childKey);
    QCOMPARE(fnTreeKey(&tree, QStringLiteral("AGE"), QStringLiteral("01"), 12, 345).right(4), QStringLiteral("0002"));
    QCOMPARE(fnFindItemByKey(&tree, childKey), child);
    QVERIFY(fnIsTopNode(person));
    QVERIFY(!fnIsTopNode(child));
    QCOMPARE(boxes.count(), 0);
}

void tst_ListHelpers::listKeyCountsTopLevelOnly()
{
    QTreeWidget list;
    // Parent and child differ only in the counter, so the two functions must give different
    // answers for the same arguments.
    QTreeWidgetItem *row = keyedItem(&list, nullptr, QStringLiteral("RIG" "10" "00000005" "00000000" "0001"));
    keyedItem(&list, row, QStringLiteral("RIG" "10" "00000005" "00000000" "0002"));
    // Looks at top-level rows alone and offers 0002 although the child already has it; the tree
    // version counts both and offers 0003. Keys made this way are unique among the top-level rows
    // only.
    QCOMPARE(fnListKey(&list, QStringLiteral("RIG"), QStringLiteral("10"), 5, 0).right(4), QStringLiteral("0002"));
    QCOMPARE(fnTreeKey(&list, QStringLiteral("RIG"), QStringLiteral("10"), 5, 0).right(4), QStringLiteral("0003"));
}

// The keys in use are kept beside the view: every way a view's items change must reach them.
void tst_ListHelpers::keysFollowTheView()
{
    ui::testing::ScriptedMessageService boxes;
    QTreeWidget tree;
    const auto next = [&tree](bool wholeTree) {
        return (wholeTree ? fnTreeKey : fnListKey)(&tree, QStringLiteral("ITM"), QStringLiteral("01"), 3, 3).right(4);
    };
    QTreeWidgetItem *a = keyedItem(&tree, nullptr, fnListKey(&tree, QStringLiteral("ITM"), QStringLiteral("01"), 3, 3));
    QTreeWidgetItem *b = keyedItem(&tree, nullptr, fnListKey(&tree, QStringLiteral("ITM"), QStringLiteral("01"), 3, 3));
    QCOMPARE(fnItemKey(b).right(4), QStringLiteral("0002"));
    QCOMPARE(next(false), QStringLiteral("0003"));

    delete a; // a deleted item frees its key
    QCOMPARE(next(false), QStringLiteral("0001"));
    QCOMPARE(fnFindItemByKey(&tree, fnItemKey(b)), b);

    // An item keyed before it joins the view, with a child: the child counts for the tree only.
    auto *c = new QTreeWidgetItem;
    fnSetItemKey(c, QStringLiteral("ITM0100000003000000030001"));
    auto *child = new QTreeWidgetItem(c);
    fnSetItemKey(child, QStringLiteral("ITM0100000003000000030003"));
    tree.addTopLevelItem(c);
    QCOMPARE(next(false), QStringLiteral("0003"));
    QCOMPARE(next(true), QStringLiteral("0004"));
    QCOMPARE(fnFindItemByKey(&tree, fnItemKey(child)), child);

    // A key changed in place; an item taken out and put back; the view sorted.
    fnSetItemKey(b, QStringLiteral("ITM0100000003000000030009"));
    QCOMPARE(next(false), QStringLiteral("0002"));
    QCOMPARE(fnFindItemByKey(&tree, QStringLiteral("ITM0100000003000000030002")), nullptr);
    QCOMPARE(fnFindItemByKey(&tree, fnItemKey(b)), b);
    QTreeWidgetItem *taken = tree.takeTopLevelItem(tree.indexOfTopLevelItem(c));
    QCOMPARE(next(true), QStringLiteral("0001"));
    QCOMPARE(fnFindItemByKey(&tree, fnItemKey(child)), nullptr);
    tree.insertTopLevelItem(0, taken);
    QCOMPARE(next(true), QStringLiteral("0002"));
    tree.sortItems(0, Qt::DescendingOrder);
    QCOMPARE(fnFindItemByKey(&tree, fnItemKey(child)), child);

    // Two nodes with one key: the first in tree order is found.
    QTreeWidgetItem *twin = keyedItem(&tree, nullptr, fnItemKey(child));
    QCOMPARE(fnFindItemByKey(&tree, fnItemKey(child)), child);
    delete child;
    QCOMPARE(fnFindItemByKey(&tree, fnItemKey(twin)), twin);

    const QString keyOfB = fnItemKey(b);
    tree.clear();
    QCOMPARE(next(true), QStringLiteral("0001"));
    QCOMPARE(fnFindItemByKey(&tree, keyOfB), nullptr);
    QCOMPARE(boxes.count(), 0);
}

// Rows handed to the view at once (as the long lists are filled) are found by key and count as used.
void tst_ListHelpers::keysOfRowsAddedAtOnce()
{
    QTreeWidget tree;
    QCOMPARE(fnListKey(&tree, QStringLiteral("ITM"), QStringLiteral("01"), 1, 1).right(4), QStringLiteral("0001"));
    QList<QTreeWidgetItem *> items;
    for (int i = 1; i <= 500; ++i) {
        auto *item = new QTreeWidgetItem;
        fnSetItemKey(item, fnListKey(&tree, QStringLiteral("ITM"), QStringLiteral("01"), i, i));
        auto *child = new QTreeWidgetItem(item);
        fnSetItemKey(child, fnTreeKey(&tree, QStringLiteral("AGE"), QStringLiteral("01"), i));
        items << item;
    }
    tree.addTopLevelItems(items);
    QCOMPARE(fnFindItemByKey(&tree, QStringLiteral("ITM0100000250000002500001")), items[249]);
    QCOMPARE(fnFindItemByKey(&tree, QStringLiteral("AGE0100000250000000000001")), items[249]->child(0));
    QCOMPARE(fnListKey(&tree, QStringLiteral("ITM"), QStringLiteral("01"), 250, 250).right(4), QStringLiteral("0002"));
    QCOMPARE(fnTreeKey(&tree, QStringLiteral("AGE"), QStringLiteral("01"), 250).right(4), QStringLiteral("0002"));
    QCOMPARE(fnListKey(&tree, QStringLiteral("AGE"), QStringLiteral("01"), 250).right(4), QStringLiteral("0001"));
    delete items[249];
    QCOMPARE(fnFindItemByKey(&tree, QStringLiteral("ITM0100000250000002500001")), nullptr);
}

void tst_ListHelpers::keyRoundTrip_data()
{
    QTest::addColumn<qint64>("first");
    QTest::addColumn<qint64>("second");
    QTest::newRow("zeros") << qint64(0) << qint64(0);
    QTest::newRow("key only") << qint64(12) << qint64(0);
    QTest::newRow("both") << qint64(4711) << qint64(815);
    // The largest number that fits in the eight digits reserved for it.
    QTest::newRow("largest") << qint64(99999999) << qint64(99999999);
}

void tst_ListHelpers::keyRoundTrip()
{
    QFETCH(qint64, first);
    QFETCH(qint64, second);
    QTreeWidget list;
    const QString key = fnListKey(&list, QStringLiteral("DOC"), QStringLiteral("03"), first, second);
    QCOMPARE(key.size(), 25);
    QCOMPARE(qint64(fnKeyId(key)), first);
    // The flag picks the second number of the key; without it the first is returned.
    QCOMPARE(qint64(fnKeyId(key, true)), second);
    // Works from the key text alone: the level "03" is not that of a top node.
    QVERIFY(!fnIsTopNode(key));
}

// The prefix needs three characters, the level two, and a number must not be negative; breaking
// one of these gives title "[ 5 ]". A number too long for its eight digits has a title of its own.
void tst_ListHelpers::badKeyArguments_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("level");
    QTest::addColumn<qint64>("first");
    QTest::addColumn<QString>("title");
    QTest::newRow("short prefix") << "AN" << "00" << qint64(1) << "[ 5 ]";
    QTest::newRow("long level") << "ANA" << "000" << qint64(1) << "[ 5 ]";
    QTest::newRow("negative number") << "ANA" << "00" << qint64(-1) << "[ 5 ]";
    // One more than the largest valid number, 99999999.
    QTest::newRow("nine digits") << "ANA" << "00" << qint64(100000000) << "[ 6 ]";
}

void tst_ListHelpers::badKeyArguments()
{
    QFETCH(QString, prefix);
    QFETCH(QString, level);
    QFETCH(qint64, first);
    QFETCH(QString, title);
    ui::testing::ScriptedMessageService boxes;
    QTreeWidget tree;
    // Bad arguments give an empty key and one critical message, so callers have to check for the
    // empty string.
    QCOMPARE(fnTreeKey(&tree, prefix, level, first, 0), QString());
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().title, title);
    QCOMPARE(boxes.last().icon, ui::MessageIcon::Critical);
    // Text that is no key reads as 0, the same value a valid key with a zero number gives.
    QCOMPARE(fnKeyId(QStringLiteral("not a key")), 0);
    QCOMPARE(fnKeyId(QString(), true), 0);
}

void tst_ListHelpers::hasSelection()
{
    QTreeWidget tree;
    QVERIFY(!fnListHasSelection(&tree));
    QTreeWidgetItem *item = keyedItem(&tree, nullptr, QStringLiteral("ANA" "00" "00000001" "00000000" "0001"));
    // An item alone is not enough; it has to be selected.
    QVERIFY(!fnTreeHasSelection(&tree));
    item->setSelected(true);
    QVERIFY(fnListHasSelection(&tree));
    QVERIFY(fnTreeHasSelection(&tree));
    QVERIFY(!fnListHasSelection(nullptr));
}

void tst_ListHelpers::columnSum_data()
{
    QTest::addColumn<QStringList>("column1"); // e.g. quantities
    QTest::addColumn<QStringList>("column2"); // e.g. prices
    QTest::addColumn<int>("second");
    QTest::addColumn<QString>("op");
    QTest::addColumn<double>("sum");

    // The second and third cells count as 0, which leaves 2 + 1.5 = 3.5 for this column.
    const QStringList qty{"2", "", "abc", "1,5"};
    const QStringList price{"10,50", "99", "7", "1.000,25"};
    // A second column of -1 means the first is summed alone: 10.5 + 99 + 7 + 1000.25 = 1116.75.
    QTest::newRow("plain column with Italian decimals") << price << qty << -1 << "" << 1116.75;
    QTest::newRow("empty and non-numeric cells count 0") << qty << price << -1 << "" << 3.5;
    // The operator is applied row by row before adding: 2 × 10.5 + 0 × 99 + 0 × 7 + 1.5 × 1000.25
    // = 21 + 1500.375.
    QTest::newRow("quantity times price") << qty << price << 2 << "*" << 1521.375;
    QTest::newRow("plus") << qty << price << 2 << "+" << 1120.25;
    QTest::newRow("minus") << price << qty << 2 << "-" << 1113.25;
    // 10.5 / 2 + 99 / 3 + 7 / 7 + 1000.25 / 0.25 = 5.25 + 33 + 1 + 4001. This row has its own
    // divisors, since the quantities contain cells that count as 0.
    QTest::newRow("divide") << price << QStringList{"2", "3", "7", "0,25"} << 2 << "/" << 4040.25;
    QTest::newRow("unknown operator adds nothing") << qty << price << 2 << "%" << 0.0;
    QTest::newRow("no rows") << QStringList{} << QStringList{} << 2 << "*" << 0.0;
}

void tst_ListHelpers::columnSum()
{
    QFETCH(QStringList, column1);
    QFETCH(QStringList, column2);
    QFETCH(int, second);
    QFETCH(QString, op);
    QFETCH(double, sum);
    QTreeWidget list;
    list.setColumnCount(3);
    // Column 0 holds a label, so the numbers sit in columns 1 and 2, the indexes passed to the
    // sum.
    for (int i = 0; i < column1.size(); ++i)
        new QTreeWidgetItem(&list, {QStringLiteral("row %1").arg(i), column1[i], column2[i]});
    QCOMPARE(fnColumnSum(&list, 1, second, op), sum);
}

void tst_ListHelpers::columnSumDivisionByZero()
{
    ui::testing::ScriptedMessageService boxes;
    QTreeWidget list;
    list.setColumnCount(3);
    new QTreeWidgetItem(&list, {QString(), QStringLiteral("10"), QStringLiteral("2")});
    // The empty divisor counts as 0 and triggers the error.
    new QTreeWidgetItem(&list, {QString(), QStringLiteral("5"), QString()});
    // The first row alone would give 10 / 2 = 5, but a division by zero discards the partial sum
    // and returns 0 after a single message.
    QCOMPARE(fnColumnSum(&list, 1, 2, QStringLiteral("/")), 0.0);
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().title, QStringLiteral("[ 11 ]"));
}

QTEST_MAIN(tst_ListHelpers)
#include "tst_listhelpers.moc"
