#include "reports/engine/ReportEngine.h"

#include "reports/engine/ReportDesigner.h"
#include "reports/engine/ReportDocument.h"
#include "reports/engine/ReportLayouter.h"
#include "reports/engine/ReportPreview.h"
#include "reports/engine/ReportTemplate.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <utility>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>

namespace reports {

namespace {
ReportEngine::DialogHook &dialogHookRef()
{
    static ReportEngine::DialogHook hook;
    return hook;
}
ReportEngine::PrintDialogHook &printHookRef()
{
    static ReportEngine::PrintDialogHook hook;
    return hook;
}

// Makes the names given to LlPrintWithBoxStart() and to the preview calls comparable. A relative
// name is completed with the current directory, so it matches only while that directory stays the
// same.
QString canonicalFile(const QString &file)
{
    return file.isEmpty() ? QString() : QFileInfo(file).absoluteFilePath();
}

// Shows a dialog modally, or hands it to the test hook.
void runDialog(QDialog *dlg)
{
    if (const auto &hook = dialogHookRef()) {
        dlg->show();
        hook(dlg);
        dlg->close();
    } else {
        dlg->exec();
    }
}
}  // namespace

QString errorText(int code)
{
    switch (code) {
    case LL_OK: return QStringLiteral("Nessun errore");
    case LL_ERR_BAD_JOB: return QStringLiteral("Nessuna stampa in corso o chiamata fuori sequenza");
    case LL_ERR_ALREADY_PRINTING: return QStringLiteral("È già in corso una stampa");
    case LL_ERR_BAD_PROJECT_TYPE: return QStringLiteral("Tipo di progetto non supportato");
    case LL_ERR_PARAMETER: return QStringLiteral("Parametro non valido");
    case LL_ERR_FILE_NOT_FOUND: return QStringLiteral("Il modello di stampa non esiste");
    case LL_ERR_FILE_READ: return QStringLiteral("Impossibile leggere il modello di stampa");
    case LL_ERR_BAD_TEMPLATE: return QStringLiteral("Il modello di stampa non è valido");
    case LL_ERR_FILE_WRITE: return QStringLiteral("Impossibile salvare il modello di stampa");
    case LL_ERR_EXPORT: return QStringLiteral("Impossibile scrivere il file PDF");
    case LL_ERR_PRINTER: return QStringLiteral("Errore della stampante");
    case LL_ERR_NO_PREVIEW: return QStringLiteral("Nessuna anteprima disponibile");
    case LL_ERR_USER_ABORTED: return QStringLiteral("Stampa annullata dall'utente");
    case LL_WRN_REPEAT_DATA: return QStringLiteral("Pagina piena: ripetere i dati sulla pagina successiva");
    default: return QStringLiteral("Errore sconosciuto del motore di stampa");
    }
}

ReportEngine::ReportEngine(QObject *parent) : QObject(parent) {}

// The box belongs to the owner widget, not to the engine, so it would stay on screen if the engine
// went first.
ReportEngine::~ReportEngine() { closeBox(); }

void ReportEngine::setDialogHook(DialogHook hook) { dialogHookRef() = std::move(hook); }
ReportEngine::DialogHook ReportEngine::dialogHook() { return dialogHookRef(); }
void ReportEngine::setPrintDialogHook(PrintDialogHook hook) { printHookRef() = std::move(hook); }

namespace {
PrintSetup &printSetupRef()
{
    static PrintSetup setup;
    return setup;
}
}  // namespace

// A running job took its page from the setup at the start, but the printer name is read only when
// printing begins. A change made in between reaches the printer, not the layout.
void ReportEngine::setPrintSetup(const PrintSetup &setup) { printSetupRef() = setup; }
PrintSetup ReportEngine::printSetup() { return printSetupRef(); }

int ReportEngine::printWithDialog(const ReportDocument &doc, QWidget *owner)
{
    if (doc.pageCount() == 0)
        return LL_ERR_NO_PREVIEW;
    QPrinter printer(QPrinter::HighResolution);
    if (!printSetupRef().printerName.isEmpty())
        printer.setPrinterName(printSetupRef().printerName);
    // The layout's rectangles are measured from the corner of the paper and already include the
    // template's margins, so the printer gets none.
    printer.setPageLayout(QPageLayout(doc.pageSize, doc.orientation, QMarginsF(), QPageLayout::Millimeter));
    printer.setFromTo(1, doc.pageCount());
    bool accepted = false;
    if (const auto &hook = printHookRef()) {
        accepted = hook(&printer, owner);
    } else {
        QPrintDialog dlg(&printer, owner);
        dlg.setWindowTitle(QStringLiteral("Stampa"));
        dlg.setMinMax(1, doc.pageCount());
        accepted = dlg.exec() == QDialog::Accepted;
    }
    if (!accepted)
        return LL_ERR_USER_ABORTED;
    // From and to are preset to the whole document, so they count only when a page range was
    // chosen.
    const bool range = printer.printRange() == QPrinter::PageRange;
    return doc.print(&printer, range ? printer.fromPage() : 0, range ? printer.toPage() : 0) ? LL_OK : LL_ERR_PRINTER;
}

// The lower-case key makes names case-insensitive, while the order list keeps the first spelling.
// Defining INT_Cap and then int_cap leaves one entry, listed as INT_Cap, with the second contents
// and type. So each row can define its fields again without the list growing.
void ReportEngine::define(QHash<QString, ReportValue> &map, QStringList &order, const QString &name,
                          const QString &contents, quint32 type)
{
    const QString key = name.toLower();
    auto it = map.find(key);
    if (it == map.end()) {
        map.insert(key, ReportValue{contents, type});
        order.append(name);
    } else {
        it->contents = contents;
        it->type = type;
    }
}

void ReportEngine::LlDefineVariableStart()
{
    m_variables.clear();
    m_variableOrder.clear();
}

void ReportEngine::LlDefineFieldStart()
{
    m_fields.clear();
    m_fieldOrder.clear();
}

void ReportEngine::LlDefineVariableExt(const QString &name, const QString &contents, quint32 type)
{
    define(m_variables, m_variableOrder, name, contents, type);
}

void ReportEngine::LlDefineFieldExt(const QString &name, const QString &contents, quint32 type)
{
    define(m_fields, m_fieldOrder, name, contents, type);
}

QString ReportEngine::variableContents(const QString &name) const
{
    return m_variables.value(name.toLower()).contents;
}

QString ReportEngine::fieldContents(const QString &name) const { return m_fields.value(name.toLower()).contents; }

// Stores the detail and hands back the code, so a check can fail in one statement. The wrong-order
// and cancel returns of the print calls skip this and leave the earlier detail in place.
int ReportEngine::fail(int code, const QString &detail)
{
    m_lastDetail = detail;
    return code;
}

// The checks come before the job state is touched: a refused start changes only the error detail,
// and the previous document can still be previewed.
int ReportEngine::LlPrintWithBoxStart(int projectType, const QString &file, int destination, int boxType,
                                      QWidget *owner, const QString &title)
{
    if (m_layouter)
        return fail(LL_ERR_ALREADY_PRINTING, QString());
    if (projectType != LL_PROJECT_LIST)
        return fail(LL_ERR_BAD_PROJECT_TYPE, QString::number(projectType));
    if (destination != LL_PRINT_PREVIEW && destination != LL_PRINT_NORMAL && destination != LL_PRINT_FILE)
        return fail(LL_ERR_PARAMETER, QString::number(destination));
    if (destination == LL_PRINT_FILE && m_exportFile.isEmpty())
        return fail(LL_ERR_PARAMETER, QStringLiteral("file PDF non indicato"));

    ReportTemplate tpl;
    QString detail;
    const int rc = ReportTemplate::load(file, &tpl, &detail);
    if (rc != LL_OK)
        return fail(rc, detail);
    if (tpl.projectType != projectType)
        return fail(LL_ERR_BAD_PROJECT_TYPE, file);
    // A custom id carries no dimensions, so the template's paper size stays in that case, while
    // orientation and margins still change.
    if (const QPageLayout &page = printSetupRef().page; page.isValid()) {
        if (page.pageSize().id() != QPageSize::Custom)
            tpl.pageSize = page.pageSize().id();
        tpl.orientation = page.orientation();
        tpl.margins = page.margins(QPageLayout::Millimeter);
        if (const int parts = tpl.resolveParts(QFileInfo(file).absolutePath(), &detail); parts != LL_OK)
            return fail(parts, detail);
    }
    // Tested after the page change, since smaller paper or wider margins can leave no room for a
    // row. It also guarantees that LlPrintGetItemsPerTable() never gives 0 to a caller that
    // divides by it.
    if (tpl.itemsPerTable() < 1)
        return fail(LL_ERR_BAD_TEMPLATE, QStringLiteral("la tabella non ha spazio per alcuna riga"));

    m_document.reset();
    m_documentFile.clear();
    m_lastDetail.clear();
    m_layouter = std::make_unique<ReportLayouter>(tpl, QFileInfo(file).absolutePath(), m_locale);
    m_jobFile = canonicalFile(file);
    m_destination = destination;
    m_cancelled = false;
    m_totalsDone = false;
    m_tableTotalsDone = false;
    m_lastPageBreak = false;
    m_owner = owner;
    // Percentages are clamped to 0 to 100, so -1 makes the first LlPrintSetBoxText() call update
    // the box, even at 0.
    m_lastPercent = -1;
    m_pollCounter = 0;
    m_lastPoll = QDateTime::currentMSecsSinceEpoch();

    if (boxType != LL_BOXTYPE_NONE && !dialogHookRef()) {
        auto *box = new QProgressDialog(title, QStringLiteral("Annulla"), 0, 100, owner);
        box->setObjectName(QStringLiteral("frmProgressoStampa"));
        box->setWindowTitle(title.isEmpty() ? QStringLiteral("Stampa") : title);
        box->setWindowModality(Qt::ApplicationModal);
        box->setMinimumDuration(400);
        // Reaching 100 must not hide or reset the box, as totals and the last page may still
        // follow; closeBox() removes it.
        box->setAutoClose(false);
        box->setAutoReset(false);
        box->setValue(0);
        connect(box, &QProgressDialog::canceled, this, &ReportEngine::cancel);
        m_box = box;
    }
    return LL_OK;
}

int ReportEngine::LlPrintGetItemsPerTable() const
{
    return m_layouter ? m_layouter->itemsPerTable() : LL_ERR_BAD_JOB;
}

void ReportEngine::cancel()
{
    if (m_layouter)
        m_cancelled = true;
}

// Works only on every 32nd call, and then enters the event loop at most once in 40 ms, so long
// lists are not slowed down. A click on the cancel button arrives inside processEvents() and sets
// m_cancelled through cancel(), which is why callers test the flag after this call.
void ReportEngine::pollEvents()
{
    if (!m_box || (++m_pollCounter & 31) != 0)
        return;
    if (m_box->wasCanceled())
        m_cancelled = true;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (now - m_lastPoll < 40)
        return;
    m_lastPoll = now;
    QCoreApplication::processEvents();
}

int ReportEngine::LlPrint()
{
    if (!m_layouter)
        return LL_ERR_BAD_JOB;
    if (m_cancelled)
        return LL_ERR_USER_ABORTED;
    // Each call begins a page, even when the current one has no rows, so it belongs only before
    // the first row and after LL_WRN_REPEAT_DATA. Variables come first in this scope and fields
    // first in the row scope: a name defined as both gives the variable in the bands and the field
    // in the table.
    m_layouter->beginPage(ValueScope{&m_variables, &m_fields});
    pollEvents();
    return m_cancelled ? LL_ERR_USER_ABORTED : LL_OK;
}

int ReportEngine::LlPrintSetBoxText(const QString &text, int percent)
{
    if (!m_layouter)
        return LL_ERR_BAD_JOB;
    percent = qBound(0, percent, 100);
    emit boxTextChanged(text, percent);
    // The box is touched only when the percentage changes, because setValue() on a modal box also
    // processes events. A new text with the same percentage reaches the signal but not the box.
    if (m_box && percent != m_lastPercent) {
        m_lastPercent = percent;
        m_box->setLabelText(text);
        m_box->setValue(percent);
        if (m_box->wasCanceled())
            m_cancelled = true;
    }
    return m_cancelled ? LL_ERR_USER_ABORTED : LL_OK;
}

int ReportEngine::LlPrintFields()
{
    if (!m_layouter)
        return LL_ERR_BAD_JOB;
    if (m_cancelled)
        return LL_ERR_USER_ABORTED;
    if (!m_layouter->hasPage())
        m_layouter->beginPage(ValueScope{&m_variables, &m_fields});
    // Nothing has been drawn or counted yet, so the caller can begin a page and send the same
    // fields again.
    if (!m_layouter->rowFits(ValueScope{&m_fields, &m_variables}))
        return LL_WRN_REPEAT_DATA;
    m_layouter->addRow(ValueScope{&m_fields, &m_variables});
    pollEvents();
    return m_cancelled ? LL_ERR_USER_ABORTED : LL_OK;
}

int ReportEngine::LlPrintFieldsEnd()
{
    if (!m_layouter)
        return LL_ERR_BAD_JOB;
    if (m_cancelled)
        return LL_ERR_USER_ABORTED;
    if (m_totalsDone)
        return LL_OK;
    const ValueScope pageScope{&m_variables, &m_fields};
    if (!m_layouter->hasPage())
        m_layouter->beginPage(pageScope);
    // In this order: the last group's total, the table's totals, the band of the last page. Each goes
    // where there is room, else on a new page (LL_WRN_REPEAT_DATA); on a page without rows it goes in
    // whatever room there is, so the loop always ends.
    if (m_layouter->hasOpenGroup()) {
        // Example: a full page breaks here; the repeated call finds no rows on the new page,
        // places the group total and the table totals there, and may break once more for the band.
        // With at most two breaks, the third call at the latest returns LL_OK.
        if (!m_layouter->groupTotalFits() && m_layouter->rowsOnPage() > 0) {
            m_layouter->beginPage(pageScope);
            return LL_WRN_REPEAT_DATA;
        }
        m_layouter->closeGroup();
    }
    if (m_layouter->hasTotals() && !m_tableTotalsDone) {
        if (!m_layouter->totalsFit() && m_layouter->rowsOnPage() > 0) {
            m_layouter->beginPage(pageScope);
            return LL_WRN_REPEAT_DATA;
        }
        m_layouter->addTotals();
        m_tableTotalsDone = true;
    }
    // The row count can't limit this break, since a page holding just totals counts no rows yet
    // may lack room for the band. The flag allows it once.
    if (m_layouter->hasLastPageBand() && !m_layouter->lastPageBandFits() && !m_lastPageBreak) {
        m_lastPageBreak = true;
        m_layouter->beginPage(pageScope);
        return LL_WRN_REPEAT_DATA;
    }
    if (m_layouter->hasLastPageBand())
        m_layouter->addLastPageBand(pageScope);
    m_totalsDone = true;
    return LL_OK;
}

void ReportEngine::closeBox()
{
    // Gone at once: a box only hidden keeps the timer that shows it after its delay, and a deferred
    // delete waits for the loop the print was started from, so a quick job's box would come back,
    // application-modal, over the preview that follows. Never called from the box's own signals.
    QProgressDialog *box = m_box;
    m_box = nullptr;
    if (box) {
        box->disconnect(this);
        box->hide();
        delete box;
    }
}

int ReportEngine::LlPrintEnd(int /*flags*/)
{
    if (!m_layouter)
        return LL_ERR_BAD_JOB;
    closeBox();
    if (m_cancelled) {
        // A cancelled job leaves nothing behind: no preview, no file, no printout.
        m_layouter.reset();
        m_document.reset();
        m_documentFile.clear();
        return LL_OK;
    }
    // A job without rows still gives one page, even if LlPrintFieldsEnd() was not called.
    if (!m_layouter->hasPage() && m_layouter->rowCount() == 0)
        m_layouter->beginPage(ValueScope{&m_variables, &m_fields});
    m_document = m_layouter->finish();
    m_documentFile = m_jobFile;
    // The job ends before export or printing starts, so isPrinting() is already false while the
    // print dialog is open, and the document is kept even when the output fails.
    m_layouter.reset();

    switch (m_destination) {
    case LL_PRINT_FILE:
        return exportPdf(m_exportFile);
    case LL_PRINT_NORMAL:
        return printWithDialog(*m_document, m_owner);
    default:
        return LL_OK;
    }
}

int ReportEngine::exportPdf(const QString &path)
{
    if (!m_document)
        return fail(LL_ERR_NO_PREVIEW, QString());
    QString err;
    if (!m_document->exportPdf(path, &err))
        return fail(LL_ERR_EXPORT, err);
    return LL_OK;
}

int ReportEngine::LlPreviewDisplay(const QString &file, const QString & /*path*/, QWidget *owner)
{
    if (!m_document || canonicalFile(file) != m_documentFile)
        return fail(LL_ERR_NO_PREVIEW, file);
    auto *dlg = new ReportPreview(m_document, owner);
    runDialog(dlg);
    delete dlg;
    return LL_OK;
}

int ReportEngine::LlPreviewDeleteFiles(const QString &file, const QString & /*path*/)
{
    // Drops just the engine's reference; a pointer obtained from document() keeps the pages alive.
    // A file that doesn't match also gives LL_OK.
    if (m_document && canonicalFile(file) == m_documentFile) {
        m_document.reset();
        m_documentFile.clear();
    }
    return LL_OK;
}

int ReportEngine::LlDefineLayout(QWidget *owner, const QString &title, int projectType, const QString &file)
{
    const QList<ValueMap> rows = std::exchange(m_designerRows, {});
    if (m_layouter)
        return fail(LL_ERR_ALREADY_PRINTING, QString());
    if (projectType != LL_PROJECT_LIST)
        return fail(LL_ERR_BAD_PROJECT_TYPE, QString::number(projectType));
    if (file.isEmpty())
        return fail(LL_ERR_PARAMETER, QString());
    ReportTemplate tpl;
    QString detail;
    const int rc = ReportTemplate::load(file, &tpl, &detail);
    if (rc == LL_ERR_FILE_NOT_FOUND)
        tpl = ReportTemplate::blank(QFileInfo(file).completeBaseName());
    else if (rc != LL_OK)
        return fail(rc, detail);   // a damaged file is never overwritten by a blank one

    DesignerDefinitions defs;
    defs.variableNames = m_variableOrder;
    defs.fieldNames = m_fieldOrder;
    defs.variables = m_variables;
    defs.fields = m_fields;
    defs.rows = rows;
    auto *dlg = new ReportDesigner(file, tpl, defs, owner);
    if (!title.isEmpty())
        dlg->setWindowTitle(title + QStringLiteral(" - ") + QFileInfo(file).fileName());
    dlg->setValueLocale(m_locale);
    runDialog(dlg);
    delete dlg;
    return LL_OK;
}

}  // namespace reports
