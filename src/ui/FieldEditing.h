#pragma once

class QLineEdit;
class QPlainTextEdit;

// Editing helpers of text fields, over the rules of core/ValueHelpers.h.

// The spinner of a time field (fnSpinTime on its text and caret): the field then holds "hh.mm" with the
// changed part selected; a field that does not hold a time gets the current time (core::Clock).
void fnTimeUp(QLineEdit *field);
void fnTimeDown(QLineEdit *field);

// A notes field keeps at most `maxLength` characters: what is typed or pasted beyond them is cut off at
// the end, the cursor left there.
void fnLimitLength(QPlainTextEdit *edit, int maxLength);
