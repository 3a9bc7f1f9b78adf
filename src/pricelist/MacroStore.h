#pragma once

#include "core/LineValues.h"

#include <QString>
#include <QVector>

#include <optional>

class Connection;

namespace pricelist {

// One stored macro (tblMacro) without its lines.
struct Macro
{
    qint32 key = 0; // IDMacro; 0 for a macro not stored yet
    QString internalCode;
    QString barcode;
    QString description;
    QString notes;
};

// Macros and their lines (tblVociAssociate) in the archive. A macro is saved with its lines in one
// transaction (a savepoint inside the caller's): its row, then the stored lines deleted and every line
// written again, in order, with fresh keys. Any failure leaves the archive as it was.
class MacroStore
{
public:
    explicit MacroStore(Connection &connection);

    std::optional<Macro> find(qint32 key) const;
    // The macro whose internal code (barcode) is the text, without letter case, else the first whose
    // code begins with it, in code then key order; nothing for an empty text.
    std::optional<Macro> findByInternalCode(const QString &text) const;
    std::optional<Macro> findByBarcode(const QString &text) const;
    // Every macro as (key, description), by description.
    QVector<Macro> all(bool *ok = nullptr) const;
    // The macro's lines in stored order, each with an empty row key; empty on a read error too
    // (`ok` tells).
    QVector<LineValues> lines(qint32 macroKey, bool *ok = nullptr) const;

    // Saves `macro` (a new key when its key is 0) with exactly `lines`. The macro's key, 0 when the save
    // failed or the macro to change is no longer stored.
    qint32 save(const Macro &macro, const QVector<LineValues> &lines);
    // Inside the caller's transaction: replaces the stored lines of `macroKey` with `lines`.
    bool writeLines(qint32 macroKey, const QVector<LineValues> &lines);
    // Deletes the macro and its lines, in one transaction.
    bool remove(qint32 macroKey);

private:
    std::optional<Macro> findByCode(const QString &field, const QString &text) const;
    std::optional<Macro> first(const QString &sql, const QVariantList &params) const;

    Connection &m_connection;
};

// The lines a macro drops into its caller `times` times: each line `times` times in a row (lines A, B
// twice give A, A, B, B), each a new line of the caller (empty row key). Nothing for times below 1.
QVector<LineValues> fnRepeatLines(const QVector<LineValues> &lines, int times);

// Hands the repeated lines (fnRepeatLines) to `owner` one by one, stopping at the first it refuses. The
// number of lines it took.
int fnDropLines(const QVector<LineValues> &lines, int times, LineReceiver &owner);

// The macro selection's quantity as a count of repetitions: the whole part of the number typed, 0 for
// an empty, non-numeric or negative text.
int fnRepeatCount(const QString &quantity);

} // namespace pricelist
