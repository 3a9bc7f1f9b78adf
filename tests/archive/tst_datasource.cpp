#include "EngineArchive.h"

#include "archive/ArchiveHelpers.h"
#include "archive/DataSource.h"
#include "archive/testing/FaultyConnection.h"

class TestDataSource : public QObject
{
    Q_OBJECT

    // Five VAT rates with keys 1..5 and descriptions A..E (the shipped rows are removed first).
    static void fillRates(Connection &c)
    {
        QVERIFY(c.execute(QStringLiteral("DELETE FROM [tblAliquoteIVA]")));
        for (int k = 1; k <= 5; ++k)
            QVERIFY(c.execute(QStringLiteral("INSERT INTO [tblAliquoteIVA] ([IDAliquotaIVA], [sDescrizione], [dPercentuale]) VALUES (?, ?, ?)"),
                              {k, QString(QChar('A' + k - 1)), k * 2.0}));
    }

    // Every row of a record set, as text, in key order.
    static QStringList contents(const DataSource &ds)
    {
        QStringList out;
        for (int r = 0; r < ds.recordCount(); ++r) {
            QStringList cells;
            for (const QString &f : ds.fieldNames()) {
                const QVariant v = ds.rowValue(r, f);
                cells << (v.isNull() ? QStringLiteral("<null>") : v.toString());
            }
            out << cells.join(QLatin1Char('|'));
        }
        out.sort();
        return out;
    }
    // What a record set over the same source reads from the archive now.
    static QStringList stored(const DataSource &ds)
    {
        DataSource fresh;
        fresh.setConnection(ds.connection());
        fresh.setRecordSource(ds.recordSource());
        if (!fresh.refresh())
            return {QStringLiteral("unreadable")};
        return contents(fresh);
    }
    static DataSource::WriteError none() { return DataSource::WriteError::None; }

    static QString engine()
    {
        QFETCH_GLOBAL(QString, engine);
        return engine;
    }
    static bool onServer() { return engine() == QLatin1String(archive::ConnectionSettings::PostgreSql); }
    // A yes as older programs stored it in the file (Jet's -1); the server's yes/no columns take only
    // yes and no.
    static QString storedYes() { return onServer() ? QStringLiteral("TRUE") : QStringLiteral("-1"); }
    // A row the engine skips without an error, as a trigger of another client may make it.
    static bool skipWrites(Connection &c, const QString &event)
    {
        if (!onServer())
            return c.execute(QStringLiteral("CREATE TRIGGER [skip] BEFORE %1 ON [tblAliquoteIVA] BEGIN SELECT RAISE(IGNORE); END").arg(event));
        return c.execute(QStringLiteral("CREATE FUNCTION [skip]() RETURNS trigger LANGUAGE plpgsql AS $skip$BEGIN RETURN NULL; END$skip$"))
               && c.execute(QStringLiteral("CREATE TRIGGER [skip] BEFORE %1 ON [tblAliquoteIVA] FOR EACH ROW EXECUTE FUNCTION [skip]()").arg(event));
    }

private slots:
    // Every case on both engines.
    void initTestCase_data() { EngineArchive::addEngineRows(); }
    void navigation()
    {
        EngineFixture fx(engine());
        QVERIFY(fx.ok());
        fillRates(fx.db());
        DataSource ds;
        QVERIFY(fnSetRecordSource(ds, QStringLiteral("tblAliquoteIVA")));
        QCOMPARE(ds.recordCount(), 5);
        QCOMPARE(ds.keyField(), QStringLiteral("IDAliquotaIVA"));
        QCOMPARE(ds.value(QStringLiteral("sDescrizione")).toString(), QStringLiteral("A"));
        fnMoveRecord(ds, -1); // before the first: stays on the first
        QCOMPARE(ds.position(), 0);
        fnMoveRecord(ds, 2);
        QCOMPARE(ds.value(QStringLiteral("sdescrizione")).toString(), QStringLiteral("E"));
        fnMoveRecord(ds, 1); // after the last: stays on the last
        QCOMPARE(ds.position(), 4);
        fnMoveRecord(ds, 7); // not a direction
        QCOMPARE(ds.position(), 4);
        fnMoveRecord(ds, -2);
        QCOMPARE(ds.position(), 0);

        QVERIFY(fnSetRecordSource(ds, QStringLiteral("SELECT * FROM [tblAliquoteIVA] WHERE [dPercentuale] > 4"),
                                  QStringLiteral("[sDescrizione] DESC")));
        QCOMPARE(ds.recordCount(), 3);
        QCOMPARE(ds.value(QStringLiteral("sDescrizione")).toString(), QStringLiteral("E"));

        QVERIFY(!fnSetRecordSource(ds, QStringLiteral("SELECT * FROM [tblNonEsiste]")));
        QCOMPARE(ds.recordCount(), 0);
        QVERIFY(ds.bof() && ds.eof());
        fnMoveRecord(ds, 1); // an empty set moves nowhere and does not fail
        QVERIFY(!ds.hasCurrent());
    }

    void findRecord()
    {
        EngineFixture fx(engine());
        QVERIFY(fx.ok());
        fillRates(fx.db());
        QVERIFY(fx.db().execute(QStringLiteral("UPDATE [tblAliquoteIVA] SET [sDescrizione] = 'X' WHERE [IDAliquotaIVA] IN (2, 4)")));
        DataSource ds;
        QVERIFY(fnSetRecordSource(ds, QStringLiteral("tblAliquoteIVA")));
        QCOMPARE(fnFindRecord(ds, QStringLiteral("[IDAliquotaIVA] = 3")), QStringLiteral("True"));
        QCOMPARE(ds.value(QStringLiteral("IDAliquotaIVA")).toInt(), 3);
        // Several matches: the last becomes current.
        QCOMPARE(fnFindRecord(ds, QStringLiteral("[sDescrizione] = 'x'")), QStringLiteral("True"));
        QCOMPARE(ds.value(QStringLiteral("IDAliquotaIVA")).toInt(), 4);
        QCOMPARE(fnFindRecord(ds, QStringLiteral("[IDAliquotaIVA] = 42")), QString());
        QCOMPARE(fnFindRecord(ds, QStringLiteral("[nonsense")), QString());

        DataSource empty;
        QVERIFY(!fnSetRecordSource(empty, QStringLiteral("SELECT * FROM [missing]")));
        QCOMPARE(fnFindRecord(empty, QStringLiteral("[IDAliquotaIVA] = 1")), QString());
    }

    void addEditDelete()
    {
        EngineFixture fx(engine());
        QVERIFY(fx.ok());
        fillRates(fx.db());
        DataSource ds;
        QVERIFY(fnSetRecordSource(ds, QStringLiteral("tblAliquoteIVA")));

        // A new row takes the next key at save time; an empty text is stored as null, a number typed
        // with a decimal comma as its value, an unwritten number as 0.
        QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
        fx.db().execute(QStringLiteral("DELETE FROM [tblAliquoteIVA] WHERE [IDAliquotaIVA] = 2"));
        ds.addNew();
        QCOMPARE(ds.editMode(), DataSource::EditMode::Adding);
        ds.setValue(QStringLiteral("sDescrizione"), QStringLiteral("Nuova"));
        ds.setValue(QStringLiteral("sNote"), QString());
        QVERIFY(!ds.update()); // no key yet: nothing written
        ds.setValue(QStringLiteral("IDAliquotaIVA"), fnNextKey(QStringLiteral("tblAliquoteIVA")));
        ds.setValue(QStringLiteral("dPercentuale"), QStringLiteral("12,5"));
        QVERIFY2(ds.update(), qPrintable(ds.lastErrorText()));
        QCOMPARE(ds.value(QStringLiteral("IDAliquotaIVA")).toInt(), 2);
        QCOMPARE(ds.editMode(), DataSource::EditMode::None);
        Connection &c = fx.db();
        QCOMPARE(c.scalar(QStringLiteral("SELECT [dPercentuale] FROM [tblAliquoteIVA] WHERE [IDAliquotaIVA] = 2")).toDouble(), 12.5);
        QVERIFY(c.scalar(QStringLiteral("SELECT [sNote] FROM [tblAliquoteIVA] WHERE [IDAliquotaIVA] = 2")).isNull());

        // Of a new row, a field never assigned takes the table's default (0 for numbers), a field assigned
        // empty is stored empty.
        DataSource payments;
        QVERIFY(fnSetRecordSource(payments, QStringLiteral("tblAcconti")));
        payments.addNew();
        payments.setValue(QStringLiteral("IDAcconto"), 1);
        payments.setValue(QStringLiteral("dImporto"), QString());
        QVERIFY(payments.update());
        QCOMPARE(payments.value(QStringLiteral("IDPerAcconto")).toInt(), 0);
        QVERIFY(payments.value(QStringLiteral("dImporto")).isNull());
        QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM [tblAcconti] WHERE [IDPerAcconto] = 0 AND [dImporto] IS NULL")).toInt(), 1);

        // Edit, then cancel: nothing changes.
        fnFindRecord(ds, QStringLiteral("[IDAliquotaIVA] = 3"));
        ds.edit();
        ds.setValue(QStringLiteral("sDescrizione"), QStringLiteral("Cambiata"));
        QCOMPARE(ds.value(QStringLiteral("sDescrizione")).toString(), QStringLiteral("Cambiata"));
        ds.cancelUpdate();
        QCOMPARE(ds.value(QStringLiteral("sDescrizione")).toString(), QStringLiteral("C"));
        // Edit and save.
        ds.edit();
        ds.setValue(QStringLiteral("sDescrizione"), QStringLiteral("Cambiata"));
        QVERIFY(ds.update());
        QCOMPARE(c.scalar(QStringLiteral("SELECT [sDescrizione] FROM [tblAliquoteIVA] WHERE [IDAliquotaIVA] = 3")).toString(),
                 QStringLiteral("Cambiata"));

        // A save that the archive refuses keeps the buffer and changes nothing.
        ds.edit();
        ds.setValue(QStringLiteral("IDAliquotaIVA"), 1); // key of another row
        QVERIFY(!ds.update());
        QCOMPARE(ds.editMode(), DataSource::EditMode::Editing);
        ds.cancelUpdate();
        QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM [tblAliquoteIVA] WHERE [IDAliquotaIVA] = 3")).toInt(), 1);

        // Delete, then move: the row after the deleted one.
        QVERIFY(ds.deleteCurrent());
        QVERIFY(ds.value(QStringLiteral("sDescrizione")).isNull());
        fnMoveRecord(ds, 1);
        QCOMPARE(ds.value(QStringLiteral("IDAliquotaIVA")).toInt(), 4);
        QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM [tblAliquoteIVA] WHERE [IDAliquotaIVA] = 3")).toInt(), 0);
        QVERIFY(ds.refresh());
        QCOMPARE(ds.recordCount(), 4);
    }

    // Writes follow the transaction: what a level that is rolled back wrote leaves the rows in memory
    // too, savepoint or outer, and a nested step that gives up undoes only its own work.
    void rowsFollowTheTransaction()
    {
        EngineFixture fx(engine());
        QVERIFY(fx.ok());
        fillRates(fx.db());
        Connection &c = fx.db();
        DataSource ds;
        QVERIFY(fnSetRecordSource(ds, QStringLiteral("tblAliquoteIVA")));
        {
            Transaction tx(c);
            ds.moveTo(0);
            ds.edit();
            ds.setValue(QStringLiteral("sDescrizione"), QStringLiteral("kept"));
            QVERIFY(ds.update());
            {
                Transaction step(c);
                ds.moveTo(1);
                ds.edit();
                ds.setValue(QStringLiteral("sDescrizione"), QStringLiteral("undone"));
                QVERIFY(ds.update());
                ds.addNew();
                ds.setValue(QStringLiteral("IDAliquotaIVA"), 9);
                QVERIFY(ds.update());
                ds.moveTo(2);
                QVERIFY(ds.deleteCurrent());
                QCOMPARE(ds.recordCount(), 5);
            } // the step gives up
            QCOMPARE(ds.recordCount(), 5);
            QCOMPARE(ds.rowValue(1, QStringLiteral("sDescrizione")).toString(), QStringLiteral("B"));
            QCOMPARE(ds.rowValue(0, QStringLiteral("sDescrizione")).toString(), QStringLiteral("kept"));
            QCOMPARE(contents(ds), stored(ds));
            QVERIFY(tx.commit());
        }
        QCOMPARE(contents(ds), stored(ds));
        QCOMPARE(c.scalar(QStringLiteral("SELECT [sDescrizione] FROM [tblAliquoteIVA] WHERE [IDAliquotaIVA] = 1")).toString(),
                 QStringLiteral("kept"));

        // The outer level rolled back: every change of the set goes, and the set is usable.
        const QStringList committed = contents(ds);
        {
            Transaction tx(c);
            ds.moveTo(3);
            QVERIFY(ds.deleteCurrent());
            ds.addNew();
            ds.setValue(QStringLiteral("IDAliquotaIVA"), 10);
            QVERIFY(ds.update());
            ds.edit();
            ds.setValue(QStringLiteral("sDescrizione"), QStringLiteral("gone"));
            QVERIFY(ds.update());
        }
        QCOMPARE(contents(ds), committed);
        QCOMPARE(stored(ds), committed);
        QVERIFY(ds.hasCurrent());
        ds.edit();
        ds.setValue(QStringLiteral("sNote"), QStringLiteral("again"));
        QVERIFY2(ds.update(), qPrintable(ds.lastErrorText()));
        QCOMPARE(contents(ds), stored(ds));
    }

    // A save of a new row and an edit in one transaction, broken at each of its statements: the archive
    // and the record set are as before, and the save works once the fault is gone.
    void brokenSaveLeavesRowsAsRead()
    {
        EngineFixture fx(engine());
        QVERIFY(fx.ok());
        fillRates(fx.db());
        auto faulty = std::make_shared<FaultyConnection>(archive::openArchive().connection);
        DataSource ds;
        ds.setConnection(faulty);
        ds.setRecordSource(QStringLiteral("tblAliquoteIVA"));
        QVERIFY(ds.refresh());
        const QStringList before = contents(ds);
        auto save = [&ds, &faulty] {
            Transaction tx(*faulty);
            if (!tx.isActive())
                return false;
            ds.moveTo(2);
            ds.edit();
            ds.setValue(QStringLiteral("dPercentuale"), 21.0);
            if (!ds.update())
                return false;
            const qint32 key = fnNextKey(*faulty, QStringLiteral("tblAliquoteIVA"));
            if (key <= 0)
                return false;
            ds.addNew();
            ds.setValue(QStringLiteral("IDAliquotaIVA"), key);
            ds.setValue(QStringLiteral("sDescrizione"), QStringLiteral("Nuova"));
            if (!ds.update())
                return false;
            return tx.commit();
        };
        // A good save counts the statements; it is then undone by hand.
        faulty->disarm();
        QVERIFY(save());
        const int count = faulty->statementCount();
        QVERIFY(count >= 6);
        QVERIFY(faulty->execute(QStringLiteral("DELETE FROM [tblAliquoteIVA] WHERE [IDAliquotaIVA] = 6")));
        QVERIFY(faulty->execute(QStringLiteral("UPDATE [tblAliquoteIVA] SET [dPercentuale] = 6 WHERE [IDAliquotaIVA] = 3")));
        QVERIFY(ds.refresh());
        QCOMPARE(contents(ds), before);
        for (int n = 1; n <= count; ++n) {
            faulty->arm(n);
            QVERIFY2(!save(), qPrintable(QString::number(n)));
            QVERIFY(faulty->fired());
            QCOMPARE(contents(ds), before);
            QCOMPARE(stored(ds), before);
            QVERIFY(!faulty->inTransaction());
        }
        faulty->disarm();
        QVERIFY(save());
        QCOMPARE(ds.recordCount(), 6);
        QCOMPARE(contents(ds), stored(ds));
    }

    // An edit writes only the fields that changed: values stored in another form than the program's
    // (a yes/no as -1, a time without seconds) stay as they are, and the next edit is not refused.
    void updateWritesOnlyChangedFields()
    {
        EngineFixture fx(engine());
        QVERIFY(fx.ok());
        Connection &c = fx.db();
        QVERIFY(c.execute(QStringLiteral("INSERT INTO [tblPrescrizioniMediche] ([IDPrescrizioneMedica], [bLegaOro], "
                                         "[tmImpronte], [sLegaAltro]) VALUES (1, %1, '09:30', 'x')").arg(storedYes())));
        DataSource ds;
        QVERIFY(fnSetRecordSource(ds, QStringLiteral("tblPrescrizioniMediche")));
        for (const QString &text : {QStringLiteral("y"), QStringLiteral("z")}) {
            ds.edit();
            ds.setValue(QStringLiteral("bLegaOro"), true);
            ds.setValue(QStringLiteral("tmImpronte"), QStringLiteral("9.30"));
            ds.setValue(QStringLiteral("sLegaAltro"), text);
            QVERIFY2(ds.update(), qPrintable(ds.lastErrorText()));
        }
        QCOMPARE(c.scalar(QStringLiteral("SELECT [bLegaOro] || '/' || [tmImpronte] || '/' || [sLegaAltro] FROM [tblPrescrizioniMediche]")).toString(),
                 onServer() ? QStringLiteral("true/09:30:00/z") : QStringLiteral("-1/09:30/z"));
        QCOMPARE(ds.value(QStringLiteral("sLegaAltro")).toString(), QStringLiteral("z"));
    }

    // Another workstation changed or removed the row since it was read: the edit or the delete is
    // refused with the reason, nothing is written, and the set can show the stored row.
    void conflicts_data()
    {
        QTest::addColumn<QString>("otherSql");
        QTest::addColumn<bool>("weDelete");
        QTest::addColumn<int>("expected");
        QTest::addColumn<QString>("storedAfter"); // description, "<none>" when the row is gone

        using E = DataSource::WriteError;
        const QString upd = QStringLiteral("UPDATE [tblAliquoteIVA] SET %1 WHERE [IDAliquotaIVA] = 3");
        QTest::newRow("edit, untouched") << QString() << false << int(E::None) << QStringLiteral("Mia");
        QTest::newRow("edit, same field changed") << upd.arg(QStringLiteral("[sDescrizione] = 'Sua'")) << false << int(E::Changed) << QStringLiteral("Sua");
        QTest::newRow("edit, other field changed") << upd.arg(QStringLiteral("[dPercentuale] = 99")) << false << int(E::Changed) << QStringLiteral("C");
        QTest::newRow("edit, only letter case changed") << upd.arg(QStringLiteral("[sDescrizione] = 'c'")) << false << int(E::Changed) << QStringLiteral("c");
        QTest::newRow("edit, row deleted") << QStringLiteral("DELETE FROM [tblAliquoteIVA] WHERE [IDAliquotaIVA] = 3") << false << int(E::Deleted) << QStringLiteral("<none>");
        QTest::newRow("delete, untouched") << QString() << true << int(E::None) << QStringLiteral("<none>");
        QTest::newRow("delete, row changed") << upd.arg(QStringLiteral("[sNote] = 'nota'")) << true << int(E::Changed) << QStringLiteral("C");
        QTest::newRow("delete, row deleted") << QStringLiteral("DELETE FROM [tblAliquoteIVA] WHERE [IDAliquotaIVA] = 3") << true << int(E::Deleted) << QStringLiteral("<none>");
        // The engine skips the row without an error: a write that touched nothing is never a success.
        QTest::newRow("edit, write skipped") << QStringLiteral("skip UPDATE") << false << int(E::Deleted) << QStringLiteral("C");
        QTest::newRow("delete, write skipped") << QStringLiteral("skip DELETE") << true << int(E::Deleted) << QStringLiteral("C");
    }
    void conflicts()
    {
        QFETCH(QString, otherSql);
        QFETCH(bool, weDelete);
        QFETCH(int, expected);
        QFETCH(QString, storedAfter);
        EngineFixture fx(engine());
        QVERIFY(fx.ok());
        fillRates(fx.db());
        DataSource ds;
        QVERIFY(fnSetRecordSource(ds, QStringLiteral("tblAliquoteIVA")));
        QCOMPARE(fnFindRecord(ds, QStringLiteral("[IDAliquotaIVA] = 3")), QStringLiteral("True"));
        if (!weDelete) {
            ds.edit();
            ds.setValue(QStringLiteral("sDescrizione"), QStringLiteral("Mia"));
        }
        {
            const ConnectionPtr other = fx.connect(); // another workstation
            QVERIFY(other);
            if (otherSql.startsWith(QLatin1String("skip ")))
                QVERIFY2(skipWrites(*other, otherSql.mid(5)), qPrintable(other->lastErrorText()));
            else if (!otherSql.isEmpty())
                QVERIFY2(other->execute(otherSql), qPrintable(other->lastErrorText()));
        }
        const bool ok = weDelete ? ds.deleteCurrent() : ds.update();
        QCOMPARE(ok, expected == int(DataSource::WriteError::None));
        QCOMPARE(int(ds.lastWriteError()), expected);
        const QVariant description = fx.db().scalar(QStringLiteral("SELECT [sDescrizione] FROM [tblAliquoteIVA] WHERE [IDAliquotaIVA] = 3"));
        QCOMPARE(description.isValid() ? description.toString() : QStringLiteral("<none>"), storedAfter);
        QVERIFY(!fx.db().inTransaction());
        if (!ok) {
            // The window shows the stored row (or, when it is gone, the next one).
            QCOMPARE(ds.editMode() == DataSource::EditMode::None, weDelete);
            QCOMPARE(ds.reloadCurrent(), storedAfter != QLatin1String("<none>"));
            QCOMPARE(ds.editMode(), DataSource::EditMode::None);
            QCOMPARE(contents(ds), stored(ds));
            if (storedAfter != QLatin1String("<none>"))
                QCOMPARE(ds.value(QStringLiteral("sDescrizione")).toString(), storedAfter);
            else
                QCOMPARE(ds.value(QStringLiteral("IDAliquotaIVA")).toInt(), 4);
        }
    }

    // A new row whose key is taken is refused as a duplicate.
    void duplicateKey()
    {
        EngineFixture fx(engine());
        QVERIFY(fx.ok());
        fillRates(fx.db());
        DataSource ds;
        QVERIFY(fnSetRecordSource(ds, QStringLiteral("tblAliquoteIVA")));
        ds.addNew();
        ds.setValue(QStringLiteral("IDAliquotaIVA"), 2);
        QVERIFY(!ds.update());
        QCOMPARE(ds.lastWriteError(), DataSource::WriteError::Duplicate);
        QCOMPARE(ds.editMode(), DataSource::EditMode::Adding);
        QCOMPARE(ds.recordCount(), 5);
    }

    // The compact rows read back exactly what the engine's plain result holds, value and type, for every
    // kind of field; rows rewritten, inserted and removed keep the others intact.
    void compactRowsReadAsTheResult()
    {
        EngineFixture fx(engine());
        QVERIFY(fx.ok());
        Connection &c = fx.db();
        const QString longText = QString(200, QChar(0x00E8)) + QStringLiteral("fine");
        QVERIFY(c.execute(QStringLiteral("INSERT INTO [tblPrescrizioniMediche] ([IDPrescrizioneMedica], [IDPaziente], [dtData], "
                                         "[bLegaOro], [tmImpronte], [sLegaAltro], [sSiRichiede]) VALUES (1, %1, '2024-02-29', %2, '09:30', 'Èrcole', ?)")
                              // beyond 32 bits in the file, which keeps them; the server keeps 32-bit integers
                              .arg(onServer() ? QStringLiteral("1000000000") : QStringLiteral("3000000000"), storedYes()),
                          {longText}));
        QVERIFY(c.execute(QStringLiteral("INSERT INTO [tblPrescrizioniMediche] ([IDPrescrizioneMedica]) VALUES (2)")));
        QVERIFY(c.execute(QStringLiteral("INSERT INTO [tblAliquoteIVA] ([IDAliquotaIVA], [dPercentuale]) VALUES (9, 22)")));
        for (const QString &sql : {QStringLiteral("SELECT * FROM [tblPrescrizioniMediche]"),
                                   QStringLiteral("SELECT *, [IDPaziente] * 2 AS [twice], 'x' || [sLegaAltro] AS [t], 1.5 AS [d], NULL AS [n] FROM [tblPrescrizioniMediche]"),
                                   QStringLiteral("SELECT * FROM [tblAliquoteIVA] ORDER BY 1")}) {
            ResultSet plain;
            QVERIFY(c.query(sql, plain));
            QVector<ColumnInfo> columns;
            CompactRows rows;
            QVERIFY(c.queryRows(sql, columns, rows));
            QCOMPARE(rows.rowCount(), int(plain.rows.size()));
            QCOMPARE(columns.size(), plain.columns.size());
            for (int col = 0; col < columns.size(); ++col)
                QCOMPARE(int(columns[col].kind), int(plain.columns[col].kind));
            for (int r = 0; r < rows.rowCount(); ++r) {
                QCOMPARE(rows.row(r), plain.rows[r]);
                for (int col = 0; col < columns.size(); ++col) {
                    QCOMPARE(rows.value(r, col), plain.rows[r][col]);
                    QCOMPARE(rows.value(r, col).typeId(), plain.rows[r][col].typeId());
                }
            }
        }

        // Rewriting rows: each change leaves the others as they were, also once the buffer is packed.
        CompactRows rows;
        rows.setColumnCount(3);
        QVector<QVector<QVariant>> mirror;
        for (int i = 0; i < 300; ++i) {
            const QVector<QVariant> row{i, QString(i % 150, QLatin1Char('a' + i % 26)), i % 3 ? QVariant(QDate(2020, 1, 1).addDays(i)) : QVariant()};
            rows.appendRow(row);
            mirror.append(row);
        }
        for (int i = 0; i < 2000; ++i) {
            const int at = (i * 7919) % int(mirror.size());
            const QVector<QVariant> row{-i, QString(i % 200, QChar(0x00E0)), QVariant(i % 2 == 0)};
            switch (i % 3) {
            case 0:
                rows.setRow(at, row);
                mirror[at] = row;
                break;
            case 1:
                rows.removeRow(at);
                mirror.removeAt(at);
                break;
            default:
                rows.insertRow(at, row);
                mirror.insert(at, row);
            }
        }
        QCOMPARE(rows.rowCount(), int(mirror.size()));
        for (int r = 0; r < rows.rowCount(); ++r)
            QCOMPARE(rows.row(r), mirror[r]);
        // Packed as it goes: the rewritten rows are not all kept.
        CompactRows fresh;
        fresh.setColumnCount(3);
        for (const auto &row : std::as_const(mirror))
            fresh.appendRow(row);
        QVERIFY2(rows.bytes() < 3 * fresh.bytes() + 8192, qPrintable(QStringLiteral("%1 vs %2").arg(rows.bytes()).arg(fresh.bytes())));
    }

    void model()
    {
        EngineFixture fx(engine());
        QVERIFY(fx.ok());
        fillRates(fx.db());
        QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
        DataSource ds;
        QVERIFY(fnSetRecordSource(ds, QStringLiteral("tblAliquoteIVA")));
        DataSourceModel model(&ds);
        model.setColumns({QStringLiteral("sDescrizione"), QStringLiteral("dPercentuale")}, {QStringLiteral("Descrizione"), QStringLiteral("Percentuale")});
        QCOMPARE(model.rowCount(), 5);
        QCOMPARE(model.columnCount(), 2);
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Percentuale"));
        QCOMPARE(model.index(1, 1).data().toString(), QStringLiteral("4,00"));
        ds.addNew();
        ds.setValue(QStringLiteral("IDAliquotaIVA"), 6);
        ds.setValue(QStringLiteral("sDescrizione"), QStringLiteral("F"));
        QVERIFY(ds.update());
        QCOMPARE(model.rowCount(), 6);
    }
};

QTEST_GUILESS_MAIN(TestDataSource)
#include "tst_datasource.moc"
