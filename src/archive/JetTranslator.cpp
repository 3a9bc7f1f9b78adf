/*
 * Rewrites a Jet statement as engine SQL in one pass from left to right: the character at the scan
 * position picks a branch, which appends the translated piece to the output and moves the position
 * past the Jet text it used. The & operator needs both directions, because its left operand is
 * already translated and is searched backwards in the output, while its right operand is still Jet
 * text, measured forwards and translated by recursion. Recursive calls share the parameter
 * counter, so placeholders keep one numbering. The dialect object supplies the engine's own
 * spelling of names, dates, booleans and operators.
 */
#include "archive/JetTranslator.h"

#include "archive/SqlDialect.h"

#include <QDate>
#include <QRegularExpression>

namespace {

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// Reads "#m/d/yyyy#" (an optional time after a space is dropped) starting at `pos` (the opening '#').
// Returns the index after the closing '#', or -1 when this is not a date literal.
int readDateLiteral(const QString &s, int pos, QDate &date)
{
    const int close = s.indexOf(QLatin1Char('#'), pos + 1);
    // The closing '#' must lie within 32 characters, so two distant '#' signs are not taken for
    // one literal.
    if (close < 0 || close - pos > 32)
        return -1;
    QString body = s.mid(pos + 1, close - pos - 1).trimmed();
    const int space = body.indexOf(QLatin1Char(' '));
    // "3/5/2024 10:30:00" is cut to "3/5/2024"; the pattern below accepts nothing after the year.
    if (space > 0)
        body = body.left(space);
    static const QRegularExpression re(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{4})$"));
    const auto m = re.match(body);
    if (!m.hasMatch())
        return -1;
    // Jet writes the month first: #3/5/2024# is captured as 3, 5, 2024 and becomes QDate(2024, 3,
    // 5), the fifth of March.
    date = QDate(m.captured(3).toInt(), m.captured(1).toInt(), m.captured(2).toInt());
    // 2/30/2024 fits the pattern but is no day of the calendar.
    if (!date.isValid())
        return -1;
    return close + 1;
}

// The end of the string literal opened by the quote at `pos` (the index after its closing quote).
int stringEnd(const QString &s, int pos)
{
    const QChar quote = s[pos];
    int j = pos + 1;
    while (j < s.size()) {
        if (s[j] == quote) {
            // A doubled quote is content, not the end. In 'it''s' the quotes at 3 and 4 are
            // skipped as a pair, the one at 6 closes, and 7 is returned.
            if (j + 1 < s.size() && s[j + 1] == quote) {
                j += 2;
                continue;
            }
            return j + 1;
        }
        ++j;
    }
    // An unclosed literal takes the rest of the text, so a caller's scan ends with it.
    return s.size();
}

// The end of the bracketed name at `pos`, with its qualifier: [t].[f].
int nameEnd(const QString &s, int pos)
{
    int end = s.indexOf(QLatin1Char(']'), pos + 1);
    end = end < 0 ? s.size() : end + 1;
    int k = end;
    while (k < s.size() && s[k] == QLatin1Char(' '))
        ++k;
    // Looks past a dot, with blanks around it allowed, for another bracketed part and recurses on
    // it. With [t].* no bracket follows the dot, so the end stays right after [t].
    if (k < s.size() && s[k] == QLatin1Char('.')) {
        ++k;
        while (k < s.size() && s[k] == QLatin1Char(' '))
            ++k;
        if (k < s.size() && s[k] == QLatin1Char('['))
            return nameEnd(s, k);
    }
    return end;
}

// The end of the parenthesised group opened at `pos`; -1 when it does not close.
int groupEnd(const QString &s, int pos)
{
    // Expects the opening parenthesis at `pos`, which raises the depth to 1. Literals and
    // bracketed names are jumped over whole, so the parenthesis inside (a + ')') does not close
    // the group early.
    int depth = 0;
    for (int j = pos; j < s.size();) {
        const QChar c = s[j];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            j = stringEnd(s, j);
            continue;
        }
        if (c == QLatin1Char('[')) {
            const int close = s.indexOf(QLatin1Char(']'), j + 1);
            j = close < 0 ? s.size() : close + 1;
            continue;
        }
        if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')') && --depth == 0)
            return j + 1;
        ++j;
    }
    return -1;
}

// The end of the operand that starts at `pos` (spaces skipped): a name, a literal, a number, a date, a
// function call or a parenthesised expression; -1 when there is none. `start` receives its start.
int operandEnd(const QString &s, int pos, int &start)
{
    int k = pos;
    while (k < s.size() && s[k].isSpace())
        ++k;
    start = k;
    if (k >= s.size())
        return -1;
    const QChar c = s[k];
    if (c == QLatin1Char('['))
        return nameEnd(s, k);
    if (c == QLatin1Char('?'))
        return k + 1;
    if (c == QLatin1Char('\'') || c == QLatin1Char('"'))
        return stringEnd(s, k);
    if (c == QLatin1Char('('))
        return groupEnd(s, k);
    if (c == QLatin1Char('#')) {
        QDate d;
        // The date is parsed here just to find where it ends; translate() reads it again when it
        // converts the operand.
        return readDateLiteral(s, k, d);
    }
    if (isWordChar(c)) {
        int j = k;
        // A dot continues the operand when it began with a digit: 3.14 is one operand, while a
        // word stops at the dot.
        while (j < s.size() && (isWordChar(s[j]) || (c.isDigit() && s[j] == QLatin1Char('.'))))
            ++j;
        int p = j;
        while (p < s.size() && s[p] == QLatin1Char(' '))
            ++p;
        // A word followed by a parenthesis is a function call and runs to the end of its
        // arguments, as in Left([a], 2). A number is not extended this way.
        if (!c.isDigit() && p < s.size() && s[p] == QLatin1Char('('))
            return groupEnd(s, p);
        return j;
    }
    return -1;
}

// The start of the operand that ends `out` (trailing spaces excluded into `end`); -1 when there is none.
int operandStartBefore(const QString &out, int &end)
{
    // Works on text already written for the engine, so it has to know the dialect's forms
    // (double-quoted names, $1 placeholders) beside the Jet ones.
    int j = out.size() - 1;
    while (j >= 0 && out[j].isSpace())
        --j;
    end = j + 1;
    if (j < 0)
        return -1;
    const QChar c = out[j];
    int start = -1;
    if (c == QLatin1Char(']')) {
        start = out.lastIndexOf(QLatin1Char('['), j);
        // A qualifier: [t].[f]
        int k = start - 1;
        while (k >= 0 && out[k] == QLatin1Char(' '))
            --k;
        if (k > 0 && out[k] == QLatin1Char('.')) {
            --k;
            while (k >= 0 && out[k] == QLatin1Char(' '))
                --k;
            if (k >= 0 && out[k] == QLatin1Char(']'))
                start = out.lastIndexOf(QLatin1Char('['), k);
        }
    } else if (c == QLatin1Char('"')) { // a name the dialect quoted
        start = out.lastIndexOf(QLatin1Char('"'), j - 1);
    } else if (c == QLatin1Char('?')) {
        start = j;
    } else if (c == QLatin1Char('\'')) {
        int k = j - 1;
        while (k >= 0) {
            if (out[k] == QLatin1Char('\'')) {
                // Going backwards, two quotes in a row are an escaped one and are stepped over
                // together; a single one opens the literal.
                if (k > 0 && out[k - 1] == QLatin1Char('\'')) {
                    k -= 2;
                    continue;
                }
                break;
            }
            --k;
        }
        start = k;
    } else if (c == QLatin1Char(')')) {
        int depth = 0;
        int k = j;
        for (; k >= 0; --k) {
            if (out[k] == QLatin1Char(')'))
                ++depth;
            else if (out[k] == QLatin1Char('(') && --depth == 0)
                break;
        }
        if (k < 0)
            return -1;
        // The word before the parenthesis, if there is one, belongs to the operand, so a whole
        // call such as Left(x, 2) is wrapped and not its argument list alone.
        int w = k;
        while (w > 0 && out[w - 1] == QLatin1Char(' '))
            --w;
        int f = w;
        while (f > 0 && isWordChar(out[f - 1]))
            --f;
        start = f < w ? f : k;
    } else if (isWordChar(c)) {
        int k = j;
        while (k > 0 && (isWordChar(out[k - 1]) || out[k - 1] == QLatin1Char('.')))
            --k;
        // Without this step "$2" would be split, with the operand starting at the 2.
        if (k > 0 && out[k - 1] == QLatin1Char('$')) // a numbered placeholder
            --k;
        start = k;
    }
    return start;
}

bool isStringLiteral(const QString &operand)
{
    // Asked of translated operands, where Jet's double-quoted literals have already become
    // single-quoted. A literal cannot be null, so & leaves it unwrapped.
    return operand.startsWith(QLatin1Char('\''));
}

// The last character written before `out`'s end that is not a space.
QChar lastNonSpace(const QString &out)
{
    for (int j = out.size() - 1; j >= 0; --j)
        if (!out[j].isSpace())
            return out[j];
    // Blank or empty output gives a null character, which the caller tests for.
    return {};
}

// A text field by the archive's naming: "s" + a capital ([sCognomeRS], [t].[sNome]).
bool isTextField(const QString &name)
{
    // The last bracket is the field's own, so in [t].[sNome] the test looks at sNome and ignores
    // the table.
    const int open = name.lastIndexOf(QLatin1Char('['));
    return open >= 0 && open + 2 < name.size() && name[open + 1] == QLatin1Char('s') && name[open + 2].isUpper();
}

} // namespace

QString JetTranslator::fixedPrefix(const QString &pattern)
{
    QString prefix;
    for (int k = 0; k < pattern.size(); ++k) {
        const QChar c = pattern[k];
        // "Ros*" gives "Ros", and a pattern that opens with a wildcard gives an empty prefix.
        if (c == QLatin1Char('*') || c == QLatin1Char('?') || c == QLatin1Char('#'))
            break;
        if (c == QLatin1Char('[')) {
            // [x]: one character that stands for itself; any other class ends the prefix.
            if (k + 2 < pattern.size() && pattern[k + 2] == QLatin1Char(']') && pattern[k + 1] != QLatin1Char('!')) {
                prefix += pattern[k + 1];
                k += 2;
                continue;
            }
            break;
        }
        prefix += c;
    }
    return prefix;
}

QString JetTranslator::translate(const QString &sql) const
{
    // Numbering starts again for each statement; the recursive calls go to the overload that takes
    // the counter.
    int parameters = 0;
    return translate(sql, parameters);
}

QString JetTranslator::translate(const QString &sql, int &parameters) const
{
    static const QRegularExpression createTable(QStringLiteral("^\\s*CREATE\\s+TABLE\\b"),
                                                QRegularExpression::CaseInsensitiveOption);
    // YEAR(<name>) = <year>, not followed by arithmetic or more of a number.
    static const QRegularExpression yearFilter(
        QStringLiteral("\\G\\s*\\(\\s*(\\[[^\\]]+\\](?:\\s*\\.\\s*\\[[^\\]]+\\])?)\\s*\\)\\s*=\\s*(\\d{1,4})(?![\\w.])(?!\\s*(?:[-+*/%|&^]))"));
    // \G ties a match to the offset handed to match(), so the pattern is tried right at the scan
    // position and cannot find a LIKE further on.
    static const QRegularExpression likePattern(QStringLiteral("\\G\\s+LIKE\\s+'((?:[^']|'')*)'"),
                                                QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression jetTypeWidth(QStringLiteral("\\G\\s*\\(\\s*(\\d+)\\s*\\)"));
    // Decided once for the whole statement: inside CREATE TABLE words may be column types, and the
    // LIKE rewriting is off.
    const bool isCreateTable = createTable.match(sql).hasMatch();

    QString out;
    out.reserve(sql.size() + 16);
    const int n = sql.size();
    // Kept so that a chain wraps an operand once. In [a] & [b] & [c] the first & wraps [b]; at the
    // second, the left operand ends exactly here and is left as it is.
    int wrappedEnd = -1; // where the last operand wrapped by & ends in `out`
    int i = 0;
    while (i < n) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'')) { // string literal, '' inside
            const int end = stringEnd(sql, i);
            out += sql.mid(i, end - i);
            i = end;
        } else if (c == QLatin1Char('"')) { // Jet's double-quoted literal
            int j = i + 1;
            QString body;
            while (j < n) {
                if (sql[j] == QLatin1Char('"')) {
                    if (j + 1 < n && sql[j + 1] == QLatin1Char('"')) {
                        body += QLatin1Char('"');
                        j += 2;
                        continue;
                    }
                    break;
                }
                body += sql[j];
                ++j;
            }
            // The body holds its quotes undoubled by now, so just the apostrophes need escaping:
            // "L'Aquila" becomes 'L''Aquila'.
            body.replace(QLatin1Char('\''), QLatin1String("''"));
            out += QLatin1Char('\'') + body + QLatin1Char('\'');
            // With no closing quote j equals n, and i = n + 1 ends the scan.
            i = j + 1;
        } else if (c == QLatin1Char('[')) { // bracketed name
            const int close = sql.indexOf(QLatin1Char(']'), i + 1);
            // A bracket that does not close makes the rest unreadable as a name, so it is copied
            // as it stands.
            if (close < 0) {
                out += sql.mid(i);
                break;
            }
            const int end = close + 1;
            // Quotes this one part. The dot and the next bracket of [t].[f] are handled by later
            // turns of the loop.
            const QString name = m_dialect.quoteIdentifier(sql.mid(i + 1, end - i - 2));
            const int qualifiedEnd = nameEnd(sql, i);
            // LIKE is looked for after the full qualified name, so [t].[sNome] LIKE 'Ros*' is
            // caught at [t], before any part of it is written.
            const auto like = isCreateTable ? QRegularExpressionMatch() : likePattern.match(sql, qualifiedEnd);
            if (like.hasMatch() && isTextField(sql.mid(i, qualifiedEnd - i))) {
                // The name is translated alone, without the LIKE behind it, so the recursion takes
                // the plain branch and ends.
                QString operand = translate(sql.mid(i, qualifiedEnd - i), parameters);
                const QString raw = like.captured(1);
                QString pattern = raw;
                // The prefix is computed on the real characters, while like() receives the pattern
                // with its quotes still doubled.
                pattern.replace(QLatin1String("''"), QLatin1String("'"));
                const QString range = m_dialect.prefixRange(operand, fixedPrefix(pattern));
                // Without a range from the dialect the LIKE stands alone. Otherwise parentheses
                // hold the pair together, so a NOT or OR around it keeps its meaning.
                if (range.isEmpty())
                    out += m_dialect.like(operand, raw);
                else
                    out += QLatin1Char('(') + range + QLatin1String(" AND ") + m_dialect.like(operand, raw) + QLatin1Char(')');
                i = like.capturedEnd(0);
            } else {
                out += name;
                i = end;
            }
        } else if (c == QLatin1Char('#')) {
            QDate date;
            const int end = readDateLiteral(sql, i, date);
            // A '#' that opens no date is copied by itself, and the scan goes on with the next
            // character.
            if (end < 0) {
                out += c;
                ++i;
            } else {
                out += m_dialect.dateLiteral(date);
                i = end;
            }
        } else if (c == QLatin1Char('?')) {
            out += m_dialect.placeholder(++parameters);
            ++i;
        } else if (c == QLatin1Char('&')) {
            // Jet reads a null operand of & as empty text; the engine's concatenation gives null.
            int leftEnd = 0;
            const int leftStart = operandStartBefore(out, leftEnd);
            // The left operand is replaced in place in the output. When none is found, or it was
            // wrapped by the previous &, the operator is simply added.
            if (leftStart >= 0 && leftEnd != wrappedEnd) {
                const QString left = out.mid(leftStart, leftEnd - leftStart);
                if (!isStringLiteral(left))
                    out = out.left(leftStart) + m_dialect.nullAsEmpty(left) + out.mid(leftEnd);
            }
            while (out.endsWith(QLatin1Char(' ')))
                out.chop(1);
            out += QLatin1Char(' ') + m_dialect.concatOperator() + QLatin1Char(' ');
            ++i;
            int rightStart = 0;
            const int rightEnd = operandEnd(sql, i, rightStart);
            // When no right operand can be measured, nothing is consumed and the main loop goes on
            // from just after the &.
            if (rightEnd > rightStart) {
                // Any ? on the left was counted when it was written, so ? & ? gets placeholders 1
                // and 2 in reading order.
                const QString right = translate(sql.mid(rightStart, rightEnd - rightStart), parameters);
                out += isStringLiteral(right) ? right : m_dialect.nullAsEmpty(right);
                wrappedEnd = out.size();
                i = rightEnd;
            }
        } else if (isWordChar(c) && (i == 0 || !isWordChar(sql[i - 1]))) {
            // The whole word is taken before it is compared, so a longer name that begins with
            // True is not changed.
            int j = i;
            while (j < n && isWordChar(sql[j]))
                ++j;
            const QString word = sql.mid(i, j - i);
            const QString upper = word.toUpper();
            if (upper == QLatin1String("TRUE") || upper == QLatin1String("FALSE")) {
                out += m_dialect.booleanLiteral(upper == QLatin1String("TRUE"));
                i = j;
            } else if (upper == QLatin1String("YEAR")) {
                const auto m = yearFilter.match(sql, j);
                const QChar before = lastNonSpace(out);
                // In 1 + YEAR([d]) = 2024 the year is part of a sum, and a range on [d] would
                // change the meaning. The null test covers YEAR as the first word of the output.
                const bool arithmeticBefore = QStringLiteral("+-*/%|&^").contains(before) && !before.isNull();
                const int year = m.hasMatch() ? m.captured(2).toInt() : 0;
                // The pattern lets 0 through, but there is no year 0 to build a range from, so
                // that comparison is copied unchanged.
                if (m.hasMatch() && !arithmeticBefore && year >= 1) {
                    out += m_dialect.yearEquals(translate(m.captured(1), parameters), year);
                    i = m.capturedEnd(0);
                } else {
                    out += word;
                    i = j;
                }
            } else if (isCreateTable) {
                // Column types: a Jet type name, possibly with a width in parentheses.
                static const QRegularExpression collateNext(QStringLiteral("\\G\\s+COLLATE\\b"),
                                                            QRegularExpression::CaseInsensitiveOption);
                // A word with COLLATE right behind it keeps its spelling and is not looked up as a
                // Jet type.
                const QString mapped = collateNext.match(sql, j).hasMatch() ? word : m_dialect.jetType(word, 0);
                // Words that begin with TBL are kept even when the dialect would map them.
                if (mapped != word && !upper.startsWith(QLatin1String("TBL"))) {
                    out += mapped;
                    i = j;
                    const auto w = jetTypeWidth.match(sql, i);
                    // The width goes with the Jet type: for TEXT(50) the mapped name is written
                    // and "(50)" is skipped.
                    if (w.hasMatch())
                        i = w.capturedEnd(0);
                } else {
                    out += word;
                    i = j;
                }
            } else {
                out += word;
                i = j;
            }
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}
