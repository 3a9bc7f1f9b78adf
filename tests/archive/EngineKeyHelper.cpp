// One workstation of the key race: saves new rows as a window saves (a transaction, the key taken inside
// it under the key lock) and prints "<key> <name>-<n>" for each committed save, "FAILED <reason>" else.
//
//     tst_engine_key_helper <engine> <file|database> <password> <host> <port> <user> <name> <saves>

#include "EngineArguments.h"

#include "archive/Archive.h"
#include "archive/ArchiveHelpers.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments().mid(1);
    if (a.size() < 8)
        return 2;
    const archive::ConnectionSettings s = enginearguments::settings(a);
    const QString name = a[6];
    const int saves = a[7].toInt();
    ConnectionPtr c = archive::createConnection(s);
    if (!c || !c->open(s, OpenMode::ReadWrite)) {
        std::fprintf(stderr, "open: %s\n", c ? qPrintable(c->lastErrorText()) : "no engine");
        return 1;
    }
    c->setSchema(&schema::archiveTables());
    for (int n = 0; n < saves; ++n) {
        for (int attempt = 0;; ++attempt) {
            Transaction tx(*c);
            const qint32 key = tx.isActive() ? fnNextKey(*c, QStringLiteral("tblDiario")) : 0;
            const QString description = QStringLiteral("%1-%2").arg(name).arg(n);
            const bool ok = key > 0
                            && c->execute(QStringLiteral("INSERT INTO [tblDiario] ([IDDiario], [sDescrizione]) VALUES (?, ?)"),
                                          {key, description})
                            && tx.commit();
            if (ok) {
                std::printf("%d %s\n", key, qPrintable(description));
                break;
            }
            if (c->lastError() != ArchiveError::Busy || attempt >= 50) {
                std::printf("FAILED %s\n", qPrintable(c->lastErrorText()));
                break;
            }
        }
    }
    std::fflush(stdout);
    return 0;
}
