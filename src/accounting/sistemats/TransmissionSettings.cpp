#include "accounting/sistemats/TransmissionSettings.h"

#include "archive/ArchiveHelpers.h"
#include "archive/Connection.h"
#include "archive/Transaction.h"

#include <QStringList>

namespace sistemats {

namespace {

const QString OwnerKey = QStringLiteral("CFProprietario");
const QString VatNumberKey = QStringLiteral("PartitaIVA");
const QString DeviceKey = QStringLiteral("Dispositivo");
const QString CertificateKey = QStringLiteral("Certificato");
const QString ClassPrefix = QStringLiteral("TipoSpesa.");
const QString NaturePrefix = QStringLiteral("NaturaIVA.");
const QString TracedPrefix = QStringLiteral("Tracciato.");

constexpr qint32 ServicesClass = 1;
constexpr qint32 ExemptRate = 5;
constexpr qint32 ExcludedRate = 6;
constexpr qint32 CashPayment = 1;

// The key of "Prefix.<n>", or 0.
qint32 suffixKey(const QString &name, const QString &prefix)
{
    return name.startsWith(prefix, Qt::CaseInsensitive) ? name.mid(prefix.size()).toInt() : 0;
}

} // namespace

QString TransmissionSettings::expenseType(qint32 classKey) const
{
    const auto it = classExpenseTypes.constFind(classKey);
    if (it != classExpenseTypes.constEnd() && !it->isEmpty())
        return *it;
    return classKey == ServicesClass || classKey == 0 ? QStringLiteral("SR") : QStringLiteral("AD");
}

QString TransmissionSettings::vatNature(qint32 vatKey) const
{
    const auto it = vatNatures.constFind(vatKey);
    if (it != vatNatures.constEnd())
        return *it;
    if (vatKey == ExemptRate)
        return QStringLiteral("N4");
    if (vatKey == ExcludedRate)
        return QStringLiteral("N1");
    return {};
}

bool TransmissionSettings::traceable(qint32 paymentKey) const
{
    const auto it = traceablePayments.constFind(paymentKey);
    if (it != traceablePayments.constEnd())
        return *it;
    return paymentKey != CashPayment && paymentKey != 0;
}

bool TransmissionSettings::load(Connection &c, TransmissionSettings &out)
{
    out = {};
    ResultSet rs;
    if (!c.query(QStringLiteral("SELECT [sChiave], [sValore] FROM [tblImpostazioniTS]"), rs))
        return false;
    for (const auto &row : std::as_const(rs.rows)) {
        const QString name = row.value(0).toString();
        const QString value = row.value(1).toString();
        if (name.compare(OwnerKey, Qt::CaseInsensitive) == 0)
            out.ownerTaxCode = value;
        else if (name.compare(VatNumberKey, Qt::CaseInsensitive) == 0)
            out.vatNumber = value;
        else if (name.compare(DeviceKey, Qt::CaseInsensitive) == 0)
            out.device = value.toInt();
        else if (name.compare(CertificateKey, Qt::CaseInsensitive) == 0)
            out.certificateFile = value;
        else if (const qint32 k = suffixKey(name, ClassPrefix))
            out.classExpenseTypes.insert(k, value);
        else if (const qint32 k = suffixKey(name, NaturePrefix))
            out.vatNatures.insert(k, value);
        else if (const qint32 k = suffixKey(name, TracedPrefix))
            out.traceablePayments.insert(k, value == QLatin1String("SI"));
    }
    return true;
}

bool TransmissionSettings::save(Connection &c) const
{
    QList<std::pair<QString, QString>> rows = {{OwnerKey, ownerTaxCode},
                                               {VatNumberKey, vatNumber},
                                               {DeviceKey, QString::number(device)},
                                               {CertificateKey, certificateFile}};
    for (auto it = classExpenseTypes.constBegin(); it != classExpenseTypes.constEnd(); ++it)
        rows.append({ClassPrefix + QString::number(it.key()), it.value()});
    for (auto it = vatNatures.constBegin(); it != vatNatures.constEnd(); ++it)
        rows.append({NaturePrefix + QString::number(it.key()), it.value()});
    for (auto it = traceablePayments.constBegin(); it != traceablePayments.constEnd(); ++it)
        rows.append({TracedPrefix + QString::number(it.key()), it.value() ? QStringLiteral("SI") : QStringLiteral("NO")});
    Transaction tx(c);
    if (!tx.isActive() || !c.execute(QStringLiteral("DELETE FROM [tblImpostazioniTS]")))
        return false;
    qint32 key = 0;
    for (const auto &[name, value] : std::as_const(rows)) {
        ++key;
        if (!c.execute(QStringLiteral("INSERT INTO [tblImpostazioniTS] ([IDImpostazioneTS], [sChiave], [sValore]) VALUES (?, ?, ?)"),
                       {key, name, value}))
            return false;
    }
    return tx.commit();
}

bool isValidVatNumber(const QString &vatNumber)
{
    if (vatNumber.size() != 11)
        return false;
    int sum = 0;
    for (int i = 0; i < 11; ++i) {
        if (!vatNumber.at(i).isDigit() || vatNumber.at(i).unicode() > '9')
            return false;
        int digit = vatNumber.at(i).unicode() - '0';
        if (i == 10)
            return (10 - sum % 10) % 10 == digit;
        if (i % 2 == 1) { // the 2nd, 4th, ... digit counts twice, its digits summed
            digit *= 2;
            if (digit > 9)
                digit -= 9;
        }
        sum += digit;
    }
    return false;
}

const QStringList &expenseTypeCodes()
{
    static const QStringList codes = {"SR", "AD", "AA", "TK", "FC", "FV", "AS", "CT", "PI", "IC", "SV", "SP"};
    return codes;
}

const QStringList &vatNatureCodes()
{
    static const QStringList codes = {"N4", "N1", "N2.2"};
    return codes;
}

namespace {

QList<SettingsSubject> readSubjects(Connection &c, const QString &sql)
{
    QList<SettingsSubject> out;
    ResultSet rs;
    if (c.query(sql, rs))
        for (const auto &row : std::as_const(rs.rows))
            out.append({row.value(0).toInt(), row.value(1).toString()});
    return out;
}

} // namespace

SettingsSubjects readSettingsSubjects(Connection &c)
{
    return {readSubjects(c, QStringLiteral("SELECT [IDClasse], [sDescrizione] FROM [tblClassi] ORDER BY [IDClasse]")),
            readSubjects(c, QStringLiteral("SELECT [IDAliquotaIVA], [sDescrizione] FROM [tblAliquoteIVA] WHERE [dPercentuale] = 0 "
                                           "ORDER BY [IDAliquotaIVA]")),
            readSubjects(c, QStringLiteral("SELECT [IDTipoPagamento], [sDescrizione] FROM [tblTipiPagamento] "
                                           "ORDER BY [IDTipoPagamento]"))};
}

} // namespace sistemats
