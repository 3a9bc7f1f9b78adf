#pragma once

#include <QByteArray>
#include <QString>

namespace mail {

// The attachment as the Unix uuencode tool writes it: "begin 664 " + the file name, the data in lines of
// at most 45 bytes (a length character, then four characters per three bytes, blanks written as "`"),
// always one last line for the remaining (length mod 45) bytes, then "`" and "end". Lines end with a
// line feed. Characters that would break the begin line (line ends, other control characters) are left
// out of the name.
QByteArray fnUUEncode(const QByteArray &data, const QString &fileName);

// The file at `path` uuencoded under its name (the text after the last "/" or "\"); empty when the path
// is empty or the file cannot be read.
QByteArray fnUUEncodeFile(const QString &path);

} // namespace mail
