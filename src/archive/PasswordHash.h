#pragma once

#include <QString>

// Login passwords are kept as salted PBKDF2-HMAC-SHA256 hashes:
//   "pbkdf2-sha256$<iterations>$<salt, base64>$<hash, base64>"
// Passwords compare without letter case (the login window types them in capitals), so the hash is taken
// of the upper-cased text.
namespace password {

QString hash(const QString &password, int iterations = 60000);
bool verify(const QString &password, const QString &stored);
bool isHash(const QString &stored);

// PBKDF2 with HMAC-SHA256, exposed for its test vectors.
QByteArray pbkdf2Sha256(const QByteArray &password, const QByteArray &salt, int iterations, int length);

} // namespace password
