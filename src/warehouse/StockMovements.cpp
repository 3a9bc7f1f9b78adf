#include "warehouse/StockMovements.h"

#include "archive/ArchiveHelpers.h"
#include "archive/Connection.h"
#include "base/Values.h"
#include "pricelist/PriceItem.h"
#include "core/Clock.h"

#include <cmath>

namespace warehouse {

QString movementsSource(qint32 item)
{
    return QStringLiteral("SELECT * FROM [tblMovimentiMagazzino] WHERE [IDVoceDiListino] = ") + QString::number(item)
           + QStringLiteral(" ORDER BY [IDMovimentoMagazzino]");
}

QString movementDescription(const MovementTexts &texts, int warehouse, Operation operation, double quantity)
{
    return QStringLiteral("[%1 %2] %3 n. %4")
        .arg(texts.warehouse)
        .arg(warehouse)
        .arg(operation == Operation::Load ? texts.load : texts.unload, values::formatNumber(quantity));
}

StockMovements::StockMovements(Connection &connection) : m_connection(connection) {}

MoveResult StockMovements::apply(const StockMove &move)
{
    // Cleared first, so a call that fails does not leave the key of an earlier movement behind.
    m_lastKey = 0;
    // NaN would pass the test for negative numbers, hence isfinite(). The warehouse range matters
    // because the number becomes part of a column name below.
    if (move.warehouse < 1 || move.warehouse > WarehouseCount || !std::isfinite(move.quantity) || move.quantity < 0)
        return MoveResult::InvalidRequest;

    Transaction tx(m_connection);
    if (!tx.isActive())
        return MoveResult::Failed;

    // Read under the save's write lock: the item cannot go away before the movement is written.
    ResultSet item;
    if (!m_connection.query(QStringLiteral("SELECT [IDClasse] FROM [tblVociDiListino] WHERE [IDVoceDiListino] = ?"), item, {move.item}))
        return MoveResult::Failed;
    if (item.rows.isEmpty())
        return MoveResult::NotFound;
    if (item.rows.first().value(0).toInt() == pricelist::ClassWithoutStock)
        return MoveResult::NoStock;

    // A column name cannot be bound as a parameter, so it is joined into the SQL; the range check
    // above limits it to dScorta1 to dScorta3.
    const QString stock = QStringLiteral("[dScorta%1]").arg(move.warehouse);
    // An empty stock column counts as 0. Without this, NULL plus the quantity would stay NULL and
    // the load would be lost.
    const QString stored = QStringLiteral("COALESCE(") + stock + QStringLiteral(", 0)");
    QString sql = QStringLiteral("UPDATE [tblVociDiListino] SET ") + stock + QStringLiteral(" = ");
    // The placeholders are positional, so each piece of SQL must add its parameters in the same
    // order, ending with the item for the WHERE clause.
    QVariantList params;
    if (move.operation == Operation::Load) {
        sql += stored + QStringLiteral(" + ?");
        params << move.quantity;
    } else {
        // Unloading 5 from a stock of 3 stores 0, and from a stock of 8 stores 3. The quantity is
        // bound twice, once for the test and once for the result.
        sql += QStringLiteral("CASE WHEN ") + stored + QStringLiteral(" - ? < 0 THEN 0 ELSE ") + stored + QStringLiteral(" - ? END");
        params << move.quantity << move.quantity;
    }
    if (move.vatKey) {
        sql += QStringLiteral(", [IDAliquotaIVA] = ?");
        params << *move.vatKey;
    }
    if (move.unitKey) {
        sql += QStringLiteral(", [IDUnitaDiMisura] = ?");
        params << *move.unitKey;
    }
    sql += QStringLiteral(" WHERE [IDVoceDiListino] = ?");
    params << move.item;
    if (!m_connection.execute(sql, params) || m_connection.changedRows() == 0)
        return MoveResult::Failed;

    // Runs before the commit, so a failed log row keeps the stock change from being committed.
    if (!writeLog(move.item, move.warehouse, move.operation, move.quantity, move.description, move.day))
        return MoveResult::Failed;
    if (!tx.commit()) {
        // writeLog() has already set the key, but its row was not committed.
        m_lastKey = 0;
        return MoveResult::Failed;
    }
    return MoveResult::Done;
}

bool StockMovements::writeLog(qint32 item, int warehouse, Operation operation, double quantity, const QString &description, QDate day)
{
    m_lastKey = 0;
    const qint32 key = fnNextKey(m_connection, QStringLiteral("tblMovimentiMagazzino"));
    if (key <= 0)
        return false;
    // The log keeps the quantity on its side only; the other side is left to the archive (0).
    const QString side = operation == Operation::Load ? QStringLiteral("[dQuantitaIN]") : QStringLiteral("[dQuantitaOUT]");
    if (!m_connection.execute(QStringLiteral("INSERT INTO [tblMovimentiMagazzino] ([IDMovimentoMagazzino], [IDVoceDiListino], "
                                             "[dtData], [iMagazzino], ") + side + QStringLiteral(", [sDescrizione]) "
                                             "VALUES (?, ?, ?, ?, ?, ?)"),
                              {key, item, day.isValid() ? day : core::Clock::today(), warehouse,
                               quantity, description}))
        return false;
    m_lastKey = key;
    return true;
}

MoveResult StockMovements::logInitialStock(qint32 item, const MovementTexts &texts, QDate day)
{
    m_lastKey = 0;
    Transaction tx(m_connection);
    if (!tx.isActive())
        return MoveResult::Failed;
    ResultSet stored;
    if (!m_connection.query(QStringLiteral("SELECT [IDClasse], [dScorta1], [dScorta2], [dScorta3] FROM [tblVociDiListino] "
                                           "WHERE [IDVoceDiListino] = ?"),
                            stored, {item}))
        return MoveResult::Failed;
    if (stored.rows.isEmpty())
        return MoveResult::NotFound;
    if (stored.rows.first().value(0).toInt() == pricelist::ClassWithoutStock)
        return MoveResult::NoStock;
    // n is both the warehouse number and the index of the result column: IDClasse is column 0 and
    // the three stocks follow. The order of the SELECT and WarehouseCount must therefore change
    // together.
    for (int n = 1; n <= WarehouseCount; ++n) {
        const double quantity = stored.rows.first().value(n).toDouble();
        // Stocks of 0, 5 and 2 give rows for warehouses 2 and 3, and m_lastKey ends as the key of
        // the last one. An empty column reads as 0 and is skipped.
        if (quantity > 0
            && !writeLog(item, n, Operation::Load, quantity, movementDescription(texts, n, Operation::Load, quantity), day))
            return MoveResult::Failed;
    }
    if (!tx.commit()) {
        m_lastKey = 0;
        return MoveResult::Failed;
    }
    return MoveResult::Done;
}

} // namespace warehouse
