/*
 * Cuts a command line into arguments in one pass from left to right. The outer loop skips blanks
 * and opens an argument; the inner loop collects its characters up to an unquoted blank or the
 * end.
 */
#include "CommandLine.h"

namespace varnexlu {

QList<QByteArray> splitWindowsCommandLine(const QByteArray &commandLine)
{
    QList<QByteArray> args;
    const qsizetype n = commandLine.size();
    qsizetype i = 0;
    const auto isBlank = [](char c) { return c == ' ' || c == '\t'; };

    while (true) {
        while (i < n && isBlank(commandLine[i]))
            ++i;
        if (i >= n)
            break;

        // Opened before any quote is read, so a bare pair of quotes gives an empty argument
        // instead of none.
        QByteArray arg;
        bool quoted = false;
        while (i < n) {
            const char c = commandLine[i];
            if (c == '\\') {
                qsizetype slashes = 0;
                while (i < n && commandLine[i] == '\\') {
                    ++slashes;
                    ++i;
                }
                if (i < n && commandLine[i] == '"') {
                    arg.append(slashes / 2, '\\');
                    if (slashes % 2 == 1) {
                        arg.append('"');
                        ++i;
                    }
                    // An even count leaves the quote to the next round, where it toggles quoting.
                } else {
                    arg.append(slashes, '\\');
                }
                continue;
            }
            if (c == '"') {
                // Quoting stays on after the pair: "a""b c" is the single argument a"b c.
                if (quoted && i + 1 < n && commandLine[i + 1] == '"') {
                    arg.append('"');
                    i += 2;
                    continue;
                }
                quoted = !quoted;
                ++i;
                continue;
            }
            if (!quoted && isBlank(c))
                break;
            arg.append(c);
            ++i;
        }
        // A quote left open ends with the text, and what was collected still counts as an
        // argument.
        args.append(arg);
    }
    return args;
}

} // namespace varnexlu
