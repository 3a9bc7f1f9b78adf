#pragma once

#include <QString>

class SqlDialect;

// Turns a statement written in the Jet dialect the windows compose into the engine's SQL:
//   #mm/dd/yyyy#           -> the engine's date literal
//   True / False           -> the engine's boolean literals
//   a & b                  -> string concatenation
//   YEAR([f]) = 2024       -> a range on [f], so an index on the date serves the filter
//   "text"                 -> 'text' (Jet's double-quoted string literal)
//   Jet column types inside CREATE TABLE (LONG, TEXT(n), MEMO, YESNO, ...)
// Square-bracket names, LIKE with * ? # and [A-K] (the connection's LIKE speaks Jet's patterns),
// NOT [bField] and YEAR() on other forms pass unchanged. Text inside string literals and brackets is
// never touched.
class JetTranslator
{
public:
    explicit JetTranslator(const SqlDialect &dialect) : m_dialect(dialect) {}

    QString translate(const QString &jetSql) const;

private:
    const SqlDialect &m_dialect;
};
