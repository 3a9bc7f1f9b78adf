#pragma once

#include <QHash>
#include <QString>
#include <QStringConverter>
#include <QStringList>

// Windows profile-file semantics over plain INI files: sections and keys are found without regard to
// letter case, values are returned trimmed and cut at 254 characters, and writing creates the file, the
// section or the key as needed while keeping every other line as it was. Files are read as UTF-8; a file
// that is not valid UTF-8 is read as Windows-1252 so older files keep their accents. A file that starts
// with a byte-order mark (UTF-8, UTF-16 or UTF-32, as Windows editors write them) is read in that
// encoding and written back in it, with its mark. A file that cannot be read (permissions, or NUL bytes
// without a mark) reads as missing and is never written over.

// One INI file parsed once, answering lookups with the semantics of fnReadIni (which uses it): for a
// window that reads forty keys of its language section, one parse instead of forty. A key that appears
// twice answers with its first value; a section that appears twice is one section.
class IniDocument
{
public:
    IniDocument() = default;
    // Reads `file`; a missing or unreadable file gives an empty document.
    static IniDocument fromFile(const QString &file);
    static IniDocument fromText(const QString &text);

    // The value under [section] key (quotes around the whole value dropped, cut at 254 characters), or
    // `defaultValue` (cut likewise) when the section or the key is missing.
    QString value(const QString &section, const QString &key, const QString &defaultValue) const;
    bool contains(const QString &section, const QString &key) const;
    bool isEmpty() const { return m_sections.isEmpty(); }

private:
    static IniDocument fromLines(const QStringList &lines);

    // case-folded section name -> case-folded key -> value
    QHash<QString, QHash<QString, QString>> m_sections;
};

// The value under [section] key, or `defaultValue` when the file, the section or the key is missing.
QString fnReadIni(const QString &section, const QString &key, const QString &defaultValue, const QString &file);

// Stores the value under [section] key. False when the file could not be written (a folder or file that
// cannot be written, a file that cannot be read); callers that may ignore that do.
bool fnWriteIni(const QString &section, const QString &key, const QString &value, const QString &file);

// Removes the key from [section] (every line of it), keeping every other line as it was. False when the
// file could not be read or written.
bool fnDeleteIniKey(const QString &section, const QString &key, const QString &file);

// The settings file and every INI file written above are readable and writable by their owner only.

// True when `path` is not empty and names a file that can be opened for reading.
bool fnFileExists(const QString &path);

namespace ini {
// The longest value a lookup returns (the profile API reads into a buffer of 255 characters).
constexpr int MaxValueLength = 254;

// Decodes bytes read from an INI or language file: UTF-8 when valid, else Windows-1252.
QString decodeText(const QByteArray &bytes);

// How an INI file's bytes are stored: the encoding of its byte-order mark, or UTF-8 (Windows-1252 when
// not valid UTF-8) without one; `problem` says why they cannot be read as text (empty when they can).
struct TextEncoding
{
    QStringConverter::Encoding encoding = QStringConverter::Utf8;
    bool byteOrderMark = false;
    QString problem;
    // "UTF-16 LE", "UTF-8", ... for messages.
    QString name() const;
};
TextEncoding encodingOf(const QByteArray &bytes);

// Why `file` exists but cannot be read as an INI file ("permessi", or its encoding), or empty when it
// can be read or does not exist.
QString unreadableReason(const QString &file);

// Why fnWriteIni could not write `file` now (it cannot be read, it or its folder is read-only), or empty
// when it could. Nothing is written.
QString writeProblem(const QString &file);
}
