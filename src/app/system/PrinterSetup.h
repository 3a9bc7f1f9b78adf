#pragma once

#include <functional>

class QPrinter;
class QWidget;

namespace app {

// The printer-setup command: the platform's page-setup dialog on the program's printer (kept for the
// whole run, so the choices made here hold for the next print). A cancelled dialog shows nothing; when
// no printer is available an error box titled "Clinora 5" says so.
void fnPrinterSetup(QWidget *owner);

// The printer whose settings the printer setup edits.
QPrinter &programPrinter();

// What fnPrinterSetup runs. Tests install their own; an empty function restores the dialog.
using PrinterSetupHandler = std::function<void(QWidget *owner)>;
void setPrinterSetupHandler(PrinterSetupHandler handler);

} // namespace app
