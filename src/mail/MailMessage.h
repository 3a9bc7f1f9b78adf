#pragma once

#include <QByteArray>
#include <QList>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace mail {

// A sender or recipient: the display name and the bare address.
struct MailAddress
{
    QString name;
    QString address;
};

// True for a bare address the dialogue can carry: one "@" with text on both sides, printable ASCII
// only, no blanks, no angle brackets, quotes, commas or other characters that would end the address in a
// command or a header.
bool fnIsMailAddress(const QString &address);

// A header value built from user text: every line end and other control character becomes a blank, so
// the text stays inside its one header field.
QString fnHeaderText(const QString &text);

// The header value of `text` (already on one line): as it is when it is printable ASCII, otherwise as
// UTF-8 encoded words ("=?UTF-8?B?...?=", each at most 75 characters) separated by folding white space.
QByteArray fnEncodeHeaderText(const QString &text);

// The From field's value: the name (quoted, or encoded when it is not ASCII) and the address in angle
// brackets; the address alone when the name is empty.
QByteArray fnMailbox(const MailAddress &mailbox);

// A part sent beside the text: its MIME type with its parameters ("text/calendar; charset=UTF-8;
// method=PUBLISH"), the file name the recipient sees, and its bytes.
struct MailPart
{
    QByteArray contentType;
    QString fileName;
    QByteArray data;
};

// What the DATA command carries, ready for the wire, and what the log shows of it.
struct MessageText
{
    QByteArray data;      // header fields, blank line, text; CR LF line ends, leading dots doubled, "." last
    QStringList logLines; // the lines as written (before any encoding); the attachment's data lines elided
    bool eightBit = false; // carried as 8-bit text: MAIL FROM must say BODY=8BITMIME
};

// Quoted-printable text (RFC 2045): line ends as CR LF, lines of at most 76 characters.
QByteArray fnQuotedPrintable(const QByteArray &text);

// The message: From (the sender), To (the recipients are not disclosed to each other), Subject, Date,
// Message-ID and the MIME fields of a UTF-8 plain text; then the body, a blank line and the attachment
// text (already uuencoded). Every line end of body and attachment is sent as CR LF. An ASCII text goes as
// it is (7bit); other text as 8bit when `eightBitAccepted` (the server offers 8BITMIME), otherwise, and
// for a line longer than 998 bytes, quoted-printable.
//
// With `parts` the message is multipart/mixed: the text as above, then each part with its type and file
// name, carried in base64 (a calendar entry that a phone offers to add).
MessageText fnComposeMessage(const MailAddress &from, const QString &subject, const QString &body,
                             const QByteArray &attachment, bool eightBitAccepted,
                             const QDateTime &date = QDateTime::currentDateTime(),
                             const QList<MailPart> &parts = {});

} // namespace mail
