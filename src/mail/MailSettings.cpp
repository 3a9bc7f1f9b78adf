#include "mail/MailSettings.h"

#include "archive/Connection.h"
#include "archive/SqlDialect.h"
#include "base/AppSettings.h"
#include "base/IniFile.h"
#include "base/Log.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>
#include <optional>

namespace mail {

namespace {

QString key(const char *name) { return QString::fromLatin1(name); }

// The values read at start and the settings file they were read from.
struct Started
{
    QString iniFile;
    MailSettings values;
};

// Empty until the first remember(); returned by reference so that remember() can replace path and
// values together.
std::optional<Started> &started()
{
    static std::optional<Started> values;
    return values;
}

// Blanks around the number are allowed: " 587 " gives 587, while "", "abc", "0" and "70000" all
// give 25.
int portValue(const QString &text)
{
    bool ok = false;
    const int port = text.trimmed().toInt(&ok);
    return ok && port > 0 && port <= 65535 ? port : 25;
}

// On a server archive the password is kept sealed (AES-256-GCM) with the workstation's mail key: the
// prefix, then base64 of the nonce, the ciphertext and the tag. A value without the prefix was stored in
// the clear (by an older version, or on the file, whose whole archive is encrypted).
const QString SealedPrefix = QStringLiteral("cifrata:1:");
constexpr int KeyBytes = 32, NonceBytes = 12, TagBytes = 16;

bool onServer(Connection &connection)
{
    return connection.dialect().name() != QLatin1String("sqlcipher");
}

struct CipherDeleter
{
    void operator()(EVP_CIPHER_CTX *c) const { EVP_CIPHER_CTX_free(c); }
};

// The workstation's mail key; made and written to the settings file when `make` and there is none.
QByteArray mailKey(bool make)
{
    const QString section = QString::fromLatin1(settings::ArchiveSection);
    const QString name = QString::fromLatin1(MailKeyName);
    QByteArray key = QByteArray::fromBase64(fnReadIni(section, name, QString(), AppSettings.IniFile).trimmed().toLatin1());
    if (key.size() == KeyBytes || !make)
        return key.size() == KeyBytes ? key : QByteArray();
    key.resize(KeyBytes);
    if (RAND_bytes(reinterpret_cast<unsigned char *>(key.data()), KeyBytes) != 1)
        return {};
    fnWriteIni(section, name, QString::fromLatin1(key.toBase64()), AppSettings.IniFile);
    // Used only once it reads back: a key that could not be kept would lock the password away.
    return QByteArray::fromBase64(fnReadIni(section, name, QString(), AppSettings.IniFile).trimmed().toLatin1()) == key ? key : QByteArray();
}

QString seal(const QString &password, const QByteArray &key)
{
    const QByteArray plain = password.toUtf8();
    QByteArray out(NonceBytes + plain.size() + TagBytes, Qt::Uninitialized);
    auto *nonce = reinterpret_cast<unsigned char *>(out.data());
    if (RAND_bytes(nonce, NonceBytes) != 1)
        return {};
    std::unique_ptr<EVP_CIPHER_CTX, CipherDeleter> ctx(EVP_CIPHER_CTX_new());
    int n = 0, tail = 0;
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, reinterpret_cast<const unsigned char *>(key.constData()), nonce) != 1
        || EVP_EncryptUpdate(ctx.get(), nonce + NonceBytes, &n, reinterpret_cast<const unsigned char *>(plain.constData()), int(plain.size())) != 1
        || EVP_EncryptFinal_ex(ctx.get(), nonce + NonceBytes + n, &tail) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, TagBytes, nonce + NonceBytes + plain.size()) != 1)
        return {};
    return SealedPrefix + QString::fromLatin1(out.toBase64());
}

std::optional<QString> unseal(const QString &stored, const QByteArray &key)
{
    const QByteArray in = QByteArray::fromBase64(stored.mid(SealedPrefix.size()).toLatin1());
    if (key.size() != KeyBytes || in.size() < NonceBytes + TagBytes)
        return std::nullopt;
    const auto *nonce = reinterpret_cast<const unsigned char *>(in.constData());
    const int length = int(in.size()) - NonceBytes - TagBytes;
    QByteArray plain(length, Qt::Uninitialized);
    QByteArray tag = in.right(TagBytes);
    std::unique_ptr<EVP_CIPHER_CTX, CipherDeleter> ctx(EVP_CIPHER_CTX_new());
    int n = 0, tail = 0;
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, reinterpret_cast<const unsigned char *>(key.constData()), nonce) != 1
        || EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char *>(plain.data()), &n, nonce + NonceBytes, length) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, TagBytes, tag.data()) != 1
        || EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char *>(plain.data()) + n, &tail) != 1)
        return std::nullopt;
    return QString::fromUtf8(plain);
}

} // namespace

MailSettings MailSettings::read(const QString &iniFile)
{
    const IniDocument doc = IniDocument::fromFile(iniFile);
    const QString section = key(ini::Section);
    MailSettings s;
    s.header = doc.value(section, key(ini::Header), QString());
    s.address = doc.value(section, key(ini::Address), QString());
    s.server = doc.value(section, key(ini::Server), QString());
    s.port = portValue(doc.value(section, key(ini::Port), QStringLiteral("25")));
    // Only a lone "0" switches it off; an empty value or "no" leaves it on.
    s.startTls = doc.value(section, key(ini::StartTls), QStringLiteral("1")).trimmed() != QLatin1String("0");
    s.user = doc.value(section, key(ini::User), QString());
    return s;
}

void MailSettings::write(const QString &iniFile) const
{
    const QString section = key(ini::Section);
    fnWriteIni(section, key(ini::Header), header, iniFile);
    fnWriteIni(section, key(ini::Address), address, iniFile);
    fnWriteIni(section, key(ini::Server), server, iniFile);
    fnWriteIni(section, key(ini::Port), QString::number(port), iniFile);
    fnWriteIni(section, key(ini::StartTls), startTls ? QStringLiteral("1") : QStringLiteral("0"), iniFile);
    fnWriteIni(section, key(ini::User), user, iniFile);
}

void MailSettings::remember(const QString &iniFile)
{
    started() = Started{iniFile, read(iniFile)};
}

MailSettings MailSettings::atStart()
{
    // Taken once from the settings file the program started with (the preferences ask for them before
    // they write, so a change made since is not seen).
    if (!started() || started()->iniFile != AppSettings.IniFile)
        remember(AppSettings.IniFile);
    // A copy, so the fields replaced below leave the remembered values as they were read.
    MailSettings s = started()->values;
    s.header = AppSettings.MailHeader;
    s.address = AppSettings.MailAddress;
    s.server = AppSettings.SmtpServer;
    return s;
}

QString fnReadMailPassword(Connection &connection)
{
    const QString stored = connection.scalar(QStringLiteral("SELECT [sPasswordPosta] FROM [tblAzienda] ORDER BY [IDAzienda]")).toString();
    if (!onServer(connection) || stored.isEmpty())
        return stored;
    if (!stored.startsWith(SealedPrefix)) {
        // Stored in the clear before: sealed now, when the workstation can keep a key.
        if (!connection.inTransaction() && !mailKey(true).isEmpty() && !fnWriteMailPassword(connection, stored))
            qCWarning(lcMail) << "the mail password stored in the clear could not be sealed";
        return stored;
    }
    const std::optional<QString> password = unseal(stored, mailKey(false));
    if (!password) {
        qCWarning(lcMail) << "the mail password cannot be read with this workstation's mail key (missing or another one)";
        return {};
    }
    return *password;
}

bool fnWriteMailPassword(Connection &connection, const QString &password)
{
    const QVariant first = connection.scalar(QStringLiteral("SELECT MIN([IDAzienda]) FROM [tblAzienda]"));
    if (first.isNull())
        return false;
    QVariant value;
    if (!password.isEmpty()) {
        value = password;
        if (onServer(connection)) {
            const QString sealed = seal(password, mailKey(true));
            if (sealed.isEmpty()) {
                qCWarning(lcMail) << "no mail key could be made in the settings file: the mail password is not stored";
                return false;
            }
            value = sealed;
        }
    }
    if (!connection.execute(QStringLiteral("UPDATE [tblAzienda] SET [sPasswordPosta] = ? WHERE [IDAzienda] = ?"), {value, first}))
        return false;
    return true;
}

} // namespace mail
