#include "reports/driver/PrintCommand.h"

#include "archive/Archive.h"
#include "archive/DataSource.h"
#include "reports/driver/ReportDriver.h"
#include "reports/engine/ReportEngine.h"
#include "ui/Messages.h"

#include <QDir>

namespace reports {

PrintCommand::PrintCommand(const QString &reportFile, const QString &dataTable, const QString &dataPrefix,
                           bool dataAsVariables)
    : m_reportFile(reportFile), m_dataTable(dataTable), m_dataPrefix(dataPrefix), m_dataAsVariables(dataAsVariables)
{
}

PrintCommand &PrintCommand::setExtraTable(const QString &table, const QString &prefix)
{
    m_extraTable = table;
    m_extraPrefix = prefix;
    return *this;
}

PrintCommand &PrintCommand::setEngine(ReportEngine *engine)
{
    m_engine = engine;
    return *this;
}

bool PrintCommand::begin(const HeaderValues &values)
{
    bool ok = fnStageHeader(true, values, 1);
    ok = fnClearPrintTable(m_dataTable) && ok;
    if (!m_extraTable.isEmpty())
        ok = fnClearPrintTable(m_extraTable) && ok;
    return ok;
}

bool PrintCommand::addRow(const QVariantHash &values) { return fnStageRow(m_dataTable, false, values); }
bool PrintCommand::addRow(const QVariantList &values) { return fnStageRow(m_dataTable, false, values); }
bool PrintCommand::setExtraRow(const QVariantHash &values) { return fnStageRow(m_extraTable, true, values); }
bool PrintCommand::setExtraRow(const QVariantList &values) { return fnStageRow(m_extraTable, true, values); }

QString PrintCommand::reportFile() const
{
    return QDir::isAbsolutePath(m_reportFile) ? m_reportFile : fnReportFile(m_reportFile);
}

bool PrintCommand::wantsDesigner(Qt::KeyboardModifiers modifiers)
{
    return modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
}

PrintCommand::Result PrintCommand::run(Qt::KeyboardModifiers modifiers, QWidget *owner)
{
    ReportEngine &engine = m_engine ? *m_engine : fnReportEngine();
    const QString file = reportFile();

    engine.LlDefineVariableStart();
    engine.LlDefineFieldStart();

    archive::OpenResult open = archive::openPrintArchive();
    if (!open.connection) {
        fnShowPrintError(LL_ERR_FILE_READ, open.errorText, owner);
        return Result::Failed;
    }
    auto tableSource = [&](DataSource &ds, const QString &table) {
        ds.setConnection(open.connection);
        ds.setRecordSource(fnPrintTableSource(table));
        ds.refresh();
        ds.moveFirst();
    };
    DataSource header, data, extra;
    tableSource(header, QString::fromLatin1(printtable::Azienda));
    tableSource(data, m_dataTable);
    const bool hasExtra = !m_extraTable.isEmpty();
    if (hasExtra)
        tableSource(extra, m_extraTable);

    fnDefineData(engine, header, QString::fromLatin1(kHeaderPrefix), true);
    fnDefineData(engine, data, m_dataPrefix, m_dataAsVariables);
    if (hasExtra)
        fnDefineData(engine, extra, m_extraPrefix, true);

    Result result = Result::Failed;
    if (wantsDesigner(modifiers)) {
        const int rc = engine.LlDefineLayout(owner, fnButtonText(QStringLiteral("Designer")), LL_PROJECT_LIST, file);
        if (rc == LL_OK)
            result = Result::Designer;
        else
            fnShowPrintError(rc, engine.lastErrorDetail(), owner);
    } else {
        const int rc = fnPrintList(LL_PRINT_PREVIEW, header, QString::fromLatin1(kHeaderPrefix), data, m_dataPrefix,
                                   engine, file, owner, m_dataAsVariables, hasExtra ? &extra : nullptr,
                                   m_extraPrefix);
        result = rc == LL_OK ? Result::Printed : rc == LL_ERR_USER_ABORTED ? Result::Cancelled : Result::Failed;
    }
    // The record sets let the print archive go when they end here.
    return result;
}

} // namespace reports
