#include "accounting/sistemats/ExpenseTransmission.h"

#include "accounting/sistemats/ExpenseFile.h"
#include "accounting/sistemats/TaxCodeCipher.h"
#include "archive/ArchiveHelpers.h"
#include "archive/Connection.h"
#include "archive/Transaction.h"
#include "registry/taxcode/CodiceFiscale.h"

#include <QDir>
#include <QFileInfo>

namespace sistemats {

QString settingsProblemText(SettingsProblem problem)
{
    switch (problem) {
    case SettingsProblem::OwnerTaxCode:
        return QStringLiteral("Codice fiscale del medico mancante o non valido");
    case SettingsProblem::VatNumber:
        return QStringLiteral("Partita IVA dello studio mancante o non valida");
    case SettingsProblem::Device:
        return QStringLiteral("Dispositivo non compreso fra 1 e 999");
    case SettingsProblem::Certificate:
        return QStringLiteral("Certificato del Sistema TS non leggibile");
    }
    return {};
}

ExpenseTransmission::ExpenseTransmission(Connection &connection) : m_connection(connection) {}

ExpenseTransmission::Result ExpenseTransmission::failed(const QString &why)
{
    m_error = why;
    return Result::Failed;
}

bool ExpenseTransmission::verify(int year, const Progress &progress)
{
    m_year = year;
    m_entries.clear();
    m_batch.clear();
    m_file.clear();
    m_error.clear();
    m_settingsProblems.clear();
    if (!TransmissionSettings::load(m_connection, m_settings)) {
        m_error = m_connection.lastErrorText();
        return false;
    }
    if (!taxcode::isValid(m_settings.ownerTaxCode.trimmed().toUpper()))
        m_settingsProblems << SettingsProblem::OwnerTaxCode;
    if (!isValidVatNumber(m_settings.vatNumber))
        m_settingsProblems << SettingsProblem::VatNumber;
    if (m_settings.device < 1 || m_settings.device > 999)
        m_settingsProblems << SettingsProblem::Device;
    TaxCodeCipher cipher;
    if (!cipher.load(m_settings.certificateFile))
        m_settingsProblems << SettingsProblem::Certificate;
    QList<ExpenseDocument> documents;
    if (!readExpenseYear(m_connection, year, m_settings, documents, &m_error, progress))
        return false;
    if (!SentHistory::read(m_connection, year, m_history, &m_error))
        return false;
    m_entries = planYear(documents, m_history);
    return true;
}

QList<ExpenseEntry> ExpenseTransmission::refused() const
{
    QList<ExpenseEntry> out;
    for (const ExpenseEntry &e : m_entries)
        if (e.status == ExpenseStatus::Refused)
            out << e;
    return out;
}

QString ExpenseTransmission::fileName(const QDateTime &when) const
{
    return QStringLiteral("SpeseSanitarie_%1_%2_%3.zip")
        .arg(m_year)
        .arg(m_settings.vatNumber, when.toString(QStringLiteral("yyyyMMdd_hhmmss")));
}

ExpenseTransmission::Result ExpenseTransmission::generate(const QString &zip, const Progress &progress)
{
    m_batch.clear();
    m_file.clear();
    m_error.clear();
    if (!m_settingsProblems.isEmpty())
        return Result::Invalid;
    QList<ExpenseEntry> batch;
    for (const ExpenseEntry &e : std::as_const(m_entries))
        if (!e.operation.isNull())
            batch << e;
    if (batch.isEmpty())
        return Result::Nothing;
    TaxCodeCipher cipher;
    if (!cipher.load(m_settings.certificateFile))
        return failed(cipher.errorText());
    QString why;
    const QByteArray xml = expenseXml(batch, m_settings, cipher, &why, progress);
    if (xml.isEmpty())
        return failed(why);
    if (!writeZip(zip, QFileInfo(zip).completeBaseName() + QStringLiteral(".xml"), xml, &why))
        return failed(why);
    m_batch = batch;
    m_file = zip;
    return Result::Done;
}

QMap<QString, Cents> ExpenseTransmission::batchTotals() const
{
    QMap<QString, Cents> totals;
    for (const ExpenseEntry &e : m_batch) {
        if (e.operation == QLatin1Char('C'))
            totals[QStringLiteral("C")] += e.document.total();
        else
            for (const ExpenseItem &i : e.document.items)
                totals[i.expenseType] += i.amount;
    }
    return totals;
}

ExpenseTransmission::Result ExpenseTransmission::registerSent(const QString &protocol, const QDate &sentOn)
{
    m_error.clear();
    if (m_batch.isEmpty() || protocol.trimmed().isEmpty() || !sentOn.isValid())
        return Result::Invalid;
    Connection &c = m_connection;
    Transaction tx(c);
    if (!tx.isActive())
        return failed(c.lastErrorText());
    const SentHistory::Mark mark = SentHistory::readMark(c, m_year);
    if (mark.count < 0)
        return failed(c.lastErrorText());
    if (mark != m_history.mark)
        return Result::Changed;
    const qint32 batchKey = fnNextKey(c, QStringLiteral("tblInviiTS"));
    if (batchKey <= 0)
        return failed(c.lastErrorText());
    if (!c.execute(QStringLiteral("INSERT INTO [tblInviiTS] ([IDInvioTS], [lAnno], [dtDataInvio], [sProtocollo], [sFile], "
                                  "[lDocumenti]) VALUES (?, ?, ?, ?, ?, ?)"),
                   {batchKey, m_year, sentOn, protocol.trimmed().left(50), QFileInfo(m_file).fileName().left(255),
                    int(m_batch.size())}))
        return failed(c.lastErrorText());
    QList<SentRecord> records;
    for (const ExpenseEntry &e : std::as_const(m_batch)) {
        const qint32 key = fnNextKey(c, QStringLiteral("tblDocumentiInviatiTS"));
        if (key <= 0)
            return failed(c.lastErrorText());
        const ExpenseDocument &d = e.document;
        const bool withdrawal = e.operation == QLatin1Char('C');
        if (!c.execute(QStringLiteral("INSERT INTO [tblDocumentiInviatiTS] ([IDDocumentoInviatoTS], [IDInvioTS], "
                                      "[IDDocumentoFiscale], [sOperazione], [sHash], [sPartitaIVA], [dtDataEmissione], "
                                      "[lDispositivo], [sNumDocumento], [dtDataPagamento], [sTipoSpesa], [dImporto], "
                                      "[sIntestatario]) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                       {key, batchKey, d.key, QString(e.operation),
                        withdrawal ? QString() : QString::fromLatin1(d.hash()), d.id.vatNumber, d.id.issued,
                        d.id.device, d.id.number, d.paid, d.mainExpenseType(), accounting::fromCents(d.total()),
                        d.holderName.left(121)}))
            return failed(c.lastErrorText());
        SentRecord r;
        r.batchKey = batchKey;
        r.sentOn = sentOn;
        r.protocol = protocol.trimmed().left(50);
        r.documentKey = d.key;
        r.operation = e.operation;
        r.hash = withdrawal ? QByteArray() : d.hash();
        r.id = d.id;
        r.paid = d.paid;
        r.expenseType = d.mainExpenseType();
        r.amount = d.total();
        r.holderName = d.holderName.left(121);
        r.recordKey = key;
        records << r;
    }
    if (!tx.commit())
        return failed(tx.errorText());
    // What is now sent becomes the year's history: the same batch is not registered twice.
    m_batch.clear();
    m_history.add(records);
    return Result::Done;
}

} // namespace sistemats

namespace sistemats {

ExpenseTransmission::Result ExpenseTransmission::markRejected(const ExpenseEntry &entry)
{
    m_error.clear();
    if (entry.sent.recordKey == 0)
        return Result::Invalid;
    Connection &c = m_connection;
    Transaction tx(c);
    if (!tx.isActive())
        return failed(c.lastErrorText());
    if (!c.execute(QStringLiteral("DELETE FROM [tblDocumentiInviatiTS] WHERE [IDDocumentoInviatoTS] = ?"), {entry.sent.recordKey}))
        return failed(c.lastErrorText());
    if (c.changedRows() == 0) // another workstation took it out meanwhile
        return Result::Changed;
    if (!c.execute(QStringLiteral("UPDATE [tblInviiTS] SET [lDocumenti] = [lDocumenti] - 1 WHERE [IDInvioTS] = ?"),
                   {entry.sent.batchKey}))
        return failed(c.lastErrorText());
    if (!tx.commit())
        return failed(tx.errorText());
    m_batch.clear();
    return Result::Done;
}

} // namespace sistemats
