#pragma once
// The report engine: variables and fields with typed values, the list-printing loop with a
// progress box, preview, PDF export, printing and the template designer.
//
// A print job, as the print driver runs it:
//   LlDefineVariableStart(); LlDefineFieldStart(); LlDefineVariableExt(...) / LlDefineFieldExt(...)
//   LlPrintWithBoxStart(LL_PROJECT_LIST, file, LL_PRINT_PREVIEW, LL_BOXTYPE_PROGRESS, owner, "Stampa")
//   n = LlPrintGetItemsPerTable()               -> page count for INT_nPagine, defined again as variable
//   LlPrint()                                    first page
//   per row: LlPrintSetBoxText("Stampa", pct); define the row;
//            while (LlPrintFields() == LL_WRN_REPEAT_DATA) LlPrint();
//   while (LlPrintFieldsEnd() == LL_WRN_REPEAT_DATA) {}
//   LlPrintEnd(0)                                (also ends a cancelled job; it then keeps nothing)
//   LlPreviewDisplay(file, "", owner); LlPreviewDeleteFiles(file, "")
// Once cancelled (progress box or cancel()), LlPrint, LlPrintFields and LlPrintFieldsEnd return
// LL_ERR_USER_ABORTED and nothing is shown, printed or written.

#include "reports/engine/ReportValue.h"

#include <QHash>
#include <QLocale>
#include <QObject>
#include <QPageLayout>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>

class QDialog;
class QProgressDialog;
class QPrinter;
class QWidget;

namespace reports {

class ReportDocument;
class ReportLayouter;
struct ReportTemplate;

// Return codes.
inline constexpr int LL_OK = 0;
inline constexpr int LL_ERR_BAD_JOB = -1;              // call outside a job, or in the wrong order
inline constexpr int LL_ERR_ALREADY_PRINTING = -2;
inline constexpr int LL_ERR_BAD_PROJECT_TYPE = -3;
inline constexpr int LL_ERR_PARAMETER = -4;
inline constexpr int LL_ERR_FILE_NOT_FOUND = -10;
inline constexpr int LL_ERR_FILE_READ = -11;
inline constexpr int LL_ERR_BAD_TEMPLATE = -12;
inline constexpr int LL_ERR_FILE_WRITE = -13;
inline constexpr int LL_ERR_EXPORT = -20;
inline constexpr int LL_ERR_PRINTER = -21;
inline constexpr int LL_ERR_NO_PREVIEW = -22;
inline constexpr int LL_ERR_USER_ABORTED = -99;
inline constexpr int LL_WRN_REPEAT_DATA = -998;        // page full: LlPrint, then the same call again

// Project types.
inline constexpr int LL_PROJECT_LIST = 2;

// Destinations.
inline constexpr int LL_PRINT_NORMAL = 256;            // the printer, chosen in the platform's print dialog
inline constexpr int LL_PRINT_PREVIEW = 512;           // kept for LlPreviewDisplay
inline constexpr int LL_PRINT_FILE = 1024;             // a PDF file, the path given by setExportFile()

// Progress box kinds.
inline constexpr int LL_BOXTYPE_NONE = 0;
inline constexpr int LL_BOXTYPE_PROGRESS = 2;          // progress bar with a cancel button

QString errorText(int code);

// The program's printer setup (File, Imposta Stampante): the printer the next prints go to, and the
// paper, orientation and margins their pages are laid out on in place of the template's own. An empty
// name is the system's default printer; an invalid `page` keeps each template's page.
struct PrintSetup {
    QString printerName;
    QPageLayout page;
};

class ReportEngine : public QObject {
    Q_OBJECT
public:
    explicit ReportEngine(QObject *parent = nullptr);
    ~ReportEngine() override;

    // Definitions.
    void LlDefineVariableStart();
    void LlDefineFieldStart();
    void LlDefineVariableExt(const QString &name, const QString &contents, quint32 type);
    void LlDefineFieldExt(const QString &name, const QString &contents, quint32 type);

    // Print job.
    int LlPrintWithBoxStart(int projectType, const QString &file, int destination, int boxType, QWidget *owner,
                            const QString &title);
    int LlPrintGetItemsPerTable() const;
    int LlPrint();
    int LlPrintSetBoxText(const QString &text, int percent);
    int LlPrintFields();
    int LlPrintFieldsEnd();
    int LlPrintEnd(int flags);

    // Preview of the last finished job on `file`, then its removal.
    int LlPreviewDisplay(const QString &file, const QString &path, QWidget *owner);
    int LlPreviewDeleteFiles(const QString &file, const QString &path);

    // The designer on `file` (a new template when the file does not exist), with the current definitions
    // and the data rows kept for it.
    int LlDefineLayout(QWidget *owner, const QString &title, int projectType, const QString &file);
    // Keeps the fields defined now as a data row of the designer's preview (the next LlDefineLayout
    // takes the rows kept and lets them go).
    void keepDesignerRow() { m_designerRows.append(m_fields); }

    // Writes the last finished job to a PDF file.
    int exportPdf(const QString &path);
    // The PDF path for destination LL_PRINT_FILE.
    void setExportFile(const QString &path) { m_exportFile = path; }

    // The last finished job (null when none is kept).
    std::shared_ptr<const ReportDocument> document() const { return m_document; }
    bool isPrinting() const { return m_layouter != nullptr; }
    bool isCancelled() const { return m_cancelled; }
    // Detail of the last error (file name, parse error), for messages.
    QString lastErrorDetail() const { return m_lastDetail; }

    // Names and values defined, in definition order (for the designer's lists).
    QStringList variableNames() const { return m_variableOrder; }
    QStringList fieldNames() const { return m_fieldOrder; }
    QString variableContents(const QString &name) const;
    QString fieldContents(const QString &name) const;

    void setLocale(const QLocale &locale) { m_locale = locale; }
    QLocale locale() const { return m_locale; }

    // Seams: when a dialog hook is set, the progress box is not shown, and the preview and the designer
    // are shown without a modal loop; the hook gets the dialog, drives it and returns; the dialog is then
    // closed and deleted. A print hook replaces the platform's print dialog (return false = cancelled).
    using DialogHook = std::function<void(QDialog *)>;
    using PrintDialogHook = std::function<bool(QPrinter *, QWidget *owner)>;
    static void setDialogHook(DialogHook hook);
    static DialogHook dialogHook();
    static void setPrintDialogHook(PrintDialogHook hook);
    // Opens the print dialog (or the hook) and prints the document; LL_OK, LL_ERR_USER_ABORTED or LL_ERR_PRINTER.
    static int printWithDialog(const ReportDocument &doc, QWidget *owner);

    // The printer setup every later job uses (see PrintSetup).
    static void setPrintSetup(const PrintSetup &setup);
    static PrintSetup printSetup();

signals:
    void boxTextChanged(const QString &text, int percent);

public slots:
    // Cancels the running job, as the progress box's cancel button does.
    void cancel();

private:
    void define(QHash<QString, ReportValue> &map, QStringList &order, const QString &name, const QString &contents,
                quint32 type);
    void pollEvents();
    void closeBox();
    int fail(int code, const QString &detail);

    QHash<QString, ReportValue> m_variables, m_fields;
    QList<QHash<QString, ReportValue>> m_designerRows;
    QStringList m_variableOrder, m_fieldOrder;
    QLocale m_locale{QLocale::Italian, QLocale::Italy};

    std::unique_ptr<ReportLayouter> m_layouter;
    std::shared_ptr<ReportDocument> m_document;
    QString m_jobFile, m_documentFile, m_exportFile, m_lastDetail;
    int m_destination = LL_PRINT_PREVIEW;
    bool m_cancelled = false;
    bool m_totalsDone = false;      // everything after the rows is laid out
    bool m_tableTotalsDone = false;
    bool m_lastPageBreak = false;   // the last page's band got a page of its own
    QPointer<QProgressDialog> m_box;
    QPointer<QWidget> m_owner;
    int m_lastPercent = -1;
    qint64 m_lastPoll = 0;
    unsigned m_pollCounter = 0;
};

}  // namespace reports
