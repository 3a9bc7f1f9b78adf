#pragma once

// Splits a command line into arguments the way the Windows C runtime splits a program's parameters,
// so the service receives exactly the arguments the command line stands for.

#include <QByteArray>
#include <QList>

namespace varnexlu {

// Rules: blanks (space, tab) separate arguments outside double quotes; a double quote toggles quoting;
// inside quotes two double quotes give one literal quote; 2n backslashes before a quote give n
// backslashes and the quote acts, 2n+1 give n backslashes and a literal quote; other backslashes are
// literal. Nothing is ever interpreted beyond that (no variables, no command separators).
QList<QByteArray> splitWindowsCommandLine(const QByteArray &commandLine);

} // namespace varnexlu
