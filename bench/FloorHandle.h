#pragma once

#include "archive/SqlCipherConnection.h"

#include <QFile>
#include <QFileInfo>
#include <QString>

#define SQLITE_HAS_CODEC 1
#include <sqlite3.h>

namespace bench {

// A raw handle on the archive opened as the program opens it: the same open flags, key, functions and page
// cache (`cacheKiB` 0: the cache the program gives this archive). The floors of the benchmarks step their SQL
// on it.
inline sqlite3 *openFloorHandle(const QString &file, const QString &password, qint64 cacheKiB = 0)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE | SqlCipherConnection::OpenFlags,
                    nullptr);
    const QByteArray key = password.toUtf8();
    sqlite3_key(db, key.constData(), int(key.size()));
    const QByteArray cache = "PRAGMA cache_size = -"
                             + QByteArray::number(cacheKiB > 0 ? cacheKiB : SqlCipherConnection::cacheKiB(QFileInfo(file).size()));
    sqlite3_exec(db, cache.constData(), nullptr, nullptr, nullptr);
    SqlCipherConnection::installFunctions(db);
    return db;
}

} // namespace bench
