#pragma once
// The print command every window follows:
//
//     reports::PrintCommand print("aliquote_iva.lst", reports::printtable::AliquoteIVA, "ALI");
//     print.begin();                                    // practice header, tables emptied
//     for (each listed row)
//         print.addRow({{"ID", key}, {"Codice", key}, {"Descrizione", text}, {"Percentuale", rate}});
//     fnCallFindRecord(...);                            // back to the row the window showed
//     print.run(QGuiApplication::keyboardModifiers(), this);
//
// run() opens the designer on the template instead of printing when Shift, Ctrl or Alt is held.
//
// Everything from begin() to run() is staged in one transaction on the print archive, opened once; the
// rows become visible when run() starts the job, and the print tables are emptied when the job ends
// (printed, cancelled, failed or designed): they hold patient data.

#include "reports/driver/PrintStaging.h"

#include <QString>
#include <QVariantHash>
#include <QVariantList>
#include <Qt>

#include <memory>

class QWidget;

namespace reports {

class ReportEngine;

class PrintCommand
{
public:
    enum class Result {
        Printed,   // the job ran and was shown in the preview
        Cancelled, // cancelled in the progress box: nothing shown
        Designer,  // the designer was opened; nothing printed
        Failed,    // an error, already shown in the error box
    };

    // `reportFile`: a name in the program's REPORT folder, or a full path (a document type's template).
    // `dataAsVariables`: the data rows are defined as variables rather than fields.
    PrintCommand(const QString &reportFile, const QString &dataTable, const QString &dataPrefix,
                 bool dataAsVariables = false);
    ~PrintCommand();
    PrintCommand(const PrintCommand &) = delete;
    PrintCommand &operator=(const PrintCommand &) = delete;

    // A table printed beside the data (its first row, as variables): the document under its lines.
    PrintCommand &setExtraTable(const QString &table, const QString &prefix);
    // The engine to print with; by default the program's engine (fnReportEngine()).
    PrintCommand &setEngine(ReportEngine *engine);
    // The print archive to stage into; by default the configured one. Set before begin().
    PrintCommand &setPrintArchive(ConnectionPtr connection);

    // Stages the practice header (new print, page count 1) with the window's free values and empties the
    // data and extra tables, so a print without rows shows none of an earlier one. False on error.
    bool begin(const HeaderValues &values = {});
    // Appends one data row (by field name, or in the table's field order). False when it was not staged.
    bool addRow(const QVariantHash &values);
    bool addRow(const QVariantList &values);
    // Stages the extra table's row.
    bool setExtraRow(const QVariantHash &values);
    bool setExtraRow(const QVariantList &values);

    // The template's full path.
    QString reportFile() const;

    // Defines the staged data and prints it (preview), or with Shift, Ctrl or Alt in `modifiers` opens
    // the designer on the template with the same definitions. The print archive is let go afterwards,
    // also after an error.
    Result run(Qt::KeyboardModifiers modifiers, QWidget *owner = nullptr);

    static bool wantsDesigner(Qt::KeyboardModifiers modifiers);

private:
    QString m_reportFile;
    QString m_dataTable, m_dataPrefix;
    QString m_extraTable, m_extraPrefix;
    bool m_dataAsVariables = false;
    ReportEngine *m_engine = nullptr;
    ConnectionPtr m_printArchive;
    std::unique_ptr<PrintStaging> m_staging;
    bool m_stagingFailed = false;

    PrintStaging &staging();
};

} // namespace reports
