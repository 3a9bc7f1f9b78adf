#pragma once

#include <QString>

namespace app {

// True when standard input is a terminal (a person types).
bool inputIsTerminal();
// Reads one line of standard input, trimmed. On a terminal `prompt` is written to standard error first
// and the typed characters are not echoed.
QString readPassword(const QString &prompt);

} // namespace app
