#include "accounting/CashBookPrint.h"

#include "archive/DataSource.h"

namespace accounting {

QList<QVariantHash> cashBookPrintRows(const DataSource &movements, const QHash<int, QString> &people,
                                      const QHash<int, QString> &collaborators)
{
    QList<QVariantHash> rows;
    rows.reserve(movements.recordCount());
    const QString keyField = movements.keyField();
    for (int row = 0; row < movements.recordCount(); ++row) {
        const QVariant key = movements.rowValue(row, keyField);
        const int person = movements.rowValue(row, QStringLiteral("IDAnagrafica")).toInt();
        rows.append(QVariantHash{
            {QStringLiteral("ID"), key},
            {QStringLiteral("Codice"), key},
            {QStringLiteral("Data"), movements.rowValue(row, QStringLiteral("dtData"))},
            {QStringLiteral("Anagrafica"), person != 0 ? people.value(person) : QString()},
            {QStringLiteral("Collaboratore"), collaborators.value(movements.rowValue(row, QStringLiteral("IDUtente")).toInt())},
            {QStringLiteral("TipoPagamento"), QString()},
            {QStringLiteral("Descrizione"), movements.rowValue(row, QStringLiteral("sDescrizione"))},
            {QStringLiteral("Dare"), movements.rowValue(row, QStringLiteral("dDare"))},
            {QStringLiteral("Avere"), movements.rowValue(row, QStringLiteral("dAvere"))},
            {QStringLiteral("Note"), movements.rowValue(row, QStringLiteral("sNote"))},
        });
    }
    return rows;
}

} // namespace accounting
