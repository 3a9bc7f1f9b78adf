// Two workstations on one archive of a database server (a throwaway PostgreSQL cluster): each a process
// of its own (tst_agenda_server_workstation) booking through its agenda window.

#include "EngineArchive.h"

#include "archive/Transaction.h"

#include <QFile>
#include <QProcess>
#include <QtTest>

namespace {

// Returns whether the insert succeeded, so several calls can be chained with && inside one
// QVERIFY. The test gives collaborators category 4 and patients category 1.
bool addPerson(Connection &c, int id, int category, const QString &surname, const QString &name = QString())
{
    return c.execute(QStringLiteral("INSERT INTO [tblAnagrafiche] ([IDAnagrafica], [IDCategoria], [sCognomeRS], [sNome]) VALUES (?, ?, ?, ?)"),
                     {id, category, surname, name});
}

// The time is stored as text with a dot, such as "08.00", the same form in which the test later
// builds and compares its times.
bool addAppointment(Connection &c, int id, int collaborator, int patient, const QDate &date, const QString &time)
{
    return c.execute(QStringLiteral("INSERT INTO [tblAppuntamenti] ([IDAppuntamento], [IDUtente], [IDPaziente], [dtData], [sOra]) "
                                    "VALUES (?, ?, ?, ?, ?)"),
                     {id, collaborator, patient, date, time});
}

// Every appointment as "key collaborator patient yyyy-MM-dd time", in key order.
QStringList appointments(Connection &c)
{
    ResultSet rs;
    // The fixed key order makes two snapshots of the same rows come out as equal lists.
    c.query(QStringLiteral("SELECT * FROM [tblAppuntamenti] ORDER BY [IDAppuntamento]"), rs);
    QStringList lines;
    for (int r = 0; r < rs.rows.size(); ++r)
        lines << QStringLiteral("%1 %2 %3 %4 %5")
                     .arg(rs.value(r, "IDAppuntamento").toInt())
                     .arg(rs.value(r, "IDUtente").toInt())
                     .arg(rs.value(r, "IDPaziente").toInt())
                     .arg(rs.value(r, "dtData").toDate().toString(Qt::ISODate), rs.value(r, "sOra").toString());
    return lines;
}

} // namespace

class TestAgendaServerWorkstations : public QObject
{
    Q_OBJECT
private slots:
    // When this check fails, Qt Test skips the test functions, so nothing tries to reach a server
    // that is not running.
    void initTestCase() { QVERIFY2(PgCluster::instance().isRunning(), qPrintable(PgCluster::instance().errorText())); }
    void cleanupTestCase() { archive::closeAll(); }
    void sameTimeBookedAtOnce();
};

// Two workstations book the same times of one collaborator's day at once on the server: every time is
// booked exactly once, each refusal is answered with "Record Duplicato", the rows that were there stay,
// and no booking is lost.
void TestAgendaServerWorkstations::sameTimeBookedAtOnce()
{
    EngineArchive a(QString::fromLatin1(archive::ConnectionSettings::PostgreSql), QStringLiteral("agenda"));
    QVERIFY2(a.ok(), qPrintable(a.errorText()));
    Connection &db = a.db();
    const QDate day(2024, 4, 2);
    {
        Transaction tx(db);
        QVERIFY(addPerson(db, 1, 4, "Rossi", "Mario") && addPerson(db, 2, 4, "Bianchi") && addPerson(db, 11, 1, "Verdi", "Anna")
                && addPerson(db, 12, 1, "Neri", "Luca"));
        QVERIFY(addAppointment(db, 1, 1, 11, day, "07.00") && addAppointment(db, 2, 2, 12, day, "08.00")
                && addAppointment(db, 3, 1, 11, day.addDays(1), "08.00"));
        QVERIFY(tx.commit());
    }
    const QStringList before = appointments(db);

    const int count = 80;
    QTemporaryDir dir;
    const QString go = dir.filePath(QStringLiteral("go"));
    const archive::ConnectionSettings &s = a.settings();
    const QStringList args{"--server", s.host, QString::number(s.port), s.database, s.user, "book", "1", "11",
                           day.toString(Qt::ISODate), QString::number(count), go};
    QStringList argsB = args;
    argsB[7] = QStringLiteral("12");
    QProcess wa, wb;
    wa.start(QStringLiteral(AGENDA_WORKSTATION), args);
    wb.start(QStringLiteral(AGENDA_WORKSTATION), argsB);
    QVERIFY(wa.waitForReadyRead(30000));
    QVERIFY(wb.waitForReadyRead(30000));
    QFile(go).open(QIODevice::WriteOnly);
    QVERIFY(wa.waitForFinished(120000));
    QVERIFY(wb.waitForFinished(120000));
    QCOMPARE(wa.exitCode(), 0);
    QCOMPARE(wb.exitCode(), 0);
    const QStringList linesA = QString::fromUtf8(wa.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    const QStringList linesB = QString::fromUtf8(wb.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(linesA.size(), count + 1);
    QCOMPARE(linesB.size(), count + 1);

    int savedByA = 0;
    for (int i = 0; i < count; ++i) {
        const QString time = QStringLiteral("%1.%2").arg(8 + i / 60, 2, 10, QLatin1Char('0')).arg(i % 60, 2, 10, QLatin1Char('0'));
        const QString la = linesA.at(i + 1), lb = linesB.at(i + 1);
        const bool savedA = la == "OK " + time, savedB = lb == "OK " + time;
        QVERIFY2(savedA != savedB, qPrintable(la + " / " + lb)); // exactly one of the two
        // The refusal names the patient the other workstation booked at that time.
        const QString holder = savedA ? QStringLiteral("Verdi Anna") : QStringLiteral("Neri Luca");
        QCOMPARE(savedA ? lb : la, "DUP " + time + " [Rossi Mario - Ore : " + time + " - " + holder + "]");
        savedByA += savedA;
    }
    qInfo("first workstation %d times, second %d", savedByA, count - savedByA);

    // One appointment per time, of the workstation that reported it saved; the rows before untouched.
    const QStringList after = appointments(db);
    QCOMPARE(after.size(), before.size() + count);
    for (const QString &line : before)
        QVERIFY(after.contains(line));
    ResultSet rs;
    QVERIFY(db.query("SELECT [sOra], COUNT(*) AS [n], MIN([IDPaziente]) AS [p] FROM [tblAppuntamenti] "
                     "WHERE [IDUtente] = 1 AND [dtData] = ? GROUP BY [sOra]",
                     rs, {day}));
    QCOMPARE(rs.rows.size(), count + 1); // with 07.00
    for (int r = 0; r < rs.rows.size(); ++r) {
        QCOMPARE(rs.value(r, "n").toInt(), 1);
        const QString time = rs.value(r, "sOra").toString();
        if (time != "07.00")
            QVERIFY(linesA.contains("OK " + time) ? rs.value(r, "p").toInt() == 11 : rs.value(r, "p").toInt() == 12);
    }
}

// Creates a QCoreApplication, as this process opens no window itself.
QTEST_GUILESS_MAIN(TestAgendaServerWorkstations)
#include "tst_agenda_server_workstations.moc"
