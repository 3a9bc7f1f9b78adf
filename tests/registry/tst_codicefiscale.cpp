/*
 * Checks fnCodiceFiscale, which builds an Italian tax code from surname, name, birth date, sex and
 * place code. The data-driven wholeCode test compares the complete result, check letter included,
 * while surnameAndNameLetters looks at the six letters taken from the names and keeps the other
 * arguments fixed. Each _data method fills a table, and Qt Test runs the method of the same name
 * once per row. A last test covers an invalid birth date, which has to give an empty string.
 */
#include "registry/taxcode/CodiceFiscale.h"

#include <QtTest>

class tst_CodiceFiscale : public QObject
{
    Q_OBJECT

private slots:
    void wholeCode_data();
    void wholeCode();
    void surnameAndNameLetters_data();
    void surnameAndNameLetters();
    void invalidBirthDateGivesNothing();
};

void tst_CodiceFiscale::wholeCode_data()
{
    // Values in a row are streamed in the order of these columns, and QFETCH finds them by the
    // same names.
    QTest::addColumn<QString>("surname");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QDate>("birth");
    QTest::addColumn<QString>("sex");
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("code");

    const QDate march5(1975, 3, 5);
    // FOX is F, O and a padding X; GUO is the consonant G, then the vowels; 75 is the year, C is
    // March and 05 the day.
    QTest::newRow("man") << "Fo" << "Ugo" << march5 << "M" << "H501" << "FOXGUO75C05H501S";
    // A woman's day is raised by 40, so 5 becomes 45, and the check letter moves from S to W.
    QTest::newRow("woman") << "Fo" << "Ugo" << march5 << "F" << "H501" << "FOXGUO75C45H501W";
    QTest::newRow("woman in lower case") << "Fo" << "Ugo" << march5 << "f" << "H501" << "FOXGUO75C45H501W";
    QTest::newRow("empty sex is a man") << "Fo" << "Ugo" << march5 << "" << "H501" << "FOXGUO75C05H501S";
    QTest::newRow("other sex is a man") << "Fo" << "Ugo" << march5 << "X" << "H501" << "FOXGUO75C05H501S";
    // The accented vowel is the plain vowel: BOX, and the check letter follows.
    QTest::newRow("accented vowel") << "Bò" << "Al" << QDate(2001, 12, 31) << "" << "F205" << "BOXLAX01T31F205M";
    // August is M, and day 10 becomes 50 for a woman.
    QTest::newRow("apostrophe, August, woman")
        << "D'Angelo" << "Maria" << QDate(1985, 8, 10) << "F" << "H501" << "DNGMRA85M50H501T";
    QTest::newRow("well-known code") << "Rossi" << "Mario" << QDate(1980, 1, 1) << "M" << "H501" << "RSSMRA80A01H501U";
    QTest::newRow("born abroad, transliterated")
        << "Öz" << "Gauß" << QDate(1990, 5, 22) << "M" << "Z100" << "ZOEGSS90E22Z100P";
    QTest::newRow("empty surname and name") << "" << "" << QDate(1990, 1, 1) << "M" << "H501" << "XXXXXX90A01H501E";
    // The missing place characters count 0 in the check letter.
    QTest::newRow("empty place code") << "Bianchi" << "Giovanni" << QDate(1980, 1, 1) << "M" << "" << "BNCGNN80A01Z";
    // The place code moves the check letter from Z (25) to T: H, 5, 0 and 1 add 7 + 13 + 0 + 0 =
    // 20, and 45 modulo 26 is 19.
    QTest::newRow("same person, place code") << "Bianchi" << "Giovanni" << QDate(1980, 1, 1) << "M" << "H501"
                                             << "BNCGNN80A01H501T";
}

void tst_CodiceFiscale::wholeCode()
{
    QFETCH(QString, surname);
    QFETCH(QString, name);
    QFETCH(QDate, birth);
    QFETCH(QString, sex);
    QFETCH(QString, place);
    QFETCH(QString, code);
    QCOMPARE(fnCodiceFiscale(surname, name, birth, sex, place), code);
}

void tst_CodiceFiscale::surnameAndNameLetters_data()
{
    QTest::addColumn<QString>("surname");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("surnamePart");
    QTest::addColumn<QString>("namePart");

    QTest::newRow("one consonant, padded") << "Fo" << "Al" << "FOX" << "LAX";
    // Giovanni has the consonants G, V, N, N, so V is dropped; Bianchi ends at C and its H is not
    // reached.
    QTest::newRow("walk stops at the third consonant; 1st, 3rd, 4th of four")
        << "Bianchi" << "Giovanni" << "BNC" << "GNN";
    QTest::newRow("apostrophe and blank skipped") << "D'Angelo" << "Lo Ugo" << "DNG" << "LGO";
    // Vowels come after the consonants even when they stand before them: Maria gives M, R and then
    // its first A.
    QTest::newRow("vowels after consonants") << "Ugo" << "Maria" << "GUO" << "MRA";
    QTest::newRow("empty") << "" << "" << "XXX" << "XXX";
    QTest::newRow("grave and acute accents") << "Bò" << "Andrè" << "BOX" << "NDR";
    QTest::newRow("lower-case accented") << "bò" << "ìà" << "BOX" << "IAX";
    QTest::newRow("combining accent") << QString::fromUtf8("Bo\xCC\x80") << "Al" << "BOX" << "LAX";
    // Öz is read as OEZ, so Z comes first and then O and E; Ümit is UEMIT, giving M, T and U.
    QTest::newRow("umlauts: AE, OE, UE") << "Öz" << "Ümit" << "ZOE" << "MTU";
    QTest::newRow("ligatures: AE, OE") << "Æsa" << "Œna" << "SAE" << "NOE";
    QTest::newRow("sharp s: SS") << "Gauß" << "Zoë" << "GSS" << "ZOE";
    QTest::newRow("cedilla and caron") << "Çelik" << "Šimon" << "CLK" << "SMN";
    QTest::newRow("caron on Z, circumflexes") << "Žâ" << "Îôû" << "ZAX" << "IOU";
    // A letter outside the tax office's list (ř) is skipped like any other character.
    QTest::newRow("letter outside the list") << "Dvořák" << "Ñeko" << "DVK" << "KEO";
}

void tst_CodiceFiscale::surnameAndNameLetters()
{
    QFETCH(QString, surname);
    QFETCH(QString, name);
    QFETCH(QString, surnamePart);
    QFETCH(QString, namePart);
    // With date, sex and place fixed, differences in the first six characters come from the names
    // alone.
    const QString code = fnCodiceFiscale(surname, name, QDate(1980, 1, 1), QStringLiteral("M"), QStringLiteral("H501"));
    QCOMPARE(code.size(), 16);
    QCOMPARE(code.left(3), surnamePart);
    QCOMPARE(code.mid(3, 3), namePart);
}

void tst_CodiceFiscale::invalidBirthDateGivesNothing()
{
    // A default QDate is invalid; the other arguments are usable, so the empty result is due to
    // the date.
    QVERIFY(fnCodiceFiscale(QStringLiteral("Fo"), QStringLiteral("Ugo"), QDate(), QStringLiteral("M"),
                            QStringLiteral("H501"))
                .isEmpty());
}

QTEST_APPLESS_MAIN(tst_CodiceFiscale)
#include "tst_codicefiscale.moc"
