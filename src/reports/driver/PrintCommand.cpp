#include "reports/driver/PrintCommand.h"

#include "archive/Archive.h"
#include "archive/DataSource.h"
#include "reports/driver/ReportDriver.h"
#include "reports/engine/ReportEngine.h"
#include "reports/engine/ReportTemplate.h"
#include "core/Messages.h"

#include <QDir>

namespace reports {

namespace {

// Empties the print archive when a job ends, however it ends.
struct EmptiedAtEnd
{
    ConnectionPtr connection;
    ~EmptiedAtEnd()
    {
        // clearAll() opens a transaction of its own on this connection, so run() drops the
        // staging, and with it the staging's transaction, before this guard exists. A failure is
        // only logged, since a destructor has no result to return.
        if (!PrintStaging::clearAll(*connection))
            qWarning("The print archive could not be emptied: %s", qPrintable(connection->lastErrorText()));
    }
};

} // namespace

PrintCommand::PrintCommand(const QString &reportFile, const QString &dataTable, const QString &dataPrefix,
                           bool dataAsVariables)
    : m_reportFile(reportFile), m_dataTable(dataTable), m_dataPrefix(dataPrefix), m_dataAsVariables(dataAsVariables)
{
}

PrintCommand::~PrintCommand() = default;

PrintCommand &PrintCommand::setPrintArchive(ConnectionPtr connection)
{
    m_printArchive = std::move(connection);
    return *this;
}

PrintStaging &PrintCommand::staging()
{
    // m_printArchive is looked at only when the staging is made; a connection set while one exists
    // is not used until that staging is dropped.
    if (!m_staging)
        m_staging = m_printArchive ? std::make_unique<PrintStaging>(m_printArchive) : std::make_unique<PrintStaging>();
    return *m_staging;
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
    // A command begun again starts a new print.
    m_staging.reset();
    m_stagingFailed = false;
    PrintStaging &s = staging();
    bool ok = s.stageHeader(true, values, 1);
    // The call stands before "&& ok" so that the tables are emptied even when the header could not
    // be staged.
    ok = s.clearTable(m_dataTable) && ok;
    if (!m_extraTable.isEmpty())
        ok = s.clearTable(m_extraTable) && ok;
    // run() refuses to print when this is set. Statements refused later, in addRow() or
    // setExtraRow(), are caught by commit(), which checks the staging's own failure mark.
    m_stagingFailed = !s.isOpen() || s.failed();
    return ok;
}

bool PrintCommand::addRow(const QVariantHash &values) { return staging().stageRow(m_dataTable, false, values); }
bool PrintCommand::addRow(const QVariantList &values) { return staging().stageRow(m_dataTable, false, values); }
// Empties the table before writing, so a second call replaces the extra row instead of adding
// another.
bool PrintCommand::setExtraRow(const QVariantHash &values) { return staging().stageRow(m_extraTable, true, values); }
bool PrintCommand::setExtraRow(const QVariantList &values) { return staging().stageRow(m_extraTable, true, values); }

QString PrintCommand::reportFile() const
{
    // A bare name such as "aliquote_iva.lst" is resolved by fnReportFile(); a full path is used as
    // it stands.
    return QDir::isAbsolutePath(m_reportFile) ? m_reportFile : fnReportFile(m_reportFile);
}

bool PrintCommand::wantsDesigner(Qt::KeyboardModifiers modifiers)
{
    // One of the three keys is enough, and other modifier bits are masked out.
    return modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
}

PrintCommand::Result PrintCommand::run(Qt::KeyboardModifiers modifiers, QWidget *owner)
{
    ReportEngine &engine = m_engine ? *m_engine : fnReportEngine();
    const QString file = reportFile();
    // A document template kept outside the program folder still finds the shared parts there.
    ReportTemplate::setSharedFolder(fnReportFile(QString()));

    engine.LlDefineVariableStart();
    engine.LlDefineFieldStart();

    // The staged rows become visible to the job here; a print with nothing staged reads the archive.
    ConnectionPtr connection;
    QString error;
    int errorCode = LL_ERR_FILE_READ;
    if (m_staging) {
        connection = m_staging->connection();
        if (!connection || m_stagingFailed || !m_staging->commit()) {
            // Nothing of this print was kept: the print archive holds what it held before.
            error = m_staging->errorText();
            errorCode = connection ? LL_ERR_FILE_WRITE : LL_ERR_FILE_READ;
            connection.reset();
        }
        m_staging.reset();
    } else if (m_printArchive) {
        connection = m_printArchive;
    } else {
        archive::OpenResult open = archive::openPrintArchive();
        connection = open.connection;
        error = open.errorText;
    }
    if (!connection) {
        fnShowPrintError(errorCode, error, owner);
        return Result::Failed;
    }
    // However the job ends, its rows go.
    const EmptiedAtEnd emptied{connection};

    auto tableSource = [&](DataSource &ds, const QString &table) {
        ds.setConnection(connection);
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
        // The preview of the designer shows the print's own rows, as many as a first page can hold.
        if (!m_dataAsVariables && data.recordCount() > 0) {
            constexpr int PreviewRows = 100;
            for (int i = 0; i < PreviewRows && data.hasCurrent(); ++i, data.moveNext()) {
                fnDefineData(engine, data, m_dataPrefix, false);
                engine.keepDesignerRow();
            }
            data.moveFirst();
            fnDefineData(engine, data, m_dataPrefix, false);
        }
        // The designer saves into the practice's copy, never over a template the program ships.
        const QString editable = fnEditableReportFile(file);
        const int rc = editable.isEmpty()
                           ? LL_ERR_FILE_WRITE
                           : engine.LlDefineLayout(owner, fnButtonText(QStringLiteral("Designer")), LL_PROJECT_LIST, editable);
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
