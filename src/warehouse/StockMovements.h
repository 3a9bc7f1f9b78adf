#pragma once

#include <QDate>
#include <QString>

#include <optional>

class Connection;

namespace warehouse {

enum class Operation { Load, Unload };

constexpr int WarehouseCount = 3;

// One stock movement of an item in one warehouse (1..3).
struct StockMove
{
    qint32 item = 0;
    int warehouse = 1;
    Operation operation = Operation::Load;
    double quantity = 0;  // not negative; 0 logs a movement and leaves the stock as it is
    QString description;  // the movement log's text (movementDescription() for the warehouse dialog)
    QDate day;            // the movement's date; today when not given
    // The item's VAT rate and unit, written with the movement only when given (the dialog gives them
    // when the user changed them there).
    std::optional<qint32> vatKey;
    std::optional<qint32> unitKey;
};

enum class MoveResult {
    Done,
    NotFound,       // no such item: nothing written
    NoStock,        // an item of the class without stock: nothing written
    InvalidRequest, // a warehouse outside 1..3, a negative or non-finite quantity: nothing written
    Failed,         // the archive refused a statement: nothing written (Connection::lastError tells why)
};

// The texts of the warehouse dialog's movement description, from its language section.
struct MovementTexts
{
    QString warehouse = QStringLiteral("Magazzino");
    QString load = QStringLiteral("Carico");
    QString unload = QStringLiteral("Scarico");
};

// "[Magazzino 2] Scarico n. 5": the log text of a movement made in the warehouse dialog or written for
// a new item's initial stock.
QString movementDescription(const MovementTexts &texts, int warehouse, Operation operation, double quantity);

// The record source (archive SQL) of the movement log of item `item`, in key order.
QString movementsSource(qint32 item);

// Loads and unloads stock. The item's stock in the warehouse and its movement row are written in one
// transaction (a savepoint inside the caller's, so a document's final save can move stock as one of its
// steps), and the stock is changed in the archive relative to what is stored there, never from a value
// read before: two workstations moving the same item at once lose neither movement. An unload never
// takes the stock below 0; the movement still logs the whole quantity.
class StockMovements
{
public:
    explicit StockMovements(Connection &connection);

    MoveResult apply(const StockMove &move);
    // A new item's initial stock, already stored in its row by the item's save: one load movement per
    // warehouse holding more than 0 ("[Magazzino 2] Carico n. 5"), the stock left as it is. Call it
    // inside the item's save; nothing is logged for an item of the class without stock.
    MoveResult logInitialStock(qint32 item, const MovementTexts &texts = {}, QDate day = {});
    // The key of the movement row the last successful apply() wrote.
    qint32 lastMovementKey() const { return m_lastKey; }

private:
    // The log row of a movement; its key in m_lastKey.
    bool writeLog(qint32 item, int warehouse, Operation operation, double quantity, const QString &description, QDate day);

    Connection &m_connection;
    qint32 m_lastKey = 0;
};

} // namespace warehouse
