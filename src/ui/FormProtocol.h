#pragma once

#include <QVariant>

// The public operations every window of the program offers to the window manager and to other windows.
// Windows are QWidgets that also derive from FormProtocol; the window manager finds it with dynamic_cast.
class FormProtocol
{
public:
    virtual ~FormProtocol() = default;

    // Prepares the window after loading (texts, pictures, data sources, state); `argument` is the
    // caller's optional object (for example the text box a date picker fills).
    virtual void fnInit(const QVariant &argument = QVariant()) = 0;

    // Record forms: 0 browse, 1 new record, 2 edit. Windows without states answer 0.
    virtual int Operation() const { return 0; }
    virtual bool hasOperation() const { return false; }

    // Drops a pending new record or edit and refreshes the main data source.
    virtual void fnCancelUpdate() {}

    // Shows the record with this key (asking first when an edit is pending).
    virtual void fnCallFindRecord(const QVariant &key) { Q_UNUSED(key); }

    // Puts the keyboard focus into the window's first field (the window manager calls it once the window
    // is shown). Windows without their own rule leave it to the manager, which focuses the first control
    // that takes the focus.
    virtual bool fnFocusFirstField() { return false; }

    // Dialogs: close exactly as the Cancel button does.
    virtual void fnCallUnload() {}
};
