#include "EngineArchive.h"
#include "ArchiveSnapshot.h"

#include "archive/testing/FaultyConnection.h"

// Levels of a save (transaction and savepoints), their hooks, and the fault-injecting connection.
class TestTransaction : public QObject
{
    Q_OBJECT

    static QStringList rows(Connection &c, const QString &table)
    {
        ResultSet rs;
        if (!c.query(QStringLiteral("SELECT * FROM [%1] ORDER BY 1").arg(table), rs))
            return {QStringLiteral("unreadable")};
        QStringList out;
        for (const auto &r : std::as_const(rs.rows)) {
            QStringList cells;
            for (const QVariant &v : r)
                cells << (v.isNull() ? QStringLiteral("<null>") : v.toString());
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }
    static archivetest::TableRows snapshot(Connection &c)
    {
        return archivetest::archiveRows(c, {QStringLiteral("tblDiario"), QStringLiteral("tblRighe")});
    }
    static bool insertNote(Connection &c, int key, const QString &text)
    {
        return c.execute(QStringLiteral("INSERT INTO [tblDiario] ([IDDiario], [sDescrizione]) VALUES (?, ?)"), {key, text});
    }

    // A save over two tables with a nested step, as a window with detail rows writes it.
    static bool twoTableSave(Connection &c)
    {
        Transaction tx(c);
        if (!tx.isActive() || !insertNote(c, 10, QStringLiteral("nuova"))
            || !c.execute(QStringLiteral("UPDATE [tblDiario] SET [sDescrizione] = 'cambiata' WHERE [IDDiario] = 1")))
            return false;
        {
            Transaction detail(c);
            if (!detail.isActive()
                || !c.execute(QStringLiteral("INSERT INTO [tblRighe] ([IDRiga], [IDDocumentoFiscale]) VALUES (?, ?)"), {7, 1})
                || c.scalar(QStringLiteral("SELECT COUNT(*) FROM [tblRighe]")).toInt() != 2
                || !detail.commit())
                return false;
        }
        return tx.commit();
    }

    static QString engine()
    {
        QFETCH_GLOBAL(QString, engine);
        return engine;
    }

private slots:
    // Every case on both engines.
    void initTestCase_data() { EngineArchive::addEngineRows(); }
    // A nested step that gives up undoes its own work only; the outer save goes on and commits.
    void savepointUndoesOnlyItsOwnWork()
    {
        EngineFixture fx(engine());
        QVERIFY(fx.ok());
        Connection &c = fx.db();
        {
            Transaction tx(c);
            QVERIFY(tx.isActive());
            QCOMPARE(c.transactionDepth(), 1);
            QVERIFY(insertNote(c, 1, QStringLiteral("esterno")));
            {
                Transaction step(c);
                QVERIFY(step.isActive());
                QCOMPARE(c.transactionDepth(), 2);
                QVERIFY(insertNote(c, 2, QStringLiteral("annullato")));
                {
                    Transaction inner(c);
                    QVERIFY(insertNote(c, 3, QStringLiteral("annullato con il passo")));
                    QVERIFY(inner.commit()); // released into `step`, so undone with it
                }
            } // gives up
            QCOMPARE(c.transactionDepth(), 1);
            {
                Transaction step(c);
                QVERIFY(insertNote(c, 4, QStringLiteral("tenuto")));
                QVERIFY(step.commit());
            }
            QVERIFY(tx.commit());
        }
        QCOMPARE(c.transactionDepth(), 0);
        QVERIFY(!c.inTransaction());
        QCOMPARE(rows(c, QStringLiteral("tblDiario")).size(), 2);
        QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM [tblDiario] WHERE [IDDiario] IN (1, 4)")).toInt(), 2);

        // The outer level destroyed uncommitted takes its committed savepoints with it.
        {
            Transaction tx(c);
            QVERIFY(insertNote(c, 5, QStringLiteral("x")));
            Transaction step(c);
            QVERIFY(insertNote(c, 6, QStringLiteral("y")));
            QVERIFY(step.commit());
        }
        QVERIFY(!c.inTransaction());
        QCOMPARE(rows(c, QStringLiteral("tblDiario")).size(), 2);
        // Committing around a still open savepoint is refused and undoes everything.
        {
            Transaction tx(c);
            QVERIFY(insertNote(c, 7, QStringLiteral("x")));
            Transaction step(c);
            QVERIFY(!tx.commit());
            QVERIFY(!step.commit());
        }
        QVERIFY(!c.inTransaction());
        QCOMPARE(rows(c, QStringLiteral("tblDiario")).size(), 2);
    }

    // afterCommit runs once the outer level commits; onRollback when the level it was registered on is
    // undone, also after that level was released into one that is rolled back later.
    void hooksFollowTheLevels()
    {
        EngineFixture fx(engine());
        QVERIFY(fx.ok());
        Connection &c = fx.db();
        QStringList log;
        auto note = [&log](const QString &s) { return [&log, s] { log << s; }; };

        c.afterCommit(note(QStringLiteral("no transaction: at once")));
        c.onRollback(note(QStringLiteral("never")));
        QCOMPARE(log, QStringList{QStringLiteral("no transaction: at once")});
        log.clear();

        {
            Transaction tx(c);
            c.afterCommit(note(QStringLiteral("commit outer")));
            c.onRollback(note(QStringLiteral("rollback outer")));
            {
                Transaction kept(c);
                c.afterCommit(note(QStringLiteral("commit kept")));
                c.onRollback(note(QStringLiteral("rollback kept")));
                QVERIFY(kept.commit());
            }
            {
                Transaction dropped(c);
                c.afterCommit(note(QStringLiteral("commit dropped")));
                c.onRollback(note(QStringLiteral("rollback dropped 1")));
                c.onRollback(note(QStringLiteral("rollback dropped 2")));
            }
            QCOMPARE(log, (QStringList{QStringLiteral("rollback dropped 2"), QStringLiteral("rollback dropped 1")}));
            log.clear();
            QVERIFY(tx.commit());
        }
        QCOMPARE(log, (QStringList{QStringLiteral("commit outer"), QStringLiteral("commit kept")}));
        log.clear();

        {
            Transaction tx(c);
            c.onRollback(note(QStringLiteral("rollback outer")));
            c.afterCommit(note(QStringLiteral("commit outer")));
            Transaction step(c);
            c.onRollback(note(QStringLiteral("rollback step")));
            QVERIFY(step.commit());
            // A hook may use the connection: the levels are closed when it runs.
            c.onRollback([&c, &log] { log << QStringLiteral("depth %1").arg(c.transactionDepth()); });
        }
        QCOMPARE(log, (QStringList{QStringLiteral("depth 0"), QStringLiteral("rollback step"), QStringLiteral("rollback outer")}));
    }

    // The wrapper fails exactly the armed statement, as the engine reports a failure; a save broken at
    // any of its statements (the COMMIT included) leaves the archive as it was.
    void faultAtEveryStatement()
    {
        EngineFixture fx(engine());
        QVERIFY(fx.ok());
        QVERIFY(insertNote(fx.db(), 1, QStringLiteral("prima")));
        QVERIFY(fx.db().execute(QStringLiteral("INSERT INTO [tblRighe] ([IDRiga], [IDDocumentoFiscale]) VALUES (1, 1)")));
        auto inner = archive::openArchive().connection;
        FaultyConnection fc(inner);
        QVERIFY(fc.tableDef(QStringLiteral("tblDiario"))); // the schema is the inner connection's

        fc.arm(2, ArchiveError::Busy);
        QVERIFY(fc.scalar(QStringLiteral("SELECT COUNT(*) FROM [tblDiario]")).isValid());
        QCOMPARE(fc.lastError(), ArchiveError::None);
        ResultSet rs;
        QVERIFY(!fc.query(QStringLiteral("SELECT * FROM [tblDiario]"), rs));
        QVERIFY(rs.rows.isEmpty());
        QCOMPARE(fc.lastError(), ArchiveError::Busy);
        QVERIFY(fc.fired());
        QVERIFY(fc.query(QStringLiteral("SELECT * FROM [tblDiario]"), rs)); // once only
        QCOMPARE(rs.rows.size(), 1);
        QCOMPARE(fc.statementCount(), 3);

        const auto before = snapshot(*inner);
        // Count the statements of a good save, then undo it.
        fc.disarm();
        QVERIFY(twoTableSave(fc));
        const int count = fc.statementCount();
        QCOMPARE(count, 8); // BEGIN, 2 writes, SAVEPOINT, write, count, RELEASE, COMMIT
        QVERIFY(inner->execute(QStringLiteral("DELETE FROM [tblDiario] WHERE [IDDiario] = 10")));
        QVERIFY(inner->execute(QStringLiteral("UPDATE [tblDiario] SET [sDescrizione] = 'prima' WHERE [IDDiario] = 1")));
        QVERIFY(inner->execute(QStringLiteral("DELETE FROM [tblRighe] WHERE [IDRiga] = 7")));
        QVERIFY_SAME_ROWS(snapshot(*inner), before);
        for (int n = 1; n <= count; ++n) {
            fc.arm(n);
            QVERIFY2(!twoTableSave(fc), qPrintable(QStringLiteral("statement %1").arg(n)));
            QVERIFY(fc.fired());
            QVERIFY(!fc.inTransaction());
            QCOMPARE(fc.transactionDepth(), 0);
            QVERIFY_SAME_ROWS_AT(snapshot(*inner), before, QStringLiteral("statement %1").arg(n));
        }
        fc.disarm();
        QVERIFY(twoTableSave(fc));
        QCOMPARE(rows(*inner, QStringLiteral("tblDiario")).size(), 2);
        QCOMPARE(inner->scalar(QStringLiteral("SELECT [sDescrizione] FROM [tblDiario] WHERE [IDDiario] = 1")).toString(),
                 QStringLiteral("cambiata"));
        QCOMPARE(rows(*inner, QStringLiteral("tblRighe")).size(), 2);
    }

    // A step whose savepoint the engine refuses to roll back makes the whole save refuse to commit.
    void unrolledSavepointRefusesTheCommit()
    {
        EngineFixture fx(engine());
        QVERIFY(fx.ok());
        auto inner = archive::openArchive().connection;
        FaultyConnection fc(inner);
        fc.arm(5); // BEGIN, insert, SAVEPOINT, insert, ROLLBACK TO
        bool rolledBack = false;
        {
            Transaction tx(fc);
            fc.onRollback([&rolledBack] { rolledBack = true; });
            QVERIFY(insertNote(fc, 1, QStringLiteral("a")));
            {
                Transaction step(fc);
                QVERIFY(insertNote(fc, 2, QStringLiteral("b")));
            }
            QVERIFY(fc.fired());
            QVERIFY(!tx.commit());
        }
        QVERIFY(rolledBack);
        QVERIFY(!inner->inTransaction());
        QCOMPARE(rows(*inner, QStringLiteral("tblDiario")), QStringList());
        // The next save starts clean.
        Transaction tx(fc);
        QVERIFY(insertNote(fc, 3, QStringLiteral("c")));
        QVERIFY(tx.commit());
        QCOMPARE(rows(*inner, QStringLiteral("tblDiario")).size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestTransaction)
#include "tst_transaction.moc"
