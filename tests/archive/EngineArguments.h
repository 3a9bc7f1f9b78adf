#pragma once

#include "archive/ConnectionSettings.h"

#include <QStringList>

// An archive's connection settings as the arguments of a helper process (another workstation):
// engine, file or database, password, host, port, user.
namespace enginearguments {

constexpr int Count = 6;

inline QStringList of(const archive::ConnectionSettings &s)
{
    return {s.engine, s.isFileEngine() ? s.file : s.database, s.password, s.host, QString::number(s.port), s.user};
}

// The settings from the first Count arguments of `a`.
inline archive::ConnectionSettings settings(const QStringList &a)
{
    archive::ConnectionSettings s;
    s.engine = a.value(0);
    (s.isFileEngine() ? s.file : s.database) = a.value(1);
    s.password = a.value(2);
    s.host = a.value(3);
    s.port = a.value(4).toInt();
    s.user = a.value(5);
    return s;
}

} // namespace enginearguments
