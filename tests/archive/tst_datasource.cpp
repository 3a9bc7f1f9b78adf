#include "ArchiveFixture.h"

#include "archive/ArchiveHelpers.h"
#include "archive/DataSource.h"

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

private slots:
    void navigation()
    {
        ArchiveFixture fx;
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
        ArchiveFixture fx;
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
        ArchiveFixture fx;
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

    void model()
    {
        ArchiveFixture fx;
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
