#include "VarnexLU.h"

#include "Catalogue.h"
#include "CommandLine.h"
#include "Messages.h"
#include "Platform.h"

#include <QFileInfo>

#include <cstring>

using namespace varnexlu;

namespace {

// Overwrites the caller's product-code text with `replacement`, but only when it fits in the text as it
// stands (its current length), so nothing is ever written past the caller's terminating zero.
void writeBack(char *productCode, const QByteArray &replacement)
{
    const std::size_t room = std::strlen(productCode);
    if (static_cast<std::size_t>(replacement.size()) <= room)
        std::memcpy(productCode, replacement.constData(), static_cast<std::size_t>(replacement.size()) + 1);
}

QByteArray withoutQuotesTrimmed(const char *text)
{
    QByteArray value(text ? text : "");
    value.replace('"', QByteArray());
    return value.trimmed();
}

int32_t launch(bool showMessages, char *productCode, const char *programTitle, const char *programFolder)
{
    // 1-2: the code and the title must say something.
    const QByteArray code = QByteArray(productCode ? productCode : "").trimmed();
    if (code.isEmpty())
        return -1;
    const QByteArray title = withoutQuotesTrimmed(programTitle);
    if (title.isEmpty())
        return -2;

    // 3: the service's command line.
    QByteArray commandLine = code + " \"" + title + '"';
    const QByteArray folder = withoutQuotesTrimmed(programFolder);
    if (!folder.isEmpty())
        commandLine += " \"" + folder + '"';

    // 4-5: language, aliases and brand from the code in capitals.
    QByteArray upper = code.toUpper();
    Language language = languageOf(upper);
    QByteArray suffix = suffixOf(language);
    const Brand *brand = &firstBrand();

    if (const auto alias = aliasOf(upper)) {
        writeBack(productCode, *alias);
        upper = *alias;
    }
    const auto secondCode = secondBrandCodeOf(upper);
    if (secondCode)
        writeBack(productCode, *secondCode);
    if (secondCode || hasSecondBrandPrefix(upper)) {
        brand = &secondBrand();
        language = Language::Italian;
        suffix.clear();
    }

    const QString caption = QString::fromLocal8Bit(title);

    // 6: where the service is installed.
    const QString defaultPath = platform::serviceFolder() + QLatin1Char('/') + brand->serviceBaseName
                                + QString::fromLatin1(suffix) + platform::executableExtension();
    const auto configured = platform::readProfileString(platform::iniFilePath(brand->iniFileName),
                                                        "Applicazione" + suffix, "exe", defaultPath);
    if (!configured)
        return -4;
    const QString path = configured->trimmed();

    // 7: not installed.
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        if (showMessages)
            platform::showMessage(platform::MessageIcon::Information, caption,
                                  notInstalledMessage(language, brand->serviceName));
        if (suffix.isEmpty())
            platform::openWebSite(brand->webSite);
        return -3;
    }

    // 8: start it with the arguments its command line stands for.
    const platform::StartResult started = platform::startProgram(path, splitWindowsCommandLine(commandLine));
    if (started.code <= 32 && showMessages)
        platform::showMessage(platform::MessageIcon::Critical, caption,
                              cannotStartMessage(language, brand->serviceName, started.code, started.reason));
    return started.code;
}

} // namespace

extern "C" {

VARNEXLU_EXPORT int32_t VarnexLiveUpdate(char *productCode, const char *programTitle, const char *programFolder)
{
    return VarnexLiveUpdateEx(0, 1, productCode, programTitle, programFolder);
}

VARNEXLU_EXPORT int32_t VarnexLiveUpdateEx(int32_t /*reserved*/, int32_t showMessages, char *productCode,
                                           const char *programTitle, const char *programFolder)
{
    try {
        return launch(showMessages != 0, productCode, programTitle, programFolder);
    } catch (...) {
        return -4;
    }
}

} // extern "C"
