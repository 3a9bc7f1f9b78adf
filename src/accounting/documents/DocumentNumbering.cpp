/*
 * Finds and checks document numbers against two sources, the workstation's settings file and the
 * shared tblDocumentiFiscali. A proposal reserves nothing, so two workstations can be offered the
 * same number; isTaken() settles that when the document is saved. The stored counter changes
 * through setCounter(), which a save calls after its commit.
 */
#include "accounting/documents/DocumentNumbering.h"

#include "archive/Connection.h"
#include "base/IniFile.h"

#include <QtGlobal>

namespace accounting::numbering {

namespace {

// The days of a year as bound parameters: the date index answers without YEAR() over every row.
QVariantList yearBounds(int year)
{
    // Both ends count: 2024 gives 2024-01-01 and 2024-12-31, in the order of the >= and <=
    // markers.
    return {QDate(year, 1, 1), QDate(year, 12, 31)};
}

} // namespace

qint32 counter(const QString &typeName, const QString &iniFile)
{
    bool ok = false;
    const qint32 n = fnReadIni(QLatin1String(Section), typeName, QStringLiteral("0"), iniFile).trimmed().toInt(&ok);
    return ok && n > 0 ? n : 0;
}

void setCounter(const QString &typeName, qint32 number, const QString &iniFile)
{
    fnWriteIni(QLatin1String(Section), typeName, QString::number(number), iniFile);
}

qint32 highestStored(Connection &connection, qint32 type, int year)
{
    QVariantList params{type};
    params << yearBounds(year);
    const QVariant v = connection.scalar(QStringLiteral("SELECT MAX([lNumero]) FROM [tblDocumentiFiscali] "
                                                        "WHERE [IDTipoDocumento] = ? AND [dtData] >= ? AND [dtData] <= ?"),
                                         params);
    // MAX over no rows is NULL and becomes 0, so with a counter of 0 the first proposal is 1.
    return v.isNull() ? 0 : qMax(0, v.toInt());
}

qint32 proposedNumber(Connection &connection, qint32 type, const QString &typeName, int year, const QString &iniFile)
{
    // A counter of 12 with 15 stored proposes 16.
    return qMax(counter(typeName, iniFile), highestStored(connection, type, year)) + 1;
}

bool isTaken(Connection &connection, qint32 type, qint32 number, QDate date, qint32 exceptKey, bool *failed)
{
    if (failed)
        *failed = false;
    QVariantList params{type, number};
    params << yearBounds(date.year()) << exceptKey;
    ResultSet rs;
    if (!connection.query(QStringLiteral("SELECT COUNT(*) FROM [tblDocumentiFiscali] WHERE [IDTipoDocumento] = ? "
                                         "AND [lNumero] = ? AND [dtData] >= ? AND [dtData] <= ? "
                                         "AND [IDDocumentoFiscale] <> ?"),
                          rs, params)) {
        if (failed)
            *failed = true;
        // False here means not known, so a caller must look at `failed` before relying on it.
        return false;
    }
    return !rs.rows.isEmpty() && rs.rows.first().value(0).toInt() > 0;
}

} // namespace accounting::numbering
