#pragma once

#include "base/FieldKind.h"

#include <QString>
#include <QVariant>

namespace forms {

// A stored value as a field of kind `kind` shows it (base/Values): numbers with `decimals` decimals or
// as many as they have (-1), dates dd/MM/yyyy, times hh.mm; empty for null.
QString fnFieldText(FieldKind kind, const QVariant &value, int decimals = -1);

// The value a typed text stands for in a field of kind `kind` (a null QVariant for an empty text).
// `ok` is false when the text is not empty and cannot be read (a number or a date that is not one).
QVariant fnFieldValue(FieldKind kind, const QString &text, bool *ok = nullptr);

} // namespace forms
