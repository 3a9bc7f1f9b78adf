#pragma once

// The kinds of value a field of the archive holds. Declared below every subsystem so that the value
// formatting (base/Values.h) and the archive's schema share one list.
enum class FieldKind {
    Key,     // the table's 32-bit key, "ID" + entity
    Long,    // whole number (prefix l, and references to other tables' keys)
    Double,  // number with decimals (prefix d)
    Text,    // text of a given width (prefix s)
    Memo,    // long text (prefix s)
    Date,    // date (prefix dt), stored as ISO YYYY-MM-DD
    Time,    // time (prefix tm), stored as HH:MM:SS
    Bool,    // yes/no (prefix b), stored as 1/0, never null
};
