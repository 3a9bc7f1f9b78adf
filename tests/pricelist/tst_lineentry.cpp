#include "PriceListArchive.h"

#include "pricelist/ItemLookup.h"
#include "pricelist/LineEntry.h"

using namespace pricelisttest;
using pricelist::ItemLookup;
using pricelist::LineEntry;

// Needed for Scope to be a column of a QTest table; the macro has to stand outside any namespace.
Q_DECLARE_METATYPE(ItemLookup::Scope)

// The line dialog without its widgets: an item found by key, internal code or barcode, the total, the
// checks on OK, and the line handed back.
class TestLineEntry : public QObject
{
    Q_OBJECT

    std::unique_ptr<ArchiveFixture> m_fx;

    // The switch has no default, so a compiler can warn when a link state is added and not named
    // here.
    static QString linkName(LineEntry::Link link)
    {
        switch (link) {
        case LineEntry::Link::Unchosen:
            return QStringLiteral("unchosen");
        case LineEntry::Link::Item:
            return QStringLiteral("item");
        case LineEntry::Link::Missing:
            return QStringLiteral("missing");
        case LineEntry::Link::Free:
            return QStringLiteral("free");
        }
        return {};
    }
    static QString fieldName(LineEntry::Field field)
    {
        // Indexed by the value of the enum without a range check: the names must stay in the order
        // of LineEntry::Field and grow with it.
        static const char *names[] = {"code", "internal", "barcode", "description", "price", "quantity"};
        return QString::fromLatin1(names[int(field)]);
    }
    // What the dialog shows: link, key, code, internal code, barcode, description, price, quantity, total.
    static QString shown(const LineEntry &e)
    {
        // Nine cells, with empty ones kept. An untouched new line reads "unchosen|0||||||1|0": key
        // 0, five empty texts, quantity 1, total 0.
        return QStringList{linkName(e.link()), QString::number(e.itemKey()), e.codeText(), e.internalCode(), e.barcode(),
                           e.description(), e.priceText(), e.quantityText(), e.totalText()}
            .join(QLatin1Char('|'));
    }
    // Presses OK and puts the result in one text. confirm() may first look up a code that was
    // typed and not left, so it can change the entry: take shown() before this when the state
    // prior to OK matters.
    static QString outcome(LineEntry &e)
    {
        LineEntry::Refusal why;
        const auto line = e.confirm(&why);
        if (!line)
            return QStringLiteral("refused %1 %2").arg(why.messageKey, fieldName(why.field));
        // Numbers are written with a decimal point and at most six significant digits, unlike the
        // comma of the screen texts. The arguments are filled in one after another, so a
        // description containing something like "%3" would be replaced too; the test items have
        // none.
        return QStringLiteral("ok %1 %2 %3 %4 %5 u%6 v%7").arg(line->itemKey).arg(line->description).arg(line->price).arg(line->quantity).arg(line->total)
            .arg(line->unitKey).arg(line->vatKey);
    }
    // Runs the steps a user takes: "code:1", "internal:AB", "barcode:80", "leave:code|internal|barcode",
    // "description:..", "price:..", "quantity:..", "choose:4", "unlink".
    static void run(LineEntry &e, const QStringList &steps)
    {
        // An unknown step fails the test through QFAIL, which returns from this function only; the
        // caller still goes on to its comparisons.
        for (const QString &step : steps) {
            // The text is cut at the first colon and later colons stay in the argument.
            // "internal:" gives an empty argument, which stands for a field emptied by the user.
            // The "leave:" steps match no verb and are compared whole further down.
            const QString verb = step.section(QLatin1Char(':'), 0, 0);
            const QString arg = step.section(QLatin1Char(':'), 1);
            if (verb == QLatin1String("code"))
                e.setCodeText(arg);
            else if (verb == QLatin1String("internal"))
                e.setInternalCodeText(arg);
            else if (verb == QLatin1String("barcode"))
                e.setBarcodeText(arg);
            else if (verb == QLatin1String("description"))
                e.setDescription(arg);
            else if (verb == QLatin1String("price"))
                e.setPriceText(arg);
            else if (verb == QLatin1String("quantity"))
                e.setQuantityText(arg);
            else if (verb == QLatin1String("choose"))
                e.chooseItem(arg.toInt());
            else if (verb == QLatin1String("unlink"))
                e.unlink();
            else if (step == QLatin1String("leave:code"))
                e.leaveCode();
            else if (step == QLatin1String("leave:internal"))
                e.leaveInternalCode();
            else if (step == QLatin1String("leave:barcode"))
                e.leaveBarcode();
            else
                QFAIL(qPrintable(step));
        }
    }

private slots:
    // Runs once before the tests. They share the archive and insert nothing more, so their order
    // does not matter. A failure here keeps QTest from running them.
    void initTestCase()
    {
        m_fx = std::make_unique<ArchiveFixture>();
        QVERIFY(m_fx->ok());
        Connection &c = m_fx->db();
        // key, internal code, barcode, class, description, price, stocks, minimum, VAT, unit
        const QList<Item> items{
            {1, "AB1", "8001234500001", 2, "Garze", 12.5, 5, 0, 0, 0, 2, 3},
            {2, "AB", "800123450000", 2, "Cotone", 3, 0, 0, 0, 0, 1, 1},
            {3, "ABC", "", 1, "Visita", 50, 0, 0, 0, 0, 4, 2},
            {4, "XY", "9000", 2, "Guanti", 0.1, 0, 0, 0, 0, 1, 1},
            {5, "Z11", "", 2, "Frese", 7, 0, 0, 0, 0, 1, 1},
            {6, "Z?1", "", 2, "Punte", 9, 0, 0, 0, 0, 1, 1},
            {7, "O'R", "", 2, "Otturazione", 80, 0, 0, 0, 0, 1, 1},
        };
        for (const Item &item : items)
            QVERIFY(insertItem(c, item));
    }
    void cleanupTestCase() { m_fx.reset(); }

    void lookups_data()
    {
        QTest::addColumn<ItemLookup::Scope>("scope");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        // Keys start at 1 in the test items, which leaves 0 free to mean that nothing was found.
        QTest::addColumn<int>("found"); // 0: nothing
        const auto all = ItemLookup::Scope::AllItems;
        const auto stocked = ItemLookup::Scope::StockedItems;
        QTest::newRow("key") << all << "key" << "4" << 4;
        QTest::newRow("key 0") << all << "key" << "0" << 0;
        QTest::newRow("unknown key") << all << "key" << "99" << 0;
        // "AB" also begins AB1, which has the lower key 1; the exact code must win.
        QTest::newRow("internal code exactly, before longer codes") << all << "internal" << "AB" << 2;
        // AB, AB1 and ABC all match. The answer 2 shows that the order is by code: by key it would
        // be item 1.
        QTest::newRow("internal code prefix: the first code") << all << "internal" << "A" << 2;
        QTest::newRow("internal code without letter case") << all << "internal" << "ab1" << 1;
        // Taken as a wildcard, "Z?" would also match Z11, item 5, which comes before "Z?1".
        QTest::newRow("pattern characters match themselves") << all << "internal" << "Z?" << 6;
        // The apostrophe would end a text literal if it were pasted into the SQL as typed.
        QTest::newRow("an apostrophe") << all << "internal" << "O'" << 7;
        QTest::newRow("no such internal code") << all << "internal" << "QQ" << 0;
        QTest::newRow("empty text") << all << "internal" << "  " << 0;
        QTest::newRow("barcode") << all << "barcode" << "8001234500001" << 1;
        // These twelve digits are the start of item 1's thirteen, so a search by prefix alone
        // could return the wrong item.
        QTest::newRow("barcode that begins another item's") << all << "barcode" << "800123450000" << 2;
        QTest::newRow("barcode prefix") << all << "barcode" << "9" << 4;
        // Item 3 is the one row of class 1, the others being of class 2. Its key and its exact
        // code exist, so the scope alone must keep it out.
        QTest::newRow("stocked: a treatment by key") << stocked << "key" << "3" << 0;
        QTest::newRow("stocked: a treatment by code") << stocked << "internal" << "ABC" << 0;
        QTest::newRow("stocked: a material") << stocked << "internal" << "AB1" << 1;
    }
    void lookups()
    {
        QFETCH(ItemLookup::Scope, scope);
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(int, found);
        const ItemLookup lookup(m_fx->db(), scope);
        const auto item = field == QLatin1String("key") ? lookup.byKey(text.toInt())
                          : field == QLatin1String("internal") ? lookup.byInternalCode(text)
                                                               : lookup.byBarcode(text);
        // A look-up without a result gives an empty value, which is compared as 0.
        QCOMPARE(item ? item->key : 0, found);
    }

    void newLine_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("shown");   // after the steps
        QTest::addColumn<QString>("outcome"); // of OK
        QTest::newRow("key fills the item, total price x quantity")
            << QStringList{"code:1", "leave:code", "quantity:3"} << "item|1|1|AB1|8001234500001|Garze|12,5|3|37,5"
            << "ok 1 Garze 12.5 3 37.5 u3 v2";
        QTest::newRow("internal-code prefix") << QStringList{"internal:AB", "leave:internal"} << "item|2|2|AB|800123450000|Cotone|3|1|3"
                                              << "ok 2 Cotone 3 1 3 u1 v1";
        QTest::newRow("barcode and Enter, never left")
            << QStringList{"barcode:8001234500001"} << "unchosen|0|||8001234500001|||1|0" << "ok 1 Garze 12.5 1 12.5 u3 v2";
        QTest::newRow("a field left unchanged looks nothing up")
            << QStringList{"leave:code", "leave:internal", "leave:barcode"} << "unchosen|0||||||1|0" << "refused Campo Omesso description";
        QTest::newRow("an internal code emptied keeps the item")
            << QStringList{"code:1", "leave:code", "internal:", "leave:internal"} << "item|1|1||8001234500001|Garze|12,5|1|12,5"
            << "ok 1 Garze 12.5 1 12.5 u3 v2";
        QTest::newRow("a code that matches nothing after an item: refused")
            << QStringList{"code:1", "leave:code", "code:99", "leave:code"} << "missing|1||||||1|0" << "refused Campo Omesso description";
        QTest::newRow("... until Slega makes it a free line")
            << QStringList{"code:1", "leave:code", "code:99", "leave:code", "unlink", "description:Riparazione", "price:20"}
            << "free|0|0|||Riparazione|20|1|20" << "ok 0 Riparazione 20 1 20 u0 v0";
        QTest::newRow("... or another look-up finds an item")
            << QStringList{"code:1", "leave:code", "internal:QQ", "leave:internal", "barcode:9000", "leave:barcode"}
            << "item|4|4|XY|9000|Guanti|0,1|1|0,1" << "ok 4 Guanti 0.1 1 0.1 u1 v1";
        QTest::newRow("Slega keeps the item's price and description") << QStringList{"code:1", "leave:code", "unlink"}
                                                                      << "free|0|0|||Garze|12,5|1|12,5" << "ok 0 Garze 12.5 1 12.5 u3 v2";
        QTest::newRow("no look-up, a description typed: a free line")
            << QStringList{"description:  Consulenza  ", "price:30", "quantity:2"} << "unchosen|0||||  Consulenza  |30|2|60"
            << "ok 0 Consulenza 30 2 60 u0 v0";
        QTest::newRow("a row of the list chosen after Slega") << QStringList{"unlink", "choose:5"} << "item|5|5|Z11||Frese|7|1|7"
                                                              << "ok 5 Frese 7 1 7 u1 v1";
        QTest::newRow("nothing typed") << QStringList{} << "unchosen|0||||||1|0" << "refused Campo Omesso description";
        QTest::newRow("quantity 0") << QStringList{"code:1", "leave:code", "quantity:0"} << "item|1|1|AB1|8001234500001|Garze|12,5|0|0"
                                    << "refused Formato Dati quantity";
        QTest::newRow("empty quantity") << QStringList{"code:1", "leave:code", "quantity: "} << "item|1|1|AB1|8001234500001|Garze|12,5| |0"
                                        << "refused Campo Omesso quantity";
        QTest::newRow("quantity not a number") << QStringList{"description:x", "quantity:2a"} << "unchosen|0||||x||2a|0"
                                               << "refused Formato Dati quantity";
        QTest::newRow("a price above 9.999.999,99") << QStringList{"description:x", "price:10000000"}
                                                    << "unchosen|0||||x|10000000|1|10000000" << "refused Formato Dati price";
        QTest::newRow("a price of seven figures") << QStringList{"description:x", "price:1.250.000,50"}
                                                  << "unchosen|0||||x|1.250.000,50|1|1250000,5" << "ok 0 x 1.25e+06 1 1.25e+06 u0 v0";
        QTest::newRow("price not a number") << QStringList{"description:x", "price:12a"} << "unchosen|0||||x|12a|1|0"
                                            << "refused Formato Dati price";
        QTest::newRow("empty price, quantity 2: total 0") << QStringList{"description:x", "quantity:2"} << "unchosen|0||||x||2|0"
                                                          << "ok 0 x 0 2 0 u0 v0";
        QTest::newRow("a price of six characters") << QStringList{"description:x", "price:9999,5", "quantity:3"}
                                                   << "unchosen|0||||x|9999,5|3|29998,5" << "ok 0 x 9999.5 3 29998.5 u0 v0";
        QTest::newRow("the total without the binary remainder") << QStringList{"code:4", "leave:code", "quantity:3"}
                                                                << "item|4|4|XY|9000|Guanti|0,1|3|0,3" << "ok 4 Guanti 0.1 3 0.3 u1 v1";
    }
    void newLine()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, shown);
        QFETCH(QString, outcome);
        const ItemLookup lookup(m_fx->db());
        LineEntry e(lookup);
        e.start({});
        run(e, steps);
        QCOMPARE(this->shown(e), shown);
        QCOMPARE(this->outcome(e), outcome);
    }

    // A line travels as eleven cells: as values, or as the texts an owner's list shows.
    void lineCells()
    {
        // The order of the cells is not that of shown(): key, internal code, description, price,
        // quantity, total, barcode, unit, VAT, then "sterili" and the row key.
        const LineValues line{1, "AB1", "Garze", 12.5, 3, 37.5, "8001234500001", 3, 2, "sterili", "ITM01|1|0"};
        QCOMPARE(line.cells().size(), LineValues::CellCount);
        QCOMPARE(LineValues::fromCells(line.cells()), line);
        // The list's texts carry a decimal comma; "12,5" must be read back as the same 12.5 that
        // the values hold.
        const QVariantList texts{"1", "AB1", "Garze", "12,5", "3", "37,5", "8001234500001", "3", "2", "sterili", "ITM01|1|0"};
        QCOMPARE(LineValues::fromCells(texts), line);
        // A list shorter than eleven cells is accepted. A null text gives key 0, and the row key,
        // whose cell is absent, stays empty.
        const LineValues empty = LineValues::fromCells({QString(), "", "Sconto"});
        QCOMPARE(empty.itemKey, 0);
        QCOMPARE(empty.description, QStringLiteral("Sconto"));
        QVERIFY(empty.rowKey.isEmpty());
    }

    // A listed line opened and confirmed unchanged keeps its item, its own price and its row key;
    // leaving its unchanged code fields looks nothing up. A free line stays free.
    void existingLine()
    {
        const ItemLookup lookup(m_fx->db());
        LineEntry e(lookup);
        // Description and price differ on purpose from the archive's "Garze" at 12.5: a look-up at
        // any point would overwrite them and show up in the comparison after confirm().
        const LineValues stored{1, "AB1", "Garze speciali", 10, 2, 20, "8001234500001", 3, 2, "sterili", "ITM01|1|0"};
        e.start(stored);
        QCOMPARE(e.link(), LineEntry::Link::Item);
        // While the line is linked to an item its description is locked; on the free line below it
        // is open and the codes are locked instead.
        QVERIFY(!e.descriptionEnabled());
        QVERIFY(!e.leaveCode());
        QVERIFY(!e.leaveInternalCode());
        QVERIFY(!e.leaveBarcode());
        QCOMPARE(e.confirm(), std::optional<LineValues>(stored));

        // The code changed to another item: that item, the same row.
        e.start(stored);
        e.setCodeText(QStringLiteral("4"));
        // True here because the text has changed; the calls on the untouched fields above returned
        // false.
        QVERIFY(e.leaveCode());
        auto changed = e.confirm();
        QVERIFY(changed);
        QCOMPARE(changed->itemKey, 4);
        QCOMPARE(changed->description, QStringLiteral("Guanti"));
        // The quantity belongs to the line and not to the item, so it stays 2 and does not go back
        // to the 1 of a new line.
        QCOMPARE(changed->quantity, 2.0);
        QCOMPARE(changed->rowKey, stored.rowKey);

        const LineValues free{0, "", "Sconto cortesia", 5, 1, 5, "", 0, 1, "", "ITM01|0|0"};
        e.start(free);
        QCOMPARE(e.link(), LineEntry::Link::Free);
        // A stored line with item key 0 opens as free and shows "0" as its code, the same state
        // that "unlink" leads to.
        QCOMPARE(e.codeText(), QStringLiteral("0"));
        QVERIFY(e.descriptionEnabled());
        QVERIFY(!e.codesEnabled());
        e.setBarcodeText(QStringLiteral("9000")); // the field is locked: nothing changes
        // 9000 is the barcode of item 4. Had the text been taken, confirm() would look it up, as
        // in the row "barcode and Enter, never left", and hand back another line.
        QCOMPARE(e.confirm(), std::optional<LineValues>(free));
    }
};

// The look-ups and the entry logic need no widgets, so an application without GUI is enough. The
// moc output follows because the class with its slots is declared in this source file.
QTEST_GUILESS_MAIN(TestLineEntry)
#include "tst_lineentry.moc"
