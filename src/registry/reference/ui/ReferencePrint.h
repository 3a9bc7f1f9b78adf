#pragma once
// Stampa of the reference-table editors: the practice header, the listed rows (or the row on screen)
// copied field by field into the window's print table, back to the row shown, then the report.

#include "reports/driver/PrintCommand.h"

#include <QList>
#include <QString>

class RecordForm;

namespace registry {

// One column of a print table and the field of dcMain it is copied from.
struct PrintColumn
{
    const char *column; // "Descrizione"
    const char *field;  // "sDescrizione"
};

struct ReferencePrint
{
    enum class Rows { All, Shown };

    const char *table;      // print table (reports::printtable::AliquoteIVA)
    const char *prefix;     // "ALI"
    Rows rows = Rows::All;
    // Besides ID and Codice, which both carry the key.
    QList<PrintColumn> columns;
};

// Stages and prints `print` for `form` with the form's template (FormSpec::reportFile): every row of the form's list in list order (Rows::All) or only
// the current one (Rows::Shown), then returns the form to the row it showed and runs the print; with
// `designer` the report designer opens on the template instead.
reports::PrintCommand::Result fnPrintReference(RecordForm &form, const ReferencePrint &print, bool designer);

} // namespace registry
