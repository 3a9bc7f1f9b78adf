// The activity register on both engines: the save pipeline's writes recorded field by field inside their
// transaction, nothing of a save that failed at any of its statements, the reads batched once an hour,
// and a register that neither the program nor another client of the engine can change or empty.

#include "EngineArchive.h"

#include "archive/ArchiveHelpers.h"
#include "archive/AuditTrail.h"
#include "archive/DataSource.h"
#include "archive/SchemaUpdate.h"
#include "archive/testing/FaultyConnection.h"
#include "core/SavePipeline.h"

#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

namespace {

// One event of the register as the test compares it.
struct Event
{
    QString user, workstation, window, table, action;
    qint64 key = 0;
    qint32 person = 0;
    QString fields; // "field:before>after" joined by ", "
};

QString describe(const QList<audit::FieldChange> &changes)
{
    QStringList out;
    for (const audit::FieldChange &c : changes)
        out << QStringLiteral("%1:%2>%3").arg(c.field, c.before.toString(), c.after.toString());
    return out.join(QLatin1String(", "));
}

QList<Event> events(Connection &c)
{
    ResultSet rs;
    if (!c.query(QStringLiteral("SELECT [sUtente], [sPostazione], [sFinestra], [sTabella], [sAzione], [lChiave], [IDPaziente], [sCampi] "
                                "FROM [tblRegistroAttivita] ORDER BY [IDRegistroAttivita]"),
                 rs))
        return {Event{QStringLiteral("<unreadable: %1>").arg(c.lastErrorText())}};
    QList<Event> out;
    for (const auto &r : std::as_const(rs.rows))
        out.append({r.value(0).toString(), r.value(1).toString(), r.value(2).toString(), r.value(3).toString(),
                    r.value(4).toString(), r.value(5).toLongLong(), r.value(6).toInt(),
                    describe(audit::decodeChanges(r.value(7).toString()))});
    return out;
}

qint64 count(Connection &c, const QString &table)
{
    return c.scalar(QStringLiteral("SELECT COUNT(*) FROM [%1]").arg(table)).toLongLong();
}

bool insertPatient(Connection &c, int key, const QString &surname)
{
    return c.execute(QStringLiteral("INSERT INTO [tblAnagrafiche] ([IDAnagrafica], [IDCategoria], [sCognomeRS]) VALUES (?, 1, ?)"),
                     {key, surname});
}

bool insertChart(Connection &c, int key, int patient, const QString &note)
{
    return c.execute(QStringLiteral("INSERT INTO [tblCartelleCliniche] ([IDCartellaClinica], [IDPaziente], [dtData], [sArcSupDX1]) "
                                    "VALUES (?, ?, ?, ?)"),
                     {key, patient, QDate(2026, 3, 2), note});
}

} // namespace

class tst_AuditTrail : public QObject
{
    Q_OBJECT

    static QString engine()
    {
        QFETCH_GLOBAL(QString, engine);
        return engine;
    }
    static bool onServer() { return engine() == QLatin1String(archive::ConnectionSettings::PostgreSql); }

private slots:
    void initTestCase_data() { EngineArchive::addEngineRows(); }
    void init()
    {
        audit::setSession({1, QStringLiteral("DEMO"), QStringLiteral("Reception")});
        audit::forgetReads();
    }

    void pipelineWritesAreRecorded();
    void rolledBackSaveRecordsNothing();
    void faultAtEveryStatement();
    void readsOncePerHour();
    void registerRefusesChangesFromTheProgram();
    void registerRefusesOtherClients();
};

// A person and her chart added, a tooth note changed, the chart deleted: one event each, with the
// fields that changed, the person they touch, the session's user and workstation and the window.
void tst_AuditTrail::pipelineWritesAreRecorded()
{
    EngineArchive db(engine(), QStringLiteral("audit_writes"));
    QVERIFY2(db.ok(), qPrintable(db.errorText()));
    QVERIFY(insertPatient(db.db(), 7, QStringLiteral("Bianchi")));

    DataSource charts;
    charts.setConnection(db.shared());
    charts.setAuditWindow(QStringLiteral("frmCartellaClinica"));
    charts.setRecordSource(QStringLiteral("SELECT * FROM [tblCartelleCliniche] WHERE [IDPaziente] = 7"));
    QVERIFY(charts.refresh());
    forms::SavePipeline pipeline(charts);
    charts.addNew();
    charts.setValue(QStringLiteral("IDPaziente"), 7);
    charts.setValue(QStringLiteral("dtData"), QDate(2026, 3, 2));
    charts.setValue(QStringLiteral("sArcSupDX1"), QStringLiteral("carie distale"));
    QCOMPARE(pipeline.save(), forms::SaveOutcome::Saved);
    const qint64 chart = pipeline.key();

    charts.edit();
    charts.setValue(QStringLiteral("sArcSupDX1"), QStringLiteral("otturazione"));
    charts.setValue(QStringLiteral("bArcSupDX1"), true);
    QCOMPARE(pipeline.save(), forms::SaveOutcome::Saved);
    charts.edit();
    QCOMPARE(pipeline.save(), forms::SaveOutcome::Saved); // nothing changed: no event
    QCOMPARE(pipeline.remove(), forms::SaveOutcome::Saved);

    const QList<Event> got = events(db.db());
    QCOMPARE(got.size(), 3);
    for (const Event &e : got) {
        QCOMPARE(e.user, QStringLiteral("DEMO"));
        QCOMPARE(e.workstation, QStringLiteral("Reception"));
        QCOMPARE(e.window, QStringLiteral("frmCartellaClinica"));
        QCOMPARE(e.table, QStringLiteral("tblCartelleCliniche"));
        QCOMPARE(e.key, chart);
        QCOMPARE(e.person, 7);
    }
    QCOMPARE(got[0].action, QStringLiteral("Nuovo"));
    QCOMPARE(got[0].fields, QStringLiteral("IDCartellaClinica:>%1, IDPaziente:>7, dtData:>2026-03-02, sArcSupDX1:>carie distale").arg(chart));
    QCOMPARE(got[1].action, QStringLiteral("Modifica"));
    QCOMPARE(got[1].fields, QStringLiteral("sArcSupDX1:carie distale>otturazione, bArcSupDX1:false>true"));
    QCOMPARE(got[2].action, QStringLiteral("Eliminazione"));
    QVERIFY2(got[2].fields.contains(QStringLiteral("sArcSupDX1:otturazione>")), qPrintable(got[2].fields));

    // A row that names no person itself: the person of the chart it belongs to.
    QVERIFY(insertChart(db.db(), 50, 7, QString()));
    DataSource xrays;
    xrays.setConnection(db.shared());
    xrays.setRecordSource(QStringLiteral("SELECT [IDLastra], [IDCartellaClinica], [sNumeroLastra] FROM [tblLastre]"));
    QVERIFY(xrays.refresh());
    forms::SavePipeline xrayPipeline(xrays);
    xrays.addNew();
    xrays.setValue(QStringLiteral("IDCartellaClinica"), 50);
    xrays.setValue(QStringLiteral("sNumeroLastra"), QStringLiteral("RX1"));
    QCOMPARE(xrayPipeline.save(), forms::SaveOutcome::Saved);
    QCOMPARE(events(db.db()).last().person, 7);
    QCOMPARE(events(db.db()).last().table, QStringLiteral("tblLastre"));
}

void tst_AuditTrail::rolledBackSaveRecordsNothing()
{
    EngineArchive db(engine(), QStringLiteral("audit_rollback"));
    QVERIFY2(db.ok(), qPrintable(db.errorText()));
    DataSource people;
    people.setConnection(db.shared());
    people.setRecordSource(QStringLiteral("tblAnagrafiche"));
    QVERIFY(people.refresh());
    {
        Transaction outer(db.db());
        people.addNew();
        people.setValue(QStringLiteral("IDAnagrafica"), 3);
        people.setValue(QStringLiteral("sCognomeRS"), QStringLiteral("Verdi"));
        QVERIFY(people.update());
        QCOMPARE(count(db.db(), QStringLiteral("tblRegistroAttivita")), 1); // inside the transaction
    } // rolled back
    QCOMPARE(count(db.db(), QStringLiteral("tblRegistroAttivita")), 0);
    QCOMPARE(count(db.db(), QStringLiteral("tblAnagrafiche")), 0);
}

// A save of the pipeline with a child row, broken at each of its statements in turn: the archive keeps
// neither the row nor its child nor an event; the same save unbroken stores all three.
void tst_AuditTrail::faultAtEveryStatement()
{
    EngineArchive db(engine(), QStringLiteral("audit_faults"));
    QVERIFY2(db.ok(), qPrintable(db.errorText()));
    QVERIFY(insertPatient(db.db(), 7, QStringLiteral("Bianchi")));
    QVERIFY(insertChart(db.db(), 1, 7, QStringLiteral("sano")));
    auto faulty = std::make_shared<FaultyConnection>(db.shared());
    faulty->setSchema(&schema::archiveTables());

    DataSource charts;
    charts.setConnection(faulty);
    charts.setAuditWindow(QStringLiteral("frmCartellaClinica"));
    charts.setRecordSource(QStringLiteral("SELECT * FROM [tblCartelleCliniche] WHERE [IDPaziente] = 7"));
    forms::SavePipeline pipeline(charts);
    pipeline.hooks.writeDetails = [](Connection &c, qint32 chart) {
        const qint32 key = fnNextKey(c, QStringLiteral("tblDiario"));
        return key > 0
               && c.execute(QStringLiteral("INSERT INTO [tblDiario] ([IDDiario], [IDPaziente], [IDCartellaClinica], [sNote]) "
                                           "VALUES (?, 7, ?, 'visita')"),
                            {key, chart});
    };
    // Counts from the save's first statement.
    const auto attempt = [&](int failAt) {
        charts.cancelUpdate();
        if (!charts.refresh() || !charts.hasCurrent())
            return forms::SaveOutcome::Failed;
        charts.edit();
        charts.setValue(QStringLiteral("sArcSupDX1"), QStringLiteral("carie"));
        if (failAt > 0)
            faulty->arm(failAt);
        else
            faulty->disarm();
        return pipeline.save();
    };
    const auto unchanged = [&] {
        return db.db().scalar(QStringLiteral("SELECT [sArcSupDX1] FROM [tblCartelleCliniche] WHERE [IDCartellaClinica] = 1")).toString()
                   == QLatin1String("sano")
               && count(db.db(), QStringLiteral("tblDiario")) == 0 && count(db.db(), QStringLiteral("tblRegistroAttivita")) == 0;
    };

    // The statements of one save: counted on a save inside a transaction that is then rolled back.
    int statements = 0;
    {
        QVERIFY(faulty->beginTransaction()); // the save's own transaction is a savepoint of it
        QCOMPARE(attempt(0), forms::SaveOutcome::Saved);
        statements = faulty->statementCount();
        QVERIFY(faulty->rollback());
    }
    QVERIFY(unchanged());
    QVERIFY(statements > 5);
    for (int n = 1; n <= statements; ++n) {
        const forms::SaveOutcome outcome = attempt(n);
        QVERIFY2(faulty->fired(), qPrintable(QStringLiteral("statement %1 of %2 not reached").arg(n).arg(statements)));
        QVERIFY2(outcome != forms::SaveOutcome::Saved, qPrintable(QStringLiteral("saved with statement %1 failed").arg(n)));
        QVERIFY2(unchanged(), qPrintable(QStringLiteral("statement %1 left something behind").arg(n)));
    }
    QCOMPARE(attempt(0), forms::SaveOutcome::Saved);
    QCOMPARE(count(db.db(), QStringLiteral("tblDiario")), 1);
    const QList<Event> got = events(db.db());
    QCOMPARE(got.size(), 1);
    QCOMPARE(got[0].fields, QStringLiteral("sArcSupDX1:sano>carie"));
}

// Opening the same chart again within the hour records nothing more, in this run or the next; the reads
// go in one transaction.
void tst_AuditTrail::readsOncePerHour()
{
    EngineArchive db(engine(), QStringLiteral("audit_reads"));
    QVERIFY2(db.ok(), qPrintable(db.errorText()));
    QVERIFY(insertPatient(db.db(), 7, QStringLiteral("Bianchi")));
    QVERIFY(insertChart(db.db(), 1, 7, QString()));
    QVERIFY(insertChart(db.db(), 2, 7, QString()));

    DataSource charts;
    charts.setConnection(db.shared());
    charts.setAuditWindow(QStringLiteral("frmCartellaClinica"));
    charts.setRecordSource(QStringLiteral("SELECT * FROM [tblCartelleCliniche] WHERE [IDPaziente] = 7 ORDER BY [IDCartellaClinica]"));
    QVERIFY(charts.refresh()); // chart 1 shown
    charts.moveNext();         // chart 2
    charts.movePrevious();     // chart 1 again
    QCOMPARE(audit::pendingReads(), 2);
    QCOMPARE(count(db.db(), QStringLiteral("tblRegistroAttivita")), 0); // not yet written
    QVERIFY(audit::flushReads());
    QList<Event> got = events(db.db());
    QCOMPARE(got.size(), 2);
    QCOMPARE(got[0].action, QStringLiteral("Lettura"));
    QCOMPARE(got[0].key, 1);
    QCOMPARE(got[0].person, 7);
    QCOMPARE(got[1].key, 2);

    audit::forgetReads(); // as a new run of the program
    QVERIFY(charts.refresh());
    QVERIFY(audit::flushReads());
    QCOMPARE(count(db.db(), QStringLiteral("tblRegistroAttivita")), 2);

    audit::setSession({2, QStringLiteral("ANNA"), QStringLiteral("Studio 2")}); // another user: her own read
    QVERIFY(charts.refresh());
    QVERIFY(audit::flushReads());
    got = events(db.db());
    QCOMPARE(got.size(), 3);
    QCOMPARE(got[2].user, QStringLiteral("ANNA"));

    // A data source of no window (a list, a search) records no reads.
    DataSource list;
    list.setConnection(db.shared());
    list.setRecordSource(QStringLiteral("tblCartelleCliniche"));
    QVERIFY(list.refresh());
    QCOMPARE(audit::pendingReads(), 0);
}

void tst_AuditTrail::registerRefusesChangesFromTheProgram()
{
    EngineArchive db(engine(), QStringLiteral("audit_guard"));
    QVERIFY2(db.ok(), qPrintable(db.errorText()));
    QVERIFY(audit::recordRow(db.db(), QStringLiteral("frmAnagrafiche"), QStringLiteral("tblAnagrafiche"), 7, audit::Action::Change, 7,
                             {{QStringLiteral("sNome"), QStringLiteral("Mario"), QStringLiteral("Luigi")}}));
    QVERIFY(!db.db().execute(QStringLiteral("UPDATE [tblRegistroAttivita] SET [sUtente] = 'ALTRO'")));
    QVERIFY(!db.db().execute(QStringLiteral("DELETE FROM [tblRegistroAttivita]")));
    QVERIFY(!db.db().execute(QStringLiteral("DELETE FROM [tblRegistroAttivita] WHERE [IDRegistroAttivita] = 1")));
    if (onServer())
        QVERIFY(!db.db().execute(QStringLiteral("TRUNCATE [tblRegistroAttivita]")));
    QCOMPARE(events(db.db()).size(), 1);
    QCOMPARE(events(db.db()).first().user, QStringLiteral("DEMO"));
    // The guards survive the schema update of the next start.
    QVERIFY(archive::updateSchema(db.db(), schema::archiveTables()).ok);
    QVERIFY(!db.db().execute(QStringLiteral("DELETE FROM [tblRegistroAttivita]")));
    QCOMPARE(count(db.db(), QStringLiteral("tblRegistroAttivita")), 1);
}

// Another client of the engine: the sqlcipher shell with the key and the program's collation, and psql as
// the role the program logs in with (the owner of the database) and as the server's administrator.
void tst_AuditTrail::registerRefusesOtherClients()
{
    archive::NewArchive spec;
    spec.userName = QStringLiteral("demo");
    spec.userPassword = QStringLiteral("SEGRETA");
    if (!onServer()) {
        if (QStandardPaths::findExecutable(QStringLiteral("sqlcipher")).isEmpty())
            QSKIP("the sqlcipher shell is not installed");
        QTemporaryDir dir;
        spec.file = dir.filePath(QStringLiteral("audit.db"));
        spec.archivePassword = QString::fromLatin1(EngineArchive::Password);
        QVERIFY(archive::createArchive(spec, nullptr));
        {
            auto c = archive::createConnection(archive::ConnectionSettings::forFile(spec.file, spec.archivePassword));
            QVERIFY(c->open(archive::ConnectionSettings::forFile(spec.file, spec.archivePassword), OpenMode::ReadWrite));
            c->setSchema(&schema::archiveTables());
            QVERIFY(audit::recordRow(*c, QString(), QStringLiteral("tblAnagrafiche"), 1, audit::Action::New, 1, {}));
            c->close();
        }
        for (const QString &sql : {QStringLiteral("UPDATE tblRegistroAttivita SET sUtente = 'ALTRO';"),
                                   QStringLiteral("DELETE FROM tblRegistroAttivita;")}) {
            QProcess shell;
            shell.start(QStringLiteral("sqlcipher"), {QStringLiteral("-batch"), spec.file});
            QVERIFY(shell.waitForStarted(5000));
            shell.write(QStringLiteral("PRAGMA key = '%1';\n.load %2\n%3\nSELECT 'left', COUNT(*), MIN(sUtente) FROM tblRegistroAttivita;\n")
                            .arg(spec.archivePassword, QStringLiteral(CLINORA_COLLATION_MODULE), sql)
                            .toUtf8());
            shell.closeWriteChannel();
            QVERIFY(shell.waitForFinished(30000));
            const QString said = QString::fromUtf8(shell.readAllStandardOutput() + shell.readAllStandardError());
            QVERIFY2(said.contains(QStringLiteral("never changed or deleted")), qPrintable(said));
            QVERIFY2(said.contains(QStringLiteral("left|1|DEMO")), qPrintable(said));
        }
        return;
    }

    PgCluster &cluster = PgCluster::instance();
    QVERIFY2(cluster.isRunning(), qPrintable(cluster.errorText()));
    const archive::ConnectionSettings server = cluster.createOwnedDatabase(QStringLiteral("audit_roles"), QStringLiteral("studio"));
    QVERIFY2(!server.database.isEmpty(), qPrintable(cluster.errorText()));
    QString error;
    QVERIFY2(archive::createServerArchive(server, spec, &error), qPrintable(error));
    QString out;
    QVERIFY2(cluster.psql(server.database, QStringLiteral("studio"),
                          QStringLiteral("INSERT INTO tblRegistroAttivita (IDRegistroAttivita, sUtente) VALUES (1, 'DEMO')"), &out)
                 == 0,
             qPrintable(out));
    for (const QString &role : {QStringLiteral("studio"), QStringLiteral("clinora")}) {
        for (const QString &sql : {QStringLiteral("UPDATE tblRegistroAttivita SET sUtente = 'ALTRO'"),
                                   QStringLiteral("DELETE FROM tblRegistroAttivita"),
                                   QStringLiteral("TRUNCATE tblRegistroAttivita")}) {
            QVERIFY2(cluster.psql(server.database, role, sql, &out) != 0, qPrintable(role + QLatin1String(": ") + sql));
            QVERIFY2(out.contains(role == QLatin1String("studio") ? QStringLiteral("permission denied") : QStringLiteral("never changed")),
                     qPrintable(out));
        }
    }
    QCOMPARE(cluster.psql(server.database, QStringLiteral("studio"),
                          QStringLiteral("SELECT 'left:' || COUNT(*) || ':' || MIN(sUtente) FROM tblRegistroAttivita"), &out),
             0);
    QVERIFY2(out.contains(QStringLiteral("left:1:DEMO")), qPrintable(out));

    // The table handed to a role of its own, as the README tells the administrator: the program still
    // starts (its schema update) and records, and still cannot change the rows.
    QVERIFY2(cluster.psql(server.database, QStringLiteral("clinora"),
                          QStringLiteral("CREATE ROLE clinora_registro NOLOGIN; ALTER TABLE tblregistroattivita OWNER TO clinora_registro; "
                                         "GRANT SELECT, INSERT, TRIGGER ON tblregistroattivita TO studio;"),
                          &out)
                 == 0,
             qPrintable(out));
    auto c = archive::createConnection(server);
    QVERIFY2(c->open(server, OpenMode::ReadWrite), qPrintable(c->lastErrorText()));
    c->setSchema(&schema::archiveTables());
    const archive::SchemaUpdateResult updated = archive::updateSchema(*c, schema::archiveTables());
    QVERIFY2(updated.ok, qPrintable(updated.errorText));
    QVERIFY(audit::recordRow(*c, QString(), QStringLiteral("tblAnagrafiche"), 2, audit::Action::New, 2, {}));
    QVERIFY(!c->execute(QStringLiteral("DELETE FROM [tblRegistroAttivita]")));
    QVERIFY(!c->execute(QStringLiteral("GRANT DELETE ON [tblRegistroAttivita] TO CURRENT_USER")) || !c->execute(QStringLiteral("DELETE FROM [tblRegistroAttivita]")));
    QCOMPARE(count(*c, QStringLiteral("tblRegistroAttivita")), 2);
    c->close();
}

QTEST_MAIN(tst_AuditTrail)
#include "tst_audittrail.moc"
