#pragma once

#include <QHash>
#include <QString>

class Connection;

namespace accounting {

// The record source (archive SQL) of the document types' combos: every column, by description.
QString documentTypesSource();

// The description of every document type by key; none when the archive cannot be read.
QHash<qint32, QString> documentTypeNames(Connection &connection);

} // namespace accounting
