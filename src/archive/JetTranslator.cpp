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
    if (close < 0 || close - pos > 32)
        return -1;
    QString body = s.mid(pos + 1, close - pos - 1).trimmed();
    const int space = body.indexOf(QLatin1Char(' '));
    if (space > 0)
        body = body.left(space);
    static const QRegularExpression re(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{4})$"));
    const auto m = re.match(body);
    if (!m.hasMatch())
        return -1;
    date = QDate(m.captured(3).toInt(), m.captured(1).toInt(), m.captured(2).toInt());
    if (!date.isValid())
        return -1;
    return close + 1;
}

} // namespace

QString JetTranslator::translate(const QString &sql) const
{
    static const QRegularExpression createTable(QStringLiteral("^\\s*CREATE\\s+TABLE\\b"),
                                                QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression yearFilter(
        QStringLiteral("\\G\\s*\\(\\s*(\\[[^\\]]+\\](?:\\s*\\.\\s*\\[[^\\]]+\\])?)\\s*\\)\\s*=\\s*(\\d{1,4})(?![\\w.])"));
    static const QRegularExpression jetTypeWidth(QStringLiteral("\\G\\s*\\(\\s*(\\d+)\\s*\\)"));
    const bool isCreateTable = createTable.match(sql).hasMatch();

    QString out;
    out.reserve(sql.size() + 16);
    const int n = sql.size();
    int i = 0;
    while (i < n) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'')) { // string literal, '' inside
            int j = i + 1;
            while (j < n) {
                if (sql[j] == QLatin1Char('\'')) {
                    if (j + 1 < n && sql[j + 1] == QLatin1Char('\'')) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            out += sql.mid(i, j - i + 1);
            i = j + 1;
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
            body.replace(QLatin1Char('\''), QLatin1String("''"));
            out += QLatin1Char('\'') + body + QLatin1Char('\'');
            i = j + 1;
        } else if (c == QLatin1Char('[')) { // bracketed name
            const int close = sql.indexOf(QLatin1Char(']'), i + 1);
            const int end = close < 0 ? n : close + 1;
            out += sql.mid(i, end - i);
            i = end;
        } else if (c == QLatin1Char('#')) {
            QDate date;
            const int end = readDateLiteral(sql, i, date);
            if (end < 0) {
                out += c;
                ++i;
            } else {
                out += m_dialect.dateLiteral(date);
                i = end;
            }
        } else if (c == QLatin1Char('&')) {
            out += QLatin1Char(' ') + m_dialect.concatOperator() + QLatin1Char(' ');
            ++i;
        } else if (isWordChar(c) && (i == 0 || !isWordChar(sql[i - 1]))) {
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
                if (m.hasMatch()) {
                    const QString field = m.captured(1);
                    const int year = m.captured(2).toInt();
                    out += QStringLiteral("(%1 >= %2 AND %1 < %3)")
                               .arg(field, m_dialect.dateLiteral(QDate(year, 1, 1)),
                                    m_dialect.dateLiteral(QDate(year + 1, 1, 1)));
                    i = m.capturedEnd(0);
                } else {
                    out += word;
                    i = j;
                }
            } else if (isCreateTable) {
                // Column types: a Jet type name, possibly with a width in parentheses.
                const QString mapped = m_dialect.jetType(word, 0);
                if (mapped != word && !upper.startsWith(QLatin1String("TBL"))) {
                    out += mapped;
                    i = j;
                    const auto w = jetTypeWidth.match(sql, i);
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
