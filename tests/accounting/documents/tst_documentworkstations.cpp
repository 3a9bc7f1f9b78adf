// Two workstations, each with its own settings file, issue invoices on one archive at once: the first
// pair with the same proposed number (one stored, one refused with nothing written), then more with
// numbers proposed afresh. Numbers stay unique per type and year, and stock, stock movements and the
// cash book match the stored documents only.

#include "archive/ArchiveFixture.h"

#include <QProcess>
#include <QtTest>

class tst_DocumentWorkstations : public QObject
{
    Q_OBJECT

private slots:
    void sameNumberAtOnce();
};

void tst_DocumentWorkstations::sameNumberAtOnce()
{
    ArchiveFixture fixture;
    QVERIFY(fixture.ok());
    Connection &c = fixture.db();
    QVERIFY(c.execute("INSERT INTO [tblAnagrafiche] ([IDAnagrafica], [IDCategoria], [sCognomeRS]) VALUES (1, 1, 'Rossi')"));
    QVERIFY(c.execute("INSERT INTO [tblVociDiListino] ([IDVoceDiListino], [IDClasse], [sDescrizione], [dScorta1]) "
                      "VALUES (10, 2, 'Materiale', 1000)"));
    QTemporaryDir sync;
    constexpr int more = 15;
    QProcess a, b;
    auto start = [&](QProcess &p, const char *name) {
        const QString ini = sync.filePath(QStringLiteral("%1.ini").arg(QLatin1String(name)));
        p.start(QStringLiteral(DOCUMENT_WORKSTATION),
                {AppSettings.DatabaseFile, AppSettings.archivePassword(), ini, sync.path(), QLatin1String(name),
                 QString::number(more)});
    };
    start(a, "A");
    start(b, "B");
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(sync.filePath("A.ready")) && QFile::exists(sync.filePath("B.ready")), 20000);
    QFile go(sync.filePath("go"));
    QVERIFY(go.open(QIODevice::WriteOnly));
    go.close();
    QVERIFY(a.waitForFinished(60000));
    QVERIFY(b.waitForFinished(60000));
    QCOMPARE(a.exitCode(), 0);
    QCOMPARE(b.exitCode(), 0);
    const QStringList outA = QString::fromUtf8(a.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    const QStringList outB = QString::fromUtf8(b.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(outA.size(), more + 1);
    QCOMPARE(outB.size(), more + 1);

    // The first pair: both proposed 1, one stored it, the other was refused.
    QVERIFY2(outA.first().startsWith("1 ") && outB.first().startsWith("1 "), qPrintable(outA.first() + " / " + outB.first()));
    const QStringList firsts{outA.first().section(' ', 1, 1), outB.first().section(' ', 1, 1)};
    QCOMPARE(firsts.count("Saved"), 1);
    QCOMPARE(firsts.count("Duplicate"), 1);

    QSet<int> stored;
    int refused = 0;
    for (const QString &line : outA + outB) {
        const QStringList f = line.split(' ');
        QVERIFY2(f[1] == "Saved" || f[1] == "Duplicate", qPrintable(line));
        if (f[1] == "Saved") {
            QVERIFY2(!stored.contains(f[0].toInt()), qPrintable(line));
            stored.insert(f[0].toInt());
        } else {
            ++refused;
        }
    }
    const int documents = int(stored.size());
    QCOMPARE(documents + refused, 2 * (more + 1));
    QCOMPARE(c.scalar("SELECT COUNT(*) FROM [tblDocumentiFiscali]").toInt(), documents);
    QCOMPARE(c.scalar("SELECT COUNT(DISTINCT [lNumero]) FROM [tblDocumentiFiscali]").toInt(), documents);
    // Everything else follows the stored documents only.
    QCOMPARE(c.scalar("SELECT COUNT(*) FROM [tblRighe]").toInt(), documents);
    QCOMPARE(c.scalar("SELECT COUNT(*) FROM [tblRighe] WHERE [IDDocumentoFiscale] NOT IN "
                      "(SELECT [IDDocumentoFiscale] FROM [tblDocumentiFiscali])").toInt(), 0);
    QCOMPARE(c.scalar("SELECT [dScorta1] FROM [tblVociDiListino] WHERE [IDVoceDiListino] = 10").toDouble(), 1000.0 - documents);
    QCOMPARE(c.scalar("SELECT COUNT(*) FROM [tblMovimentiMagazzino]").toInt(), documents);
    QCOMPARE(c.scalar("SELECT COUNT(*) FROM [tblMovimentiCassa]").toInt(), documents);
    QCOMPARE(c.scalar("SELECT COUNT(DISTINCT [IDDocumentoFiscale]) FROM [tblMovimentiCassa] WHERE [IDDocumentoFiscale] IN "
                      "(SELECT [IDDocumentoFiscale] FROM [tblDocumentiFiscali])").toInt(), documents);
    QCOMPARE(c.scalar("SELECT SUM([dAvere]) FROM [tblMovimentiCassa]").toDouble(), 12.2 * documents);
}

QTEST_GUILESS_MAIN(tst_DocumentWorkstations)
#include "tst_documentworkstations.moc"
