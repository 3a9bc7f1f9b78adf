/*
 * Reads a password line from standard input, switching terminal echo off around the read and back
 * on after it.
 */
#include "app/startup/PasswordPrompt.h"

#include <cstdio>
#include <iostream>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace app {

bool inputIsTerminal()
{
    return isatty(STDIN_FILENO);
}

QString readPassword(const QString &prompt)
{
    const bool terminal = inputIsTerminal();
    termios old{};
    if (terminal) {
        std::fprintf(stderr, "%s", prompt.toLocal8Bit().constData());
        std::fflush(stderr);
        tcgetattr(STDIN_FILENO, &old);
        // Only the ECHO flag changes, in a copy; the untouched original is what gets put back
        // after the read.
        termios silent = old;
        silent.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &silent);
    }
    std::string line;
    std::getline(std::cin, line);
    if (terminal) {
        tcsetattr(STDIN_FILENO, TCSANOW, &old);
        // The user's Enter was not echoed, so the line is ended here.
        std::fprintf(stderr, "\n");
    }
    return QString::fromLocal8Bit(line.c_str()).trimmed();
}

} // namespace app
