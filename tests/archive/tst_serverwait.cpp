// A server that stops answering, on the server engine: the test puts a TCP proxy of its own between the
// workstation and the test cluster and freezes it (SIGSTOP) in the middle of a save. The statement or the
// commit returns within the workstation's response limit and says so, nothing reconnects inside the lost
// transaction, and once the proxy moves again the server has undone the save and freed its write lock.

#include "EngineArchive.h"
#include "FreezableProxy.h"

#include "archive/ServerWait.h"

#include <QElapsedTimer>
#include <QtTest>

namespace {

const QString InsertMessage = QStringLiteral("INSERT INTO [tblEMail] ([IDEMail], [sOggetto]) VALUES (?, ?)");
const QString InsertRecipient = QStringLiteral("INSERT INTO [tblDestinatari] ([IDDestinatario], [IDEMail], [IDAnagrafica]) VALUES (?, ?, ?)");

int count(Connection &c, const QString &table)
{
    return c.scalar(QStringLiteral("SELECT COUNT(*) FROM [%1]").arg(table)).toInt();
}

// Gives up the wait at its third look, and tries a statement of its own on the waiting connection first.
class GivingUp final : public archive::ServerWait
{
public:
    explicit GivingUp(Connection &c) : m_connection(c) {}
    bool waiting(qint64, qint64) override
    {
        if (++looks == 1) {
            nestedRefused = !m_connection.execute(InsertMessage, {99, QStringLiteral("Dentro l'attesa")});
            nestedError = m_connection.lastError();
        }
        return looks < 3;
    }
    void finished() override { ++finishedCount; }

    int looks = 0;
    int finishedCount = 0;
    bool nestedRefused = false;
    ArchiveError nestedError = ArchiveError::None;

private:
    Connection &m_connection;
};

} // namespace

class TestServerWait : public QObject
{
    Q_OBJECT

    std::unique_ptr<EngineArchive> m_archive;
    std::unique_ptr<FreezableProxy> m_proxy;
    ConnectionPtr m_workstation; // through the proxy

private slots:
    void init()
    {
        m_archive = std::make_unique<EngineArchive>(QString::fromLatin1(archive::ConnectionSettings::PostgreSql), QStringLiteral("stall"));
        QVERIFY2(m_archive->ok(), qPrintable(m_archive->errorText()));
        m_proxy = std::make_unique<FreezableProxy>(PgCluster::instance().port());
        QVERIFY(m_proxy->port() > 0);
        archive::ConnectionSettings s = m_archive->settings();
        s.host = QStringLiteral("127.0.0.1");
        s.port = m_proxy->port();
        s.statementTimeoutMs = 1000;
        s.responseTimeoutMs = 1500;
        m_workstation = archive::createConnection(s);
        QVERIFY(m_workstation && m_workstation->open(s, OpenMode::ReadWrite));
        m_workstation->setSchema(&schema::archiveTables());
    }
    void cleanup()
    {
        archive::setServerWait(nullptr);
        m_workstation.reset();
        m_proxy.reset();
        m_archive.reset();
    }

    void frozenMidSave_data()
    {
        QTest::addColumn<bool>("atCommit"); // frozen before the commit, else before the save's second statement
        QTest::newRow("a statement") << false;
        QTest::newRow("the commit") << true;
    }

    void frozenMidSave()
    {
        QFETCH(bool, atCommit);
        Connection &c = *m_workstation;
        Connection &other = m_archive->db(); // another workstation, straight to the server
        const int messages = count(other, QStringLiteral("tblEMail"));
        QElapsedTimer clock;
        {
            Transaction tx(c);
            QVERIFY(tx.isActive());
            QVERIFY(c.execute(InsertMessage, {1, QStringLiteral("Richiamo")}));
            if (atCommit)
                QVERIFY(c.execute(InsertRecipient, {1, 1, 1}));
            m_proxy->freeze();
            clock.start();
            if (atCommit) {
                QVERIFY(!tx.commit());
            } else {
                QVERIFY(!c.execute(InsertRecipient, {1, 1, 1}));
                QVERIFY2(c.lastErrorText().contains(QStringLiteral("non ha risposto entro 1.5 secondi")), qPrintable(c.lastErrorText()));
            }
            QVERIFY2(clock.elapsed() >= 1400 && clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
            QCOMPARE(c.lastError(), ArchiveError::FileMissing);
            if (!atCommit) {
                // Inside the lost transaction nothing connects again and nothing runs on its own.
                clock.restart();
                QVERIFY(!c.execute(InsertRecipient, {2, 1, 2}));
                QCOMPARE(c.lastError(), ArchiveError::FileMissing);
                QVERIFY(!tx.commit());
                QVERIFY(clock.elapsed() < 500);
            }
        }
        QVERIFY(!c.inTransaction());
        m_proxy->thaw();

        // The server undid the save and freed its write lock: another workstation saves at once.
        {
            Transaction tx(other);
            QVERIFY2(tx.isActive(), qPrintable(other.lastErrorText()));
            QVERIFY(other.execute(InsertMessage, {2, QStringLiteral("Altra postazione")}));
            QVERIFY(tx.commit());
        }
        QCOMPARE(count(other, QStringLiteral("tblEMail")), messages + 1);
        QCOMPARE(count(other, QStringLiteral("tblDestinatari")), 0);
        // The workstation connects again with its next statement, outside any transaction, and saves.
        {
            Transaction tx(c);
            QVERIFY2(tx.isActive(), qPrintable(c.lastErrorText()));
            QVERIFY(c.execute(InsertMessage, {3, QStringLiteral("Di nuovo")}));
            QVERIFY(c.execute(InsertRecipient, {3, 3, 1}));
            QVERIFY(tx.commit());
        }
        QCOMPARE(count(other, QStringLiteral("tblEMail")), messages + 2);
        QCOMPARE(other.scalar(QStringLiteral("SELECT [IDEMail] FROM [tblDestinatari]")).toInt(), 3);
    }

    // While the workstation waits, the wait is handed to ServerWait (the program paints its windows and
    // offers to give up there); a statement asked for meanwhile on the same connection is refused, and
    // giving up ends the wait long before the limit.
    void waitGivenUp()
    {
        Connection &c = *m_workstation;
        GivingUp wait(c);
        archive::setServerWait(&wait);
        m_proxy->freeze();
        QElapsedTimer clock;
        clock.start();
        ResultSet result;
        QVERIFY(!c.query(QStringLiteral("SELECT COUNT(*) FROM [tblEMail]"), result));
        QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY2(c.lastErrorText().contains(QStringLiteral("interrotta")), qPrintable(c.lastErrorText()));
        QCOMPARE(wait.looks, 3);
        QCOMPARE(wait.finishedCount, 1);
        QVERIFY(wait.nestedRefused);
        QCOMPARE(wait.nestedError, ArchiveError::Busy);
        // Still frozen: the next statement connects again through the same wait, and gives up as soon.
        wait.looks = 0;
        clock.restart();
        QVERIFY(!c.query(QStringLiteral("SELECT COUNT(*) FROM [tblEMail]"), result));
        QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(wait.looks, 3);
        QCOMPARE(wait.finishedCount, 2);
        archive::setServerWait(nullptr);
        m_proxy->thaw();
        // Outside a transaction the next statement connects again.
        QCOMPARE(count(c, QStringLiteral("tblEMail")), 0);
        QCOMPARE(c.lastError(), ArchiveError::None);
    }

    // A statement the server runs too long is cancelled by the server; the connection stays as it was.
    void statementTimeLimit()
    {
        Connection &c = *m_workstation;
        const int pid = c.scalar(QStringLiteral("SELECT pg_backend_pid()")).toInt();
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!c.execute(QStringLiteral("SELECT pg_sleep(5)")));
        QVERIFY2(clock.elapsed() < 1400, qPrintable(QString::number(clock.elapsed())));
        QVERIFY2(c.lastErrorText().contains(QStringLiteral("statement timeout")), qPrintable(c.lastErrorText()));
        QCOMPARE(c.scalar(QStringLiteral("SELECT pg_backend_pid()")).toInt(), pid);
    }
};

QTEST_GUILESS_MAIN(TestServerWait)
#include "tst_serverwait.moc"
