#pragma once

#include <QObject>

class QWidget;
class QKeyEvent;
class QLineEdit;

namespace ui {

// Passes every key typed into the text fields of a window through cKeyValidator before the field sees
// it. Installed once per window (`ui::KeyFilter::install(this)` in the window's constructor or fnInit),
// it watches the window and every widget inside it, including those added later.
//
// For a field whose tag filters (see cKeyValidator):
// - a typed character is checked; a refused one is swallowed, a converted one (case, "." -> "," in
//   Currency, ":" -> "." in Time) is inserted in its place;
// - Backspace (8), Enter (13), Copy (3), Cut (24) and Paste (22; the clipboard is checked character by
//   character, and in the case-converting kinds the pasted text is converted) go through the filter;
// - Select all, Undo and Redo pass (in a "Locked" field Undo and Redo are swallowed, with Delete and the
//   word and line deletions);
// - Tab and Shift+Tab (focus navigation), Escape (the dialog's Cancel), arrows, Home/End, function keys
//   and the window's own shortcuts (Ctrl+Shift+letter, Alt+letter) pass untouched.
// A time or date field that is left holds its value in the one written form: "9.30" and "9:30" become
// 09.30, "1/2/24" becomes 01/02/2024 (a text that is no time or date stays as typed, for the save's check).
// Read-only fields are left to themselves. The same check applies to text committed by an input method
// and to Paste from the field's context menu.
class KeyFilter : public QObject
{
    Q_OBJECT
public:
    // Installs a filter on `window` (once; a second call returns the same filter). The filter is a child
    // of the window.
    static KeyFilter *install(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit KeyFilter(QWidget *window);
    void watch(QObject *object);
    bool filterKey(QWidget *control, QKeyEvent *event);
    void writeTypedValue(QLineEdit *edit);
    bool filterText(QWidget *control, const QString &typed);
    bool filterPaste(QWidget *control);
    bool filterContextMenu(QWidget *control, QWidget *target, QEvent *event);
};

} // namespace ui
