#pragma once

#include <QString>

namespace registry {

// The record source (archive SQL) of the municipalities and foreign states: those whose name begins
// with `letter` (all when it is empty), in the order of the field `orderField` (the archive's order when
// it is empty). A field name of anything but letters and digits orders nothing.
QString townsSource(const QString &letter, const QString &orderField);

} // namespace registry
