// One workstation of the two-workstation document test. It proposes a number as the document window
// does (its own settings file, the shared archive), says it is ready, waits for the go, and saves a final
// type-1 invoice of one line (item 10, quantity 1) with that number; then it issues `more` further
// invoices, each with a number proposed afresh. One line per save:
//
//     <number> Saved <key> | <number> Duplicate | <number> Failed <reason>
//
//     tst_document_workstation <archive> <password> <ini file> <folder of the ready/go files> <name> <more>

#include "accounting/documents/DocumentNumbering.h"
#include "accounting/documents/DocumentSave.h"
#include "archive/Archive.h"
#include "archive/Connection.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QThread>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() < 7)
        return 2;
    archive::configureFiles(a[1], QString(), a[2]);
    const QString ini = a[3];
    const QDir sync(a[4]);
    const QString name = a[5];
    const int more = a[6].toInt();
    const archive::OpenResult r = archive::openArchive();
    if (!r.connection) {
        std::fprintf(stderr, "open: %s\n", qPrintable(r.errorText));
        return 1;
    }
    Connection &c = *r.connection;
    const QDate day(2026, 12, 18);

    accounting::DocumentDraft d;
    d.type = 1;
    d.typeName = QStringLiteral("Fattura");
    d.date = day;
    d.holder = 1;
    d.paymentType = 1;
    d.final = true;
    accounting::DocumentLine line;
    line.values.itemKey = 10;
    line.values.description = QStringLiteral("Materiale");
    line.values.price = 12.2;
    line.values.quantity = 1;
    line.values.total = 12.2;
    line.values.vatKey = 1;
    d.lines = {line};

    auto save = [&](qint32 number) {
        d.number = number;
        accounting::DocumentSave s(c, ini);
        accounting::DocumentSave::Result result = accounting::DocumentSave::Result::Failed;
        // The archive busy beyond its wait: the user presses Salva again.
        for (int attempt = 0; attempt < 20; ++attempt) {
            result = s.save(d);
            if (result != accounting::DocumentSave::Result::Failed || c.lastError() != ArchiveError::Busy)
                break;
        }
        switch (result) {
        case accounting::DocumentSave::Result::Saved:
            std::printf("%d Saved %d\n", number, s.key());
            break;
        case accounting::DocumentSave::Result::Duplicate:
            std::printf("%d Duplicate\n", number);
            break;
        default:
            std::printf("%d Failed %s\n", number, qPrintable(QString(s.errorText()).replace(QLatin1Char(' '), QLatin1Char('_'))));
        }
        std::fflush(stdout);
    };

    const qint32 first = accounting::numbering::proposedNumber(c, 1, d.typeName, day.year(), ini);
    QFile ready(sync.filePath(name + QStringLiteral(".ready")));
    ready.open(QIODevice::WriteOnly);
    ready.close();
    for (int i = 0; i < 3000 && !sync.exists(QStringLiteral("go")); ++i)
        QThread::msleep(5);
    save(first);
    for (int i = 0; i < more; ++i)
        save(accounting::numbering::proposedNumber(c, 1, d.typeName, day.year(), ini));
    return 0;
}
