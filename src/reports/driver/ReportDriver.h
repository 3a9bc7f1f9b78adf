#pragma once
// The driver of the report engine: defines the engine's variables and fields from the print archive's
// tables (prefix + "_" + field name), runs the list-printing loop with its progress box, fills in the
// page count and shows the preview.

#include "reports/engine/ReportEngine.h"

#include <QString>
#include <QVariant>
#include <functional>

class DataSource;
class QWidget;
enum class FieldKind;

namespace reports {

// The engine the program prints with (the main window's report engine).
ReportEngine &fnReportEngine();

// Contents and type code of one value as the engine takes it. A variable takes its kind from the value
// held (numbers, dates, yes/no, else text); a field from its declared kind. Null is an empty text.
struct EngineValue
{
    QString contents;
    quint32 type = LL_TEXT;
};
EngineValue fnEngineValue(const QVariant &value, FieldKind declared, bool asVariable);

// Defines the current row of `table`, field by field in the table's order, as variables
// (LlDefineVariableExt) or fields (LlDefineFieldExt) named prefix + "_" + field name. Without a current
// row every field is defined empty, so the names are known (the designer lists them).
void fnDefineData(ReportEngine &engine, const DataSource &table, const QString &prefix, bool asVariables);

// The page count of `rows` data rows at `itemsPerTable` lines per page: rounded up, 0 without rows,
// 1 when the engine reports less than one line per page.
int fnPageCount(int rows, int itemsPerTable);

// Prints the data rows of `data` under the header row of `header` (and the extra table's current row,
// both as variables). The page count is written back into the print archive's header as nPagine and
// reaches the report as INT_nPagine. With destination 512 the result is shown in the preview.
// Returns LL_OK, LL_ERR_USER_ABORTED (cancelled in the progress box: nothing shown, no message) or the
// engine's error code, which has already been shown in the error box "number - description" titled
// "Clinora 5".
int fnPrintList(int destination, DataSource &header, const QString &headerPrefix, DataSource &data,
                const QString &dataPrefix, ReportEngine &engine, const QString &reportFile, QWidget *owner,
                bool dataAsVariables, DataSource *extra = nullptr, const QString &extraPrefix = QString());

// The error box of a print: "number - description" (with the engine's detail), titled "Clinora 5".
void fnShowPrintError(int code, const QString &detail, QWidget *owner = nullptr);

// What shows a finished job at destination 512. The default shows the engine's preview
// (LlPreviewDisplay); tests and batch runs install another one, which may export the job
// (engine.exportPdf) instead. An empty handler restores the default.
using PreviewHandler = std::function<int(ReportEngine &engine, const QString &reportFile, QWidget *owner)>;
void setPreviewHandler(PreviewHandler handler);

// "REPORT/" + `name`: the practice folder's copy (saved by the designer) when there is one, otherwise the
// one the program ships.
QString fnReportFile(const QString &name);
// The template of a document type (its description, as in tblTipiDocumento): the path under
// [PERCORSI] in the settings file, by default "Reports/" + type + ".lst" (the practice's copy, or the
// shipped one); when that file does not exist, fnReportFile("documenti_fiscali.lst").
QString fnDocumentReportFile(const QString &documentType);
// The file the designer saves `file` into: `file` itself, unless it is a template the program ships
// from an installation folder apart from the practice's, in which case the practice folder's copy of it,
// made from the shipped one first (the shipped templates are never written). Empty when the copy could
// not be made.
QString fnEditableReportFile(const QString &file);

} // namespace reports
