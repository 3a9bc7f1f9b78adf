#include "Catalogue.h"

#include <array>
#include <utility>

namespace varnexlu {
namespace {

// The two letters every product code of the maker begins with; "D" followed by them selects German.
constexpr char MakerCodePrefix[] = "QX";
// Codes sold under the second brand begin with these three characters.
constexpr char SecondBrandCodePrefix[] = "TRF";

using CodePair = std::pair<const char *, const char *>;

// Product codes retired or renamed in the catalogue, with the code that replaced them.
constexpr std::array<CodePair, 7> AliasTable{{
    {"QX3172", "QX4172"},
    {"QX3105", "QX4105"},
    {"QX3210", "QX4210"},
    {"QX3540", "QX4540"},
    {"EQX3172", "EQX4172"},
    {"DQX3172", "DQX4172"},
    {"QX17", "QX4017"},
}};

// Products of the maker that ship under the second brand, with their code in that brand's catalogue.
constexpr std::array<CodePair, 7> SecondBrandTable{{
    {"QX4500", "TRF500"},
    {"QX4510", "TRF510"},
    {"QX4520", "TRF520"},
    {"QX4530", "TRF530"},
    {"QX4540", "TRF540"},
    {"QX3500", "TRF350"},
    {"QX45", "TRF045"},
}};

template<std::size_t N>
std::optional<QByteArray> lookup(const std::array<CodePair, N> &table, const QByteArray &code)
{
    for (const auto &[from, to] : table) {
        if (code == from)
            return QByteArray(to);
    }
    return std::nullopt;
}

} // namespace

const Brand &firstBrand()
{
    static const Brand brand{QStringLiteral("VarnexLiveUpdate.ini"), QStringLiteral("VarnexLiveUpdate"),
                             QStringLiteral("https://www.varnex.it/liveupdate/"),
                             QStringLiteral("Varnex Live Update")};
    return brand;
}

const Brand &secondBrand()
{
    static const Brand brand{QStringLiteral("TrionfoLiveUpdate.ini"), QStringLiteral("TrionfoLiveUpdate"),
                             QStringLiteral("https://www.trionfosoftware.it/liveupdate/"),
                             QStringLiteral("Trionfo! Live Update")};
    return brand;
}

Language languageOf(const QByteArray &upperCode)
{
    if (upperCode.startsWith('E'))
        return Language::English;
    if (upperCode.startsWith('S'))
        return Language::Spanish;
    if (upperCode.startsWith('F'))
        return Language::French;
    if (upperCode.startsWith(QByteArray("D") + MakerCodePrefix))
        return Language::German;
    return Language::Italian;
}

QByteArray suffixOf(Language language)
{
    switch (language) {
    case Language::English: return "Eng";
    case Language::Spanish: return "Esp";
    case Language::French: return "Fra";
    case Language::German: return "Deu";
    case Language::Italian: break;
    }
    return {};
}

std::optional<QByteArray> aliasOf(const QByteArray &upperCode) { return lookup(AliasTable, upperCode); }

std::optional<QByteArray> secondBrandCodeOf(const QByteArray &upperCode)
{
    return lookup(SecondBrandTable, upperCode);
}

bool hasSecondBrandPrefix(const QByteArray &upperCode) { return upperCode.startsWith(SecondBrandCodePrefix); }

} // namespace varnexlu
