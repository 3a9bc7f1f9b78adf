#include "base/IniFile.h"

#include "base/AppSettings.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringConverter>
#include <QStringDecoder>

namespace {

// Windows-1252 code points 0x80..0x9F; the rest of the range equals Latin-1.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

QStringList splitText(QString text)
{
    // Left in place, the byte order mark would stand before the first '[' and hide that section
    // header.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    // Pairs go first; otherwise "\r\n" would turn into two line breaks and add an empty line.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text.split(QLatin1Char('\n'));
}

// A file's lines and the form they are stored in, so that a write keeps it.
struct IniText
{
    bool readable = true;
    QStringList lines;
    ini::TextEncoding encoding;
};

IniText readText(const QString &file)
{
    IniText text;
    if (file.isEmpty() || !QFileInfo::exists(file))
        return text;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        text.readable = false;
        text.encoding.problem = QStringLiteral("permessi");
        return text;
    }
    const QByteArray bytes = f.readAll();
    text.encoding = ini::encodingOf(bytes);
    if (!text.encoding.problem.isEmpty()) {
        text.readable = false;
        return text;
    }
    if (text.encoding.byteOrderMark && text.encoding.encoding != QStringConverter::Utf8) {
        QStringDecoder decoder(text.encoding.encoding);
        text.lines = splitText(decoder.decode(bytes));
        if (decoder.hasError()) {
            text.readable = false;
            text.encoding.problem = QStringLiteral("%1 non valido").arg(text.encoding.name());
            text.lines.clear();
        }
        return text;
    }
    text.lines = splitText(ini::decodeText(bytes));
    return text;
}

QStringList readLines(const QString &file)
{
    IniText text = readText(file);
    return text.readable ? text.lines : QStringList();
}

// "[name]" -> name, else a null string.
QString sectionName(const QString &line)
{
    const QString t = line.trimmed();
    if (t.startsWith(QLatin1Char('['))) {
        const int close = t.indexOf(QLatin1Char(']'));
        if (close > 0)
            return t.mid(1, close - 1).trimmed();
    }
    return {};
}

// Splits "key = value"; false for lines without '=' and for comments.
bool splitEntry(const QString &line, QString &key, QString &value)
{
    const QString t = line.trimmed();
    if (t.isEmpty() || t.startsWith(QLatin1Char(';')))
        return false;
    // The cut is at the first '=', so "Key = a=b" gives "Key" and "a=b". A line that starts with
    // '=' has no key and is refused.
    const int eq = t.indexOf(QLatin1Char('='));
    if (eq <= 0)
        return false;
    key = t.left(eq).trimmed();
    value = t.mid(eq + 1).trimmed();
    return true;
}

// Replaces the file with `lines` in one step, in the encoding it came in (a file with a byte-order mark
// keeps its encoding and its mark; any other is written as UTF-8). The file may hold the archive
// password, so it is readable by its owner only (and the practice's group in a shared practice folder),
// whatever the umask.
bool writeLines(const QString &file, const QStringList &lines, const ini::TextEncoding &encoding)
{
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    out.setPermissions(settings::privateFilePermissions(file));
    const QString text = lines.join(QLatin1String("\r\n")) + QLatin1String("\r\n");
    QStringEncoder encoder(encoding.byteOrderMark ? encoding.encoding : QStringConverter::Utf8,
                           encoding.byteOrderMark ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
    out.write(encoder.encode(text));
    return !encoder.hasError() && out.commit();
}

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

QString ini::TextEncoding::name() const
{
    if (!byteOrderMark)
        return QStringLiteral("UTF-8");
    switch (encoding) {
    case QStringConverter::Utf16LE:
        return QStringLiteral("UTF-16 LE");
    case QStringConverter::Utf16BE:
        return QStringLiteral("UTF-16 BE");
    case QStringConverter::Utf32LE:
        return QStringLiteral("UTF-32 LE");
    case QStringConverter::Utf32BE:
        return QStringLiteral("UTF-32 BE");
    default:
        return QStringLiteral("UTF-8");
    }
}

ini::TextEncoding ini::encodingOf(const QByteArray &bytes)
{
    TextEncoding found;
    if (const std::optional<QStringConverter::Encoding> marked = QStringConverter::encodingForData(bytes)) {
        found.encoding = *marked;
        found.byteOrderMark = true;
        return found;
    }
    // Text in UTF-16 or UTF-32 without a mark cannot be told from other bytes for certain: NUL bytes,
    // which no INI text holds, refuse it rather than have it read as nothing and written over.
    if (bytes.contains('\0'))
        found.problem = QStringLiteral("codifica non riconosciuta: contiene byte nulli, forse UTF-16 senza BOM");
    return found;
}

QString ini::unreadableReason(const QString &file)
{
    return readText(file).encoding.problem;
}

QString ini::writeProblem(const QString &file)
{
    if (const QString unreadable = unreadableReason(file); !unreadable.isEmpty())
        return unreadable;
    const QFileInfo info(file);
    if (info.exists() && !info.isWritable())
        return QStringLiteral("il file è in sola lettura");
    if (!QFileInfo(info.absolutePath()).isWritable())
        return QStringLiteral("la sua cartella è in sola lettura");
    // What the write does, without committing it.
    QSaveFile probe(file);
    if (!probe.open(QIODevice::WriteOnly))
        return probe.errorString();
    probe.cancelWriting();
    return {};
}

QString ini::decodeText(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8.decode(bytes);
    // decode() converts only when its result is assigned to the QString, so the error test has to
    // come after that. One invalid sequence makes the whole text count as Windows-1252.
    if (!utf8.hasError())
        return text;
    text.clear();
    text.reserve(bytes.size());
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        // Byte 0x85 takes table entry 5 (U+2026), while 0xE8 becomes U+00E8 directly.
        text.append(u >= 0x80 && u < 0xA0 ? QChar(kCp1252High[u - 0x80]) : QChar(u));
    }
    return text;
}

IniDocument IniDocument::fromFile(const QString &file)
{
    return fromLines(readLines(file));
}

IniDocument IniDocument::fromText(const QString &text)
{
    return fromLines(splitText(text));
}

IniDocument IniDocument::fromLines(const QStringList &lines)
{
    IniDocument doc;
    // Points into the hash, where adding a section can move the others, so it is set anew at each
    // header. Entries before the first header are skipped while it is null.
    QHash<QString, QString> *current = nullptr;
    for (const QString &line : lines) {
        const QString name = sectionName(line);
        if (!name.isNull()) {
            current = &doc.m_sections[name.toCaseFolded()];
            continue;
        }
        QString k, v;
        if (current && splitEntry(line, k, v)) {
            const QString folded = k.toCaseFolded();
            // The first of several equal keys wins, also when its section appears twice.
            if (current->contains(folded))
                continue;
            // The profile API drops one pair of quotes around the whole value.
            if (v.size() >= 2 && ((v.startsWith(QLatin1Char('"')) && v.endsWith(QLatin1Char('"')))
                                  || (v.startsWith(QLatin1Char('\'')) && v.endsWith(QLatin1Char('\'')))))
                v = v.mid(1, v.size() - 2);
            current->insert(folded, v.left(ini::MaxValueLength));
        }
    }
    return doc;
}

QString IniDocument::value(const QString &section, const QString &key, const QString &defaultValue) const
{
    const auto s = m_sections.constFind(section.toCaseFolded());
    if (s != m_sections.constEnd()) {
        const auto v = s->constFind(key.toCaseFolded());
        if (v != s->constEnd())
            return *v;
    }
    return defaultValue.left(ini::MaxValueLength);
}

bool IniDocument::contains(const QString &section, const QString &key) const
{
    const auto s = m_sections.constFind(section.toCaseFolded());
    return s != m_sections.constEnd() && s->contains(key.toCaseFolded());
}

QString fnReadIni(const QString &section, const QString &key, const QString &defaultValue, const QString &file)
{
    return IniDocument::fromFile(file).value(section, key, defaultValue);
}

bool fnWriteIni(const QString &section, const QString &key, const QString &value, const QString &file)
{
    if (file.isEmpty())
        return false;
    const IniText text = readText(file);
    if (!text.readable)
        return false; // never written over: what it holds could not be read
    QStringList lines = text.lines;
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    QString clean = value;
    clean.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QString entry = key + QLatin1Char('=') + clean;

    int sectionStart = -1;
    int sectionEnd = lines.size(); // index after the last line of the section
    for (int i = 0; i < lines.size(); ++i) {
        const QString name = sectionName(lines[i]);
        if (name.isNull())
            continue;
        if (sectionStart >= 0) {
            sectionEnd = i;
            break;
        }
        if (sameName(name, section))
            sectionStart = i;
    }

    if (sectionStart < 0) {
        if (!lines.isEmpty())
            lines.append(QString());
        lines.append(QLatin1Char('[') + section + QLatin1Char(']'));
        lines.append(entry);
    } else {
        bool replaced = false;
        int lastEntry = sectionStart;
        for (int i = sectionStart + 1; i < sectionEnd; ++i) {
            QString k, v;
            if (splitEntry(lines[i], k, v)) {
                lastEntry = i;
                if (sameName(k, key)) {
                    lines[i] = entry;
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced)
            lines.insert(lastEntry + 1, entry);
    }

    return writeLines(file, lines, text.encoding);
}

bool fnDeleteIniKey(const QString &section, const QString &key, const QString &file)
{
    const IniText text = readText(file);
    if (!text.readable)
        return false;
    QStringList lines = text.lines;
    bool inSection = false;
    bool removed = false;
    for (int i = 0; i < lines.size();) {
        const QString name = sectionName(lines[i]);
        if (!name.isNull())
            inSection = sameName(name, section);
        QString k, v;
        if (inSection && name.isNull() && splitEntry(lines[i], k, v) && sameName(k, key)) {
            lines.removeAt(i);
            removed = true;
            continue;
        }
        ++i;
    }
    if (!removed)
        return true;
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    return writeLines(file, lines, text.encoding);
}

bool fnFileExists(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    if (!info.isFile())
        return false;
    QFile f(path);
    // A file that exists but cannot be opened for reading counts as missing.
    return f.open(QIODevice::ReadOnly);
}
