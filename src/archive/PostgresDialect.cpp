#include "archive/PostgresDialect.h"

#include "archive/TextOrder.h"

namespace {

// The letters beyond ASCII that the installed functions fold: Latin-1 and Latin Extended-A, the
// letters of Italian and European names. ASCII folds through lower() in the byte order.
constexpr char16_t TableFirst = 0x80;
// Exclusive: U+017F is the last letter in the table.
constexpr char16_t TableEnd = 0x180;

bool inTable(QChar c)
{
    return c.unicode() >= TableFirst && c.unicode() < TableEnd;
}

// Doubles single quotes and leaves backslashes alone. The patterns from likeRegex are full of
// backslashes and count on the server reading them literally, as it does with
// standard_conforming_strings on, its default.
QString sqlLiteral(const QString &text)
{
    QString s = text;
    s.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

// Characters with a meaning in a regular expression, outside and inside a bracket.
QString regexChar(QChar c)
{
    // The hyphen is in the list because inside a bracket it would otherwise make a range.
    static const QString special = QStringLiteral("\\^$.|?*+()[]{}-");
    return special.contains(c) ? QLatin1Char('\\') + QString(c) : QString(c);
}

} // namespace

// The C++ twin of clinora_case: case goes, the accent stays, so É becomes é. Both sides of a
// pattern match depend on the two agreeing, so a letter outside the table must come back unchanged
// here as it does on the server.
QChar PostgresDialect::caseLetter(QChar c)
{
    if (c.unicode() < 0x80)
        return c.toLower();
    return inTable(c) ? c.toCaseFolded() : c;
}

// The C++ twin of clinora_fold. Letters from U+0180 on are returned as they are, because the
// server's letter table does not reach them.
QChar PostgresDialect::foldLetter(QChar c)
{
    if (c.unicode() < 0x80)
        return c.toLower();
    return inTable(c) ? textorder::baseLetter(c) : c;
}

// False as soon as a letter beyond the table has a base letter or case folding of its own, since
// the server function would leave it alone. A Greek Ω (U+03A9) folds to ω and gives false; a
// character from U+0180 on that neither step changes is accepted.
bool PostgresDialect::foldsLikeEmbedded(const QString &text)
{
    for (const QChar c : text)
        if (c.unicode() >= TableEnd && (textorder::baseLetter(c) != c || c.toCaseFolded() != c))
            return false;
    return true;
}

// The order of the list matters: the operators at the end name the clinora_bool functions created
// before them. Every statement can be run again on a database that already has these objects.
QStringList PostgresDialect::supportStatements()
{
    QString from, toCase, toFold;
    // The three strings grow in step because translate() pairs characters by position. A target
    // string shorter than `from` would make the server delete the letters left without a partner.
    for (char16_t u = TableFirst; u < TableEnd; ++u) {
        const QChar c(u);
        if (caseLetter(c) == c && foldLetter(c) == c)
            continue;
        from += c;
        toCase += caseLetter(c);
        toFold += foldLetter(c);
    }
    // Plain SQL functions of one expression: the planner inlines them, so an index built on
    // clinora_fold("sX") serves a condition written on it.
    // Plain ASCII (as many bytes as characters) needs only lower(); the letter table is read only for
    // texts with other letters.
    const QString body = QStringLiteral("SELECT CASE WHEN octet_length($1) = length($1) THEN lower($1 COLLATE \"C\") "
                                        "ELSE translate(lower($1 COLLATE \"C\"), %1, %2) END");
    // CREATE OPERATOR has no OR REPLACE, hence the look into pg_operator. It checks only for the =
    // operator, as both are made in the same block. clinora_notify returns NULL, which suits an
    // AFTER or a statement trigger; in a BEFORE row trigger it would cancel the row's change.
    return {
        QStringLiteral("CREATE OR REPLACE FUNCTION clinora_case(text) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $f$%1$f$")
            .arg(body.arg(sqlLiteral(from), sqlLiteral(toCase))),
        QStringLiteral("CREATE OR REPLACE FUNCTION clinora_fold(text) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $f$%1$f$")
            .arg(body.arg(sqlLiteral(from), sqlLiteral(toFold))),
        QStringLiteral("CREATE OR REPLACE FUNCTION year(date) RETURNS integer LANGUAGE sql IMMUTABLE PARALLEL SAFE AS "
                       "$f$SELECT CAST(EXTRACT(YEAR FROM $1) AS integer)$f$"),
        QStringLiteral("CREATE OR REPLACE FUNCTION ucase(text) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $f$SELECT upper($1)$f$"),
        QStringLiteral("CREATE OR REPLACE FUNCTION lcase(text) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $f$SELECT lower($1)$f$"),
        // Changes told to the other workstations, once per transaction, when it commits.
        QStringLiteral("CREATE OR REPLACE FUNCTION clinora_notify() RETURNS trigger LANGUAGE plpgsql AS "
                       "$f$BEGIN PERFORM pg_notify('%1', ''); RETURN NULL; END$f$").arg(QLatin1String(ChangeChannel)),
        // Jet's yes/no compared with its numbers (True is -1, any number but 0 reads as yes).
        QStringLiteral("CREATE OR REPLACE FUNCTION clinora_bool_eq_int(boolean, integer) RETURNS boolean LANGUAGE sql IMMUTABLE "
                       "PARALLEL SAFE AS $f$SELECT $1 = ($2 <> 0)$f$"),
        QStringLiteral("CREATE OR REPLACE FUNCTION clinora_bool_ne_int(boolean, integer) RETURNS boolean LANGUAGE sql IMMUTABLE "
                       "PARALLEL SAFE AS $f$SELECT $1 <> ($2 <> 0)$f$"),
        QStringLiteral("DO $d$BEGIN IF NOT EXISTS (SELECT 1 FROM pg_operator o JOIN pg_namespace n ON n.oid = o.oprnamespace "
                       "WHERE n.nspname = current_schema() AND o.oprname = '=' AND o.oprleft = 'boolean'::regtype "
                       "AND o.oprright = 'integer'::regtype) THEN "
                       "CREATE OPERATOR = (LEFTARG = boolean, RIGHTARG = integer, FUNCTION = clinora_bool_eq_int); "
                       "CREATE OPERATOR <> (LEFTARG = boolean, RIGHTARG = integer, FUNCTION = clinora_bool_ne_int); "
                       "END IF; END$d$"),
    };
}

QString PostgresDialect::bareType(FieldKind kind) const
{
    switch (kind) {
    case FieldKind::Key: // the unique "PrimaryKey" index makes it the key
        return QStringLiteral("INTEGER NOT NULL");
    case FieldKind::Long:
        return QStringLiteral("INTEGER");
    case FieldKind::Double:
        return QStringLiteral("FLOAT8");
    case FieldKind::Date:
        return QStringLiteral("DATE");
    case FieldKind::Time:
        return QStringLiteral("TIME");
    case FieldKind::Bool:
        return QStringLiteral("BOOLEAN NOT NULL DEFAULT FALSE");
    case FieldKind::Text:
    case FieldKind::Memo:
        break;
    }
    return QStringLiteral("TEXT COLLATE ") + textCollation();
}

// A text field gives two index keys, fold first and case second, in the order compareTextByFolding
// uses for equality, ranges and sorting. A unique index therefore refuses two texts that differ
// only in letter case but accepts "citta" beside "città", whose case keys differ.
QString PostgresDialect::createIndex(const TableDef &table, const IndexDef &index) const
{
    // Nulls first, as the embedded engine orders them; text by its two comparison keys.
    QStringList parts;
    for (const QString &f : index.fields) {
        // Null when the table definition lacks the field; the column is then indexed as it is,
        // like a number or a date.
        const FieldDef *def = table.field(f);
        const QString column = quoteIdentifier(f);
        if (def && (def->kind == FieldKind::Text || def->kind == FieldKind::Memo))
            parts << QStringLiteral("clinora_fold(%1) NULLS FIRST, clinora_case(%1) NULLS FIRST").arg(column);
        else
            parts << column + QLatin1String(" NULLS FIRST");
    }
    return QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
        .arg(index.unique ? QStringLiteral("UNIQUE ") : QString(), quoteIdentifier(indexName(table, index)),
             quoteIdentifier(table.name), parts.join(QLatin1String(", ")));
}

// Lower case matters because the server takes quoted names letter for letter: sX becomes [sx] here
// and "sx" in the final statement. The closing characters of both quoting styles are removed so
// that a name cannot end early.
QString PostgresDialect::quoteIdentifier(const QString &identifier) const
{
    // In the archive's own form: what the dialect writes runs through the translator like every
    // statement, and the server's quotes are put at the end (compareTextByFolding).
    QString id = identifier.toLower();
    id.remove(QLatin1Char('"'));
    id.remove(QLatin1Char(']'));
    return QLatin1Char('[') + id + QLatin1Char(']');
}

// Needs a valid date: 5 March 2024 gives DATE '2024-03-05', while a null QDate formats to nothing
// and the server rejects the literal.
QString PostgresDialect::dateLiteral(const QDate &date) const
{
    return QLatin1String("DATE '") + date.toString(Qt::ISODate) + QLatin1Char('\'');
}

QString PostgresDialect::booleanLiteral(bool value) const
{
    return value ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
}

// The cast comes first because COALESCE needs one common type; with a bare integer column the
// server would try to read '' as a number and fail.
QString PostgresDialect::nullAsEmpty(const QString &expression) const
{
    return QStringLiteral("COALESCE(CAST(%1 AS TEXT), '')").arg(expression);
}

// Walks the pattern once and builds an expression anchored at both ends, so the whole text has to
// match: "A?b#*" becomes "^a.b[0-9].*$". Literal letters pass through caseLetter, which is why the
// operand must be wrapped in clinora_case.
QString PostgresDialect::likeRegex(const QString &pattern)
{
    // The same reading of the pattern as the embedded engine's LIKE: * ? # [abc] [a-z] [!a-z], letter
    // case ignored (the text is matched in clinora_case()), ranges compared on base letters.
    QString re = QStringLiteral("^");
    const int pn = pattern.size();
    for (int p = 0; p < pn; ++p) {
        const QChar pc = pattern[p];
        if (pc == QLatin1Char('*')) {
            re += QLatin1String(".*");
        } else if (pc == QLatin1Char('?')) {
            re += QLatin1Char('.');
        } else if (pc == QLatin1Char('#')) {
            re += QLatin1String("[0-9]");
        } else if (pc == QLatin1Char('[')) {
            // The search starts two places on, so the first character after [ is a member even
            // when it is a ]: "[]a]" is the set of ] and a. qMin keeps the start within the
            // pattern when [ is its last character.
            const int close = pattern.indexOf(QLatin1Char(']'), qMin(p + 2, pn));
            if (close < 0) {
                // Without a closing bracket the [ stands for itself, and reading goes on with the
                // next character.
                re += regexChar(pc);
                continue;
            }
            int k = p + 1;
            bool negate = false;
            // The ! negates only when a member follows it; "[!]" is the set holding just the
            // exclamation mark.
            if (k < close && pattern[k] == QLatin1Char('!') && close > k + 1) {
                negate = true;
                ++k;
            }
            QString members;
            while (k < close) {
                // A hyphen needs a character on both sides before the closing bracket to make a
                // range, so in "[a-]" it is an ordinary member.
                if (k + 2 < close && pattern[k + 1] == QLatin1Char('-')) {
                    const QChar lo = textorder::baseLetter(pattern[k]);
                    const QChar hi = textorder::baseLetter(pattern[k + 2]);
                    // A reversed range such as [z-a] adds no member.
                    if (lo <= hi) {
                        members += regexChar(lo) + QLatin1Char('-') + regexChar(hi);
                        // The plain range covers code points only, so table letters whose base
                        // letter lies within it are added one by one. Only letters already in
                        // their case-folded form are needed, because the operand holds no others,
                        // and those the code point range covers are left out.
                        for (char16_t u = TableFirst; u < TableEnd; ++u) {
                            const QChar c = caseLetter(QChar(u));
                            const QChar base = textorder::baseLetter(c);
                            if (c == QChar(u) && base >= lo && base <= hi && !(c >= lo && c <= hi))
                                members += regexChar(c);
                        }
                    }
                    k += 3;
                } else {
                    members += regexChar(caseLetter(pattern[k]));
                    ++k;
                }
            }
            if (members.isEmpty())
                re += negate ? QStringLiteral(".") : QStringLiteral("[^\\s\\S]");
            else
                re += QLatin1Char('[') + (negate ? QStringLiteral("^") : QString()) + members + QLatin1Char(']');
            // The loop's own increment then steps past the closing bracket.
            p = close;
        } else {
            re += regexChar(caseLetter(pc));
        }
    }
    return re + QLatin1Char('$');
}

// The pattern arrives as it stood inside an SQL literal, so doubled quotes are undone before
// translation and doubled again by sqlLiteral: O''B* ends as '^o''b.*$'. Left doubled, the
// expression would ask for two quotes in the text.
QString PostgresDialect::like(const QString &operand, const QString &jetPattern) const
{
    QString pattern = jetPattern;
    pattern.replace(QLatin1String("''"), QLatin1String("'"));
    return QStringLiteral("clinora_case(%1) ~ %2").arg(operand, sqlLiteral(likeRegex(pattern)));
}

// Gives a half-open range on the fold key, which an index from createIndex can serve. An empty
// result means that no range can be given and the caller has to do without one. The fold key
// carries no accents, so the range alone does not settle a match that like() makes on the case
// key.
QString PostgresDialect::prefixRange(const QString &operand, const QString &prefix) const
{
    if (!foldsLikeEmbedded(prefix))
        return {};
    const QString lower = textorder::lowerBound(prefix);
    if (lower.isEmpty())
        return {};
    const QString upper = textorder::upperBound(prefix);
    QString range = QStringLiteral("clinora_fold(%1) >= %2").arg(operand, sqlLiteral(lower));
    // No upper bound leaves the range open at the top.
    if (!upper.isEmpty())
        range += QStringLiteral(" AND clinora_fold(%1) < %2").arg(operand, sqlLiteral(upper));
    return range;
}

QStringList PostgresDialect::appendOnlyGuards(const TableDef &t) const
{
    // The program's role (the owner of the tables it made) keeps only SELECT and INSERT on the table, and
    // the triggers refuse a change, a deletion and an emptying to every role, the server's administrator
    // included. TRIGGER stays granted: the schema update replaces the triggers at each run.
    return {
        QStringLiteral("CREATE OR REPLACE FUNCTION clinora_refuse_change() RETURNS trigger LANGUAGE plpgsql AS "
                       "$f$BEGIN RAISE EXCEPTION '%: rows are only ever added, never changed or deleted', TG_TABLE_NAME "
                       "USING ERRCODE = 'insufficient_privilege'; END$f$"),
        QStringLiteral("CREATE OR REPLACE TRIGGER [clinora_ro_%1] BEFORE UPDATE OR DELETE ON [%1] FOR EACH ROW "
                       "EXECUTE FUNCTION clinora_refuse_change()")
            .arg(t.name),
        QStringLiteral("CREATE OR REPLACE TRIGGER [clinora_ro_truncate_%1] BEFORE TRUNCATE ON [%1] FOR EACH STATEMENT "
                       "EXECUTE FUNCTION clinora_refuse_change()")
            .arg(t.name),
        QStringLiteral("REVOKE ALL ON [%1] FROM PUBLIC").arg(t.name),
        QStringLiteral("REVOKE UPDATE, DELETE, TRUNCATE ON [%1] FROM CURRENT_USER").arg(t.name),
    };
}

QString PostgresDialect::lockAppend(const QString &table) const
{
    // A lock of the transaction that needs no right on the table (LOCK TABLE would need UPDATE): the same
    // number on every workstation, from the table's name.
    const qint64 id = qint64(qChecksum(table.toLower().toUtf8())) | (qint64(0x636c6e) << 24);
    return QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(id);
}

// This mode holds off other writers and other holders of the same lock while plain reads go on.
// The server accepts it only inside a transaction and keeps it until that transaction ends.
QString PostgresDialect::lockKeys(const QString &table) const
{
    return QStringLiteral("LOCK TABLE [%1] IN SHARE ROW EXCLUSIVE MODE").arg(table);
}

QString PostgresDialect::createFreeKeyTable(const QString &ranges) const
{
    return QStringLiteral("CREATE TABLE [%1] ([tbl] TEXT NOT NULL, [lo] BIGINT NOT NULL, [hi] BIGINT NOT NULL, PRIMARY KEY ([tbl], [lo]))")
        .arg(ranges);
}

QString PostgresDialect::triggerNames() const
{
    return QStringLiteral("SELECT [t].[tgname] FROM [pg_trigger] [t] JOIN [pg_class] [c] ON [c].[oid] = [t].[tgrelid] "
                          "JOIN [pg_namespace] [n] ON [n].[oid] = [c].[relnamespace] "
                          "WHERE NOT [t].[tgisinternal] AND [n].[nspname] = current_schema()");
}

QStringList PostgresDialect::freeKeyTriggers(const TableDef &t, const QString &ranges, const QStringList &names) const
{
    const QString function = QStringLiteral("clinora_fk_%1").arg(t.name);
    // The same steps as the embedded engine's triggers: a key given up becomes a range of its own; a
    // key taken splits the range that holds it; a new highest key leaves the numbers between the old
    // top (a key or the top range) and itself free.
    const QString body = QStringLiteral(
        "DECLARE v_key BIGINT; v_lo BIGINT; v_hi BIGINT; v_top BIGINT; "
        "BEGIN "
        "PERFORM pg_advisory_xact_lock(%4, hashtext('%1')); "
        "IF TG_OP <> 'INSERT' AND OLD.[%3] >= 1 THEN "
        "INSERT INTO [%2] ([tbl], [lo], [hi]) VALUES ('%1', OLD.[%3], OLD.[%3]); "
        "END IF; "
        "IF TG_OP <> 'DELETE' AND NEW.[%3] >= 1 THEN "
        "v_key := NEW.[%3]; "
        "v_lo := (SELECT MAX([lo]) FROM [%2] WHERE [tbl] = '%1' AND [lo] >= 1 AND [lo] <= v_key); "
        "v_hi := (SELECT [hi] FROM [%2] WHERE [tbl] = '%1' AND [lo] = v_lo); "
        "IF v_hi >= v_key THEN "
        "IF v_hi > v_key THEN INSERT INTO [%2] ([tbl], [lo], [hi]) VALUES ('%1', v_key + 1, v_hi); END IF; "
        "IF v_lo < v_key THEN UPDATE [%2] SET [hi] = v_key - 1 WHERE [tbl] = '%1' AND [lo] = v_lo; "
        "ELSE DELETE FROM [%2] WHERE [tbl] = '%1' AND [lo] = v_lo; END IF; "
        "END IF; "
        // (no key above it: asked as the highest key, always one seek, where a cached plan of the
        // EXISTS form may read the whole table)
        "IF COALESCE((SELECT MAX([%3]) FROM [%5]), 0) <= v_key THEN "
        "v_top := GREATEST(COALESCE((SELECT MAX([%3]) FROM [%5] WHERE [%3] < v_key), 0), "
        "COALESCE((SELECT [hi] FROM [%2] WHERE [tbl] = '%1' AND [lo] = (SELECT MAX([lo]) FROM [%2] WHERE [tbl] = '%1' AND [lo] >= 1)), 0)); "
        "IF v_key > v_top + 1 THEN INSERT INTO [%2] ([tbl], [lo], [hi]) VALUES ('%1', v_top + 1, v_key - 1); END IF; "
        "END IF; "
        "END IF; "
        "IF TG_OP = 'DELETE' THEN RETURN OLD; END IF; "
        "RETURN NEW; "
        "END")
                             .arg(t.name, ranges, t.keyField, QString::number(FreeKeyLockClass), t.name);
    const QString key = quoteIdentifier(t.keyField);
    return {
        QStringLiteral("CREATE OR REPLACE FUNCTION [%1]() RETURNS trigger LANGUAGE plpgsql AS $clinora$%2$clinora$").arg(function, body),
        QStringLiteral("CREATE TRIGGER [%1] BEFORE INSERT ON [%2] FOR EACH ROW EXECUTE FUNCTION [%3]()").arg(names.value(0), t.name, function),
        QStringLiteral("CREATE TRIGGER [%1] BEFORE DELETE ON [%2] FOR EACH ROW EXECUTE FUNCTION [%3]()").arg(names.value(1), t.name, function),
        QStringLiteral("CREATE TRIGGER [%1] BEFORE UPDATE OF %4 ON [%2] FOR EACH ROW WHEN (OLD.%4 IS DISTINCT FROM NEW.%4) "
                       "EXECUTE FUNCTION [%3]()")
            .arg(names.value(2), t.name, function, key),
    };
}

QString PostgresDialect::dropTrigger(const TableDef &table, const QString &name) const
{
    return QStringLiteral("DROP TRIGGER IF EXISTS [%1] ON [%2]").arg(name, table.name);
}

// Packs up to five characters, six bits each, with the first in the lowest bits. "23505" gives 2 +
// 3*64 + 5*4096 + 0 + 5*16777216 = 83906754. Letters fit as well, P being 32, and the success
// state "00000" gives 0, which errorKind reads as no error.
int PostgresDialect::stateCode(const QByteArray &state)
{
    int code = 0;
    for (int i = 0; i < qMin(5, int(state.size())); ++i)
        code |= ((state[i] - '0') & 0x3F) << (6 * i);
    return code;
}

ArchiveError PostgresDialect::errorKind(int code) const
{
    if (code == 0)
        return ArchiveError::None;
    if (code == stateCode("23505"))
        return ArchiveError::Duplicate;
    if (code == stateCode("40001") || code == stateCode("40P01") || code == stateCode("55P03") || code == stateCode("57014"))
        return ArchiveError::Busy;
    if (code == stateCode("25006"))
        return ArchiveError::ReadOnly;
    if (code == stateCode("53100"))
        return ArchiveError::DiskFull;
    if (code == stateCode("3D000"))
        return ArchiveError::FileMissing;
    const int cls = code & 0xFFF; // the first two characters: the class
    if (cls == (stateCode("08000") & 0xFFF))
        return ArchiveError::FileMissing;
    if (cls == (stateCode("28000") & 0xFFF))
        return ArchiveError::NotAnArchive;
    return ArchiveError::Statement;
}

// ---- text comparisons ----------------------------------------------------------------------------

namespace {

// A piece of the statement as it will be written out. Names already carry the server's quotes; the
// other kinds keep their source text, spaces included, so joining the tokens gives the statement
// back.
struct Token
{
    // Word covers keywords, numbers and unquoted identifiers. Only a Name is ever looked up as a
    // text column, so a column written without quotes or brackets is not folded.
    enum Kind { Space, Word, Name, Text, Param, Op, Open, Close, Comma, Other } kind;
    QString text;
};

// A word that qualifies a quoted name: a.[f]
bool startsQualifiedName(const QString &s, int i)
{
    if (!(s[i].isLetter() || s[i] == QLatin1Char('_')) || (i > 0 && (s[i - 1].isLetterOrNumber() || s[i - 1] == QLatin1Char('_'))))
        return false;
    int j = i;
    while (j < s.size() && (s[j].isLetterOrNumber() || s[j] == QLatin1Char('_')))
        ++j;
    return j + 1 < s.size() && s[j] == QLatin1Char('.') && (s[j + 1] == QLatin1Char('[') || s[j + 1] == QLatin1Char('"'));
}

// A name with its qualifiers ("t"."f", [t].[f], a.[f]) from `i`, written with the server's quotes;
// `end` receives where it ends.
QString readName(const QString &s, int i, int &end)
{
    const int n = s.size();
    QString out;
    int j = i;
    for (;;) {
        if (j < n && (s[j] == QLatin1Char('"') || s[j] == QLatin1Char('['))) {
            const QChar close = s[j] == QLatin1Char('"') ? QLatin1Char('"') : QLatin1Char(']');
            int k = j + 1;
            while (k < n && s[k] != close)
                ++k;
            // A name without its closing mark runs to the end of the statement and still gets both
            // quotes.
            out += QLatin1Char('"') + s.mid(j + 1, k - j - 1).remove(QLatin1Char('"')) + QLatin1Char('"');
            j = qMin(k + 1, n);
        } else {
            int k = j;
            while (k < n && (s[k].isLetterOrNumber() || s[k] == QLatin1Char('_')))
                ++k;
            out += s.mid(j, k - j);
            j = k;
        }
        // Continues only when a quoted part follows the dot, so a name always ends in a quoted
        // part, which lastPart relies on. a.[f] becomes a."f".
        if (j + 1 < n && s[j] == QLatin1Char('.') && (s[j + 1] == QLatin1Char('"') || s[j + 1] == QLatin1Char('['))) {
            out += QLatin1Char('.');
            ++j;
            continue;
        }
        break;
    }
    end = j;
    return out;
}

QList<Token> tokenize(const QString &s)
{
    QList<Token> out;
    const int n = s.size();
    int i = 0;
    while (i < n) {
        const QChar c = s[i];
        int j = i + 1;
        Token::Kind kind = Token::Other;
        if (c.isSpace()) {
            while (j < n && s[j].isSpace())
                ++j;
            kind = Token::Space;
        } else if (c == QLatin1Char('\'')) {
            while (j < n) {
                if (s[j] == QLatin1Char('\'')) {
                    // A doubled quote belongs to the literal; stopping there would expose the rest
                    // of the text to rewriting.
                    if (j + 1 < n && s[j + 1] == QLatin1Char('\'')) {
                        j += 2;
                        continue;
                    }
                    ++j;
                    break;
                }
                ++j;
            }
            kind = Token::Text;
        } else if (c == QLatin1Char('"') || c == QLatin1Char('[') || startsQualifiedName(s, i)) {
            out.append(Token{Token::Name, readName(s, i, j)});
            i = j;
            continue;
        } else if (c == QLatin1Char('$') && j < n && s[j].isDigit()) {
            // Only numbered parameters are recognised, so placeholders must be in the $1 form
            // before this runs. A comparison with a ? would pass through unfolded.
            while (j < n && s[j].isDigit())
                ++j;
            kind = Token::Param;
        } else if (c.isLetterOrNumber() || c == QLatin1Char('_')) {
            // Dots are taken in, which keeps 1.5 in one piece.
            while (j < n && (s[j].isLetterOrNumber() || s[j] == QLatin1Char('_') || s[j] == QLatin1Char('.')))
                ++j;
            kind = Token::Word;
        } else if (c == QLatin1Char('(')) {
            kind = Token::Open;
        } else if (c == QLatin1Char(')')) {
            kind = Token::Close;
        } else if (c == QLatin1Char(',')) {
            kind = Token::Comma;
        } else if (QStringLiteral("=<>!|+-*/%~").contains(c)) {
            // Joins <=, <> and || into one token, while a sign stays apart: "=-1" gives "=" and
            // "-".
            while (j < n && QStringLiteral("=<>!|").contains(s[j]))
                ++j;
            kind = Token::Op;
        }
        out.append(Token{kind, s.mid(i, j - i)});
        i = j;
    }
    return out;
}

// Takes the bare column name from a name made by readName: a."sX" gives sX.
QString lastPart(const QString &name)
{
    const int dot = name.lastIndexOf(QLatin1String(".\""));
    const QString part = dot >= 0 ? name.mid(dot + 1) : name;
    return part.mid(1, part.size() - 2);
}

// Gives an index at or past the end when only spaces remain, so callers check the range before
// using it; previousSolid gives -1 in the same case.
int nextSolid(const QList<Token> &t, int i)
{
    while (i < t.size() && t[i].kind == Token::Space)
        ++i;
    return i;
}

int previousSolid(const QList<Token> &t, int i)
{
    while (i >= 0 && t[i].kind == Token::Space)
        --i;
    return i;
}

bool isWord(const Token &t, const char *word)
{
    return t.kind == Token::Word && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

} // namespace

// Makes one pass over the tokens, copying what it does not recognise. A comparison is rewritten
// only with a text column on its left and a single parameter, literal or name on its right. isText
// receives the last part of the name, in the letter case the statement used.
QString PostgresDialect::compareTextByFolding(const QString &sql, const std::function<bool(const QString &)> &isText)
{
    QList<Token> t = tokenize(sql);
    static const QStringList comparisons = {QStringLiteral("="), QStringLiteral("<>"), QStringLiteral("!="),
                                            QStringLiteral("<"), QStringLiteral(">"), QStringLiteral("<="), QStringLiteral(">=")};
    QString out;
    out.reserve(sql.size() + 64);
    int depth = 0;
    int orderDepth = -1; // the depth of the ORDER BY being read; -1 outside one
    bool itemStart = false;
    int setDepth = -1; // the depth of an UPDATE's SET list being read; -1 outside one
    for (int i = 0; i < t.size(); ++i) {
        const Token &tok = t[i];
        // Depth keeps the WHERE of a subquery inside the list from ending it.
        if (isWord(tok, "SET"))
            setDepth = depth;
        else if (setDepth == depth && (isWord(tok, "WHERE") || isWord(tok, "FROM") || isWord(tok, "RETURNING")))
            setDepth = -1;
        if (tok.kind == Token::Open)
            ++depth;
        else if (tok.kind == Token::Close) {
            // Tested before the depth drops, because the parenthesis closes the level on which the
            // ORDER BY was read.
            if (depth == orderDepth)
                orderDepth = -1;
            --depth;
        }
        if (isWord(tok, "ORDER")) {
            const int by = nextSolid(t, i + 1);
            if (by < t.size() && isWord(t[by], "BY")) {
                for (int k = i; k <= by; ++k)
                    out += t[k].text;
                i = by;
                orderDepth = depth;
                itemStart = true;
                continue;
            }
        }
        if (orderDepth == depth && (isWord(tok, "LIMIT") || isWord(tok, "OFFSET") || isWord(tok, "FOR") || isWord(tok, "FETCH")))
            orderDepth = -1;
        // Only a comma on the list's own level starts a new item; those between function arguments
        // lie deeper.
        if (orderDepth == depth && tok.kind == Token::Comma) {
            out += tok.text;
            itemStart = true;
            continue;
        }
        if (orderDepth == depth && itemStart && tok.kind == Token::Space) {
            out += tok.text;
            continue;
        }
        if (orderDepth >= 0 && itemStart) {
            itemStart = false;
            // A plain column with an optional direction: ordered as the embedded engine orders.
            if (tok.kind == Token::Name) {
                int k = nextSolid(t, i + 1);
                QString direction = QStringLiteral("ASC");
                if (k < t.size() && (isWord(t[k], "ASC") || isWord(t[k], "DESC"))) {
                    direction = t[k].text.toUpper();
                    k = nextSolid(t, k + 1);
                }
                // Anything else after the column makes the item an expression, which is written as
                // it stands.
                const bool ends = k >= t.size() || t[k].kind == Token::Comma || t[k].kind == Token::Close
                                  || isWord(t[k], "LIMIT") || isWord(t[k], "OFFSET") || isWord(t[k], "FOR")
                                  || isWord(t[k], "FETCH");
                if (ends) {
                    // The server would by default put nulls last when ascending. These two forms
                    // are exact opposites, so one index from createIndex can be read forwards or
                    // backwards for them.
                    const QString nulls = direction == QLatin1String("ASC") ? QStringLiteral(" NULLS FIRST") : QStringLiteral(" NULLS LAST");
                    if (isText(lastPart(tok.text)))
                        out += QStringLiteral("clinora_fold(%1) %2%3, clinora_case(%1) %2%3").arg(tok.text, direction, nulls);
                    else
                        out += tok.text + QLatin1Char(' ') + direction + nulls;
                    i = k - 1;
                    continue;
                }
            }
        }
        if (tok.kind == Token::Name && isText(lastPart(tok.text))) {
            const int before = previousSolid(t, i - 1);
            // In 'x' || [sX] = $1 the column is only part of the left side, and folding it alone
            // would change what is compared.
            const bool inExpression = before >= 0 && t[before].kind == Token::Op && !comparisons.contains(t[before].text);
            // SET [sX] = ?, [sY] = ? assigns.
            const bool assigned = setDepth == depth && before >= 0 && (isWord(t[before], "SET") || t[before].kind == Token::Comma);
            const int op = nextSolid(t, i + 1);
            if (!inExpression && !assigned && op < t.size() && t[op].kind == Token::Op && comparisons.contains(t[op].text)) {
                const int rhs = nextSolid(t, op + 1);
                const int after = nextSolid(t, rhs + 1);
                // The right side has to be complete in one token: in [sX] = $1 || 'x' the
                // parameter is only its beginning, so the comparison is left alone.
                const bool simple = rhs < t.size()
                                    && (t[rhs].kind == Token::Param || t[rhs].kind == Token::Text || t[rhs].kind == Token::Name)
                                    && (after >= t.size() || !(t[after].kind == Token::Op || t[after].kind == Token::Open));
                if (simple) {
                    const QString &a = tok.text;
                    const QString &b = t[rhs].text;
                    const QString o = t[op].text;
                    // The fold test leads because it is the first index key; the case test then
                    // keeps "citta" apart from "città". Both operands go in by one arg() call, so
                    // a %1 inside a literal is not replaced.
                    if (o == QLatin1String("="))
                        out += QStringLiteral("(clinora_fold(%1) = clinora_fold(%2) AND clinora_case(%1) = clinora_case(%2))").arg(a, b);
                    else if (o == QLatin1String("<>") || o == QLatin1String("!="))
                        out += QStringLiteral("clinora_case(%1) <> clinora_case(%2)").arg(a, b);
                    else
                        out += QStringLiteral("(clinora_fold(%1), clinora_case(%1)) %3 (clinora_fold(%2), clinora_case(%2))").arg(a, b, o);
                    // The right side is already written, so reading resumes after it.
                    i = rhs;
                    continue;
                }
            }
        }
        out += tok.text;
    }
    return out;
}
