#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

// Encrypts tax codes for the Sistema Tessera Sanitaria: RSA with the public key of the certificate the
// Sistema TS publishes (SanitelCF.cer, X.509 in PEM or DER form), PKCS #1 v1.5 padding, the cipher text
// written as base64. The padding is random, so the same code gives a different text each time.
class TaxCodeCipher
{
public:
    TaxCodeCipher();
    ~TaxCodeCipher();
    TaxCodeCipher(const TaxCodeCipher &) = delete;
    TaxCodeCipher &operator=(const TaxCodeCipher &) = delete;

    // Reads the certificate's public key. False (errorText says why) when the file cannot be read, is not
    // a certificate, or its key is not RSA.
    bool load(const QString &certificateFile);
    bool isLoaded() const { return m_key != nullptr; }

    // The base64 of the encrypted UTF-8 text; empty on error (errorText says why).
    QByteArray encrypt(const QString &text);

    // The key's size in bits (0 when none is loaded).
    int keyBits() const;
    const QString &errorText() const { return m_error; }

private:
    struct Key;
    Key *m_key = nullptr;
    QString m_error;
};
