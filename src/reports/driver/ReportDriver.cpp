#include "reports/driver/ReportDriver.h"

#include "base/AppSettings.h"
#include "base/IniFile.h"
#include "base/Values.h"
#include "archive/DataSource.h"
#include "reports/driver/PrintStaging.h"
#include "reports/engine/ReportMessages.h"
#include "reports/engine/ReportValue.h"
#include "ui/MessageService.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace reports {

namespace {

// The boxes of the engine's preview and designer go through the program's message service, whichever
// engine prints.
const bool kMessagesThroughTheService = [] {
    // The constant exists so that its initialiser runs this registration along with the other
    // statics, without a call from elsewhere. A warning offers only OK; other kinds ask Yes, No or
    // Cancel, and the chosen button goes back to the engine.
    setReportMessageHandler([](QWidget *owner, const QString &title, const QString &text, ReportMessageKind kind) {
        return kind == ReportMessageKind::Warning
                   ? ui::showMessageBox(title, text, ui::MessageIcon::Warning, ui::MessageButtons::Ok, owner)
                   : ui::showMessageBox(title, text, ui::MessageIcon::Question, ui::MessageButtons::YesNoCancel, owner);
    });
    return true;
}();

// A function-local static is built on first use, so it doesn't depend on the order in which
// statics are initialised. It starts empty, which fnPrintList takes as the engine's own preview.
PreviewHandler &previewHandler()
{
    static PreviewHandler handler;
    return handler;
}

bool isWholeNumberType(int type)
{
    switch (type) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

bool isNumberType(int type)
{
    return isWholeNumberType(type) || type == QMetaType::Double || type == QMetaType::Float;
}

QString numberText(const QVariant &v)
{
    if (isWholeNumberType(v.typeId()))
        return QString::number(v.toLongLong());
    switch (v.typeId()) {
    case QMetaType::QString: {
        bool read = false;
        const double d = values::readNumber(v.toString(), &read);
        return read ? QString::number(d, 'g', 15) : v.toString();
    }
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    default:
        return QString::number(v.toDouble(), 'g', 15);
    }
}

// Dates travel as day numbers written as text. Values that are neither QDate nor QDateTime go
// through numberText, so a day number already held as a number or a string is kept as such.
QString dateText(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::QDate:
        return QString::number(qint64(dayNumberFromDate(v.toDate())));
    case QMetaType::QDateTime:
        return QString::number(dayNumberFromDateTime(v.toDateTime()), 'g', 15);
    default:
        return numberText(v);
    }
}

// Strings need parseYesNo because QVariant::toBool takes nearly any non-empty text as true, "No"
// included.
QString yesNoText(const QVariant &v)
{
    if (v.typeId() == QMetaType::QString)
        return parseYesNo(v.toString()) ? QStringLiteral("True") : QStringLiteral("False");
    return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
}

// Ends a job that failed half-way (the engine keeps nothing of it) and shows the error.
int failJob(ReportEngine &engine, int code, QWidget *owner)
{
    // Copied before the job is closed, so that cancel and LlPrintEnd cannot change the detail
    // shown.
    const QString detail = engine.lastErrorDetail();
    // A job that failed to start may not be open, so there may be nothing to end.
    if (engine.isPrinting()) {
        engine.cancel();
        engine.LlPrintEnd(0);
    }
    fnShowPrintError(code, detail, owner);
    return code;
}

// Ends the job without a message, because the user asked for the stop, and gives the caller a code
// distinct from a failure.
int cancelJob(ReportEngine &engine)
{
    if (engine.isPrinting())
        engine.LlPrintEnd(0);
    return LL_ERR_USER_ABORTED;
}

} // namespace

// The engine is created on the first call and never deleted, so its destructor does not run during
// program exit.
ReportEngine &fnReportEngine()
{
    // Lives as long as the program, like the main window that hosts it.
    static ReportEngine *engine = new ReportEngine();
    return *engine;
}

EngineValue fnEngineValue(const QVariant &value, FieldKind declared, bool asVariable)
{
    // Tested before any conversion: a null number would otherwise print as "0" and a null yes/no
    // as "False". The type is text here whatever kind was declared.
    if (!value.isValid() || value.isNull())
        return {QString(), LL_TEXT};
    // The declared kind is ignored for variables. A string "12" from a column declared Double
    // becomes text as a variable, but LL_NUMERIC as a field.
    if (asVariable) {
        const int type = value.typeId();
        if (isNumberType(type))
            return {numberText(value), LL_NUMERIC};
        if (type == QMetaType::QDate || type == QMetaType::QDateTime)
            return {dateText(value), LL_DATE};
        if (type == QMetaType::Bool)
            return {yesNoText(value), LL_BOOLEAN};
        if (type == QMetaType::QTime)
            return {values::formatTime(value.toTime()), LL_TEXT};
        return {value.toString(), LL_TEXT};
    }
    switch (declared) {
    case FieldKind::Bool:
        return {yesNoText(value), LL_BOOLEAN};
    case FieldKind::Key:
    case FieldKind::Long:
    case FieldKind::Double:
        return {numberText(value), LL_NUMERIC};
    case FieldKind::Date:
        return {dateText(value), LL_DATE};
    // Times have no engine type of their own here and go out as text; a value not held as QTime
    // keeps its own string form.
    case FieldKind::Time:
        if (value.typeId() == QMetaType::QTime)
            return {values::formatTime(value.toTime()), LL_TEXT};
        return {value.toString(), LL_TEXT};
    case FieldKind::Text:
    case FieldKind::Memo:
        break;
    }
    return {value.toString(), LL_TEXT};
}

void fnDefineData(ReportEngine &engine, const DataSource &table, const QString &prefix, bool asVariables)
{
    // Read once for the whole row. Without a current row an invalid QVariant is passed, which
    // fnEngineValue turns into an empty text.
    const bool current = table.hasCurrent();
    for (const QString &field : table.fieldNames()) {
        const EngineValue v = fnEngineValue(current ? table.value(field) : QVariant(), table.fieldKind(field),
                                            asVariables);
        const QString name = prefix + QLatin1Char('_') + field;
        if (asVariables)
            engine.LlDefineVariableExt(name, v.contents, v.type);
        else
            engine.LlDefineFieldExt(name, v.contents, v.type);
    }
}

int fnPageCount(int rows, int itemsPerTable)
{
    // Checked before the rows, which keeps zero out of the division below and makes the answer 1
    // even for an empty table.
    if (itemsPerTable < 1)
        return 1;
    if (rows <= 0)
        return 0;
    // Adding itemsPerTable - 1 rounds up: at 10 lines a page, 20 rows give 29 / 10 = 2 and 21 rows
    // give 30 / 10 = 3.
    return (rows + itemsPerTable - 1) / itemsPerTable;
}

void fnShowPrintError(int code, const QString &detail, QWidget *owner)
{
    QString description = errorText(code);
    if (!detail.isEmpty())
        description += QStringLiteral(": ") + detail;
    ui::showMessageBox(QString::fromLatin1(settings::AppTitle), QString::number(code) + QStringLiteral(" - ") + description,
                       ui::MessageIcon::Critical, ui::MessageButtons::Ok, owner);
}

void setPreviewHandler(PreviewHandler handler) { previewHandler() = std::move(handler); }

int fnPrintList(int destination, DataSource &header, const QString &headerPrefix, DataSource &data,
                const QString &dataPrefix, ReportEngine &engine, const QString &reportFile, QWidget *owner,
                bool dataAsVariables, DataSource *extra, const QString &extraPrefix)
{
    // Used twice: before the start, and again once the page count is stored and the header reread.
    auto defineHeaderAndExtra = [&] {
        header.moveFirst();
        fnDefineData(engine, header, headerPrefix, true);
        if (extra) {
            extra->moveFirst();
            fnDefineData(engine, *extra, extraPrefix, true);
        }
    };

    // The names and first values are defined before the start, so the engine has them when it
    // opens the report file.
    data.moveFirst();
    defineHeaderAndExtra();
    fnDefineData(engine, data, dataPrefix, dataAsVariables);

    int rc = engine.LlPrintWithBoxStart(LL_PROJECT_LIST, reportFile, destination, LL_BOXTYPE_PROGRESS, owner,
                                        QStringLiteral("Stampa"));
    if (rc != LL_OK)
        return failJob(engine, rc, owner);

    data.moveFirst();
    const int items = engine.LlPrintGetItemsPerTable();
    // A negative result is an error code, not a count. Zero goes on and counts as one page in
    // fnPageCount.
    if (items < 0)
        return failJob(engine, items, owner);
    const int rows = data.recordCount();
    const int pages = fnPageCount(rows, items);

    // The page count goes into the staged header, and from there to the report.
    if (header.connection()) {
        // The header's own connection is used when it has one, so the count is written where
        // header.refresh() reads it back.
        PrintStaging staging(header.connection());
        staging.stageHeader(false, HeaderValues(), pages);
        staging.commit();
    } else {
        fnStageHeader(false, HeaderValues(), pages);
    }
    // The header still holds the row as read before staging; without the refresh its fields would
    // be defined again with the old values.
    header.refresh();
    defineHeaderAndExtra();
    // Defined last and from the computed count itself, so it does not depend on what the refreshed
    // header contains.
    engine.LlDefineVariableExt(headerPrefix + QStringLiteral("_nPagine"), QString::number(pages), LL_NUMERIC);

    rc = engine.LlPrint();
    // Cancellation is tested ahead of the negative codes, here and below, so that it ends without
    // an error box.
    if (rc == LL_ERR_USER_ABORTED)
        return cancelJob(engine);
    if (rc < 0)
        return failJob(engine, rc, owner);

    int position = 0;
    for (data.moveFirst(); data.hasCurrent(); data.moveNext()) {
        ++position;
        // Percentage of rows reached: row 3 of 8 gives 300 / 8 = 37, and the last row 100. The
        // 100LL makes the product 64-bit, as an int would overflow beyond 21 million rows. Of the
        // codes this call returns, only cancellation is acted on.
        rc = engine.LlPrintSetBoxText(QStringLiteral("Stampa"), int(100LL * position / rows));
        if (rc == LL_ERR_USER_ABORTED)
            return cancelJob(engine);
        fnDefineData(engine, data, dataPrefix, dataAsVariables);
        rc = engine.LlPrintFields();
        // The row did not fit on the page: LlPrint starts the next one and the same row is offered
        // again, with its fields still defined and without moving on. If LlPrint fails, its code
        // ends the loop and is handled below.
        while (rc == LL_WRN_REPEAT_DATA) {
            rc = engine.LlPrint();
            if (rc == LL_OK)
                rc = engine.LlPrintFields();
        }
        if (rc == LL_ERR_USER_ABORTED)
            return cancelJob(engine);
        if (rc < 0)
            return failJob(engine, rc, owner);
    }

    // Closing the table can itself need more room, so the call is repeated until the engine has
    // nothing left to place.
    do {
        rc = engine.LlPrintFieldsEnd();
    } while (rc == LL_WRN_REPEAT_DATA);
    if (rc == LL_ERR_USER_ABORTED)
        return cancelJob(engine);
    if (rc < 0)
        return failJob(engine, rc, owner);

    // The job must be ended before it is previewed, since the preview shows a finished result.
    rc = engine.LlPrintEnd(0);
    if (rc < 0)
        return failJob(engine, rc, owner);

    if (destination == LL_PRINT_PREVIEW) {
        const PreviewHandler &handler = previewHandler();
        rc = handler ? handler(engine, reportFile, owner) : engine.LlPreviewDisplay(reportFile, QString(), owner);
        // The preview files are deleted whatever the handler returned, so a handler must finish
        // showing or exporting before it returns.
        engine.LlPreviewDeleteFiles(reportFile, QString());
        if (rc < 0)
            return failJob(engine, rc, owner);
    }
    return LL_OK;
}

namespace {

// The practice's copy of a shipped file (relative to both folders), else the shipped one.
QString practiceOrShipped(const QString &relative)
{
    if (AppSettings.PracticeFolder != AppSettings.ProgramFolder) {
        const QString own = AppSettings.PracticeFolder + QLatin1Char('/') + relative;
        if (QFileInfo(own).isFile())
            return own;
    }
    return AppSettings.ProgramFolder + QLatin1Char('/') + relative;
}

} // namespace

QString fnReportFile(const QString &name)
{
    return practiceOrShipped(QStringLiteral("REPORT/") + name);
}

QString fnEditableReportFile(const QString &file)
{
    if (AppSettings.PracticeFolder == AppSettings.ProgramFolder || AppSettings.ProgramFolder.isEmpty())
        return file;
    const QString program = AppSettings.ProgramFolder + QLatin1Char('/');
    const QString clean = QDir::cleanPath(file);
    if (!clean.startsWith(program))
        return file;
    const QString own = AppSettings.PracticeFolder + QLatin1Char('/') + clean.mid(program.size());
    if (QFileInfo(own).isFile())
        return own;
    if (!QDir().mkpath(QFileInfo(own).path()))
        return QString();
    QFile::remove(own + QLatin1String(".partial"));
    if (QFileInfo(clean).isFile()) {
        if (!QFile::copy(clean, own + QLatin1String(".partial")))
            return QString();
        // A copy of a read-only shipped file is read-only too.
        QFile::setPermissions(own + QLatin1String(".partial"), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                                   | QFileDevice::ReadGroup | QFileDevice::WriteGroup);
        if (!QFile::rename(own + QLatin1String(".partial"), own))
            return QString();
    }
    return own;
}

QString fnDocumentReportFile(const QString &documentType)
{
    const QString byType = fnReadIni(QStringLiteral("PERCORSI"), documentType,
                                     practiceOrShipped(QStringLiteral("Reports/") + documentType + QStringLiteral(".lst")),
                                     AppSettings.IniFile);
    if (!byType.isEmpty() && QFileInfo(byType).isFile())
        return byType;
    return fnReportFile(QStringLiteral("documenti_fiscali.lst"));
}

} // namespace reports
