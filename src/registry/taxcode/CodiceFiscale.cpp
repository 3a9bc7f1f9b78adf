#include "registry/taxcode/CodiceFiscale.h"

#include <QRegularExpression>

#include <QHash>

namespace {

constexpr QLatin1StringView Vowels("AEIOU");
constexpr QLatin1StringView Consonants("BCDFGHJKLMNPQRSTVWXYZ");
constexpr QLatin1StringView Months("ABCDEHLMPRST");
// The 36 characters in pairs: both characters of the k-th pair are worth k.
constexpr QLatin1StringView OddValues("B1A0KKPPLLC2QQD3RRE4VVOOSSF5TTG6UUH7MMI8NNJ9WWZZYYXX");
constexpr QLatin1StringView EvenValues("A0B1C2D3E4F5G6H7I8J9KKLLMMNNOOPPQQRRSSTTUUVVWWXXYYZZ");

// Capital letters with diacritics and how the tax office writes them.
const QHash<QChar, QLatin1StringView> &diacritics()
{
    static const QHash<QChar, QLatin1StringView> map = {
        {QChar(0x00C0), QLatin1StringView("A")},  // À
        {QChar(0x00C1), QLatin1StringView("A")},  // Á
        {QChar(0x00C2), QLatin1StringView("A")},  // Â
        {QChar(0x00C4), QLatin1StringView("AE")}, // Ä
        {QChar(0x00C6), QLatin1StringView("AE")}, // Æ
        {QChar(0x00C7), QLatin1StringView("C")},  // Ç
        {QChar(0x010C), QLatin1StringView("C")},  // Č
        {QChar(0x00C8), QLatin1StringView("E")},  // È
        {QChar(0x00C9), QLatin1StringView("E")},  // É
        {QChar(0x00CA), QLatin1StringView("E")},  // Ê
        {QChar(0x00CB), QLatin1StringView("E")},  // Ë
        {QChar(0x00CC), QLatin1StringView("I")},  // Ì
        {QChar(0x00CD), QLatin1StringView("I")},  // Í
        {QChar(0x00CE), QLatin1StringView("I")},  // Î
        {QChar(0x00CF), QLatin1StringView("I")},  // Ï
        {QChar(0x00D2), QLatin1StringView("O")},  // Ò
        {QChar(0x00D3), QLatin1StringView("O")},  // Ó
        {QChar(0x00D4), QLatin1StringView("O")},  // Ô
        {QChar(0x00D6), QLatin1StringView("OE")}, // Ö
        {QChar(0x0152), QLatin1StringView("OE")}, // Œ
        {QChar(0x00D9), QLatin1StringView("U")},  // Ù
        {QChar(0x00DA), QLatin1StringView("U")},  // Ú
        {QChar(0x00DB), QLatin1StringView("U")},  // Û
        {QChar(0x00DC), QLatin1StringView("UE")}, // Ü
        {QChar(0x0160), QLatin1StringView("S")},  // Š
        {QChar(0x017D), QLatin1StringView("Z")},  // Ž
        {QChar(0x00DF), QLatin1StringView("SS")}, // ß (when the upper-casing keeps it)
        {QChar(0x1E9E), QLatin1StringView("SS")}, // capital sharp s
    };
    return map;
}

struct Letters
{
    QString vowels;
    QString consonants;
};

// The vowels and consonants of `text` in order; with `consonantLimit` the walk stops once that many
// consonants are found.
Letters letters(const QString &text, qsizetype consonantLimit = -1)
{
    Letters l;
    for (const QChar c : taxcode::transliterated(text)) {
        if (Vowels.contains(c))
            l.vowels += c;
        else if (Consonants.contains(c))
            l.consonants += c;
        if (consonantLimit >= 0 && l.consonants.size() >= consonantLimit)
            break;
    }
    return l;
}

QString padded(QString part)
{
    part.truncate(3);
    while (part.size() < 3)
        part += QLatin1Char('X');
    return part;
}

QString surnamePart(const QString &surname)
{
    const Letters l = letters(surname, 3);
    return padded(l.consonants + l.vowels);
}

QString namePart(const QString &name)
{
    const Letters l = letters(name);
    if (l.consonants.size() > 3)
        return QString(l.consonants.at(0)) + l.consonants.at(2) + l.consonants.at(3);
    return padded(l.consonants + l.vowels);
}

// A character's check value: its pair in the table; a character outside the table is worth 0.
int checkValue(QLatin1StringView table, QChar c)
{
    const qsizetype position = table.indexOf(c);
    return position < 0 ? 0 : int(position / 2);
}

QChar checkLetter(const QString &code)
{
    int sum = 0;
    for (qsizetype i = 0; i < 15 && i < code.size(); ++i)
        sum += checkValue(i % 2 == 0 ? OddValues : EvenValues, code.at(i)); // i = 0 is character 1, odd
    return QChar(QLatin1Char(char('A' + sum % 26)));
}

} // namespace

namespace taxcode {

QString transliterated(const QString &text)
{
    // Composed form first, so a vowel typed with a combining accent is one letter.
    const QString upper = text.normalized(QString::NormalizationForm_C).toUpper();
    const auto &map = diacritics();
    QString out;
    out.reserve(upper.size());
    for (const QChar c : upper) {
        const auto it = map.constFind(c);
        if (it != map.constEnd())
            out += *it;
        else
            out += c;
    }
    return out;
}

bool isValid(const QString &code)
{
    static const QRegularExpression form(QStringLiteral(
        "^[A-Z]{6}[0-9LMNPQRSTUV]{2}[ABCDEHLMPRST][0-9LMNPQRSTUV]{2}[A-Z][0-9LMNPQRSTUV]{3}[A-Z]$"));
    return form.match(code).hasMatch() && checkLetter(code) == code.at(15);
}

} // namespace taxcode

QString fnCodiceFiscale(const QString &surname, const QString &name, const QDate &birthDate, const QString &sex,
                        const QString &placeCode)
{
    if (!birthDate.isValid())
        return {};
    const bool female = sex.compare(QLatin1String("F"), Qt::CaseInsensitive) == 0;
    QString code = surnamePart(surname) + namePart(name);
    code += QStringLiteral("%1").arg(birthDate.year() % 100, 2, 10, QLatin1Char('0'));
    code += Months.at(birthDate.month() - 1);
    code += QStringLiteral("%1").arg(birthDate.day() + (female ? 40 : 0), 2, 10, QLatin1Char('0'));
    code += placeCode;
    code += checkLetter(code);
    return code;
}
