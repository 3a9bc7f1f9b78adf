#pragma once

#include <QString>

// Windows profile-file semantics over plain INI files: sections and keys are found without regard to
// letter case, values are returned trimmed and cut at 254 characters, and writing creates the file, the
// section or the key as needed while keeping every other line as it was. Files are read as UTF-8; a file
// that is not valid UTF-8 is read as Windows-1252 so older files keep their accents.

// The value under [section] key, or `defaultValue` when the file, the section or the key is missing.
QString fnReadIni(const QString &section, const QString &key, const QString &defaultValue, const QString &file);

// Stores the value under [section] key. Errors (a folder that cannot be written, ...) are ignored.
void fnWriteIni(const QString &section, const QString &key, const QString &value, const QString &file);

// True when `path` is not empty and names a file that can be opened for reading.
bool fnFileExists(const QString &path);

namespace ini {
// The longest value a lookup returns (the profile API reads into a buffer of 255 characters).
constexpr int MaxValueLength = 254;

// Decodes bytes read from an INI or language file: UTF-8 when valid, else Windows-1252.
QString decodeText(const QByteArray &bytes);
}
