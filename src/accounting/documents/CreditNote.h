#pragma once

#include "accounting/documents/DocumentSave.h"

#include <optional>

class Connection;

namespace accounting {

// The credit note ("Storna") that corrects a final invoice or receipt: a document of type 7 for the same
// holder and payment type, with the original's lines (amounts as positive figures, no treatment billed
// again, a down-payment line as a free line), its discount and stamp duty, linked to the original
// (IDDocumentoStornato). Finalised, it gives the stock back and writes the money out on the debit side of
// the cash book.
namespace creditnote {

enum class Refusal {
    None,
    NotFound,        // the original is not in the archive (or cannot be read)
    NotFinal,        // only a final document is corrected by a credit note
    NotReversible,   // only an invoice or a receipt (types 1 and 3)
    AlreadyReversed, // another credit note corrects it already
};

// Why `original` cannot be corrected by a new credit note (None when it can). `except`: a credit note
// that is not counted (the one being saved).
Refusal check(Connection &connection, qint32 original, qint32 except = 0);

// The new credit note's draft for `original`, dated `date`, numbered `number`, with the type name
// `typeName` (the counter's key); nullopt when check() refuses (`refusal` says why).
std::optional<DocumentDraft> draftFor(Connection &connection, qint32 original, const QDate &date, qint32 number,
                                      const QString &typeName, Refusal *refusal = nullptr);

} // namespace creditnote

} // namespace accounting
