#pragma once

#include <QString>

class QWidget;

// The keystroke filter of text fields. A field declares its kind in the dynamic property "tag"
// (a QString: "CodFisc", "Currency", "Date", "Dir", "Http", "Integer", "LCase", "Locked", "Phone",
// "Serial", "Standard", "Time", "UCase"); any other tag, or none, leaves the field unfiltered.
//
//     txtCodiceFiscale->setProperty("tag", "CodFisc");   // or cKeyValidator::setTag(...)
//
// Key codes are character codes (Unicode code points) plus the editing keys 3 (copy), 8 (backspace),
// 13 (Enter), 22 (paste) and 24 (cut). Windows do not call fnValKey themselves: ui::KeyFilter, installed
// on a window, maps Qt's key events onto these codes and applies the answer.
class cKeyValidator
{
public:
    static constexpr int KeyCopy = 3;
    static constexpr int KeyBackspace = 8;
    static constexpr int KeyEnter = 13;
    static constexpr int KeyPaste = 22;
    static constexpr int KeyCut = 24;

    static constexpr auto TagProperty = "tag";

    // The shared instance.
    static const cKeyValidator &instance();

    // The key code to deliver for `keyCode` typed into the focused control of `window` (or into
    // `window` itself when it is a text control); 0 swallows the key. Controls other than text boxes and
    // editable combo boxes get the key unchanged. A paste is checked against the clipboard text.
    int fnValKey(QWidget *window, int keyCode) const;

    // The rule itself, without widgets: `text` is the field's current text, `clipboard` the text a
    // paste would insert.
    static int validate(const QString &tag, const QString &text, int keyCode, const QString &clipboard);

    // True for the tags that filter (every tag of the table above).
    static bool isFilteredTag(const QString &tag);
    // `text` with the case conversion of `tag` (upper for CodFisc, Serial, Time, UCase; lower for LCase).
    static QString convertCase(const QString &tag, const QString &text);

    static QString tagOf(const QWidget *control);
    static void setTag(QWidget *control, const QString &tag);

    // The text control `widget` stands for: a QLineEdit, a QPlainTextEdit, a QTextEdit, or an editable
    // QComboBox (also when `widget` is the combo's own line edit); nullptr for anything else.
    static QWidget *textControl(QWidget *widget);
    static QString controlText(const QWidget *control);
    static bool isReadOnly(const QWidget *control);
    // Inserts `text` at the caret of the control, replacing its selection, as typing would.
    static void insertText(QWidget *control, const QString &text);
};
