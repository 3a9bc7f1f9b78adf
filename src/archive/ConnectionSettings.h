#pragma once

#include <QString>

namespace archive {

// Where an archive lives and how to reach it: the engine, then either a file (the embedded engine) or a
// server (host, port, database, user). The password opens the file's encryption or logs in to the server.
// Built by the application from its settings and handed to the archive layer; never logged.
struct ConnectionSettings
{
    static constexpr auto SqlCipher = "sqlcipher";
    static constexpr auto PostgreSql = "postgresql";

    QString engine = QString::fromLatin1(SqlCipher);
    QString file;
    QString password;
    QString host;
    int port = 0;
    QString database;
    QString user;
    // The server engine's TLS, as libpq's sslmode ("require", "verify-full", ...); empty: libpq's default.
    QString sslMode;
    // The server engine's time limits: a statement the server runs longer than statementTimeoutMs is
    // cancelled by the server; a server that gives no answer within responseTimeoutMs (frozen, or the
    // network gone quiet) is given up by the workstation, and what the statement belonged to is left for
    // the server to undo. 0: no limit.
    int statementTimeoutMs = 30000;
    int responseTimeoutMs = 40000;

    // An archive in a file of the embedded engine.
    static ConnectionSettings forFile(const QString &file, const QString &password);

    bool isFileEngine() const;
    // The file, or user@host:port/database, for messages and the connection cache (never the password).
    QString location() const;

    bool operator==(const ConnectionSettings &other) const = default;
};

} // namespace archive
