#pragma once

#include <QList>
#include <QString>

// The main window's commands: one row per menu entry, in menu order. The dispatcher looks a clicked
// entry's name up here and acts by its kind.
namespace app {

enum class CommandKind {
    Document,     // opens `window` as the document window (fnOpenForm)
    Dialog,       // opens `window` as a modal dialog
    PrinterSetup, // fnPrinterSetup
    Quit,         // closes the main window (quit sequence)
    Help,         // opens the help page `window` of the language folder's HELP folder
    LiveUpdate,   // the update launcher
};

struct MenuDef
{
    QString name;    // "mnuFile"
    QString popup;   // "popFile": the drop-down
    QString key;     // language key in section mdiMain
    QString caption; // built-in caption
};

struct CommandDef
{
    QString name;    // "mnuARAnagrafiche"
    QString menu;    // "mnuArchivi"
    QString key;     // language key in section mdiMain
    QString caption; // built-in caption ("&" marks the access key)
    QString icon;    // file of the icons folder, empty for none
    CommandKind kind;
    QString window;  // window name, or the help page
    bool toolbar;    // repeated on the toolbar
};

const QList<MenuDef> &menuDefs();
const QList<CommandDef> &commandDefs();
const CommandDef *findCommand(const QString &name);

// The toolbar's order: groups separated by an empty name.
QStringList toolbarLayout();

} // namespace app
