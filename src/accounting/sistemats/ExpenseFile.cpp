#include "accounting/sistemats/ExpenseFile.h"

#include "accounting/sistemats/TaxCodeCipher.h"

#include <QBuffer>
#include <QFile>
#include <QXmlStreamWriter>

#include <zip.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace sistemats {

namespace {

void writeId(QXmlStreamWriter &x, const QString &element, const ExpenseId &id)
{
    x.writeStartElement(element);
    x.writeTextElement(QStringLiteral("pIva"), id.vatNumber);
    x.writeTextElement(QStringLiteral("dataEmissione"), id.issued.toString(Qt::ISODate));
    x.writeStartElement(QStringLiteral("numDocumentoFiscale"));
    x.writeTextElement(QStringLiteral("dispositivo"), QString::number(id.device));
    x.writeTextElement(QStringLiteral("numDocumento"), id.number);
    x.writeEndElement();
    x.writeEndElement();
}

} // namespace

QString amountText(Cents cents)
{
    const Cents whole = cents / 100;
    const Cents part = cents % 100;
    QString text = QString::number(whole < 0 ? -whole : whole) + QLatin1Char('.')
                   + QStringLiteral("%1").arg(part < 0 ? -part : part, 2, 10, QLatin1Char('0'));
    return cents < 0 ? QLatin1Char('-') + text : text;
}

QByteArray expenseXml(const QList<ExpenseEntry> &entries, const TransmissionSettings &settings, TaxCodeCipher &cipher,
                      QString *errorText, const std::function<void(int, int)> &progress)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QXmlStreamWriter x(&buffer);
    x.setAutoFormatting(true);
    x.writeStartDocument();
    x.writeStartElement(QStringLiteral("precompilata"));
    auto encrypted = [&cipher, errorText](const QString &code, QString &into) {
        into = QString::fromLatin1(cipher.encrypt(code));
        if (into.isEmpty() && errorText)
            *errorText = cipher.errorText();
        return !into.isEmpty();
    };
    QString cipherText;
    x.writeStartElement(QStringLiteral("proprietario"));
    if (!encrypted(settings.ownerTaxCode.trimmed().toUpper(), cipherText))
        return {};
    x.writeTextElement(QStringLiteral("cfProprietario"), cipherText);
    x.writeEndElement();
    const int total = int(entries.size());
    for (int n = 0; n < total; ++n) {
        const ExpenseEntry &e = entries.at(n);
        if (progress && n % 250 == 0)
            progress(n, total);
        if (e.operation.isNull())
            continue;
        const ExpenseDocument &d = e.document;
        const bool withdrawal = e.operation == QLatin1Char('C');
        x.writeStartElement(QStringLiteral("documentoSpesa"));
        writeId(x, QStringLiteral("idSpesa"), d.id);
        if (d.refund && !withdrawal)
            writeId(x, QStringLiteral("idRimborso"), d.refundOf);
        x.writeTextElement(QStringLiteral("dataPagamento"), d.paid.toString(Qt::ISODate));
        if (d.paidInAdvance && !withdrawal)
            x.writeTextElement(QStringLiteral("flagPagamentoAnticipato"), QStringLiteral("1"));
        x.writeTextElement(QStringLiteral("flagOperazione"), QString(e.operation));
        if (!withdrawal) {
            if (!d.opposes) {
                if (!encrypted(d.taxCode, cipherText))
                    return {};
                x.writeTextElement(QStringLiteral("cfCittadino"), cipherText);
            }
            x.writeTextElement(QStringLiteral("pagamentoTracciato"), d.traced ? QStringLiteral("SI") : QStringLiteral("NO"));
            x.writeTextElement(QStringLiteral("tipoDocumento"), QString(d.kind));
            x.writeTextElement(QStringLiteral("flagOpposizione"), d.opposes ? QStringLiteral("1") : QStringLiteral("0"));
        }
        for (const ExpenseItem &i : d.items) {
            x.writeStartElement(QStringLiteral("voceSpesa"));
            x.writeTextElement(QStringLiteral("tipoSpesa"), i.expenseType);
            x.writeTextElement(QStringLiteral("importo"), amountText(i.amount));
            if (!i.vatRate.isEmpty())
                x.writeTextElement(QStringLiteral("aliquotaIVA"), i.vatRate);
            else if (!i.vatNature.isEmpty())
                x.writeTextElement(QStringLiteral("naturaIVA"), i.vatNature);
            x.writeEndElement();
        }
        x.writeEndElement();
    }
    x.writeEndElement();
    x.writeEndDocument();
    if (progress)
        progress(total, total);
    return out;
}

bool writeZip(const QString &zipFile, const QString &entryName, const QByteArray &content, QString *errorText)
{
    auto fail = [errorText](const QString &why) {
        if (errorText)
            *errorText = why;
        return false;
    };
    const QString partial = zipFile + QStringLiteral(".partial");
    QFile::remove(partial);
    int error = 0;
    zip_t *archive = zip_open(QFile::encodeName(partial).constData(), ZIP_CREATE | ZIP_EXCL, &error);
    if (!archive) {
        zip_error_t e;
        zip_error_init_with_code(&e, error);
        const QString why = QString::fromLocal8Bit(zip_error_strerror(&e));
        zip_error_fini(&e);
        return fail(why);
    }
    // The source reads the bytes in place; they stay alive until zip_close() has written them.
    zip_source_t *source = zip_source_buffer(archive, content.constData(), zip_uint64_t(content.size()), 0);
    if (!source || zip_file_add(archive, entryName.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8) < 0) {
        const QString why = QString::fromLocal8Bit(zip_strerror(archive));
        if (source)
            zip_source_free(source);
        zip_discard(archive);
        QFile::remove(partial);
        return fail(why);
    }
    if (zip_close(archive) != 0) {
        const QString why = QString::fromLocal8Bit(zip_strerror(archive));
        zip_discard(archive);
        QFile::remove(partial);
        return fail(why);
    }
    // rename(2) replaces an existing file of the name in one step.
    if (std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(zipFile).constData()) != 0) {
        QFile::remove(partial);
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    }
    return true;
}

} // namespace sistemats
