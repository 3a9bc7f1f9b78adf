#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QVariantHash>

class DataSource;

namespace accounting {

// The print rows of the cash book (print table tblMovimentiCassa, prefix "CAS"), one per movement of
// `movements` (a record set over tblMovimentiCassa) in its order: the stored date and amounts as they
// are (a date and numbers, empty when not stored), the person's and the collaborator's names by key
// from `people` and `collaborators` (empty when the movement has none or the key is not listed), the
// payment type left empty.
QList<QVariantHash> cashBookPrintRows(const DataSource &movements, const QHash<int, QString> &people,
                                      const QHash<int, QString> &collaborators);

} // namespace accounting
