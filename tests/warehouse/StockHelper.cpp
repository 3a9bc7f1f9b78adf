// One workstation of the two-workstation stock test: unloads one item many times with short pauses,
// each unload a movement as the warehouse dialog writes it, retried while the archive is busy, and
// prints a line per unload:
//
//     ok <movement key> <quantity>     or     refused <quantity> <reason>
//
//     tst_stock_helper <archive> <password> <item> <warehouse> <unloads> <random seed>

#include "archive/Archive.h"
#include "warehouse/StockMovements.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QThread>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() < 7)
        return 2;
    archive::configureFiles(a[1], QString(), a[2]);
    const qint32 item = a[3].toInt();
    const int warehouse = a[4].toInt();
    const int unloads = a[5].toInt();
    QRandomGenerator random(a[6].toUInt());
    const archive::OpenResult r = archive::openArchive();
    if (!r.connection) {
        std::fprintf(stderr, "open: %s\n", qPrintable(r.errorText));
        return 1;
    }
    Connection &c = *r.connection;
    warehouse::StockMovements movements(c);
    for (int i = 0; i < unloads; ++i) {
        // The user types the next quantity: the other workstation gets the archive meanwhile.
        QThread::usleep(random.bounded(1500));
        warehouse::StockMove move;
        move.item = item;
        move.warehouse = warehouse;
        move.operation = warehouse::Operation::Unload;
        move.quantity = 1 + random.bounded(3);
        move.description = warehouse::movementDescription({}, warehouse, move.operation, move.quantity);
        warehouse::MoveResult result = warehouse::MoveResult::Failed;
        for (int attempt = 0; attempt < 50; ++attempt) {
            result = movements.apply(move);
            if (result != warehouse::MoveResult::Failed || c.lastError() != ArchiveError::Busy)
                break;
        }
        if (result == warehouse::MoveResult::Done)
            std::printf("ok %d %g\n", movements.lastMovementKey(), move.quantity);
        else
            std::printf("refused %g %s\n", move.quantity, qPrintable(c.lastErrorText().replace(QLatin1Char(' '), QLatin1Char('_'))));
    }
    return 0;
}
