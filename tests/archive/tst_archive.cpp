#include "ArchiveFixture.h"

#include "archive/ArchiveHelpers.h"
#include "archive/DataSource.h"
#include "archive/PasswordHash.h"
#include "archive/SchemaUpdate.h"
#include "archive/SqlCipherConnection.h"
#include "archive/testing/FaultyConnection.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

namespace {

// A file that cannot be opened gives an empty array, which differs from the digest of any file
// that was read, even an empty one.
QByteArray fileHash(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Gives the first field of each row as text, in the order of the query. A failed query becomes a
// single entry holding the error text, so the comparison in the test fails and shows the reason
// instead of an empty list.
QStringList column(Connection &c, const QString &sql, const QVariantList &params = {})
{
    ResultSet rs;
    if (!c.query(sql, rs, params))
        return {QStringLiteral("<error: %1>").arg(c.lastErrorText())};
    QStringList values;
    for (const auto &row : std::as_const(rs.rows))
        values << row.value(0).toString();
    return values;
}

// The real sqlcipher shell on `file`: the key, the program's collation, then `commands`; its output.
QString sqlcipherShell(const QString &file, const QString &password, const QString &commands, bool withCollation = true)
{
    QProcess shell;
    shell.start(QStringLiteral("sqlcipher"), {QStringLiteral("-batch"), file});
    if (!shell.waitForStarted(5000))
        return QStringLiteral("<the sqlcipher shell did not start>");
    // The key has to come before anything that reads the file, and the collation before any
    // statement that uses a text index.
    QString script = QStringLiteral("PRAGMA key = '%1';\n").arg(password);
    if (withCollation)
        script += QStringLiteral(".load %1\n").arg(QStringLiteral(CLINORA_COLLATION_MODULE));
    shell.write((script + commands + QLatin1Char('\n')).toUtf8());
    // End of input is what makes the shell finish; without it the wait below would run to its
    // limit.
    shell.closeWriteChannel();
    shell.waitForFinished(30000);
    // Errors are appended to the normal output, so a caller can look for an error text in the same
    // string. Trimming lets a plain "ok" be compared exactly.
    return QString::fromUtf8(shell.readAllStandardOutput() + shell.readAllStandardError()).trimmed();
}

// Keys go on from the highest one stored. On an empty table MAX is null, which converts to 0, so
// the first key is 1. Each surname also serves, in small letters, as the first name. A failing
// QVERIFY leaves only this helper: the test is marked failed, but its caller goes on.
void insertPeople(Connection &c, const QStringList &surnames)
{
    int key = c.scalar(QStringLiteral("SELECT MAX([IDAnagrafica]) FROM [tblAnagrafiche]")).toInt() + 1;
    for (const QString &n : surnames)
        QVERIFY(c.execute(QStringLiteral("INSERT INTO [tblAnagrafiche] ([IDAnagrafica], [sCognomeRS], [sNome]) VALUES (?, ?, ?)"),
                          {key++, n, n.toLower()}));
}

} // namespace

class TestArchive : public QObject
{
    Q_OBJECT
private slots:
    void sqlHelpers()
    {
        QCOMPARE(fnSqlText(QStringLiteral("D'Angelo")), QStringLiteral("D''Angelo"));
        QCOMPARE(fnSqlText(QStringLiteral("Rossi")), QStringLiteral("Rossi"));
        // Date literals put the month first: 3 February 2004 becomes #02/03/2004#, with zeros
        // added to keep two digits. Swapped parts would still be a valid date here, so the second
        // example catches a mix-up that 25 December cannot.
        QCOMPARE(fnSqlDate(QDate(2003, 12, 25)), QStringLiteral("#12/25/2003#"));
        QCOMPARE(fnSqlDate(QDate(2004, 2, 3)), QStringLiteral("#02/03/2004#"));
        // The Jet wildcards and the opening bracket are each wrapped in brackets, so "[" becomes
        // "[[]", and the quote is doubled. The percent sign and the underscore stay as they are,
        // because they are ordinary characters in this dialect.
        QCOMPARE(fnSqlLike(QStringLiteral("a*b?c#d[e'f%_")), QStringLiteral("a[*]b[?]c[#]d[[]e''f%_"));
    }

    // A fresh archive holds the 33 tables (the activity register among them), the shipped rows and the
    // municipalities, and its bytes show none of them: the file is encrypted with the archive password.
    void freshArchive()
    {
        ArchiveFixture fx(true);
        QVERIFY(fx.ok());
        Connection &c = fx.db();
        QStringList tables = c.tableNames();
        QCOMPARE(tables.size(), 33);
        for (const TableDef &t : schema::archiveTables()) {
            QVERIFY2(tables.contains(t.name), qPrintable(t.name));
            if (!t.keyField.isEmpty())
                QVERIFY2(c.indexExists(t.name, QStringLiteral("PrimaryKey")), qPrintable(t.name));
        }
        QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM [tblComuni] WHERE [sRegione] <> 'EE'")).toInt(), 7904); // beside the foreign states
        QCOMPARE(c.scalar(QStringLiteral("SELECT [sCodiceCatastale] FROM [tblComuni] WHERE [sComune] = 'Abano Terme'")).toString(),
                 QStringLiteral("A001"));
        QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM [tblTipiDocumento]")).toInt(), 7);
        QCOMPARE(c.scalar(QStringLiteral("SELECT [sDescrizione] FROM [tblTipiDocumento] WHERE [IDTipoDocumento] = 7")).toString(),
                 QStringLiteral("Nota di Credito"));
        QVERIFY(c.scalar(QStringLiteral("SELECT COUNT(*) FROM [tblAliquoteIVA]")).toInt() > 0);
        QCOMPARE(c.scalar(QStringLiteral("SELECT [sDescrizione] FROM [tblCategorie] WHERE [IDCategoria] = 4")).isNull(), false);

        // The login is stored as a salted hash, the user name in capitals.
        const QString stored = c.scalar(QStringLiteral("SELECT [sPassword] FROM [tblAzienda] WHERE [sUsername] = 'DEMO'")).toString();
        QVERIFY(password::isHash(stored));
        QVERIFY(password::verify(QStringLiteral("segreta"), stored));
        QVERIFY(!password::verify(QStringLiteral("ALTRA"), stored));

        archive::closeAll();
        QFile f(AppSettings.DatabaseFile);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        for (const char *needle : {"SQLite format 3", "tblAnagrafiche", "tblComuni", "sCognomeRS", "Abano Terme",
                                   "Contanti", "PrimaryKey", "DEMO", "pbkdf2"})
            QVERIFY2(!bytes.contains(needle), needle);
    }

    void passwordHash()
    {
        // RFC 7914 test vector for PBKDF2-HMAC-SHA256.
        QCOMPARE(password::pbkdf2Sha256("passwd", "salt", 1, 64).toHex(),
                 QByteArray("55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
                            "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783"));
        // Two hashes of one password must differ, so a stored hash can be checked through verify()
        // but not by comparing texts.
        const QString a = password::hash(QStringLiteral("X"), 10);
        QVERIFY(a != password::hash(QStringLiteral("X"), 10)); // salted
        // A stored text that is not a hash must not match, even when it equals the password. The
        // next line gives a malformed hash with a count that is not a number and empty last parts;
        // an empty digest must not count as a match.
        QVERIFY(!password::verify(QStringLiteral("X"), QStringLiteral("X")));
        QVERIFY(!password::verify(QStringLiteral("X"), QStringLiteral("pbkdf2-sha256$x$$")));
    }

    // Bad archives give a message naming the file and are left exactly as they were.
    void badArchives_data()
    {
        // The word picks the branch in badArchives(); "empty" is the one that falls through to the
        // last else.
        QTest::addColumn<QString>("kind");
        QTest::newRow("wrong password") << "password";
        QTest::newRow("not an archive") << "text";
        QTest::newRow("truncated") << "truncated";
        QTest::newRow("corrupt") << "corrupt";
        QTest::newRow("empty file") << "empty";
    }
    void badArchives()
    {
        QFETCH(QString, kind);
        // Each row starts from a sound archive, which is then damaged in place, so the damage is
        // the one thing that can make the opening fail.
        ArchiveFixture fx;
        QVERIFY(fx.ok());
        archive::closeAll();
        const QString file = AppSettings.DatabaseFile;
        QString password = AppSettings.archivePassword();
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QByteArray bytes = f.readAll();
        if (kind == QLatin1String("password")) {
            // The bytes are written back unchanged in this case; only the password given to the
            // opening differs.
            password = QStringLiteral("WRONG");
        } else if (kind == QLatin1String("text")) {
            bytes = "Questo non è un archivio.\n";
        } else if (kind == QLatin1String("truncated")) {
            bytes = bytes.left(700);
        } else if (kind == QLatin1String("corrupt")) {
            // The first 16 bytes, where SQLCipher keeps its salt, are untouched, so the right key
            // is still derived and the damage has to be found in the pages. A step of 97 is
            // smaller than any SQLite page, so every page is hit.
            for (int i = 100; i < bytes.size(); i += 97)
                bytes[i] = char(bytes[i] ^ 0x5A);
        } else {
            bytes.clear();
        }
        // After readAll() the position is at the old end. Without the seek, the write would start
        // there and leave a run of zeros before the new bytes.
        f.resize(0);
        f.seek(0);
        f.write(bytes);
        f.close();
        // Taken after the damage, so the comparison at the end shows what the opening and the
        // schema step did to the file.
        const QByteArray before = fileHash(file);

        archive::configureFiles(file, AppSettings.PrintDatabaseFile, password);
        const archive::OpenResult r = archive::openArchive();
        QVERIFY(!r.connection);
        // One error serves all five kinds, since a wrong key and damaged pages look alike in an
        // encrypted file. The empty file matters most: SQLite would take it as a new database, and
        // the schema step could then fill it.
        QCOMPARE(r.error, ArchiveError::NotAnArchive);
        QVERIFY2(r.errorText.contains(file), qPrintable(r.errorText));
        // The message must not give the password away. Any text contains the empty string, hence
        // the exception for an empty password.
        QVERIFY(!r.errorText.contains(password) || password.isEmpty());
        // The start-up's schema step makes nothing of it either.
        fnUpdateSchema();
        // Nothing may still hold the file, or have writes waiting for it, when it is hashed again.
        archive::closeAll();
        QCOMPARE(fileHash(file), before);
    }

    void missingArchive()
    {
        QTemporaryDir dir;
        // SQLite can create a file that is not there; the check two lines down makes sure that
        // opening an archive does not.
        const archive::OpenResult r = archive::open(dir.filePath(QStringLiteral("none.mdb")), QStringLiteral("QX4172"));
        QCOMPARE(r.error, ArchiveError::FileMissing);
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("none.mdb"))));

        // The preferences are read from the empty folder, so the configured archive does not exist
        // either. Cleaning has to report that, and neither cleaning nor the schema update may
        // create it.
        fnLoadPreferences(dir.path());
        ArchiveFixture::configureArchive();
        QCOMPARE(fnCleanArchive(), CleanResult::ArchiveMissing);
        fnUpdateSchema(); // makes nothing
        QVERIFY(!QFile::exists(AppSettings.DatabaseFile));
    }

    // Jet's LIKE: * ? # and [ranges], letter case ignored (accented letters too); a typed text
    // written with fnSqlLike matches literally.
    void likeAndTextCompare_data()
    {
        // The patterns are written for the list of names in likeAndTextCompare(); adding a name
        // there can change the expected list of several rows.
        QTest::addColumn<QString>("where");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("prefix") << "[sCognomeRS] LIKE 'ro*'" << QStringList{"Rossi", "rosso"};
        QTest::newRow("range H-K") << "[sCognomeRS] LIKE '[H-K]*'" << QStringList{"Iannone", "Kofler"};
        QTest::newRow("range 0-9") << "[sCognomeRS] LIKE '[0-9]*'" << QStringList{"3M Italia", "50% sconto", "50 sconto"};
        // Élite is left out and Ùrsula is found, so an accented letter takes the place of its base
        // letter in a range: É lies within A-R, Ù after R. Digits and the bracket lie outside the
        // range too.
        QTest::newRow("negated range") << "[sCognomeRS] LIKE '[!A-R]*'" << QStringList{"Zanetti", "3M Italia", "Ùrsula", "50% sconto", "50 sconto", "[x]"};
        QTest::newRow("one char") << "[sCognomeRS] LIKE 'Ross?'" << QStringList{"Rossi", "rosso"};
        QTest::newRow("digit") << "[sCognomeRS] LIKE '#M*'" << QStringList{"3M Italia"};
        QTest::newRow("accent case") << "[sCognomeRS] LIKE 'élite'" << QStringList{"Élite"};
        // Matching ignores letter case but not accents, unlike the placing of letters in a range.
        QTest::newRow("accent still matters") << "[sCognomeRS] LIKE 'elite'" << QStringList{};
        QTest::newRow("equal without case") << "[sCognomeRS] = 'ÙRSULA'" << QStringList{"Ùrsula"};
        QTest::newRow("quote typed") << QString("[sCognomeRS] LIKE '" + fnSqlLike("D'A") + "*'") << QStringList{"D'Angelo"};
        // The typed text becomes "A[*]", and the star added after it is the only wildcard. A*B is
        // found and ABC is not, as it would be if the typed star were live.
        QTest::newRow("star typed") << QString("[sCognomeRS] LIKE '" + fnSqlLike("A*") + "*'") << QStringList{"A*B"};
        QTest::newRow("percent typed") << QString("[sCognomeRS] LIKE '" + fnSqlLike("50%") + "*'") << QStringList{"50% sconto"};
        // Were the underscore passed on as an SQL wildcard, axb would be found as well.
        QTest::newRow("underscore typed") << QString("[sCognomeRS] LIKE '" + fnSqlLike("a_") + "*'") << QStringList{"a_b"};
        QTest::newRow("bracket typed") << QString("[sCognomeRS] LIKE '" + fnSqlLike("[x") + "*'") << QStringList{"[x]"};
        // The same text as in the "one char" row, here typed by a user: the question mark is
        // literal, and no name contains one.
        QTest::newRow("question typed") << QString("[sCognomeRS] LIKE '" + fnSqlLike("Ross?") + "'") << QStringList{};
    }
    void likeAndTextCompare()
    {
        QFETCH(QString, where);
        QFETCH(QStringList, expected);
        ArchiveFixture fx;
        QVERIFY(fx.ok());
        Connection &c = fx.db();
        const QStringList names = {"Rossi", "rosso", "Iannone", "Kofler", "Zanetti", "3M Italia", "Bianchi",
                                   "Élite", "Ùrsula", "D'Angelo", "A*B", "ABC", "50% sconto", "50 sconto", "a_b", "axb", "[x]"};
        int key = 1;
        for (const QString &n : names)
            QVERIFY(c.execute(QStringLiteral("INSERT INTO [tblAnagrafiche] ([IDAnagrafica], [sCognomeRS]) VALUES (?, ?)"), {key++, n}));
        QStringList got = column(c, QStringLiteral("SELECT [sCognomeRS] FROM [tblAnagrafiche] WHERE ") + where);
        // The query has no ORDER BY, so both lists are sorted before they are compared; the order
        // itself is tested in textOrder().
        std::sort(got.begin(), got.end());
        std::sort(expected.begin(), expected.end());
        QCOMPARE(got, expected);
    }

    // Names order as a person expects: letter case and accents do not push a name to the end.
    void textOrder()
    {
        ArchiveFixture fx;
        QVERIFY(fx.ok());
        Connection &c = fx.db();
        int key = 1;
        for (const char *n : {"zeta", "Èrcole", "Esposito", "alberti", "Bruno", "Ávila"})
            QVERIFY(c.execute(QStringLiteral("INSERT INTO [tblAnagrafiche] ([IDAnagrafica], [sCognomeRS]) VALUES (?, ?)"),
                              {key++, QString::fromUtf8(n)}));
        // Each accented name stands where its base letter puts it: Ávila after alberti because l
        // comes before v, Èrcole before Esposito because r comes before s. Plain byte order would
        // put the capitals first and both accented names last.
        QCOMPARE(column(c, QStringLiteral("SELECT [sCognomeRS] FROM [tblAnagrafiche] ORDER BY [sCognomeRS]")),
                 (QStringList{"alberti", "Ávila", "Bruno", "Èrcole", "Esposito", "zeta"}));
    }

    void yearDatesAndFlags()
    {
        ArchiveFixture fx;
        QVERIFY(fx.ok());
        Connection &c = fx.db();
        // The dates lie on both sides of each end of 2024, so a bound that is off by one day
        // changes the results below.
        const QList<QVariantList> rows = {{1, QDate(2023, 12, 31), 10.0}, {2, QDate(2024, 1, 1), 20.0},
                                          {3, QDate(2024, 12, 31), 30.5}, {4, QDate(2025, 1, 1), 40.0}};
        for (const auto &r : rows)
            QVERIFY(c.execute(QStringLiteral("INSERT INTO [tblMovimentiCassa] ([IDMovimentoCassa], [dtData], [dDare]) VALUES (?, ?, ?)"), r));
        // Rows 2 and 3 lie in the year: 20.0 + 30.5 = 50.5.
        QCOMPARE(c.scalar(QStringLiteral("SELECT SUM([dDare]) FROM [tblMovimentiCassa] WHERE YEAR([dtData]) = 2024")).toDouble(), 50.5);
        // Adding 0 takes the condition out of the plain YEAR() = n form, yet the same two rows
        // must be found.
        QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM [tblMovimentiCassa] WHERE YEAR([dtData]) + 0 = 2024")).toInt(), 2);
        QCOMPARE(c.scalar(QStringLiteral("SELECT [IDMovimentoCassa] FROM [tblMovimentiCassa] WHERE [dtData] = ") + fnSqlDate(QDate(2024, 12, 31))).toInt(), 3);
        // Both ends belong to the range, so 1 January and 31 December are counted.
        QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM [tblMovimentiCassa] WHERE [dtData] >= #01/01/2024# AND [dtData] <= #12/31/2024#")).toInt(), 2);
        QCOMPARE(c.scalar(QStringLiteral("SELECT [dtData] FROM [tblMovimentiCassa] WHERE [IDMovimentoCassa] = 2")).toDate(), QDate(2024, 1, 1));

        QVERIFY(c.execute(QStringLiteral("INSERT INTO [tblPrestazioni] ([IDPrestazione], [IDCartellaClinica], [bFatturato]) VALUES (1, 7, ?)"), {true}));
        // The flag is left out on purpose. It has to read as false and not as null: NOT null is
        // null, and the row would drop out of the first query below.
        QVERIFY(c.execute(QStringLiteral("INSERT INTO [tblPrestazioni] ([IDPrestazione], [IDCartellaClinica]) VALUES (2, 7)")));
        QCOMPARE(column(c, QStringLiteral("SELECT [IDPrestazione] FROM [tblPrestazioni] WHERE [IDCartellaClinica] = 7 AND NOT [bFatturato]")), QStringList{"2"});
        QCOMPARE(column(c, QStringLiteral("SELECT [IDPrestazione] FROM [tblPrestazioni] WHERE [IDCartellaClinica] = 7 AND [bFatturato]")), QStringList{"1"});
        QCOMPARE(column(c, QStringLiteral("SELECT [IDPrestazione] FROM [tblPrestazioni] WHERE [bFatturato] = True")), QStringList{"1"});
        // SQLite has no boolean type of its own, so the connection has to give the value its type
        // back from the schema.
        QCOMPARE(c.scalar(QStringLiteral("SELECT [bFatturato] FROM [tblPrestazioni] WHERE [IDPrestazione] = 2")).typeId(), int(QMetaType::Bool));
    }

    // Values reach statements only as values: a quote or a second statement changes nothing.
    void statementsStayWhole()
    {
        ArchiveFixture fx;
        QVERIFY(fx.ok());
        Connection &c = fx.db();
        // A text with two statements is refused as a whole. The first one is not run either, which
        // the count on tblTitoli shows.
        QVERIFY(!c.execute(QStringLiteral("DELETE FROM [tblTitoli]; DELETE FROM [tblAzienda]")));
        QVERIFY(c.scalar(QStringLiteral("SELECT COUNT(*) FROM [tblTitoli]")).toInt() > 0);
        // Bound as a parameter, or with its quotes doubled on the next line, the text is merely an
        // unknown user name and finds no row. Pasted in as it is, it would make the condition true
        // for each row.
        QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM [tblAzienda] WHERE [sUsername] = ?"), {QStringLiteral("' OR '1'='1")}).toInt(), 0);
        QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM [tblAzienda] WHERE [sUsername] = '") + fnSqlText(QStringLiteral("' OR '1'='1")) + "'").toInt(), 0);
        // Text compares without letter case here too, so the name stored in capitals is found.
        QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM [tblAzienda] WHERE [sUsername] = 'demo'")).toInt(), 1);
    }

    // fnNextKey() gives the lowest free key from 1 up, not the highest plus one. The steps below
    // open and close gaps: keys 1 to 5 give 6, without 2 the answer is 2, and without 1 as well it
    // is 1.
    void nextKey()
    {
        ArchiveFixture fx;
        QVERIFY(fx.ok());
        Connection &c = fx.db();
        const QString t = QStringLiteral("tblDiario");
        QCOMPARE(fnNextKey(c, t), 1);
        for (int k = 1; k <= 5; ++k)
            QVERIFY(c.execute(QStringLiteral("INSERT INTO [tblDiario] ([IDDiario]) VALUES (?)"), {k}));
        QCOMPARE(fnNextKey(c, t), 6);
        QVERIFY(c.execute(QStringLiteral("DELETE FROM [tblDiario] WHERE [IDDiario] = 2")));
        QCOMPARE(fnNextKey(c, t), 2);
        QVERIFY(c.execute(QStringLiteral("DELETE FROM [tblDiario] WHERE [IDDiario] = 1")));
        QCOMPARE(fnNextKey(c, t), 1);
        QVERIFY(c.execute(QStringLiteral("INSERT INTO [tblDiario] ([IDDiario]) VALUES (1)")));
        QVERIFY(c.execute(QStringLiteral("INSERT INTO [tblDiario] ([IDDiario]) VALUES (2)")));
        QVERIFY(c.execute(QStringLiteral("DELETE FROM [tblDiario] WHERE [IDDiario] = 5")));
        // Keys 1 to 4 are stored now, so the answer is the one just after them.
        QCOMPARE(fnNextKey(c, t), 5);
        // Keys below 1 never count.
        QVERIFY(c.execute(QStringLiteral("INSERT INTO [tblDiario] ([IDDiario]) VALUES (0)")));
        QVERIFY(c.execute(QStringLiteral("INSERT INTO [tblDiario] ([IDDiario]) VALUES (-3)")));
        QCOMPARE(fnNextKey(c, t), 5);
        // Closing the gap at 5 moves the answer to 6, although 0 and -3 are stored too; counting
        // rows would give a wrong key here.
        QVERIFY(c.execute(QStringLiteral("INSERT INTO [tblDiario] ([IDDiario]) VALUES (5)")));
        QCOMPARE(fnNextKey(c, t), 6);
        // Large gap-free and gapped runs.
        QVERIFY(c.execute(QStringLiteral("DELETE FROM [tblDiario]")));
        Transaction tx(c);
        // One gap near the end of a long run: the answer must be 2999 although 3000 is stored. A
        // single transaction keeps the inserts from being committed one by one.
        for (int k = 1; k <= 3000; ++k)
            if (k != 2999)
                c.execute(QStringLiteral("INSERT INTO [tblDiario] ([IDDiario]) VALUES (?)"), {k});
        // Asked inside the transaction, so the rows not yet committed have to count.
        QCOMPARE(fnNextKey(c, t), 2999);
        QVERIFY(tx.commit());
        // An unknown table gives 0, which is never a valid key; callers take anything below 1 as a
        // failure.
        QCOMPARE(fnNextKey(c, QStringLiteral("tblNonEsiste")), 0);
    }

    // A save that writes several tables and fails half-way leaves the archive as it was.
    void transactionRollsBack()
    {
        ArchiveFixture fx;
        QVERIFY(fx.ok());
        Connection &c = fx.db();
        QVERIFY(c.execute(QStringLiteral("INSERT INTO [tblDocumentiFiscali] ([IDDocumentoFiscale], [lNumero]) VALUES (1, 1)")));
        {
            // The block ends the guard's life. Nothing calls a rollback here; leaving the scope
            // without commit() has to undo the work.
            Transaction tx(c);
            QVERIFY(tx.isActive());
            QVERIFY(c.execute(QStringLiteral("INSERT INTO [tblRighe] ([IDRiga], [IDDocumentoFiscale]) VALUES (1, 1)")));
            QVERIFY(c.execute(QStringLiteral("UPDATE [tblDocumentiFiscali] SET [lNumero] = 99 WHERE [IDDocumentoFiscale] = 1")));
            QVERIFY(c.execute(QStringLiteral("INSERT INTO [tblMovimentiCassa] ([IDMovimentoCassa]) VALUES (1)")));
            // The same key again: the write fails and the guard goes out of scope uncommitted.
            QVERIFY(!c.execute(QStringLiteral("INSERT INTO [tblMovimentiCassa] ([IDMovimentoCassa]) VALUES (1)")));
        }
        // Besides the rows, the connection must be out of the transaction, or the next save on it
        // would run inside the abandoned one.
        QVERIFY(!c.inTransaction());
        // Two inserts and one update were done before the failure, and each has to be undone,
        // including the movement whose insert succeeded the first time.
        QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM [tblRighe]")).toInt(), 0);
        QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM [tblMovimentiCassa]")).toInt(), 0);
        QCOMPARE(c.scalar(QStringLiteral("SELECT [lNumero] FROM [tblDocumentiFiscali]")).toInt(), 1);

        // Committed work stays, also seen from another connection.
        {
            Transaction tx(c);
            QVERIFY(c.execute(QStringLiteral("INSERT INTO [tblRighe] ([IDRiga], [IDDocumentoFiscale]) VALUES (1, 1)")));
            QVERIFY(tx.commit());
        }
        // Opened directly and not through archive::open(), which would hand back the shared
        // connection. A separate one sees only what has been committed.
        SqlCipherConnection other;
        QVERIFY(other.open(AppSettings.DatabaseFile, AppSettings.archivePassword(), OpenMode::ReadOnly));
        QCOMPARE(other.scalar(QStringLiteral("SELECT COUNT(*) FROM [tblRighe]")).toInt(), 1);
        // The mode has to hold at the engine: a write through this connection fails with an error
        // of its own kind.
        QVERIFY(!other.execute(QStringLiteral("DELETE FROM [tblRighe]")));
        QCOMPARE(other.lastError(), ArchiveError::ReadOnly);
    }

    void schemaUpdateAndCleaning()
    {
        ArchiveFixture fx;
        QVERIFY(fx.ok());
        Connection &c = fx.db();
        QVERIFY(c.execute(QStringLiteral("INSERT INTO [tblDiario] ([IDDiario], [sDescrizione]) VALUES (1, 'Controllo')")));
        // A missing table stands for an older archive. The update must bring it back with its
        // index and leave the diary row alone.
        QVERIFY(c.execute(QStringLiteral("DROP TABLE [tblLastre]")));
        fnUpdateSchema();
        QCOMPARE(c.scalar(QStringLiteral("SELECT [sDescrizione] FROM [tblDiario]")).toString(), QStringLiteral("Controllo"));
        QVERIFY(c.tableExists(QStringLiteral("tblLastre")));
        QVERIFY(c.indexExists(QStringLiteral("tblLastre"), QStringLiteral("PrimaryKey")));

        QVERIFY(c.execute(QStringLiteral("INSERT INTO [tblAnagrafiche] ([IDAnagrafica], [sCognomeRS]) VALUES (1, 'Rossi')")));
        // This person has a key and no name, and the price list item below has nothing but its
        // key. Cleaning removes such blank rows and keeps the named one.
        QVERIFY(c.execute(QStringLiteral("INSERT INTO [tblAnagrafiche] ([IDAnagrafica]) VALUES (2)")));
        QVERIFY(c.execute(QStringLiteral("INSERT INTO [tblVociDiListino] ([IDVoceDiListino]) VALUES (1)")));
        QCOMPARE(fnCleanArchive(), CleanResult::Cleaned);
        QCOMPARE(column(c, QStringLiteral("SELECT [IDAnagrafica] FROM [tblAnagrafiche]")), QStringList{"1"});
        QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM [tblVociDiListino]")).toInt(), 0);
    }

    // The process runs SQLCipher and no other SQLite library: a second unversioned sqlite3 beside it
    // would take the calls and write the archive in the clear.
    void onlySqlCipherLoaded()
    {
        ArchiveFixture fx;
        QVERIFY(fx.ok());
        QVERIFY(!fx.db().scalar(QStringLiteral("PRAGMA cipher_version")).toString().isEmpty());
        // The process's memory map lists the files of its loaded libraries, whichever part of the
        // program brought them in.
        QFile maps(QStringLiteral("/proc/self/maps"));
        QVERIFY(maps.open(QIODevice::ReadOnly));
        const QByteArray m = maps.readAll();
        QVERIFY(m.contains("libsqlcipher"));
        QVERIFY(!m.contains("libsqlite3"));
        QVERIFY(!m.contains("libqsqlite"));

        // The program's own process: started to make an archive, it waits for the password on standard
        // input, and meanwhile its memory map is read.
        const QString program = QStringLiteral(CLINORA_PROGRAM_DIR "/Odonix5");
        if (!QFile::exists(program))
            QSKIP("the program is not built in this configuration");
        QTemporaryDir dir;
        QProcess odonix;
        odonix.start(program, {QStringLiteral("--create-archive"), dir.filePath(QStringLiteral("a.mdb")),
                               QStringLiteral("--user"), QStringLiteral("X"), QStringLiteral("--municipalities"),
                               QStringLiteral(CLINORA_SOURCE_DIR "/assets/ProgramFolder/Data/comuni.json")});
        QVERIFY(odonix.waitForStarted(10000));
        QByteArray programMaps;
        QFile pm(QStringLiteral("/proc/%1/maps").arg(odonix.processId()));
        // The libraries are mapped shortly after the process starts, so the map is read again
        // until SQLCipher shows, at most 100 times 50 ms, about 5 seconds. Each pass opens the
        // file anew to get the current map.
        for (int i = 0; i < 100 && !programMaps.contains("libsqlcipher"); ++i) {
            QTest::qWait(50);
            if (pm.open(QIODevice::ReadOnly)) {
                programMaps = pm.readAll();
                pm.close();
            }
        }
        // The password ends the wait. It is sent only after the map has been read, because the
        // process may finish soon afterwards and its map goes with it.
        odonix.write("PROVA\n");
        odonix.closeWriteChannel();
        QVERIFY(odonix.waitForFinished(30000));
        QCOMPARE(odonix.exitCode(), 0);
        QVERIFY(programMaps.contains("libsqlcipher"));
        QVERIFY(!programMaps.contains("libsqlite3"));
        QVERIFY(!programMaps.contains("libqsqlite"));
        // Qt's own SQL module must be absent as well, since its SQLite driver could bring in the
        // second library.
        QVERIFY(!programMaps.contains("Qt6Sql"));
    }

    // Hashes stored by the earlier implementation of the login check still verify.
    void storedHashesStillVerify()
    {
        // A fixed text and not a fresh hash: it shows that the stored format can still be read. A
        // change that altered both hash() and verify() would pass the other tests and lock out
        // existing users.
        const QString stored = QStringLiteral("pbkdf2-sha256$60000$ABEiM0RVZneImaq7zN3u/w==$exlnPnNn7pO/iMo1a3ug6IHCgTU5coNHoa8qSdJpx5A=");
        QVERIFY(password::verify(QStringLiteral("segreta"), stored));
        QVERIFY(!password::verify(QStringLiteral("segreto"), stored));
        // Letter case does not count in a password: the hash of the capitals accepts the mixed
        // spelling.
        QVERIFY(password::verify(QStringLiteral("Nuova"), password::hash(QStringLiteral("NUOVA"))));
    }

    // Every user of one archive file shares one connection: one key derivation per run.
    void oneConnectionPerArchive()
    {
        ArchiveFixture fx;
        QVERIFY(fx.ok());
        const ConnectionPtr rw = archive::openArchive().connection;
        QVERIFY(rw);
        // Asking for read-only access hands back the connection that is already open for writing,
        // so the mode asked for is no promise that writes will be refused.
        QCOMPARE(archive::openArchive(OpenMode::ReadOnly).connection, rw);
        QCOMPARE(archive::open(AppSettings.DatabaseFile, AppSettings.archivePassword(), OpenMode::ReadOnly).connection, rw);
        // The print archive is a file of its own and gets its own connection, shared in the same
        // way.
        QVERIFY(archive::openPrintArchive().connection != rw);
        QCOMPARE(archive::openPrintArchive().connection, archive::openPrintArchive().connection);

        // The engine comes from the settings: one this build lacks opens nothing, and says so.
        archive::ConnectionSettings server;
        server.engine = QStringLiteral("mysql");
        server.host = QStringLiteral("127.0.0.1");
        server.database = QStringLiteral("studio");
        // The print settings are passed back unchanged, so only the main archive is switched.
        const archive::ConnectionSettings print = archive::printSettings();
        archive::configure(server, print);
        // This test still holds its pointer, so the object lives on, but closed. Code that keeps a
        // connection across a change of settings must expect that.
        QVERIFY(!rw->isOpen()); // configuring another archive closes the one that was open
        const archive::OpenResult r = archive::openArchive();
        QVERIFY(!r.connection);
        QVERIFY(r.errorText.contains(QLatin1String("mysql")));
    }

    // The sqlcipher shell, with the program's collation loaded, finds an archive the program wrote
    // sound; its built-in NOCASE is not replaced, so without the collation it refuses the indexes
    // instead of reading them in another order.
    void shellChecksTheArchive()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("sqlcipher")).isEmpty())
            QSKIP("the sqlcipher shell is not installed");
        ArchiveFixture fx(true);
        QVERIFY(fx.ok());
        // Pairs that differ only in accent or case, and letters outside plain ASCII, are where two
        // comparisons would most likely disagree about the order.
        insertPeople(fx.db(), {"Èrcole", "Ercole", "ercole", "Ávila", "Zeta", "Ørsted", "Örsted", "ß", "Ss"});
        // Every seventh municipality gets an accented letter at its end, so entries of an index
        // already built have to move to new places.
        QVERIFY(fx.db().execute(QStringLiteral("UPDATE [tblComuni] SET [sComune] = [sComune] & 'à' WHERE [IDComune] % 7 = 0")));
        // The shell is another process and must find the file complete and free of locks.
        archive::closeAll();
        const QString file = AppSettings.DatabaseFile;
        // The integrity check compares the order of each index using the loaded collation. If the
        // module ordered texts differently from the program, it would report rows out of order
        // instead of "ok".
        QCOMPARE(sqlcipherShell(file, AppSettings.archivePassword(), QStringLiteral("PRAGMA integrity_check;")), QStringLiteral("ok"));
        // The shell speaks plain SQLite, so its LIKE uses percent signs. The program's collation
        // name does not match, because the pattern needs NOCASE right after COLLATE.
        QCOMPARE(sqlcipherShell(file, AppSettings.archivePassword(), QStringLiteral("SELECT count(*) FROM sqlite_master WHERE sql LIKE '%COLLATE NOCASE%';")),
                 QStringLiteral("0"));
        QVERIFY(sqlcipherShell(file, AppSettings.archivePassword(), QStringLiteral("PRAGMA integrity_check;"), false)
                    .contains(QLatin1String("no such collation sequence: CLINORA_NOCASE")));
    }

    // An archive written when the program's comparison was installed as NOCASE is migrated by the
    // schema update: its text columns and indexes name the program's collation, every row is kept.
    void olderCollationMigrated()
    {
        ArchiveFixture fx;
        QVERIFY(fx.ok());
        Connection &c = fx.db();
        QVERIFY(c.execute(QStringLiteral("DROP TABLE [tblTitoli]")));
        // The first column carries the clause twice, so the migration has to cope with a repeated
        // clause and not just replace one.
        QVERIFY(c.execute(QStringLiteral("CREATE TABLE [tblTitoli] ([IDTitolo] INTEGER NOT NULL PRIMARY KEY, "
                                         "[sDescrizione] TEXT COLLATE NOCASE COLLATE NOCASE, [sNote] TEXT COLLATE NOCASE)")));
        QVERIFY(c.execute(QStringLiteral("CREATE UNIQUE INDEX [tblTitoli_PrimaryKey] ON [tblTitoli] ([IDTitolo])")));
        // The index names the collation itself, apart from the column, and needs its own change.
        QVERIFY(c.execute(QStringLiteral("CREATE INDEX [idxTitoli_sDescrizione] ON [tblTitoli] ([sDescrizione] COLLATE NOCASE)")));
        // SQLite drops a table's triggers along with the table, so a migration that rebuilds the
        // table has to create them again. This one leaves a visible mark in [sNote].
        QVERIFY(c.execute(QStringLiteral("CREATE TRIGGER [trgTitoli_nota] AFTER INSERT ON [tblTitoli] BEGIN "
                                         "UPDATE [tblTitoli] SET [sNote] = 'nuovo' WHERE [IDTitolo] = NEW.[IDTitolo]; END")));
        // The key is the number of rows so far plus one, which gives 1 to 4.
        for (const char *t : {"Dott.", "Èmerito", "avv.", "Ing."})
            QVERIFY(c.execute(QStringLiteral("INSERT INTO [tblTitoli] ([IDTitolo], [sDescrizione]) VALUES (?, ?)"),
                              {c.scalar(QStringLiteral("SELECT COUNT(*) FROM [tblTitoli]")).toInt() + 1, QString::fromUtf8(t)}));
        fnUpdateSchema();
        // Sent through the program's connection, so the wildcard here is the star and not the
        // percent sign.
        QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE sql LIKE '*COLLATE NOCASE*'")).toInt(), 0);
        QVERIFY(c.scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'tblTitoli'")).toString().contains("CLINORA_NOCASE"));
        QVERIFY(c.indexExists(QStringLiteral("tblTitoli"), QStringLiteral("idxTitoli_sDescrizione")));
        QCOMPARE(column(c, QStringLiteral("SELECT [sDescrizione] FROM [tblTitoli] ORDER BY [sDescrizione]")),
                 (QStringList{"avv.", "Dott.", "Èmerito", "Ing."}));
        // Rows copied into a table with a new collation also need their index built in the new
        // order; both checks would show an index left in the old one.
        QCOMPARE(c.quickCheck(), QStringLiteral("ok"));
        QCOMPARE(c.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
        // The table's triggers came along.
        QVERIFY(c.execute(QStringLiteral("INSERT INTO [tblTitoli] ([IDTitolo], [sDescrizione]) VALUES (9, 'Prof.')")));
        // The trigger fires for a row added after the migration, so it exists and names the
        // rebuilt table.
        QCOMPARE(c.scalar(QStringLiteral("SELECT [sNote] FROM [tblTitoli] WHERE [IDTitolo] = 9")).toString(), QStringLiteral("nuovo"));
    }

    // The migration is one step: when the engine runs out of room half-way (copying the municipalities,
    // the titles' table coming first), the archive is left exactly as it was; with room it completes.
    void collationMigrationAllOrNothing()
    {
        ArchiveFixture fx(true);
        QVERIFY(fx.ok());
        Connection &c = fx.db();
        // Puts two tables back to the older form: the stored definition is taken with the old
        // collation name, the rows are copied across, and the indexes are made anew.
        for (const char *table : {"tblTitoli", "tblComuni"}) {
            const QString t = QString::fromLatin1(table);
            // Read before the rename, which would rewrite the table name inside the stored text.
            QString ddl = c.scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = ?"), {t}).toString();
            ddl.replace(QStringLiteral("CLINORA_NOCASE"), QStringLiteral("NOCASE"));
            QVERIFY(c.execute(QStringLiteral("ALTER TABLE [%1] RENAME TO [old]").arg(t)));
            QVERIFY(c.execute(ddl));
            QVERIFY(c.execute(QStringLiteral("INSERT INTO [%1] SELECT * FROM [old]").arg(t)));
            QVERIFY(c.execute(QStringLiteral("DROP TABLE [old]")));
            const TableDef *def = schema::findTable(schema::archiveTables(), t);
            // Index names are unique in the whole file, and the old table keeps its own until it
            // is dropped, so the new ones can be created only after the drop.
            QVERIFY(c.execute(c.dialect().createIndex(*def, c.dialect().primaryKeyIndex(*def))));
            for (const IndexDef &i : def->indexes)
                QVERIFY(c.execute(c.dialect().createIndex(*def, i)));
        }
        // A picture of the archive for comparison: each object with its definition, then the count
        // and key sum of the municipalities, then the count of the titles. The key sum notices
        // rows that were swapped while their number stayed the same.
        const auto state = [&] {
            return column(c, QStringLiteral("SELECT type || ' ' || name || ' ' || IFNULL(sql, '') FROM sqlite_master ORDER BY name"))
                   + column(c, QStringLiteral("SELECT COUNT(*) || ' ' || SUM([IDComune]) FROM [tblComuni]"))
                   + column(c, QStringLiteral("SELECT COUNT(*) FROM [tblTitoli]"));
        };
        const QStringList before = state();
        // Makes sure the preparation really produced the older form; without it the migration
        // would have nothing to do.
        QVERIFY(before.join(QLatin1Char('\n')).contains(QLatin1String("COLLATE NOCASE")));

        QVERIFY(c.execute(QStringLiteral("VACUUM"))); // no free pages left over from the rebuild above
        const int pages = c.scalar(QStringLiteral("PRAGMA page_count")).toInt();
        // Allows 40 more pages than the file has now. That is enough to begin the work but not to
        // copy the municipalities, so the engine reports a full database in the middle of the
        // migration.
        QVERIFY(c.execute(QStringLiteral("PRAGMA max_page_count = %1").arg(pages + 40)));
        QVERIFY(!c.migrateStorage());
        // A failed migration must also close its transaction, or the state read next would be that
        // of work still pending.
        QVERIFY(!c.inTransaction());
        QCOMPARE(state(), before);

        // Lifts the limit again, so the same call on the same connection can finish.
        QVERIFY(c.execute(QStringLiteral("PRAGMA max_page_count = 1073741823")));
        QVERIFY(c.migrateStorage());
        QVERIFY(!state().join(QLatin1Char('\n')).contains(QLatin1String("COLLATE NOCASE")));
        // The definitions differ by now, as they should, so only the last two entries, the row
        // figures, are compared.
        QCOMPARE(state().mid(state().size() - 2), before.mid(before.size() - 2)); // every row kept
        QCOMPARE(c.quickCheck(), QStringLiteral("ok"));
    }

    // YEAR() = n becomes a range only where it means the same; & reads null as empty text.
    void yearAndConcatenationKeepTheirMeaning()
    {
        ArchiveFixture fx;
        QVERIFY(fx.ok());
        Connection &c = fx.db();
        // The year 9999 is the last one with four digits. A range that ends before 1 January of
        // the following year would need a date in the year 10000.
        const QList<QVariantList> rows = {{1, QDate(2023, 12, 31)}, {2, QDate(2024, 6, 1)}, {3, QDate(2025, 1, 1)}, {4, QDate(9999, 12, 31)}};
        for (const auto &r : rows)
            QVERIFY(c.execute(QStringLiteral("INSERT INTO [tblMovimentiCassa] ([IDMovimentoCassa], [dtData]) VALUES (?, ?)"), r));
        const auto ids = [&](const QString &where) {
            return column(c, QStringLiteral("SELECT [IDMovimentoCassa] FROM [tblMovimentiCassa] WHERE ") + where +
                                 QStringLiteral(" ORDER BY [IDMovimentoCassa]"));
        };
        QCOMPARE(ids("YEAR([dtData]) = 2024"), QStringList{"2"});
        // The number is followed by more arithmetic. A range built from 2024 alone would find row
        // 2, while the condition means 2025 and row 3.
        QCOMPARE(ids("YEAR([dtData]) = 2024 + 1"), QStringList{"3"});
        QCOMPARE(ids("YEAR([dtData]) = 2024 - 1"), QStringList{"1"});
        // Here the call is only part of the left side: 1 + 2024 = 2025, so row 2 is right, and a
        // range for 2025 would find row 3.
        QCOMPARE(ids("1 + YEAR([dtData]) = 2025"), QStringList{"2"});
        QCOMPARE(ids("YEAR([dtData]) = 9999"), QStringList{"4"});
        // Two conditions in one statement, each of which has to keep its own bounds.
        QCOMPARE(ids("YEAR([dtData]) = 2024 OR YEAR([dtData]) = 9999"), (QStringList{"2", "4"}));

        insertPeople(c, {"Rossi"});
        QVERIFY(c.execute(QStringLiteral("UPDATE [tblAnagrafiche] SET [sNome] = NULL")));
        // The space stays and the null adds nothing. Standard SQL joining would make the whole
        // result null.
        QCOMPARE(c.scalar(QStringLiteral("SELECT [sCognomeRS] & ' ' & [sNome] FROM [tblAnagrafiche]")).toString(), QStringLiteral("Rossi "));
        QCOMPARE(c.scalar(QStringLiteral("SELECT [sNome] & [sNome] FROM [tblAnagrafiche]")).toString(), QString(""));
        // A function applied to null gives null, and the joining must read that as empty text as
        // well.
        QCOMPARE(c.scalar(QStringLiteral("SELECT UCASE([sCognomeRS]) & '/' & LCASE([sNome]) FROM [tblAnagrafiche]")).toString(), QStringLiteral("ROSSI/"));
    }

    // A LIKE with a fixed prefix finds what the plain LIKE finds, accents and letter case included,
    // and reads the surname index instead of the whole table.
    void likePrefixRange_data()
    {
        QTest::addColumn<QString>("pattern");
        // The patterns go into the statement as they stand, hence the doubled quote in D''A*. They
        // mix accents, letters that sort in odd places, bracketed wildcards, percent and
        // underscore, and two with no wildcard at all.
        for (const char *p : {"ros*", "ROS*", "Rò*", "rò*", "rosa", "Ros?", "Ros#*", "é*", "È*", "er*", "ø*", "ö*", "D''A*",
                              "A[*]*", "ž*", "ÿ*", "ss*", "ß*", "z*", "r*", "~*", "50%*", "a_*", "[[]x*", "Rossi", "rossi*x"})
            QTest::newRow(p) << QString::fromUtf8(p);
    }
    void likePrefixRange()
    {
        QFETCH(QString, pattern);
        // Kept across the data rows, so the archive is made and filled once and not again for each
        // pattern. This works because the test only reads.
        static std::unique_ptr<ArchiveFixture> fx;
        if (!fx) {
            fx = std::make_unique<ArchiveFixture>();
            insertPeople(fx->db(), {"Rossi", "rosso", "ROSSINI", "Ròssi", "Ròsa", "Rosà", "rosa", "Rot", "Ros", "Ro", "Rosé",
                                    "Ros1", "Ørsted", "Örsted", "orso", "Zeta", "zz", "Élite", "elite", "Èrcole", "Ercole",
                                    "D'Angelo", "D'Amico", "A*B", "ABC", "a_b", "axb", "50% sconto", "ß", "SS", "ss", "ÿ",
                                    "ž", "Ž", "ǿ", "~tilde", "[x]", "rossiX", "Rossi x"});
        }
        QVERIFY(fx->ok());
        Connection &c = fx->db();
        const QString ranged = QStringLiteral("SELECT [IDAnagrafica] FROM [tblAnagrafiche] WHERE [sCognomeRS] LIKE '%1' ORDER BY 1").arg(pattern);
        // Brackets around the column keep the condition from being turned into a range, so this
        // query is the reference for the one above.
        const QString plain = QStringLiteral("SELECT [IDAnagrafica] FROM [tblAnagrafiche] WHERE ([sCognomeRS]) LIKE '%1' ORDER BY 1").arg(pattern);
        QCOMPARE(column(c, ranged), column(c, plain));
        // Two empty answers would also be equal, so a pattern is expected to find something.
        QVERIFY(!column(c, plain).isEmpty() || pattern == QLatin1String("rossi*x"));
        ResultSet plan;
        QVERIFY(c.query(QStringLiteral("EXPLAIN QUERY PLAN ") + ranged, plan));
        QString detail;
        // The last column of each plan row is the text that names the table and the index used.
        for (const auto &row : std::as_const(plan.rows))
            detail += row.last().toString() + QLatin1Char('\n');
        QVERIFY2(detail.contains(QLatin1String("idxtblAnagrafiche_sCognomeRS_sNome")), qPrintable(detail));
    }

    // A start while another process commits waits for it instead of failing as busy.
    void openWaitsForABusyArchive()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("sqlcipher")).isEmpty())
            QSKIP("the sqlcipher shell is not installed");
        ArchiveFixture fx;
        QVERIFY(fx.ok());
        // Releases this process's own connection, so openArchive() below really opens the file
        // again while it is locked.
        archive::closeAll();
        QProcess holder;
        holder.start(QStringLiteral("sqlcipher"), {QStringLiteral("-batch"), AppSettings.DatabaseFile});
        QVERIFY(holder.waitForStarted(5000));
        // The shell takes the write lock, says so (through a process of its own, so nothing waits in a
        // buffer) and commits a second and a half later, while this process is opening.
        holder.write(QStringLiteral("PRAGMA key = '%1';\nBEGIN EXCLUSIVE;\n.shell echo locked\n.shell sleep 1.5\nCOMMIT;\n")
                         .arg(AppSettings.archivePassword()).toUtf8());
        holder.closeWriteChannel();
        QVERIFY(holder.waitForReadyRead(5000));
        // Once this word has arrived the lock is held, so the opening below cannot slip in before
        // it.
        QCOMPARE(holder.readAllStandardOutput().trimmed(), QByteArray("locked"));
        QElapsedTimer t;
        t.start();
        const archive::OpenResult r = archive::openArchive();
        QVERIFY2(r.connection, qPrintable(r.errorText));
        // The lock lasts 1.5 seconds, but part of that may pass before the timer starts. One
        // second leaves room for this and still proves that the opening waited.
        QVERIFY(t.elapsed() >= 1000);
        QVERIFY(holder.waitForFinished(5000));
    }

    // Schema update adds what an older archive lacks, tables and columns, and keeps what is stored.
    void schemaUpdateAddsColumns()
    {
        ArchiveFixture fx;
        QVERIFY(fx.ok());
        Connection &c = fx.db();
        QVERIFY(c.execute(QStringLiteral("DROP TABLE [tblLastre]")));
        // A table with only its key and one text, as an older archive might have it, and with a
        // row that has to survive.
        QVERIFY(c.execute(QStringLiteral("CREATE TABLE [tblLastre] ([IDLastra] INTEGER NOT NULL PRIMARY KEY, [sDescrizione] TEXT)")));
        QVERIFY(c.execute(QStringLiteral("INSERT INTO [tblLastre] ([IDLastra], [sDescrizione]) VALUES (1, 'Panoramica')")));
        fnUpdateSchema();
        const QStringList columns = c.columnNames(QStringLiteral("tblLastre"));
        for (const FieldDef &f : schema::findTable(schema::archiveTables(), QStringLiteral("tblLastre"))->fields)
            QVERIFY2(columns.contains(f.name), qPrintable(f.name));
        QCOMPARE(c.scalar(QStringLiteral("SELECT [sDescrizione] FROM [tblLastre] WHERE [IDLastra] = 1")).toString(), QStringLiteral("Panoramica"));
        QCOMPARE(c.scalar(QStringLiteral("SELECT [IDCartellaClinica] FROM [tblLastre] WHERE [IDLastra] = 1")).toInt(), 0);
        // The added column must take values as well as exist, and must know a date.
        QVERIFY(c.execute(QStringLiteral("INSERT INTO [tblLastre] ([IDLastra], [dtData]) VALUES (2, ?)"), {QDate(2024, 5, 6)}));
        QVERIFY(c.indexExists(QStringLiteral("tblLastre"), QStringLiteral("PrimaryKey")));
        // A value for a field the archive does not have fails loudly.
        QVERIFY(!c.execute(QStringLiteral("UPDATE [tblLastre] SET [sNonEsiste] = 'x'")));
        // The engine's refusal is kept apart from errors such as Duplicate, and its text names the
        // unknown field.
        QCOMPARE(c.lastError(), ArchiveError::Statement);
        QVERIFY(c.lastErrorText().contains(QLatin1String("sNonEsiste")));
    }

    // An archive made before the credit note gets its document type at start, with the counter's name;
    // a practice's own row with that key and every other row stay as they are, and a second start adds
    // nothing. Broken at any statement, the rows are as they were.
    void documentTypesAddedLater()
    {
        ArchiveFixture fx;
        QVERIFY(fx.ok());
        const ConnectionPtr inner = archive::openArchive().connection;
        Connection &c = *inner;
        QVERIFY(c.execute(QStringLiteral("DELETE FROM [tblTipiDocumento] WHERE [IDTipoDocumento] = 7")));
        QVERIFY(c.execute(QStringLiteral("UPDATE [tblTipiDocumento] SET [sDescrizione] = 'Fattura Sanitaria' WHERE [IDTipoDocumento] = 1")));
        const auto types = [&] { return column(c, QStringLiteral("SELECT [IDTipoDocumento] || ' ' || [sDescrizione] FROM [tblTipiDocumento] ORDER BY 1")); };
        const QStringList before = types();
        QCOMPARE(before.size(), 6);

        FaultyConnection faulty(inner);
        faulty.arm(1);
        QCOMPARE(archive::addMissingRows(faulty, schema::rowsAddedByUpdate()), -1);
        QCOMPARE(types(), before);
        faulty.arm(2);
        QCOMPARE(archive::addMissingRows(faulty, schema::rowsAddedByUpdate()), -1);
        QVERIFY(faulty.fired());
        QVERIFY(!c.inTransaction());
        QCOMPARE(types(), before);

        fnUpdateSchema();
        QCOMPARE(types(), before + QStringList{QStringLiteral("7 Nota di Credito")});
        QCOMPARE(archive::addMissingRows(c, schema::rowsAddedByUpdate()), 0);

        QVERIFY(c.execute(QStringLiteral("UPDATE [tblTipiDocumento] SET [sDescrizione] = 'Storno' WHERE [IDTipoDocumento] = 7")));
        fnUpdateSchema();
        QCOMPARE(c.scalar(QStringLiteral("SELECT [sDescrizione] FROM [tblTipiDocumento] WHERE [IDTipoDocumento] = 7")).toString(),
                 QStringLiteral("Storno"));
        QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM [tblTipiDocumento]")).toInt(), 7);
    }

    // The schema update is one step: broken at any of its statements, it leaves the archive's tables,
    // columns, indexes and rows as they were; a whole run then completes it.
    void schemaUpdateBrokenAtEveryStatement()
    {
        ArchiveFixture fx;
        QVERIFY(fx.ok());
        // Three ways to one connection: inner is handed to the wrapper, c goes around it.
        // Preparation and checks use c, so they are neither counted nor made to fail.
        const ConnectionPtr inner = archive::openArchive().connection;
        Connection &c = *inner;
        QVERIFY(c.execute(QStringLiteral("DROP TABLE [tblDiario]")));
        QVERIFY(c.execute(QStringLiteral("DROP TABLE [tblLastre]")));
        QVERIFY(c.execute(QStringLiteral("CREATE TABLE [tblLastre] ([IDLastra] INTEGER NOT NULL PRIMARY KEY, [sDescrizione] TEXT)")));
        QVERIFY(c.execute(QStringLiteral("INSERT INTO [tblLastre] VALUES (1, 'Panoramica')")));
        // The archive now lacks a table, some columns and an index, so the update has each kind of
        // work to do.
        QVERIFY(c.execute(QStringLiteral("DROP INDEX [idxtblAnagrafiche_IDCategoria]")));
        const auto state = [&] {
            return column(c, QStringLiteral("SELECT type || ' ' || name || ' ' || IFNULL(sql, '') FROM sqlite_master ORDER BY name"))
                   + column(c, QStringLiteral("SELECT [IDLastra] || [sDescrizione] FROM [tblLastre]"));
        };
        const QStringList before = state();

        FaultyConnection faulty(inner);
        int count = 0;
        {
            // Counted on a copy of the state, so the real run below starts from `before`.
            QVERIFY(c.execute(QStringLiteral("SAVEPOINT counting")));
            // Disarmed, the wrapper lets the update run through, and its statement count tells the
            // loop below how many places there are to break.
            faulty.disarm();
            QVERIFY(archive::updateSchema(faulty, schema::archiveTables()).ok);
            count = faulty.statementCount();
            // Going back to a savepoint undoes the work but leaves the savepoint open; the release
            // that follows ends it, so the later updates start outside any transaction.
            QVERIFY(c.execute(QStringLiteral("ROLLBACK TO counting")));
            QVERIFY(c.execute(QStringLiteral("RELEASE counting")));
        }
        // More statements than there are tables; a count that is too low would let the loop skip
        // places without notice.
        QVERIFY(count > 26);
        QCOMPARE(state(), before);
        for (int n = 1; n <= count; ++n) {
            faulty.arm(n);
            const archive::SchemaUpdateResult r = archive::updateSchema(faulty, schema::archiveTables());
            // Shows that the update got as far as statement n; otherwise the run would prove
            // nothing for this number.
            QVERIFY2(faulty.fired(), qPrintable(QString::number(n)));
            QVERIFY2(!r.ok, qPrintable(QString::number(n)));
            QVERIFY2(!c.inTransaction(), qPrintable(QString::number(n)));
            // Compared with == instead of QCOMPARE so that the message can say which statement
            // left a trace. One leftover would also spoil the later passes, which count on the
            // same start.
            QVERIFY2(state() == before, qPrintable(QStringLiteral("statement %1 of %2").arg(n).arg(count)));
        }
        faulty.disarm();
        const archive::SchemaUpdateResult r = archive::updateSchema(faulty, schema::archiveTables());
        QVERIFY(r.ok);
        // tblDiario alone is new. tblLastre was there with too few columns, so it is reported
        // under the added columns.
        QCOMPARE(r.tablesCreated, QStringList{"tblDiario"});
        QVERIFY(r.columnsAdded.contains(QStringLiteral("tblLastre.dtData")));
        QVERIFY(r.indexesCreated.contains(QStringLiteral("idxtblAnagrafiche_IDCategoria")));
        QCOMPARE(c.scalar(QStringLiteral("SELECT [sDescrizione] FROM [tblLastre]")).toString(), QStringLiteral("Panoramica"));
    }

    // A value for a field the archive (or the record source) does not have makes the write refuse,
    // naming the field; nothing is stored.
    void valueForAMissingFieldRefused()
    {
        ArchiveFixture fx;
        QVERIFY(fx.ok());
        Connection &c = fx.db();
        QVERIFY(c.execute(QStringLiteral("DROP TABLE [tblLastre]")));
        QVERIFY(c.execute(QStringLiteral("CREATE TABLE [tblLastre] ([IDLastra] INTEGER NOT NULL PRIMARY KEY, [sDescrizione] TEXT)")));
        DataSource ds;
        // The record source is set after the table was cut down, so it knows two columns, and
        // dtData is not one of them.
        QVERIFY(fnSetRecordSource(ds, QStringLiteral("tblLastre")));
        ds.addNew();
        ds.setValue(QStringLiteral("IDLastra"), 1);
        ds.setValue(QStringLiteral("sDescrizione"), QStringLiteral("Panoramica"));
        ds.setValue(QStringLiteral("dtData"), QDate(2024, 5, 6));
        QVERIFY(!ds.update());
        QCOMPARE(ds.lastWriteError(), DataSource::WriteError::Failed);
        QVERIFY2(ds.lastErrorText().contains(QLatin1String("dtData")), qPrintable(ds.lastErrorText()));
        // The two fields that do exist must not be stored without the third, or the user would
        // lose a value unnoticed.
        QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM [tblLastre]")).toInt(), 0);

        // Once the schema update has added the column, the same write goes through whole.
        ds.cancelUpdate();
        fnUpdateSchema();
        // The source is set again after the update, so that it includes the added column.
        QVERIFY(fnSetRecordSource(ds, QStringLiteral("tblLastre")));
        ds.addNew();
        ds.setValue(QStringLiteral("IDLastra"), 1);
        ds.setValue(QStringLiteral("dtData"), QDate(2024, 5, 6));
        QVERIFY2(ds.update(), qPrintable(ds.lastErrorText()));
        QCOMPARE(c.scalar(QStringLiteral("SELECT [dtData] FROM [tblLastre]")).toDate(), QDate(2024, 5, 6));
    }

    // Duplicate keys are told apart from other failures.
    void duplicateKeyReported()
    {
        ArchiveFixture fx;
        QVERIFY(fx.ok());
        Connection &c = fx.db();
        QVERIFY(c.execute(QStringLiteral("INSERT INTO [tblDiario] ([IDDiario]) VALUES (1)")));
        QVERIFY(!c.execute(QStringLiteral("INSERT INTO [tblDiario] ([IDDiario]) VALUES (1)")));
        QCOMPARE(c.lastError(), ArchiveError::Duplicate);
        // The contrast to the duplicate above: a table that does not exist is an error in the
        // statement, for which trying another key is no help.
        QVERIFY(!c.execute(QStringLiteral("INSERT INTO [tblNonEsiste] ([IDDiario]) VALUES (1)")));
        QCOMPARE(c.lastError(), ArchiveError::Statement);
    }

    // A new password re-encrypts the archive: the old one no longer opens it, the new one finds every row.
    void rekeyAndQuickCheck()
    {
        ArchiveFixture fx;
        QVERIFY(fx.ok());
        Connection &c = fx.db();
        QCOMPARE(c.quickCheck(), QStringLiteral("ok"));
        // Counted under the old password and compared after opening the file with the new one.
        const int titles = c.scalar(QStringLiteral("SELECT COUNT(*) FROM [tblTitoli]")).toInt();
        QVERIFY(c.rekey(QStringLiteral("NUOVA-CHIAVE")));
        // Without this the next opening could hand back the connection that is still open, and
        // neither password would be tried on the file.
        archive::closeAll();
        const QString file = AppSettings.DatabaseFile;
        // The settings still hold the old password, and it fails with the same error as a file
        // that is no archive.
        QCOMPARE(archive::open(file, AppSettings.archivePassword()).error, ArchiveError::NotAnArchive);
        const archive::OpenResult r = archive::open(file, QStringLiteral("NUOVA-CHIAVE"));
        QVERIFY2(r.connection, qPrintable(r.errorText));
        QCOMPARE(r.connection->scalar(QStringLiteral("SELECT COUNT(*) FROM [tblTitoli]")).toInt(), titles);
        QCOMPARE(r.connection->quickCheck(), QStringLiteral("ok"));
        // Not inside a transaction.
        Transaction tx(*r.connection);
        // The open transaction must make the change of password fail; the guard then rolls back at
        // the end of the test.
        QVERIFY(!r.connection->rekey(QStringLiteral("ALTRA")));
    }
};

// Runs the tests on a QCoreApplication, so no display is needed. The include below is required
// because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestArchive)
#include "tst_archive.moc"
