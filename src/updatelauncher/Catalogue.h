#pragma once

// The maker's catalogue: the two brands, the language a product code selects and the two product-code
// tables (aliases and codes sold under the second brand).

#include <QByteArray>
#include <QString>
#include <optional>

namespace varnexlu {

enum class Language { Italian, English, Spanish, French, German };

struct Brand {
    QString iniFileName;      // bare file name, looked up in the platform's INI folder
    QString serviceBaseName;  // file name of the service program without language suffix and extension
    QString webSite;          // opened when the service is missing
    QString serviceName;      // used in messages
};

const Brand &firstBrand();
const Brand &secondBrand();

// The language of an upper-cased, trimmed product code.
Language languageOf(const QByteArray &upperCode);

// "Eng", "Esp", "Fra", "Deu" or empty for Italian.
QByteArray suffixOf(Language language);

// The replacement code of an upper-cased code in the alias table / the second-brand table.
std::optional<QByteArray> aliasOf(const QByteArray &upperCode);
std::optional<QByteArray> secondBrandCodeOf(const QByteArray &upperCode);

// True when an upper-cased code begins with the second brand's code prefix.
bool hasSecondBrandPrefix(const QByteArray &upperCode);

} // namespace varnexlu
