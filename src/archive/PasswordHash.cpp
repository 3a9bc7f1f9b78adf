/*
 * Derives a salted key from the upper-cased password and stores it with its iteration count and
 * salt, so verify() can repeat the derivation with the stored values and compare the results.
 */
#include "archive/PasswordHash.h"

#include <QRandomGenerator>
#include <QStringList>

#include <openssl/crypto.h>
#include <openssl/evp.h>

namespace password {

QByteArray pbkdf2Sha256(const QByteArray &password, const QByteArray &salt, int iterations, int length)
{
    QByteArray out(length, '\0');
    if (PKCS5_PBKDF2_HMAC(password.constData(), int(password.size()), reinterpret_cast<const unsigned char *>(salt.constData()),
                          int(salt.size()), iterations, EVP_sha256(), length, reinterpret_cast<unsigned char *>(out.data()))
        != 1)
        return {};
    return out;
}

QString hash(const QString &password, int iterations)
{
    QByteArray salt(16, '\0');
    // fillRange counts 32-bit words: 16 bytes are 4 of them.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(salt.data()), salt.size() / 4);
    const QByteArray key = pbkdf2Sha256(password.toUpper().toUtf8(), salt, iterations, 32);
    return QStringLiteral("pbkdf2-sha256$%1$%2$%3")
        .arg(iterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(key.toBase64()));
}

bool isHash(const QString &stored)
{
    // Three '$' signs make split() in verify() return four parts, so parts[1] to parts[3] exist.
    return stored.startsWith(QLatin1String("pbkdf2-sha256$")) && stored.count(QLatin1Char('$')) == 3;
}

bool verify(const QString &password, const QString &stored)
{
    if (!isHash(stored))
        return false;
    const QStringList parts = stored.split(QLatin1Char('$'));
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    // Bounds the work that one stored text can ask for.
    if (!ok || iterations < 1 || iterations > 10000000)
        return false;
    const QByteArray salt = QByteArray::fromBase64(parts[2].toLatin1());
    const QByteArray expected = QByteArray::fromBase64(parts[3].toLatin1());
    if (salt.isEmpty() || expected.isEmpty() || expected.size() > 64)
        return false;
    const QByteArray key = pbkdf2Sha256(password.toUpper().toUtf8(), salt, iterations, int(expected.size()));
    // A failed derivation gives an empty key, which the size test rejects. CRYPTO_memcmp takes the
    // same time wherever the bytes differ.
    return key.size() == expected.size() && CRYPTO_memcmp(key.constData(), expected.constData(), size_t(key.size())) == 0;
}

} // namespace password
