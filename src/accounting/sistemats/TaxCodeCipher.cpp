#include "accounting/sistemats/TaxCodeCipher.h"

#include <QFile>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

namespace {

QString opensslError()
{
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (code == 0)
        return QStringLiteral("unknown OpenSSL error");
    char buffer[256];
    ERR_error_string_n(code, buffer, sizeof buffer);
    return QString::fromLatin1(buffer);
}

} // namespace

// The public key with one encryption context made for it, reused for every code.
struct TaxCodeCipher::Key
{
    EVP_PKEY *key = nullptr;
    EVP_PKEY_CTX *context = nullptr;
    ~Key()
    {
        EVP_PKEY_CTX_free(context);
        EVP_PKEY_free(key);
    }
};

TaxCodeCipher::TaxCodeCipher() = default;

TaxCodeCipher::~TaxCodeCipher()
{
    delete m_key;
}

bool TaxCodeCipher::load(const QString &certificateFile)
{
    delete m_key;
    m_key = nullptr;
    m_error.clear();
    QFile file(certificateFile);
    if (certificateFile.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        m_error = certificateFile.isEmpty() ? QStringLiteral("no certificate file") : file.errorString();
        return false;
    }
    const QByteArray bytes = file.readAll();
    X509 *certificate = nullptr;
    if (BIO *bio = BIO_new_mem_buf(bytes.constData(), int(bytes.size()))) {
        certificate = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
        BIO_free(bio);
    }
    if (!certificate) { // the DER form
        ERR_clear_error();
        const unsigned char *p = reinterpret_cast<const unsigned char *>(bytes.constData());
        certificate = d2i_X509(nullptr, &p, long(bytes.size()));
    }
    if (!certificate) {
        m_error = QStringLiteral("not an X.509 certificate: ") + opensslError();
        return false;
    }
    auto key = std::make_unique<Key>();
    key->key = X509_get_pubkey(certificate);
    X509_free(certificate);
    if (!key->key || EVP_PKEY_get_base_id(key->key) != EVP_PKEY_RSA) {
        m_error = QStringLiteral("the certificate's key is not an RSA key");
        return false;
    }
    key->context = EVP_PKEY_CTX_new(key->key, nullptr);
    if (!key->context || EVP_PKEY_encrypt_init(key->context) <= 0
        || EVP_PKEY_CTX_set_rsa_padding(key->context, RSA_PKCS1_PADDING) <= 0) {
        m_error = opensslError();
        return false;
    }
    m_key = key.release();
    return true;
}

QByteArray TaxCodeCipher::encrypt(const QString &text)
{
    if (!m_key) {
        m_error = QStringLiteral("no certificate loaded");
        return {};
    }
    const QByteArray plain = text.toUtf8();
    size_t size = 0;
    const auto *in = reinterpret_cast<const unsigned char *>(plain.constData());
    if (EVP_PKEY_encrypt(m_key->context, nullptr, &size, in, size_t(plain.size())) <= 0) {
        m_error = opensslError();
        return {};
    }
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    if (EVP_PKEY_encrypt(m_key->context, reinterpret_cast<unsigned char *>(out.data()), &size, in, size_t(plain.size())) <= 0) {
        m_error = opensslError();
        return {};
    }
    out.resize(qsizetype(size));
    return out.toBase64();
}

int TaxCodeCipher::keyBits() const
{
    return m_key ? EVP_PKEY_get_bits(m_key->key) : 0;
}
