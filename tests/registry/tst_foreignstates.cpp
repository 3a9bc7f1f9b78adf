#include "archive/ArchiveFixture.h"
#include "archive/ArchiveHelpers.h"
#include "archive/ForeignStates.h"
#include "archive/testing/FaultyConnection.h"

#include <QtTest>

namespace {

int count(Connection &c, const QString &where = QString())
{
    return c.scalar(QStringLiteral("SELECT COUNT(*) FROM [tblComuni]") + (where.isEmpty() ? QString() : QLatin1String(" WHERE ") + where))
        .toInt();
}

int foreignCount(Connection &c)
{
    return count(c, QStringLiteral("[sRegione] = 'EE' AND [sProvincia] = 'EE'"));
}

// Every row of the places' table with the free keys the archive keeps, for before/after comparisons.
QStringList places(Connection &c)
{
    QStringList out;
    ResultSet rs;
    if (c.query(QStringLiteral("SELECT [IDComune], [sComune], [sRegione], [sCodiceCatastale] FROM [tblComuni] ORDER BY [IDComune]"), rs))
        for (const auto &row : rs.rows)
            out << row.at(0).toString() + QLatin1Char('|') + row.at(1).toString() + QLatin1Char('|')
                       + row.at(2).toString() + QLatin1Char('|') + row.at(3).toString();
    out << QString::number(fnNextKey(c, QStringLiteral("tblComuni")));
    return out;
}

} // namespace

class tst_ForeignStates : public QObject
{
    Q_OBJECT

private slots:
    void freshArchiveHoldsThemBesideTheMunicipalities();
    void olderArchiveGetsThemOnce();
    void archivesLeftAlone();
    void brokenAtEveryStatementAddsNothing();
};

void tst_ForeignStates::freshArchiveHoldsThemBesideTheMunicipalities()
{
    const int states = int(foreignstates::list().size());
    QCOMPARE(states, 324);
    ArchiveFixture fx(true);
    QVERIFY(fx.ok());
    Connection &c = fx.db();
    QCOMPARE(foreignCount(c), states);
    QCOMPARE(count(c, QStringLiteral("[sRegione] <> 'EE'")), 7904);
    // Found by name as the birthplace look-up finds a municipality, apostrophes and former states included.
    for (const auto &[name, code] : {std::pair{"Albania", "Z100"}, {"COSTA D''AVORIO", "Z313"},
                                     {"UNIONE REPUBBLICHE SOCIALISTE SOVIETICHE", "Z135"}})
        QCOMPARE(c.scalar(QStringLiteral("SELECT [sCodiceCatastale] FROM [tblComuni] WHERE [sComune] = '%1' AND [sRegione] = 'EE'")
                              .arg(QString::fromUtf8(name)))
                     .toString(),
                 QString::fromLatin1(code));
    QCOMPARE(count(c, QStringLiteral("[sCodiceCatastale] NOT LIKE 'Z###' AND [sRegione] = 'EE'")), 0);
    // Their keys follow the municipalities' and the next key is still the table's next free one.
    QCOMPARE(c.scalar(QStringLiteral("SELECT MAX([IDComune]) FROM [tblComuni]")).toInt(), 7904 + states);
    QCOMPARE(fnNextKey(c, QStringLiteral("tblComuni")), 7904 + states + 1);
}

void tst_ForeignStates::olderArchiveGetsThemOnce()
{
    ArchiveFixture fx(true);
    QVERIFY(fx.ok());
    Connection &c = fx.db();
    // An archive made before the states were shipped, with gaps in its keys where municipalities went.
    QVERIFY(c.execute(QStringLiteral("DELETE FROM [tblComuni] WHERE [sRegione] = 'EE' OR [IDComune] BETWEEN 100 AND 109")));
    QCOMPARE(count(c), 7894);
    const QStringList municipalities = places(c).mid(0, 7894);

    fnUpdateSchema();
    QCOMPARE(foreignCount(c), 324);
    QCOMPARE(count(c), 7894 + 324);
    QCOMPARE(count(c, QStringLiteral("[IDComune] BETWEEN 100 AND 109 AND [sRegione] = 'EE'")), 10); // gaps filled first
    QStringList after = places(c);
    after.removeLast();
    QStringList kept;
    for (const QString &row : std::as_const(after))
        if (!row.contains(QLatin1String("|EE|")))
            kept << row;
    QCOMPARE(kept, municipalities);

    fnUpdateSchema();
    QCOMPARE(count(c), 7894 + 324);
    QCOMPARE(foreignstates::addIfMissing(c), 0);
    QCOMPARE(count(c), 7894 + 324);
}

void tst_ForeignStates::archivesLeftAlone()
{
    // Without municipalities there is no place list to complete.
    {
        ArchiveFixture fx;
        QVERIFY(fx.ok());
        QCOMPARE(count(fx.db()), 0);
        fnUpdateSchema();
        QCOMPARE(count(fx.db()), 0);
    }
    // A practice that typed a foreign state of its own keeps its list as it is.
    {
        ArchiveFixture fx;
        QVERIFY(fx.ok());
        Connection &c = fx.db();
        QVERIFY(c.execute(QStringLiteral("INSERT INTO [tblComuni] ([IDComune], [sComune], [sProvincia], [sRegione]) "
                                         "VALUES (1, 'Roma', 'RM', 'LAZ'), (2, 'FRANCIA', 'EE', 'EE')")));
        fnUpdateSchema();
        QCOMPARE(count(c), 2);
    }
}

void tst_ForeignStates::brokenAtEveryStatementAddsNothing()
{
    ArchiveFixture fx;
    QVERIFY(fx.ok());
    QVERIFY(fx.db().execute(QStringLiteral("INSERT INTO [tblComuni] ([IDComune], [sComune], [sProvincia], [sRegione]) "
                                           "VALUES (1, 'Roma', 'RM', 'LAZ'), (5, 'Milano', 'MI', 'LOM')")));
    auto faulty = std::make_shared<FaultyConnection>(archive::openArchive().connection);
    FaultyConnection &fc = *faulty;
    const QStringList before = places(fc.inner());

    // Count the statements of a good run, then take its rows out again.
    fc.disarm();
    QCOMPARE(foreignstates::addIfMissing(fc), 324);
    const int statements = fc.statementCount();
    QVERIFY(statements > 324);
    QVERIFY(fc.inner().execute(QStringLiteral("DELETE FROM [tblComuni] WHERE [sRegione] = 'EE'")));
    QCOMPARE(places(fc.inner()), before);

    for (int n = 1; n <= statements; ++n) {
        fc.arm(n);
        QString error;
        QVERIFY2(foreignstates::addIfMissing(fc, &error) < 0, qPrintable(QStringLiteral("statement %1").arg(n)));
        QVERIFY(fc.fired());
        QVERIFY(!error.isEmpty());
        QVERIFY(!fc.inTransaction());
        QCOMPARE(places(fc.inner()), before);
    }
    fc.disarm();
    QCOMPARE(foreignstates::addIfMissing(fc), 324);
    QCOMPARE(foreignCount(fc.inner()), 324);
}

QTEST_GUILESS_MAIN(tst_ForeignStates)
#include "tst_foreignstates.moc"
