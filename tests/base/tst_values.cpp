#include "base/Values.h"

#include <QTest>

#include <cmath>
#include <limits>

// The program's one notation for dates, times, amounts and percentages. The tests run under the "C"
// locale (see clinora_add_test), which the values read as Italian.
class TestValues : public QObject
{
    Q_OBJECT

private slots:
    // Runs after a failed row too, so the United States locale set by
    // followsTheEnvironmentsLocale() does not reach another test.
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void formats_data();
    void formats();
    void parses_data();
    void parses();
    void roundTrips();
    void displaysByKind_data();
    void displaysByKind();
    void followsTheEnvironmentsLocale();
};

void TestValues::formats_data()
{
    QTest::addColumn<QString>("got");
    QTest::addColumn<QString>("expected");
    const double inf = std::numeric_limits<double>::infinity();

    QTest::newRow("date") << values::formatDate(QDate(2026, 3, 7)) << "07/03/2026";
    QTest::newRow("date invalid") << values::formatDate(QDate()) << "";
    QTest::newRow("date last of the year") << values::formatDate(QDate(1999, 12, 31)) << "31/12/1999";
    QTest::newRow("date year of three digits") << values::formatDate(QDate(987, 10, 1)) << "01/10/0987";
    QTest::newRow("date year before zero") << values::formatDate(QDate(-44, 3, 15)) << QDate(-44, 3, 15).toString("dd/MM/yyyy");
    QTest::newRow("time") << values::formatTime(QTime(9, 5, 59)) << "09.05";
    QTest::newRow("time invalid") << values::formatTime(QTime()) << "";
    QTest::newRow("date time") << values::formatDateTime(QDateTime(QDate(2026, 12, 18), QTime(17, 30)))
                               << "18/12/2026 17.30";
    QTest::newRow("date time midnight")
        << values::formatDateTime(QDateTime(QDate(2026, 12, 18), QTime(0, 0)), true) << "18/12/2026";

    QTest::newRow("amount thousands") << values::formatAmount(1234567.5) << "1.234.567,50";
    QTest::newRow("amount small") << values::formatAmount(0.5) << "0,50";
    QTest::newRow("amount negative") << values::formatAmount(-1234.5) << "-1.234,50";
    QTest::newRow("amount no minus zero") << values::formatAmount(-0.001) << "0,00";
    QTest::newRow("amount 0 decimals") << values::formatAmount(1234.4, 0) << "1.234";
    QTest::newRow("amount infinite") << values::formatAmount(inf) << "";
    QTest::newRow("amount nan") << values::formatAmount(std::nan("")) << "";

    QTest::newRow("number shortest") << values::formatNumber(1234.5) << "1234,5";
    QTest::newRow("number whole") << values::formatNumber(3) << "3";
    QTest::newRow("number binary noise") << values::formatNumber(0.1 + 0.2) << "0,3";
    QTest::newRow("number fixed") << values::formatNumber(2.5, 3) << "2,500";

    QTest::newRow("percent whole") << values::formatPercent(22) << "22%";
    QTest::newRow("percent decimals") << values::formatPercent(12.5) << "12,5%";
    QTest::newRow("percent rounded") << values::formatPercent(33.3333) << "33,33%";
}

void TestValues::formats()
{
    QFETCH(QString, got);
    QFETCH(QString, expected);
    QCOMPARE(got, expected);
}

// Every parser on good and bad input; `read` is the parsed value written back in the program's
// notation, so one column serves dates, times and numbers.
void TestValues::parses_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("read");

    QTest::newRow("date dd/MM/yyyy") << "date" << "18/12/2026" << true << "18/12/2026";
    QTest::newRow("date d/M/yyyy") << "date" << " 1/2/2026 " << true << "01/02/2026";
    QTest::newRow("date dashes") << "date" << "18-12-2026" << true << "18/12/2026";
    QTest::newRow("date dots") << "date" << "18.12.2026" << true << "18/12/2026";
    QTest::newRow("date yy 2000s") << "date" << "05/06/29" << true << "05/06/2029";
    QTest::newRow("date yy 1900s") << "date" << "05/06/30" << true << "05/06/1930";
    QTest::newRow("date stored") << "date" << "2026-12-18" << true << "18/12/2026";
    QTest::newRow("date stored with time") << "date" << "2026-12-18T10:00:00" << true << "18/12/2026";
    QTest::newRow("date leap day") << "date" << "29/02/2024" << true << "29/02/2024";
    QTest::newRow("date no leap day") << "date" << "29/02/2025" << false << "";
    QTest::newRow("date 31 April") << "date" << "31/04/2026" << false << "";
    QTest::newRow("date month 13") << "date" << "12/13/2026" << false << "";
    QTest::newRow("date mixed separators") << "date" << "18/12-2026" << false << "";
    QTest::newRow("date three-digit year") << "date" << "18/12/202" << false << "";
    QTest::newRow("date text") << "date" << "domani" << false << "";
    QTest::newRow("date empty") << "date" << "" << false << "";

    QTest::newRow("time dot") << "time" << "09.30" << true << "09.30";
    QTest::newRow("time colon") << "time" << "09:30" << true << "09.30";
    QTest::newRow("time one-digit hour") << "time" << "9.05" << true << "09.05";
    QTest::newRow("time stored") << "time" << "23:59:59" << true << "23.59";
    QTest::newRow("time hour 24") << "time" << "24.00" << false << "";
    QTest::newRow("time minute 60") << "time" << "10.60" << false << "";
    QTest::newRow("time seconds after dot") << "time" << "10.30.15" << false << "";
    QTest::newRow("time one-digit minute") << "time" << "10.5" << false << "";
    QTest::newRow("time empty") << "time" << "" << false << "";

    QTest::newRow("amount comma") << "amount" << "12,5" << true << "12,50";
    QTest::newRow("amount thousands") << "amount" << "1.234,50" << true << "1.234,50";
    QTest::newRow("amount no thousands") << "amount" << "1234,5" << true << "1.234,50";
    QTest::newRow("amount negative") << "amount" << "-7" << true << "-7,00";
    QTest::newRow("amount euro before") << "amount" << "€ 80,00" << true << "80,00";
    QTest::newRow("amount euro after") << "amount" << "80,00 €" << true << "80,00";
    // Prices as a practice writes them, up to 9.999.999,99.
    QTest::newRow("amount point before two decimals") << "amount" << "1250.00" << true << "1.250,00";
    QTest::newRow("amount small point decimals") << "amount" << "12.50" << true << "12,50";
    QTest::newRow("amount thousands and decimals") << "amount" << "1.250,00" << true << "1.250,00";
    QTest::newRow("amount thousands point only") << "amount" << "1.250" << true << "1.250,00";
    QTest::newRow("amount plain decimals") << "amount" << "1250,00" << true << "1.250,00";
    QTest::newRow("amount largest") << "amount" << "9.999.999,99" << true << "9.999.999,99";
    QTest::newRow("amount largest plain") << "amount" << "9999999.99" << true << "9.999.999,99";
    QTest::newRow("amount above the largest") << "amount" << "10.000.000,00" << false << "0,00";
    QTest::newRow("amount below the negative largest") << "amount" << "-10000000" << false << "0,00";
    QTest::newRow("amount point with one decimal") << "amount" << "12.5" << false << "0,00";
    QTest::newRow("amount point with three decimals is a group") << "amount" << "12.500" << true << "12.500,00";
    QTest::newRow("amount two points with decimals") << "amount" << "1.250.00" << false << "0,00";
    QTest::newRow("amount point after a comma") << "amount" << "1,250.00" << false << "0,00";
    QTest::newRow("amount quantity with decimals") << "amount" << "1,5" << true << "1,50";
    QTest::newRow("amount two commas") << "amount" << "1,2,3" << false << "0,00";
    QTest::newRow("amount letters") << "amount" << "12a" << false << "0,00";
    QTest::newRow("amount empty") << "amount" << "  " << false << "0,00";
    QTest::newRow("amount infinite") << "amount" << "1e400" << false << "0,00";

    // Numbers as texts carry them between the archive, the print archive and the report engine.
    QTest::newRow("carried C form") << "carried" << " 1234.5 " << true << "1234,5";
    QTest::newRow("carried point before three digits is decimal") << "carried" << "1.250" << true << "1,25";
    QTest::newRow("carried exponent") << "carried" << "-3e2" << true << "-300";
    QTest::newRow("carried Italian form") << "carried" << "1.234,5" << true << "1234,5";
    QTest::newRow("carried text") << "carried" << "dodici" << false << "0";
    QTest::newRow("carried empty") << "carried" << "" << false << "0";

    QTest::newRow("percent bare") << "percent" << "22" << true << "22%";
    QTest::newRow("percent sign") << "percent" << "22%" << true << "22%";
    QTest::newRow("percent spaced") << "percent" << "12,5 %" << true << "12,5%";
    QTest::newRow("percent text") << "percent" << "ventidue" << false << "0%";
    QTest::newRow("percent sign only") << "percent" << "%" << false << "0%";
}

void TestValues::parses()
{
    QFETCH(QString, kind);
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(QString, read);

    bool gotOk = !ok;
    QString got;
    if (kind == QLatin1String("date"))
        got = values::formatDate(values::parseDate(text, &gotOk));
    else if (kind == QLatin1String("time"))
        got = values::formatTime(values::parseTime(text, &gotOk));
    else if (kind == QLatin1String("amount"))
        got = values::formatAmount(values::parseAmount(text, &gotOk));
    else if (kind == QLatin1String("carried"))
        got = values::formatNumber(values::readNumber(text, &gotOk));
    else
        got = values::formatPercent(values::parsePercent(text, &gotOk));
    QCOMPARE(gotOk, ok);
    QCOMPARE(got, read);
}

// What the program writes it reads back unchanged, for every kind.
void TestValues::roundTrips()
{
    for (const double amount : {0.0, 0.01, 999.99, 1000.0, -123456.78, 9999999.99}) {
        bool ok = false;
        QCOMPARE(values::parseAmount(values::formatAmount(amount), &ok), amount);
        QVERIFY(ok);
        QCOMPARE(values::parseNumber(values::formatNumber(amount), &ok), amount);
        QVERIFY(ok);
    }
    // A number beyond the amounts still reads as a number.
    bool ok = false;
    QCOMPARE(values::parseNumber(values::formatNumber(1e9 + 0.25), &ok), 1e9 + 0.25);
    QVERIFY(ok);
    for (QDate d(1930, 1, 1); d.year() < 2100; d = d.addDays(97)) {
        bool ok = false;
        QCOMPARE(values::parseDate(values::formatDate(d), &ok), d);
        QVERIFY(ok);
    }
    for (int minute = 0; minute < 24 * 60; minute += 7) {
        const QTime t = QTime(0, 0).addSecs(minute * 60);
        QCOMPARE(values::parseTime(values::formatTime(t)), t);
    }
}

void TestValues::displaysByKind_data()
{
    // Values come typed or as stored text, and both must show the same.
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<FieldKind>("kind");
    QTest::addColumn<QString>("expected");

    QTest::newRow("null") << QVariant() << FieldKind::Date << "";
    QTest::newRow("date") << QVariant(QDate(2026, 1, 2)) << FieldKind::Date << "02/01/2026";
    QTest::newRow("date stored text") << QVariant("2026-01-02") << FieldKind::Date << "02/01/2026";
    QTest::newRow("date from date time") << QVariant(QDateTime(QDate(2026, 1, 2), QTime(8, 0)))
                                         << FieldKind::Date << "02/01/2026";
    // Text that does not parse is shown as it stands, so the user still sees what is stored.
    QTest::newRow("date unreadable text kept") << QVariant("n.d.") << FieldKind::Date << "n.d.";
    QTest::newRow("time") << QVariant(QTime(8, 5)) << FieldKind::Time << "08.05";
    QTest::newRow("time stored text") << QVariant("08:05:00") << FieldKind::Time << "08.05";
    QTest::newRow("double") << QVariant(1234.5) << FieldKind::Double << "1234,5";
    QTest::newRow("double stored text") << QVariant("1234,5") << FieldKind::Double << "1234,5";
    // A Long is shown without thousands separators, as keys and codes need.
    QTest::newRow("long") << QVariant(qlonglong(1234567)) << FieldKind::Long << "1234567";
    QTest::newRow("bool yes") << QVariant(1) << FieldKind::Bool << "Sì";
    QTest::newRow("bool no") << QVariant(false) << FieldKind::Bool << "No";
    QTest::newRow("text") << QVariant("Via Roma, 1") << FieldKind::Text << "Via Roma, 1";
}

void TestValues::displaysByKind()
{
    QFETCH(QVariant, value);
    QFETCH(FieldKind, kind);
    QFETCH(QString, expected);
    QCOMPARE(values::display(value, kind), expected);
}

// A real locale set by the environment is used as it is; "C" reads as Italian.
void TestValues::followsTheEnvironmentsLocale()
{
    // The default locale is C at this point, and the values still answer Italian.
    QCOMPARE(values::locale().language(), QLocale::Italian);

    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QCOMPARE(values::formatAmount(1234.5), QStringLiteral("1,234.50"));
    // Under this locale the comma groups and the point is the decimal sign, the reverse of the
    // Italian rows above.
    QCOMPARE(values::parseAmount(QStringLiteral("1,234.5")), 1234.5);
    // Dates stay day first: the locale changes the amounts, not the date notation.
    QCOMPARE(values::formatDate(QDate(2026, 3, 7)), QStringLiteral("07/03/2026"));
}

QTEST_GUILESS_MAIN(TestValues)
#include "tst_values.moc"
