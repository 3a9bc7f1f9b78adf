#pragma once

#include <QString>

class SqlDialect;

// Turns a statement written in the Jet dialect the windows compose into the engine's SQL:
//   #mm/dd/yyyy#           -> the engine's date literal
//   True / False           -> the engine's boolean literals
//   a & b                  -> string concatenation, a null operand read as empty text (as Jet does)
//   YEAR([f]) = 2024       -> a range on [f], so an index on the date serves the filter (only where the
//                             comparison stands alone: not next to arithmetic such as YEAR([f]) = 2024 + 1)
//   [sText] LIKE 'Ros*'    -> the LIKE behind a range of the fixed prefix in the archive's comparison,
//                             so an index on the text serves the search; the results stay the LIKE's
//   "text"                 -> 'text' (Jet's double-quoted string literal)
//   [name]                 -> the engine's quoted name
//   ?                      -> the engine's placeholder of that bound value
//   Jet column types inside CREATE TABLE (LONG, TEXT(n), MEMO, YESNO, ...)
// LIKE with * ? # and [A-K] (the connection's LIKE speaks Jet's patterns), NOT [bField] and YEAR() on
// other forms pass unchanged. Text inside string literals and brackets is never touched.
class JetTranslator
{
public:
    explicit JetTranslator(const SqlDialect &dialect) : m_dialect(dialect) {}

    QString translate(const QString &jetSql) const;

    // The characters every text matching the Jet pattern starts with (up to the first wildcard); a
    // one-character class such as [*] stands for its character.
    static QString fixedPrefix(const QString &jetPattern);

private:
    // `parameters` counts the bound values met so far, so each "?" gets its engine placeholder.
    QString translate(const QString &jetSql, int &parameters) const;

    const SqlDialect &m_dialect;
};
