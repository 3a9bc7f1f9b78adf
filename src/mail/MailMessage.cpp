#include "mail/MailMessage.h"

#include <QLocale>
#include <QUuid>

namespace mail {

namespace {

// Characters that end an address in a command or a header, beside blanks and control characters.
bool isAddressBreaker(char16_t c)
{
    switch (c) {
    case u'<': case u'>': case u'(': case u')': case u'[': case u']': case u',': case u';': case u':':
    case u'"': case u'\\':
        return true;
    default:
        return false;
    }
}

bool isPrintableAscii(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 32 || c.unicode() > 126)
            return false;
    }
    return true;
}

// Splits `bytes` (UTF-8) into pieces of at most `limit` bytes without cutting a character.
QList<QByteArray> utf8Pieces(const QByteArray &bytes, int limit)
{
    QList<QByteArray> pieces;
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = qMin(start + limit, bytes.size());
        // Step back over continuation bytes (10xxxxxx) so the piece ends on a character boundary.
        while (end < bytes.size() && end > start && (uchar(bytes[end]) & 0xC0) == 0x80)
            --end;
        if (end == start)
            end = qMin(start + limit, bytes.size());
        pieces << bytes.mid(start, end - start);
        start = end;
    }
    return pieces;
}

// Date as the mail standards write it, in English whatever the locale.
QByteArray mailDate(const QDateTime &date)
{
    const QLocale c = QLocale::c();
    const int offset = date.offsetFromUtc() / 60;
    const QString zone = QStringLiteral("%1%2%3")
                             .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                             .arg(qAbs(offset) / 60, 2, 10, QLatin1Char('0'))
                             .arg(qAbs(offset) % 60, 2, 10, QLatin1Char('0'));
    return (c.toString(date, QStringLiteral("ddd, d MMM yyyy HH:mm:ss ")) + zone).toLatin1();
}

// Appends the lines of `text` (line ends CR LF, LF or CR) to `out`, each ended by CR LF with a leading
// dot doubled; calls `logLine` with each line as written by the user.
template <typename LogLine>
void appendLines(QByteArray &out, const QByteArray &text, LogLine logLine)
{
    qsizetype start = 0;
    const qsizetype size = text.size();
    const char *p = text.constData();
    while (start < size) {
        qsizetype end = start;
        while (end < size && p[end] != '\n' && p[end] != '\r')
            ++end;
        if (p[start] == '.')
            out.append('.');
        out.append(p + start, end - start).append("\r\n");
        logLine(start, end);
        if (end < size && p[end] == '\r' && end + 1 < size && p[end + 1] == '\n')
            end += 2;
        else if (end < size)
            end += 1;
        start = end;
    }
}

} // namespace

bool fnIsMailAddress(const QString &address)
{
    const qsizetype at = address.indexOf(QLatin1Char('@'));
    if (at <= 0 || at != address.lastIndexOf(QLatin1Char('@')) || at == address.size() - 1)
        return false;
    for (const QChar c : address) {
        const char16_t u = c.unicode();
        if (u <= 32 || u > 126 || isAddressBreaker(u))
            return false;
    }
    return true;
}

QString fnHeaderText(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        if (c.unicode() < 32 || c.unicode() == 127 || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    }
    return out;
}

QByteArray fnEncodeHeaderText(const QString &text)
{
    const QString line = fnHeaderText(text);
    if (isPrintableAscii(line))
        return line.toLatin1();
    // "=?UTF-8?B?" + base64 + "?=" within 75 characters: 63 characters of base64, 45 bytes of text.
    QByteArray out;
    const QList<QByteArray> pieces = utf8Pieces(line.toUtf8(), 45);
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        if (i > 0)
            out.append("\r\n ");
        out.append("=?UTF-8?B?").append(pieces[i].toBase64()).append("?=");
    }
    return out;
}

QByteArray fnMailbox(const MailAddress &mailbox)
{
    const QByteArray address = "<" + mailbox.address.toLatin1() + ">";
    const QString name = fnHeaderText(mailbox.name).trimmed();
    if (name.isEmpty())
        return address;
    if (isPrintableAscii(name)) {
        QString quoted = name;
        quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\""));
        return "\"" + quoted.toLatin1() + "\" " + address;
    }
    return fnEncodeHeaderText(name) + " " + address;
}

QByteArray fnQuotedPrintable(const QByteArray &text)
{
    static const char hex[] = "0123456789ABCDEF";
    const char *p = text.constData();
    const qsizetype size = text.size();
    // At most three characters per byte, a soft break per 25 of them, a CR LF per line.
    QByteArray out(size * 3 + size / 8 + 16, Qt::Uninitialized);
    char *w = out.data();
    qsizetype start = 0;
    while (start < size) {
        qsizetype end = start;
        while (end < size && p[end] != '\n' && p[end] != '\r')
            ++end;
        int column = 0;
        for (qsizetype i = start; i < end; ++i) {
            const uchar c = uchar(p[i]);
            const bool literal = (c >= 33 && c <= 126 && c != '=') || ((c == ' ' || c == '\t') && i + 1 < end);
            const int width = literal ? 1 : 3;
            if (column + width > 75) { // a soft line break keeps every line within 76 characters
                w[0] = '=';
                w[1] = '\r';
                w[2] = '\n';
                w += 3;
                column = 0;
            }
            if (literal) {
                *w++ = char(c);
            } else {
                w[0] = '=';
                w[1] = hex[c >> 4];
                w[2] = hex[c & 15];
                w += 3;
            }
            column += width;
        }
        *w++ = '\r';
        *w++ = '\n';
        if (end < size && p[end] == '\r' && end + 1 < size && p[end + 1] == '\n')
            end += 2;
        else if (end < size)
            end += 1;
        start = end;
    }
    out.truncate(w - out.constData());
    return out;
}

MessageText fnComposeMessage(const MailAddress &from, const QString &subject, const QString &body,
                             const QByteArray &attachment, bool eightBitAccepted, const QDateTime &date,
                             const QList<MailPart> &parts)
{
    MessageText m;
    QByteArray &out = m.data;
    out.reserve(attachment.size() + attachment.size() / 60 + body.size() * 2 + 1024);

    // The text, a blank line, then the attachment (or nothing). The attachment is ASCII in short lines;
    // the text decides how the whole is carried: as it is when it is ASCII, as 8-bit UTF-8 where the
    // server takes it, otherwise quoted-printable (also for a line longer than the standard's limit).
    const QByteArray text = body.toUtf8() + "\r\n\r\n";
    bool ascii = true;
    bool longLine = false;
    for (qsizetype i = 0, column = 0; i < text.size(); ++i) {
        const char c = text.at(i);
        if (uchar(c) >= 128)
            ascii = false;
        column = (c == '\n' || c == '\r') ? 0 : column + 1;
        if (column > 998)
            longLine = true;
    }
    const bool quoted = longLine || (!ascii && !eightBitAccepted);
    m.eightBit = !ascii && !quoted;

    const QString domain = from.address.mid(from.address.indexOf(QLatin1Char('@')) + 1);
    const QByteArray headers[] = {
        "From: " + fnMailbox(from),
        "To: undisclosed-recipients:;",
        "Subject: " + fnEncodeHeaderText(subject),
        "Date: " + mailDate(date),
        "Message-ID: <" + QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1() + "@" + domain.toLatin1() + ">",
        "MIME-Version: 1.0",
    };
    const QByteArray textHeaders[] = {
        "Content-Type: text/plain; charset=UTF-8",
        QByteArray("Content-Transfer-Encoding: ") + (quoted ? "quoted-printable" : m.eightBit ? "8bit" : "7bit"),
    };
    const auto addHeader = [&](const QByteArray &h) {
        out.append(h).append("\r\n");
        m.logLines << QString::fromUtf8(h).replace(QLatin1String("\r\n "), QLatin1String(" "));
    };
    for (const QByteArray &h : headers)
        addHeader(h);
    // A boundary no base64 line nor the text can hold: "=_" never starts base64, the UUID is random.
    const QByteArray boundary = "=_clinora_" + QUuid::createUuid().toString(QUuid::Id128).toLatin1();
    if (!parts.isEmpty()) {
        addHeader("Content-Type: multipart/mixed; boundary=\"" + boundary + "\"");
        out.append("\r\n");
        m.logLines << QString();
        addHeader("--" + boundary);
    }
    for (const QByteArray &h : textHeaders)
        addHeader(h);
    out.append("\r\n");
    m.logLines << QString();

    // The log shows the text as written. The attachment's data lines are many and say nothing to a
    // reader of the log: its first line, the count of the data lines and its closing lines are shown.
    const auto logText = [&](qsizetype s, qsizetype e) { m.logLines << QString::fromUtf8(text.mid(s, e - s)); };
    qsizetype dataLines = 0;
    int lineNo = 0;
    const auto logAttachment = [&](qsizetype s, qsizetype e) {
        const QByteArrayView line(attachment.constData() + s, e - s);
        if (lineNo++ == 0 || line == "`" || line == "end") {
            if (dataLines > 0) {
                m.logLines << QStringLiteral("[... %1 righe dell'allegato ...]").arg(dataLines);
                dataLines = 0;
            }
            m.logLines << QString::fromUtf8(line.data(), line.size());
        } else {
            ++dataLines;
        }
    };
    if (!quoted) {
        appendLines(out, text, logText);
        appendLines(out, attachment, logAttachment);
    } else {
        QByteArray shown;
        appendLines(shown, text, logText);
        shown.clear();
        appendLines(shown, attachment, logAttachment);
        appendLines(out, fnQuotedPrintable(text + attachment), [](qsizetype, qsizetype) {});
    }
    if (dataLines > 0)
        m.logLines << QStringLiteral("[... %1 righe dell'allegato ...]").arg(dataLines);
    for (const MailPart &part : parts) {
        QString name = fnHeaderText(part.fileName);
        name.remove(QLatin1Char('"')).remove(QLatin1Char('\\'));
        const QByteArray quotedName = fnEncodeHeaderText(name);
        addHeader("--" + boundary);
        addHeader("Content-Type: " + part.contentType + "; name=\"" + quotedName + "\"");
        addHeader("Content-Disposition: attachment; filename=\"" + quotedName + "\"");
        addHeader("Content-Transfer-Encoding: base64");
        out.append("\r\n");
        const QByteArray encoded = part.data.toBase64();
        for (qsizetype i = 0; i < encoded.size(); i += 76)
            out.append(encoded.mid(i, 76)).append("\r\n");
        m.logLines << QString() << QStringLiteral("[... %1 byte di %2 ...]").arg(part.data.size()).arg(name);
    }
    if (!parts.isEmpty())
        addHeader("--" + boundary + "--");
    out.append(".\r\n");
    m.logLines << QStringLiteral(".");
    return m;
}

} // namespace mail
