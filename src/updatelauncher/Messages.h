#pragma once

// The launcher's messages in the languages a product code can select.

#include "Catalogue.h"

#include <QString>

namespace varnexlu {

// The service is missing. `serviceName` fills the Italian text (also used for English codes with the
// first brand's name); the other languages carry the first brand's name in their text.
QString notInstalledMessage(Language language, const QString &serviceName);

// The platform refused to start the service: the service name, the result code and the platform's text.
QString cannotStartMessage(Language language, const QString &serviceName, int code, const QString &reason);

} // namespace varnexlu
