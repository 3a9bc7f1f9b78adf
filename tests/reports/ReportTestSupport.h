/*
 * Builds a report template as JSON, drives a print job through the engine row by row, and reads
 * exported PDFs back as text. A test writes listTemplate() to disk, passes the path and rows to
 * printList(), then inspects the engine's document or a PDF. The names must agree: the template's
 * INT_ placeholders match what defineHeader() defines, and its ALI_ placeholders match the prefix
 * printList() puts before each cell name. The PDF helpers need pdftotext and pdfinfo on the search
 * path.
 */
#pragma once
// Shared fixtures of the report engine tests: a small list template, the print loop as the
// driver runs it, and reading a PDF back through poppler's tools.

#include "reports/engine/ReportEngine.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

namespace reporttest {

using namespace reports;

// One data row: field name (without prefix) -> contents and type.
struct Cell {
    QString name, contents;
    quint32 type = LL_TEXT;
};
using Row = QList<Cell>;

// A VAT-rate style list: practice header, three columns, page number footer.
inline QJsonObject listTemplate(int linesPerTable = 10)
{
    const QJsonObject font{{"family", "DejaVu Sans"}, {"size", 9}};
    return QJsonObject{
        {"format", "clinora-report"},
        {"version", 1},
        {"projectType", 2},
        {"title", "Prova"},
        {"page", QJsonObject{{"size", "A4"}, {"orientation", "portrait"}}},
        {"header",
         QJsonObject{{"height", 20},
                     {"objects", QJsonArray{QJsonObject{{"type", "text"}, {"x", 0}, {"y", 0}, {"w", 180}, {"h", 8},
                                                        {"text", "{INT_CognomeRS}"}},
                                            QJsonObject{{"type", "text"}, {"x", 0}, {"y", 8}, {"w", 180}, {"h", 6},
                                                        {"text", "Data {INT_dtField1} - {INT_AppTitle}"}}}}}},
        {"footer", QJsonObject{{"height", 8},
                               {"objects", QJsonArray{QJsonObject{{"type", "text"}, {"x", 0}, {"y", 1}, {"w", 180},
                                                                  {"h", 6}, {"align", "right"},
                                                                  {"text", "Pagina {LL_Page} di {INT_nPagine}"}}}}}},
        {"table", QJsonObject{{"rowHeight", 6},
                              {"linesPerTable", linesPerTable},
                              {"font", font},
                              {"columns",
                               QJsonArray{QJsonObject{{"title", "Codice"}, {"width", 30}, {"expression", "{ALI_Codice}"}},
                                          QJsonObject{{"title", "Descrizione"}, {"width", 0},
                                                      {"expression", "{ALI_Descrizione}"}},
                                          QJsonObject{{"title", "Percentuale"}, {"width", 35}, {"align", "right"},
                                                      {"expression", "{ALI_Percentuale}"}, {"format", "N2"}}}}}}};
}

// WriteOnly empties an existing file, so writing the same path again replaces it. The folder must
// already exist; the bytes are flushed when f is destroyed on return.
inline void writeJson(const QString &path, const QJsonObject &o)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(QJsonDocument(o).toJson());
}

// Numbering starts at 1: row 3 is A3, "Aliquota numero 3", 1.5. A count of 0 gives an empty list.
inline QList<Row> vatRows(int count)
{
    QList<Row> rows;
    for (int i = 1; i <= count; ++i)
        rows.append(Row{{"Codice", QStringLiteral("A%1").arg(i)},
                        {"Descrizione", QStringLiteral("Aliquota numero %1").arg(i)},
                        {"Percentuale", QString::number(i * 0.5), LL_NUMERIC}});
    return rows;
}

inline void defineHeader(ReportEngine &e, int pages)
{
    e.LlDefineVariableExt("INT_CognomeRS", "Studio Dentistico Rossi", LL_TEXT);
    e.LlDefineVariableExt("INT_AppTitle", "Clinora 5", LL_TEXT);
    e.LlDefineVariableExt("INT_dtField1", "45000", LL_DATE);   // 15/03/2023
    e.LlDefineVariableExt("INT_nPagine", QString::number(pages), LL_NUMERIC);
}

// When start is not LL_OK the other members keep their zeros, so check start before reading
// anything into end.
struct PrintResult {
    int start = 0;          // LlPrintWithBoxStart
    int fieldsEnd = 0;      // last LlPrintFieldsEnd
    int fieldsEndRepeats = 0;
    int end = 0;            // LlPrintEnd
    int itemsPerTable = 0;
    int pages = 0;          // page count the driver computed
};

// The list-printing loop of the print driver, fields as data rows.
inline PrintResult printList(ReportEngine &e, const QString &file, const QList<Row> &rows, int destination,
                             const std::function<void(int row)> &beforeRow = {})
{
    PrintResult r;
    e.LlDefineVariableStart();
    e.LlDefineFieldStart();
    // The page count is unknown until the engine has opened the template, so 1 stands in for the
    // start call.
    defineHeader(e, 1);
    r.start = e.LlPrintWithBoxStart(LL_PROJECT_LIST, file, destination, LL_BOXTYPE_PROGRESS, nullptr, "Stampa");
    if (r.start != LL_OK)
        return r;
    r.itemsPerTable = e.LlPrintGetItemsPerTable();
    // Division rounded up: 25 rows at 10 per page give (25 + 9) / 10 = 3, and no rows give 0. The
    // test for less than 1 also keeps the division from dividing by zero.
    r.pages = r.itemsPerTable < 1 ? 1 : int((rows.size() + r.itemsPerTable - 1) / r.itemsPerTable);
    // Defined again before the first page begins, so that the footer's {INT_nPagine} prints the
    // computed count.
    defineHeader(e, r.pages);
    e.LlPrint();
    for (int i = 0; i < rows.size(); ++i) {
        if (beforeRow)
            beforeRow(i);
        e.LlPrintSetBoxText("Stampa", int(100.0 * (i + 1) / rows.size()));
        for (const Cell &c : rows[i])
            e.LlDefineFieldExt("ALI_" + c.name, c.contents, c.type);
        // The repeat code means the row did not fit: LlPrint() moves to the next page and the same
        // row, whose fields are still defined, is sent again.
        while (e.LlPrintFields() == LL_WRN_REPEAT_DATA)
            e.LlPrint();
    }
    while ((r.fieldsEnd = e.LlPrintFieldsEnd()) == LL_WRN_REPEAT_DATA)
        ++r.fieldsEndRepeats;
    r.end = e.LlPrintEnd(0);
    return r;
}

// Returns standard output alone. A program that cannot start gives an empty string, which callers
// see as missing text.
inline QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The text of one page (1-based) or of the whole file (0).
inline QString pdfText(const QString &pdf, int page = 0)
{
    QStringList args{"-layout"};
    if (page > 0)
        args << "-f" << QString::number(page) << "-l" << QString::number(page);
    // The final "-" makes pdftotext write to standard output, where run() collects it.
    return run("pdftotext", args << pdf << "-");
}

// Gives -1 when pdfinfo prints no page line, for example for a file that does not exist.
inline int pdfPages(const QString &pdf)
{
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption)
            .match(run("pdfinfo", {pdf}));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

}  // namespace reporttest
