#include "app/system/PrinterSetup.h"

#include "reports/engine/ReportEngine.h"
#include "ui/MessageService.h"
#include "core/Messages.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QPushButton>
#include <QPrinter>
#include <QPrinterInfo>

namespace app {
namespace {

PrinterSetupHandler &handler()
{
    static PrinterSetupHandler h;
    return h;
}

PrinterDialogHook &dialogHook()
{
    static PrinterDialogHook h;
    return h;
}

// Printer, paper, orientation and margins in one box.
bool runSetupDialog(QPrinter *printer, QWidget *owner)
{
    QDialog dialog(owner);
    dialog.setObjectName(QStringLiteral("frmImpostaStampante"));
    dialog.setWindowTitle(QStringLiteral("Imposta Stampante"));
    auto *form = new QFormLayout(&dialog);

    auto *printers = new QComboBox(&dialog);
    printers->setObjectName(QStringLiteral("cboStampante"));
    printers->addItems(QPrinterInfo::availablePrinterNames());
    // A printer without a name starts on the system default; a name that is not in the list leaves
    // the box's selection as it was.
    printers->setCurrentText(printer->printerName().isEmpty() ? QPrinterInfo::defaultPrinterName()
                                                              : printer->printerName());
    form->addRow(QStringLiteral("Stampante"), printers);

    auto *paper = new QComboBox(&dialog);
    paper->setObjectName(QStringLiteral("cboFormato"));
    for (const QPageSize::PageSizeId id : {QPageSize::A4, QPageSize::A5, QPageSize::A3, QPageSize::Letter, QPageSize::Legal})
        paper->addItem(QPageSize::name(id), int(id));
    const QPageLayout current = printer->pageLayout();
    // findData gives -1 for a paper outside these five; qMax turns that into 0, so the box shows
    // A4, and OK then stores A4.
    paper->setCurrentIndex(qMax(0, paper->findData(int(current.pageSize().id()))));
    form->addRow(QStringLiteral("Formato carta"), paper);

    auto *orientation = new QComboBox(&dialog);
    orientation->setObjectName(QStringLiteral("cboOrientamento"));
    orientation->addItem(QStringLiteral("Verticale"), int(QPageLayout::Portrait));
    orientation->addItem(QStringLiteral("Orizzontale"), int(QPageLayout::Landscape));
    orientation->setCurrentIndex(current.orientation() == QPageLayout::Landscape ? 1 : 0);
    form->addRow(QStringLiteral("Orientamento"), orientation);

    const QMarginsF margins = current.margins(QPageLayout::Millimeter);
    auto margin = [&](const char *name, const QString &label, double value) {
        auto *box = new QDoubleSpinBox(&dialog);
        box->setObjectName(QLatin1String(name));
        // Values are held within the range and to one decimal: a margin of 72.5 mm is shown as
        // 60.0 and stored so on OK.
        box->setRange(0, 60);
        box->setDecimals(1);
        box->setSuffix(QStringLiteral(" mm"));
        box->setValue(value);
        form->addRow(label, box);
        return box;
    };
    auto *left = margin("txtMargineSinistro", QStringLiteral("Margine sinistro"), margins.left());
    auto *top = margin("txtMargineSuperiore", QStringLiteral("Margine superiore"), margins.top());
    auto *right = margin("txtMargineDestro", QStringLiteral("Margine destro"), margins.right());
    auto *bottom = margin("txtMargineInferiore", QStringLiteral("Margine inferiore"), margins.bottom());

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Annulla"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);

    // The printer is left untouched until OK, so Cancel needs nothing undone.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    printer->setPrinterName(printers->currentText());
    // Built as a whole from the boxes, in millimetres, the unit the margins were read in.
    printer->setPageLayout(QPageLayout(QPageSize(QPageSize::PageSizeId(paper->currentData().toInt())),
                                       QPageLayout::Orientation(orientation->currentData().toInt()),
                                       QMarginsF(left->value(), top->value(), right->value(), bottom->value()),
                                       QPageLayout::Millimeter));
    return true;
}

void showSetupDialog(QWidget *owner)
{
    QPrinter &printer = programPrinter();
    const PrinterDialogHook &hook = dialogHook();
    // The error box appears when the built-in dialog would run with no printer and native output;
    // a hook, or a printer set to a file format, goes on without it.
    if (!hook && QPrinterInfo::availablePrinters().isEmpty() && printer.outputFormat() == QPrinter::NativeFormat) {
        ui::showMessageBox(QString::fromUtf8(lang::ProductTitle),
                           QStringLiteral("Nessuna stampante installata: impossibile leggere le impostazioni della stampante."),
                           ui::MessageIcon::Critical, ui::MessageButtons::Ok, owner);
        return;
    }
    if (!(hook ? hook(&printer, owner) : runSetupDialog(&printer, owner)))
        return;
    reports::ReportEngine::setPrintSetup({printer.printerName(), printer.pageLayout()});
}

} // namespace

QPrinter &programPrinter()
{
    // A QPrinter needs the application object, so it is made at the first call and not at load.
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

void setPrinterDialogHook(PrinterDialogHook hook)
{
    dialogHook() = std::move(hook);
}

} // namespace app
