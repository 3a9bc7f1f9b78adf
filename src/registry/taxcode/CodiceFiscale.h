#pragma once

#include <QDate>
#include <QString>

// The Italian tax code of a natural person (codice fiscale), base form without homocode variants:
// three letters of the surname, three of the name, year, month letter, day (plus 40 for women), the
// cadastral code of the birthplace and the check letter. A pure function: no archive, no messages.
//
// Letters with diacritics are first written as the tax office writes them (À/Á to A, Ä and Æ to AE, Ö and
// Œ to OE, Ü to UE, ß to SS, Ç and Č to C, Š to S, Ž to Z, ...); any other character that is not a plain
// letter (blank, apostrophe, digit, other letters) is skipped. A sex other than "F" (any case) counts as
// male. The result has 16 characters with a four-character place code; with a shorter one the missing
// characters count 0 in the check letter. An invalid birth date gives an empty text.
QString fnCodiceFiscale(const QString &surname, const QString &name, const QDate &birthDate, const QString &sex,
                        const QString &placeCode);

namespace taxcode {

// The text in capitals with the letters that carry diacritics written as the tax office writes them.
QString transliterated(const QString &text);

// True for a well-formed tax code of a natural person: 16 capitals and digits in their places (the digits
// of date and place may be the letters the tax office substitutes for homocodes) with the right check
// letter.
bool isValid(const QString &code);

} // namespace taxcode
