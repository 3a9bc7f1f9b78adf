#pragma once

#include <functional>

class QPrinter;
class QWidget;

namespace app {

// The printer-setup command (File, Imposta Stampante): a dialog on the program's printer (kept for the
// whole run) to choose the printer, the paper, the orientation and the margins. When it is accepted the
// choice goes to the report engine, and every later print uses it: its pages are laid out on that
// paper with those margins, and it prints on that printer. A cancelled dialog changes nothing; when no
// printer is installed an error box titled "Clinora 5" says so.
void fnPrinterSetup(QWidget *owner);

// The printer whose settings the printer setup edits.
QPrinter &programPrinter();

// What fnPrinterSetup runs. Tests install their own; an empty function restores the dialog.
using PrinterSetupHandler = std::function<void(QWidget *owner)>;
void setPrinterSetupHandler(PrinterSetupHandler handler);

// The dialog step alone: edits `printer` as the user would and returns true for OK. Tests install
// their own; an empty function restores the dialog.
using PrinterDialogHook = std::function<bool(QPrinter *printer, QWidget *owner)>;
void setPrinterDialogHook(PrinterDialogHook hook);

} // namespace app
