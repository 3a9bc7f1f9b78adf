#include "core/ValueHelpers.h"
#include "ui/FieldEditing.h"
#include "core/testing/FixedClock.h"

#include <QApplication>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QtTest>

class tst_ValueHelpers : public QObject
{
    Q_OBJECT

private slots:
    // Gives the run a decimal comma and a thousands point whatever the machine's settings,
    // matching rows such as 1.234,56.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy)); }

    void toNumber_data();
    void toNumber();
    void netOfVat_data();
    void netOfVat();
    void roundHalfEven_data();
    void roundHalfEven();
    void isTime_data();
    void isTime();
    void spinner_data();
    void spinner();
    void spinnerResetsBadTime();
    void notesKeepTheirLength();
};

// Text that is not entirely a number gives 0, with no error reported.
void tst_ValueHelpers::toNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::newRow("empty") << "" << 0.0;
    QTest::newRow("blanks") << "   " << 0.0;
    QTest::newRow("decimal comma") << "12,5" << 12.5;
    QTest::newRow("thousands") << "1.234,56" << 1234.56;
    QTest::newRow("negative") << "-3,25" << -3.25;
    QTest::newRow("surrounding blanks") << " 7 " << 7.0;
    QTest::newRow("letters") << "abc" << 0.0;
    // The valid beginning is not used: the result is 0, not 12.5.
    QTest::newRow("trailing text") << "12,5 euro" << 0.0;
    QTest::newRow("not a finite number") << "inf" << 0.0;
}

void tst_ValueHelpers::toNumber()
{
    QFETCH(QString, text);
    QFETCH(double, value);
    // QCOMPARE on doubles allows a tiny relative difference, which shrinks to nothing at zero, so
    // the 0 rows must match exactly.
    QCOMPARE(fnToNumber(text), value);
}

// The net is the gross divided by 1 + rate/100, rounded to two decimals: 122 / 1.22 = 100. A rate
// that is empty or not numeric counts as 0 and leaves the gross as it is.
void tst_ValueHelpers::netOfVat_data()
{
    QTest::addColumn<QString>("gross");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<double>("net");
    QTest::newRow("122 at 22") << "122" << "22" << 100.0;
    QTest::newRow("empty rate") << "100" << "" << 100.0;
    QTest::newRow("non-numeric rate") << "100" << "x" << 100.0;
    QTest::newRow("empty amount") << "" << "22" << 0.0;
    QTest::newRow("non-numeric amount") << "abc" << "22" << 0.0;
    QTest::newRow("rate 0") << "50,5" << "0" << 50.5;
    QTest::newRow("decimal rate") << "104" << "4" << 100.0;
    QTest::newRow("rounded") << "10" << "22" << 8.2;          // 8.1967...
    QTest::newRow("half to even down") << "100,25" << "0" << 100.25;
    // This rate makes the divisor 1 - 1 = 0, so the gross is returned instead of dividing.
    QTest::newRow("rate -100 keeps gross") << "100" << "-100" << 100.0;
}

void tst_ValueHelpers::netOfVat()
{
    QFETCH(QString, gross);
    QFETCH(QString, rate);
    QFETCH(double, net);
    QCOMPARE(fnNetOfVat(gross, rate), net);
}

void tst_ValueHelpers::roundHalfEven_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("rounded");
    // 0.125 is exact in binary and therefore a true tie: 12.5 hundredths go to the even 12.
    QTest::newRow("0.125 down to even") << 0.125 << 0.12;
    QTest::newRow("0.135 up to even") << 0.135 << 0.14;
    QTest::newRow("1.005 as written") << 1.005 << 1.0;
    // The stored double lies slightly below 2.675, and rounding its exact value would give 2.67.
    // The expected 2.68 treats it as 267.5 hundredths, which go to the even 268.
    QTest::newRow("2.675 as written") << 2.675 << 2.68;
    QTest::newRow("not a half") << 8.196721 << 8.2;
    QTest::newRow("negative half") << -0.125 << -0.12;
}

void tst_ValueHelpers::roundHalfEven()
{
    QFETCH(double, value);
    QFETCH(double, rounded);
    QCOMPARE(fnRoundHalfEven(value, 2), rounded);
}

void tst_ValueHelpers::isTime_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("normal"); // as a time field keeps it
    QTest::newRow("09.30") << "09.30" << true << QString("09.30");
    QTest::newRow("23:59") << "23:59" << true << QString("23.59");
    QTest::newRow("00.00") << "00.00" << true << QString("00.00");
    QTest::newRow("24.00") << "24.00" << false << QString("");
    QTest::newRow("9.30") << "9.30" << true << QString("09.30");
    QTest::newRow("9:30") << "9:30" << true << QString("09.30");
    QTest::newRow("9.3") << "9.3" << false << QString("");
    QTest::newRow("09-30") << "09-30" << false << QString("");
    QTest::newRow("12.60") << "12.60" << false << QString("");
    QTest::newRow("empty") << "" << false << QString("");
    QTest::newRow("sign in hour") << "-1.30" << false << QString("");
    QTest::newRow("blank in minute") << "09. 3" << false << QString("");
    QTest::newRow("extra digits") << "09.1230" << false << QString("");
}

void tst_ValueHelpers::isTime()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(QString, normal);
    QCOMPARE(fnIsTime(text), valid);
    QCOMPARE(fnNormalTime(text), normal);
}

void tst_ValueHelpers::spinner_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caret");
    QTest::addColumn<bool>("up");
    QTest::addColumn<QString>("result");
    QTest::addColumn<int>("selectionStart");

    QTest::newRow("up hour wraps") << "23.59" << 0 << true << "00.59" << 0;
    QTest::newRow("up minute wraps, no carry") << "23.59" << 4 << true << "23.00" << 3;
    QTest::newRow("up hour at caret 2") << "09:30" << 2 << true << "10.30" << 0;
    QTest::newRow("up minute at caret 3") << "09.30" << 3 << true << "09.31" << 3;
    QTest::newRow("up minute at caret 5") << "09.30" << 5 << true << "09.31" << 3;
    QTest::newRow("down hour wraps") << "00.10" << 1 << false << "23.10" << 0;
    QTest::newRow("down minute wraps, no borrow") << "05.00" << 4 << false << "05.59" << 3;
    QTest::newRow("one-digit hour, caret at 0") << "9.30" << 0 << true << "10.30" << 0;
    QTest::newRow("one-digit hour, caret on the minute") << "9:30" << 3 << true << "09.31" << 3;
}

void tst_ValueHelpers::spinner()
{
    QFETCH(QString, text);
    QFETCH(int, caret);
    QFETCH(bool, up);
    QFETCH(QString, result);
    QFETCH(int, selectionStart);

    QLineEdit field(text);
    field.setCursorPosition(caret);
    up ? fnTimeUp(&field) : fnTimeDown(&field);
    QCOMPARE(field.text(), result);
    QCOMPARE(field.selectionStart(), selectionStart);
    // The selection covers just the two digits of the changed part, without the separator.
    QCOMPARE(field.selectedText().size(), 2);

    // A second click acts on the same part, the selection keeps the caret there.
    up ? fnTimeUp(&field) : fnTimeDown(&field);
    QCOMPARE(field.selectionStart(), selectionStart);
}

void tst_ValueHelpers::spinnerResetsBadTime()
{
    const core::testing::FixedClock clock(QDateTime(QDate(2024, 5, 6), QTime(7, 5, 42)));
    QLineEdit field(QStringLiteral("ore 9"));
    field.setCursorPosition(0);
    fnTimeUp(&field);
    QCOMPARE(field.text(), QStringLiteral("07.05"));
    field.clear();
    fnTimeDown(&field);
    QCOMPARE(field.text(), QStringLiteral("07.05"));
}

// Typed or pasted beyond the length: cut off at the end, the cursor there; within it nothing changes.
void tst_ValueHelpers::notesKeepTheirLength()
{
    QPlainTextEdit notes;
    fnLimitLength(&notes, 10);
    int changes = 0;
    connect(&notes, &QPlainTextEdit::textChanged, &notes, [&changes] { ++changes; });
    notes.setPlainText(QStringLiteral("àèìòù àèìò"));
    QCOMPARE(notes.toPlainText(), QStringLiteral("àèìòù àèìò"));
    notes.moveCursor(QTextCursor::End);
    notes.insertPlainText(QStringLiteral("ù e oltre"));
    QCOMPARE(notes.toPlainText(), QStringLiteral("àèìòù àèìò"));
    QCOMPARE(notes.textCursor().position(), 10);
    notes.setPlainText(QString(300, QLatin1Char('x')));
    QCOMPARE(notes.toPlainText(), QString(10, QLatin1Char('x')));
    QCOMPARE(changes, 3); // one change seen per edit, with the text already cut
}

// QTEST_MAIN creates the application object that QLineEdit needs.
QTEST_MAIN(tst_ValueHelpers)
#include "tst_valuehelpers.moc"
