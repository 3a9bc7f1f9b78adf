#include "app/system/PrinterSetup.h"

#include "ui/MessageService.h"
#include "ui/Messages.h"

#include <QPageSetupDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace app {
namespace {

PrinterSetupHandler &handler()
{
    static PrinterSetupHandler h;
    return h;
}

void showSetupDialog(QWidget *owner)
{
    QPrinter &printer = programPrinter();
    if (QPrinterInfo::availablePrinters().isEmpty() && printer.outputFormat() == QPrinter::NativeFormat) {
        ui::showMessageBox(QString::fromUtf8(lang::ProductTitle),
                           QStringLiteral("Nessuna stampante installata: impossibile leggere le impostazioni della stampante."),
                           ui::MessageIcon::Critical, ui::MessageButtons::Ok, owner);
        return;
    }
    QPageSetupDialog dialog(&printer, owner);
    dialog.exec();
}

} // namespace

QPrinter &programPrinter()
{
    static QPrinter printer(QPrinter::HighResolution);
    return printer;
}

void fnPrinterSetup(QWidget *owner)
{
    if (handler())
        handler()(owner);
    else
        showSetupDialog(owner);
}

void setPrinterSetupHandler(PrinterSetupHandler h)
{
    handler() = std::move(h);
}

} // namespace app
