/*
 * Fills archives with generated rows, copies them with app::ArchiveCopy into an empty database and
 * compares the two sides as text. initTestCase() makes two source files once; the copies read them
 * through read-only connections, so they have to stay unchanged from one test to the next. A test
 * takes a fresh Target and looks at a copy that succeeds, one that is refused, or one broken by a
 * FaultyConnection at a chosen statement. Rows go through tableRows(), which writes values as text
 * and sorts them, since engines may differ in value types and row order.
 */
#include "app/startup/ArchiveCopy.h"
#include "archive/Archive.h"
#include "archive/ArchiveCreator.h"
#include "archive/ArchiveHelpers.h"
#include "archive/SqlDialect.h"
#include "archive/testing/FaultyConnection.h"

#ifdef CLINORA_HAVE_SERVER_ENGINE
#include "PgCluster.h"
#endif

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// The copy of a whole archive from the embedded file to an empty database of another connection: the
// embedded engine itself, and a throwaway PostgreSQL cluster when the build has the server engine.
namespace {

const QString Municipalities = QStringLiteral(CLINORA_SOURCE_DIR "/assets/ProgramFolder/Data/comuni.json");
const QString Password = QStringLiteral("chiave-copia");

// A value of `kind` for row `i` of a table, distinct per row (unique indexes), some of them null.
QVariant sampleValue(const FieldDef &f, int i)
{
    // The row number decides which values are null: with the six rows of the large source, Long is
    // null in row 3, Double in row 2, Text in row 4 and Date in rows 2 and 5. The small source has
    // just rows 0 and 1, where none of these is null.
    switch (f.kind) {
    case FieldKind::Key:
        return QVariant(); // taken by the caller
    case FieldKind::Long:
        return i % 4 == 3 ? QVariant() : QVariant(100000 + i * 7);
    case FieldKind::Double:
        return i % 4 == 2 ? QVariant() : QVariant(i * 1234.125 - 0.1);
    case FieldKind::Text: {
        // The row number comes first so that cutting to the field's width keeps the rows distinct:
        // with a width of 1, rows 0 to 3 become "0" to "3". The accents and quotes exercise the
        // encoding and the passing of values.
        const QString text = QStringLiteral("%1 Perché l'Ò \"%2\"").arg(i).arg(f.name);
        return i % 5 == 4 ? QVariant() : QVariant(f.width > 0 ? text.left(f.width) : text);
    }
    case FieldKind::Memo:
        return QStringLiteral("riga %1\nàèìòù ÀÈÌÒÙ ß € %2").arg(i).arg(QString(300, QLatin1Char('x')));
    case FieldKind::Date:
        return i % 3 == 2 ? QVariant() : QVariant(QDate(1931, 2, 28).addDays(i * 997));
    case FieldKind::Time:
        return QTime(8, 0).addSecs(i * 611);
    case FieldKind::Bool:
        return i % 2 == 0;
    }
    return {};
}

// Rows in every table of the archive, every kind of value among them.
bool fillEveryTable(Connection &c, int rowsPerTable)
{
    for (const TableDef &t : schema::archiveTables()) {
        for (int i = 0; i < rowsPerTable; ++i) {
            QStringList names, marks;
            QVariantList values;
            for (const FieldDef &f : t.fields) {
                names << QLatin1Char('[') + f.name + QLatin1Char(']');
                marks << QStringLiteral("?");
                // fnNextKey() is asked because a new archive already holds some rows, such as the
                // account. Adding 40 * i (0, 40, 80 and so on) leaves unused keys between the
                // rows, which copiesEveryRow() needs when it compares the next free keys.
                values << (f.kind == FieldKind::Key ? QVariant(fnNextKey(c, t.name) + 40 * i) : sampleValue(f, i));
            }
            if (!c.execute(QStringLiteral("INSERT INTO [%1] (%2) VALUES (%3)").arg(t.name, names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                           values)) {
                qWarning() << t.name << c.lastErrorText();
                return false;
            }
        }
    }
    return true;
}

QString normalised(const QVariant &v)
{
    // Tested first, because a null would otherwise come out as an empty text or a 0 and pass for a
    // real value.
    if (v.isNull())
        return QStringLiteral("<null>");
    switch (v.typeId()) {
    case QMetaType::QDate:
        return v.toDate().toString(Qt::ISODate);
    case QMetaType::QTime:
        return v.toTime().toString(Qt::ISODate);
    case QMetaType::Bool:
        // A digit, so that a boolean read back as the integer 1 or 0, which takes the default
        // branch, gives the same text.
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Double:
        // Fifteen significant digits hide the rounding of the last bits: 1234.125 - 0.1 gives
        // 1234.025. A whole number gets no decimal point, so 5.0 and an integer 5 give the same
        // text.
        return QString::number(v.toDouble(), 'g', 15);
    default:
        return v.toString();
    }
}

// Every row of a table, each as one text, sorted (the engines may return them in another order).
QStringList tableRows(Connection &c, const TableDef &t)
{
    QStringList columns;
    for (const FieldDef &f : t.fields)
        columns << QLatin1Char('[') + f.name + QLatin1Char(']');
    ResultSet rs;
    // A failed read returns one marked line with the engine's message, so it cannot be taken for
    // an empty table.
    if (!c.query(QStringLiteral("SELECT %1 FROM [%2]").arg(columns.join(QLatin1Char(',')), t.name), rs))
        return {QStringLiteral("<unread> ") + c.lastErrorText()};
    QStringList rows;
    for (const auto &row : std::as_const(rs.rows)) {
        QStringList values;
        for (const QVariant &v : row)
            values << normalised(v);
        rows << values.join(QLatin1Char('|'));
    }
    // Repeated rows stay in the list, so a row copied twice still makes the comparison fail.
    rows.sort();
    return rows;
}

// The engine's own objects of an archive file (tables, indexes, the free keys' triggers); empty for a
// server database.
QStringList engineObjects(Connection &c)
{
    if (c.dialect().name() == QLatin1String("sqlcipher")) {
        ResultSet rs;
        c.query(QStringLiteral("SELECT [type], [name] FROM [sqlite_master] ORDER BY [type], [name]"), rs);
        QStringList names;
        for (const auto &row : std::as_const(rs.rows))
            names << row.value(0).toString() + QLatin1Char(' ') + row.value(1).toString();
        return names;
    }
    return {};
}

QByteArray fileDigest(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// An empty database for the copy on one engine, with a connection of its own.
class Target
{
public:
    // Leaves connection null when a step fails, so a test has to check it before use. On success
    // the database is open, still without tables, and the connection has the archive's
    // definitions.
    Target(const QString &engine, const QString &name)
    {
#ifdef CLINORA_HAVE_SERVER_ENGINE
        if (engine == QLatin1String(archive::ConnectionSettings::PostgreSql)) {
            settings = PgCluster::instance().createDatabase(name.toLower());
            if (settings.database.isEmpty())
                return;
        }
#endif
        if (engine == QLatin1String(archive::ConnectionSettings::SqlCipher))
            settings = archive::ConnectionSettings::forFile(m_dir.filePath(name + QLatin1String(".db")), Password);
        // Goes on only with settings that name the engine asked for, so a test row cannot run on
        // the other engine unnoticed.
        if (settings.engine != engine)
            return;
        connection = archive::createConnection(settings);
        if (connection && !connection->open(settings, OpenMode::Create))
            connection.reset();
        if (connection)
            connection->setSchema(&schema::archiveTables());
    }
    archive::ConnectionSettings settings;
    ConnectionPtr connection;

private:
    QTemporaryDir m_dir;
};

} // namespace

class TestArchiveCopy : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_source;      // an archive with the municipalities and rows in every table
    QString m_smallSource; // rows in every table, no municipalities (fault injection)

    static void engines()
    {
        QTest::addColumn<QString>("engine");
        QTest::newRow("sqlcipher") << QString::fromLatin1(archive::ConnectionSettings::SqlCipher);
        QTest::newRow("postgresql") << QString::fromLatin1(archive::ConnectionSettings::PostgreSql);
    }

    static void requireEngine(const QString &engine)
    {
        if (engine != QLatin1String(archive::ConnectionSettings::PostgreSql))
            return;
#ifdef CLINORA_HAVE_SERVER_ENGINE
        QVERIFY2(PgCluster::instance().isRunning(), qPrintable(PgCluster::instance().errorText()));
#else
        QSKIP("this build has no server engine");
#endif
    }

    ConnectionPtr openSource(const QString &file)
    {
        ConnectionPtr c = archive::createConnection(archive::ConnectionSettings::forFile(file, Password));
        if (!c->open(file, Password, OpenMode::ReadOnly))
            return nullptr;
        c->setSchema(&schema::archiveTables());
        return c;
    }

    static bool makeSource(const QString &file, const QString &municipalities, int rowsPerTable)
    {
        archive::NewArchive spec;
        spec.file = file;
        spec.archivePassword = Password;
        spec.userName = QStringLiteral("DEMO");
        spec.userPassword = QStringLiteral("CLINORA5");
        spec.municipalitiesFile = municipalities;
        QString error;
        if (!archive::createArchive(spec, &error)) {
            qWarning() << error;
            return false;
        }
        auto c = archive::createConnection(archive::ConnectionSettings::forFile(file, Password));
        if (!c->open(file, Password, OpenMode::ReadWrite))
            return false;
        c->setSchema(&schema::archiveTables());
        // Declared after c, so it is destroyed before the connection it refers to. The commit is
        // reached only when the inserts have succeeded.
        Transaction tx(*c);
        return fillEveryTable(*c, rowsPerTable) && tx.commit();
    }

private slots:
    void initTestCase()
    {
        m_source = m_dir.filePath(QStringLiteral("source.db"));
        m_smallSource = m_dir.filePath(QStringLiteral("small.db"));
        // Six rows reach every null case of sampleValue(). The small source gets two, to keep the
        // many copies of brokenAtEveryStatement() short.
        QVERIFY(makeSource(m_source, Municipalities, 6));
        QVERIFY(makeSource(m_smallSource, QString(), 2));
    }

    void cleanupTestCase() { archive::closeAll(); }

    // Every row of every table arrives as it was, the tally agrees on both sides, the source is not
    // changed, and the target gives the next key after the copied ones.
    void copiesEveryRow_data() { engines(); }
    void copiesEveryRow()
    {
        QFETCH(QString, engine);
        requireEngine(engine);
        // Taken before the source is opened and compared after it is closed, so it covers whatever
        // opening, reading and closing do to the file.
        const QByteArray before = fileDigest(m_source);
        Target target(engine, QStringLiteral("copia_completa"));
        QVERIFY(target.connection);
        ConnectionPtr source = openSource(m_source);
        QVERIFY(source);

        const app::CopyResult result = app::ArchiveCopy(*source, *target.connection).run();
        QVERIFY2(result.ok, qPrintable(result.errorText));
        QCOMPARE(result.tables.size(), schema::archiveTables().size());
        // Zero rows on both sides would match as well and prove nothing, so the source count has
        // to be positive too.
        for (const app::TableTally &t : result.tables) {
            QVERIFY2(t.matches(), qPrintable(t.table));
            QVERIFY2(t.sourceRows > 0, qPrintable(t.table));
        }
        QVERIFY(!result.reportLines().join(QLatin1Char('\n')).contains(QLatin1String("DIVERSI")));

        for (const TableDef &t : schema::archiveTables())
            QCOMPARE(tableRows(*target.connection, t), tableRows(*source, t));
        QVERIFY(target.connection->scalar(QStringLiteral("SELECT COUNT(*) FROM [tblComuni]")).toInt() > 7000);
        // The free keys between the copied ones are the source's.
        for (const QString &table : {QStringLiteral("tblAnagrafiche"), QStringLiteral("tblComuni"), QStringLiteral("tblAzienda")})
            QCOMPARE(fnNextKey(*target.connection, table), fnNextKey(*source, table));
        source->close();
        QCOMPARE(fileDigest(m_source), before);
    }

    // A target that already holds a table, or a source holding what the program does not know, is
    // refused before anything is written.
    void refusesAndWritesNothing_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("targetStatement");
        QTest::addColumn<QString>("sourceStatement");
        QTest::addColumn<bool>("refusedTarget");
        // Five cases for each engine, ten rows in all. The first three put something in the target
        // and expect refused to be true; the last two alter the source and expect a failure with
        // refused false.
        for (const char *engine : {archive::ConnectionSettings::SqlCipher, archive::ConnectionSettings::PostgreSql}) {
            const QString e = QString::fromLatin1(engine);
            QTest::addRow("%s: practice tables with rows", engine)
                << e << QStringLiteral("<archive>") << QString() << true;
            QTest::addRow("%s: an empty practice table", engine)
                << e << QStringLiteral("CREATE TABLE [tblAnagrafiche] ([IDAnagrafica] INTEGER)") << QString() << true;
            QTest::addRow("%s: another program's table", engine)
                << e << QStringLiteral("CREATE TABLE [altro] ([a] INTEGER)") << QString() << true;
            QTest::addRow("%s: a table the program does not know", engine)
                << e << QString() << QStringLiteral("CREATE TABLE [tblSconosciuta] ([a] INTEGER)") << false;
            QTest::addRow("%s: a column the program does not know", engine)
                << e << QString() << QStringLiteral("ALTER TABLE [tblAnagrafiche] ADD COLUMN [sNuova] TEXT") << false;
        }
    }
    void refusesAndWritesNothing()
    {
        QFETCH(QString, engine);
        QFETCH(QString, targetStatement);
        QFETCH(QString, sourceStatement);
        QFETCH(bool, refusedTarget);
        requireEngine(engine);

        Target target(engine, QStringLiteral("copia_rifiutata"));
        QVERIFY(target.connection);
        if (targetStatement == QLatin1String("<archive>")) {
            QVERIFY(archive::createSchema(*target.connection, schema::archiveTables()));
            QVERIFY(target.connection->execute(QStringLiteral("INSERT INTO [tblAzienda] ([IDAzienda], [sCognomeRS]) VALUES (1, 'Studio')")));
        } else if (!targetStatement.isEmpty()) {
            QVERIFY2(target.connection->execute(targetStatement), qPrintable(target.connection->lastErrorText()));
        }
        // The state before the copy: the table names and, where the program has a definition, the
        // rows. A foreign table such as [altro] has no definition to read by, so it is checked by
        // name alone.
        QMap<QString, QStringList> targetBefore;
        for (const QString &table : target.connection->tableNames()) {
            if (const TableDef *def = schema::findTable(schema::archiveTables(), table))
                targetBefore.insert(table, tableRows(*target.connection, *def));
        }
        const QStringList tablesBefore = target.connection->tableNames();

        QString sourceFile = m_smallSource;
        if (!sourceStatement.isEmpty()) {
            // QFile::copy() does not overwrite, so the file of an earlier row is removed first.
            // The change is made on a copy because other tests need m_smallSource as it was.
            sourceFile = m_dir.filePath(QStringLiteral("altered.db"));
            QFile::remove(sourceFile);
            QVERIFY(QFile::copy(m_smallSource, sourceFile));
            auto c = archive::createConnection(archive::ConnectionSettings::forFile(sourceFile, Password));
            QVERIFY(c->open(sourceFile, Password, OpenMode::ReadWrite));
            QVERIFY2(c->execute(sourceStatement), qPrintable(c->lastErrorText()));
        }
        ConnectionPtr source = openSource(sourceFile);
        QVERIFY(source);

        const app::CopyResult result = app::ArchiveCopy(*source, *target.connection).run();
        QVERIFY(!result.ok);
        QCOMPARE(result.refused, refusedTarget);
        QVERIFY(!result.errorText.isEmpty());
        if (refusedTarget)
            QVERIFY2(result.errorText.contains(target.connection->fileName()), qPrintable(result.errorText));
        QCOMPARE(target.connection->tableNames(), tablesBefore);
        for (auto it = targetBefore.cbegin(); it != targetBefore.cend(); ++it)
            QCOMPARE(tableRows(*target.connection, *schema::findTable(schema::archiveTables(), it.key())), it.value());
    }

    // The copy broken at each statement on the target: either it fails and the target database stays
    // empty, or (a look-up whose failure cannot change the outcome) it completes with every row. On the
    // server, where each try costs a round of catalogue changes, at the first, the last and three
    // statements between (the copy itself is the same code on both engines).
    void brokenAtEveryStatement_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("samples"); // 0: every statement
        QTest::newRow("sqlcipher") << QString::fromLatin1(archive::ConnectionSettings::SqlCipher) << 0;
        QTest::newRow("postgresql") << QString::fromLatin1(archive::ConnectionSettings::PostgreSql) << 5;
    }
    void brokenAtEveryStatement()
    {
        QFETCH(QString, engine);
        QFETCH(int, samples);
        requireEngine(engine);
        ConnectionPtr source = openSource(m_smallSource);
        QVERIFY(source);
        // Numbers the database names, copia_interrotta_0, copia_interrotta_1 and so on, so that a
        // new Target does not meet an earlier database on the server.
        int databases = 0;
        auto target = std::make_unique<Target>(engine, QStringLiteral("copia_interrotta_%1").arg(databases++));
        QVERIFY(target->connection);

        // A first run with the fault disarmed counts the statements of a whole copy. The count is
        // valid for the runs below because they read the same source and start from an equally
        // empty target.
        int count = 0;
        {
            FaultyConnection counting(target->connection);
            counting.disarm();
            const app::CopyResult good = app::ArchiveCopy(*source, counting).run();
            QVERIFY2(good.ok, qPrintable(good.errorText));
            count = counting.statementCount();
        }
        // The tables, indexes and triggers of a good copy, read before its target is replaced and
        // compared later with copies that complete in spite of a fault. On the server both lists
        // are empty.
        const QStringList objects = engineObjects(*target->connection);
        QVERIFY(count > 10);
        target = std::make_unique<Target>(engine, QStringLiteral("copia_interrotta_%1").arg(databases++));
        QVERIFY(target->connection);
        QList<int> steps;
        for (int n = 1; n <= count; ++n)
            steps << n;
        if (samples > 1) {
            steps.clear();
            // Spreads the samples evenly, both ends included: with 12 statements and 5 samples the
            // steps are 1, 3, 6, 9 and 12. Multiplying before dividing makes the last step exactly
            // count, and samples > 1 keeps the divisor above zero.
            for (int i = 0; i < samples; ++i)
                steps << 1 + (count - 1) * i / (samples - 1);
        }
        for (const int n : std::as_const(steps)) {
            const QString where = QStringLiteral("statement %1 of %2").arg(n).arg(count);
            FaultyConnection faulty(target->connection);
            faulty.setSchema(&schema::archiveTables());
            faulty.arm(n);
            const app::CopyResult result = app::ArchiveCopy(*source, faulty).run();
            // Without this, a run that did not reach its fault would pass as a good copy.
            QVERIFY2(faulty.fired(), qPrintable(where));
            // Asked of the connection beneath the faulty one. A transaction left open would carry
            // over into the next run, which reuses this target after a failure.
            QVERIFY(!target->connection->inTransaction());
            if (!result.ok) {
                QVERIFY2(!result.errorText.isEmpty(), qPrintable(where));
                // Having no tables is both the result wanted and the state the next run needs, so
                // after a failure the target is kept and not made again.
                QVERIFY2(target->connection->tableNames().isEmpty(), qPrintable(where));
                continue;
            }
            for (const TableDef &t : schema::archiveTables())
                QVERIFY2(tableRows(*target->connection, t) == tableRows(*source, t), qPrintable(where + QLatin1Char(' ') + t.name));
            // Equal rows would not reveal a missing index or trigger, so the catalogue is compared
            // as well.
            QCOMPARE(engineObjects(*target->connection), objects);
            // The completed copy has filled this target, and the next run needs an empty one.
            target = std::make_unique<Target>(engine, QStringLiteral("copia_interrotta_%1").arg(databases++));
            QVERIFY(target->connection);
        }
    }
};

// No window is opened here, so a QCoreApplication is enough and no display is needed.
QTEST_GUILESS_MAIN(TestArchiveCopy)
#include "tst_archivecopy.moc"
