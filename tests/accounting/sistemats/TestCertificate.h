#pragma once

#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A certificate and its private key made with openssl in a temporary folder: the certificate in DER form,
// as the portal's SanitelCF.cer.
struct TestCertificate
{
    QTemporaryDir dir;
    QString key, certificate;
    bool ok = false;
    TestCertificate()
    {
        key = dir.filePath(QStringLiteral("key.pem"));
        const QString pem = dir.filePath(QStringLiteral("cert.pem"));
        certificate = dir.filePath(QStringLiteral("SanitelCF.cer"));
        ok = QProcess::execute(QStringLiteral("openssl"), {"req", "-x509", "-newkey", "rsa:1024", "-nodes", "-keyout", key,
                                                          "-out", pem, "-subj", "/CN=Sanitel prova", "-days", "2"})
                 == 0
             && QProcess::execute(QStringLiteral("openssl"), {"x509", "-in", pem, "-outform", "der", "-out", certificate}) == 0;
    }
    // The clear text of a base64 cipher text.
    QString decrypt(const QString &base64) const
    {
        const QString in = dir.filePath(QStringLiteral("cipher.bin"));
        QFile f(in);
        if (!f.open(QIODevice::WriteOnly))
            return {};
        f.write(QByteArray::fromBase64(base64.toLatin1()));
        f.close();
        QProcess p;
        p.start(QStringLiteral("openssl"), {"pkeyutl", "-decrypt", "-inkey", key, "-pkeyopt", "rsa_padding_mode:pkcs1", "-in", in});
        p.waitForFinished();
        return QString::fromUtf8(p.readAllStandardOutput());
    }
};

