#include "agenda/AgendaFixture.h"
#include "mail/SmtpTestServer.h"

#include "recalls/ICalendar.h"
#include "recalls/RecallDates.h"
#include "recalls/ReminderRun.h"
#include "recalls/ReminderStore.h"
#include "recalls/Reminders.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>

using namespace recalls;

// The agenda's fixture (today Friday 15/03/2024) with the practice "Studio Dentistico Bianchi" and the
// appointments of Monday 18/03/2024, the next working day: Verdi Anna at 10.30 with Rossi, Neri Luca at
// 11.15 with Bianchi (both agreed to reminders), Gialli at 12.00 (did not agree), and one of Verdi on
// Tuesday.
class ReminderFixture : public AgendaFixture
{
public:
    static QDate day() { return QDate(2024, 3, 18); }

    ReminderFixture()
    {
        m_ready = db().execute(QStringLiteral("UPDATE [tblAzienda] SET [sCognomeRS] = 'Studio Dentistico Bianchi', [sNome] = '', "
                                              "[sIndirizzo] = 'Via Roma 1', [sCap] = '35100', [sCitta] = 'Padova', "
                                              "[sEMail] = 'studio@example.org'"))
                  && person(11, "anna@example.org", true) && person(12, "luca@example.org", true)
                  && person(13, "gialli@example.org", false)
                  && addAppointment(1, 1, 11, day(), "10.30") && addAppointment(2, 2, 12, day(), "11.15")
                  && addAppointment(3, 1, 13, day(), "12.00") && addAppointment(4, 1, 11, day().addDays(1), "09.00");
    }
    bool ready() const { return AgendaFixture::ready() && m_ready; }

    bool person(int id, const char *mail, bool consent)
    {
        return db().execute(QStringLiteral("UPDATE [tblAnagrafiche] SET [sEMail] = ?, [bConsensoPromemoria] = ? WHERE [IDAnagrafica] = ?"),
                            {QString::fromLatin1(mail), consent, id});
    }

    // The day's reminders still to send, as the window prepares them.
    QList<Reminders::Outgoing> pending(bool sendAgain = false)
    {
        QList<ReminderAppointment> day;
        [&] { QVERIFY(ReminderStore::appointmentsOf(db(), ReminderFixture::day(), day)); }();
        const PracticeDetails practice = ReminderStore::practice(db());
        const MessageTemplate texts = ReminderStore::messageTemplate(db(), ReminderStore::ReminderTemplate);
        QList<Reminders::Outgoing> out;
        for (const ReminderAppointment &a : std::as_const(day))
            if (Reminders::skipReason(a, sendAgain) == Reminders::Skip::None)
                out << Reminders::compose(a, practice, texts, QStringLiteral("studio@example.org"),
                                          QDateTime(QDate(2024, 3, 15), QTime(18, 0)));
        return out;
    }

    // Sends them through `server` and waits for the end of the run.
    void send(const SmtpTestServer &server, const QList<Reminders::Outgoing> &messages, int *sent = nullptr)
    {
        mail::SmtpJob job;
        job.host = QStringLiteral("127.0.0.1");
        job.port = server.port();
        job.sender = {QStringLiteral("Studio Dentistico Bianchi"), QStringLiteral("studio@example.org")};
        job.startTls = false;
        job.timeoutMs = 10000;
        ReminderRun run(archive::openArchive().connection, job);
        QSignalSpy done(&run, &ReminderRun::finished);
        run.start(messages);
        if (run.isRunning())
            QVERIFY(done.wait(30000));
        if (sent)
            *sent = run.sentCount();
    }

    // The send record of appointment `key`: "sent|result".
    QString record(int key)
    {
        ResultSet rs;
        db().query(QStringLiteral("SELECT [bPromemoriaInviato], [sEsitoPromemoria], [dtPromemoria] FROM [tblAppuntamenti] "
                                  "WHERE [IDAppuntamento] = ?"),
                   rs, {key});
        return rs.rows.isEmpty() ? QString()
                                 : QStringLiteral("%1|%2|%3").arg(rs.rows[0].value(0).toBool() ? "1" : "0", rs.rows[0].value(1).toString(),
                                                                 RecallDates::fromStored(rs.rows[0].value(2)).toString(Qt::ISODate));
    }

private:
    bool m_ready = false;
};

// What Python's email and icalendar modules read of the messages a server kept.
QJsonArray readWithPython(const SmtpTestServer &server)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(CLINORA_SOURCE_DIR "/tests/recalls/check_reminders.py"), server.spoolFolder()});
    if (!python.waitForFinished(30000) || python.exitCode() != 0) {
        qWarning() << python.readAllStandardError();
        return {};
    }
    return QJsonDocument::fromJson(python.readAllStandardOutput()).array();
}

class TestReminders : public QObject
{
    Q_OBJECT
private slots:
    void nextWorkingDay_data();
    void nextWorkingDay();
    void templateFields();
    void folding();
    void remindedThroughARealServer();
    void refusedRecipient();
};

void TestReminders::nextWorkingDay_data()
{
    QTest::addColumn<QDate>("day");
    QTest::addColumn<QDate>("next");
    QTest::newRow("Thursday") << QDate(2024, 3, 14) << QDate(2024, 3, 15);
    QTest::newRow("Friday") << QDate(2024, 3, 15) << QDate(2024, 3, 18);
    QTest::newRow("Saturday") << QDate(2024, 3, 16) << QDate(2024, 3, 18);
    QTest::newRow("Sunday") << QDate(2024, 3, 17) << QDate(2024, 3, 18);
}

void TestReminders::nextWorkingDay()
{
    QFETCH(QDate, day);
    QFETCH(QDate, next);
    QCOMPARE(RecallDates::nextWorkingDay(day), next);
}

// The template's fields are filled, a bracketed word that is no field stays.
void TestReminders::templateFields()
{
    ReminderAppointment a;
    a.date = QDate(2024, 3, 18);
    a.time = QStringLiteral("10.30");
    a.name = QStringLiteral("Anna");
    a.surname = QStringLiteral("Verdi");
    a.collaboratorName = QStringLiteral("Rossi Mario");
    PracticeDetails p;
    p.name = QStringLiteral("Studio [Bianchi]");
    QCOMPARE(Reminders::fill(QStringLiteral("[Nome], [Data] [Ora] con [Collaboratore] - [Studio] [Altro]"), Reminders::fieldsOf(a, p)),
             QStringLiteral("Anna Verdi, 18/03/2024 10.30 con Rossi Mario - Studio [Bianchi] [Altro]"));
}

// Long lines fold at 75 octets, never inside a character of several bytes; text values are escaped.
void TestReminders::folding()
{
    const QByteArray line = "DESCRIPTION:" + QString(100, QChar(0x00E8)).toUtf8(); // è is two bytes
    const QByteArray folded = ICalendar::fold(line);
    for (const QByteArray &part : folded.split('\n')) {
        const QByteArray l = part.endsWith('\r') ? part.chopped(1) : part;
        QVERIFY(l.size() <= 75);
        QVERIFY(QString::fromUtf8(l).toUtf8() == l); // whole characters only
    }
    QCOMPARE(QByteArray(folded).replace("\r\n ", ""), line);
    QCOMPARE(ICalendar::escapeText(QStringLiteral("a,b;c\\d\ne")), QStringLiteral("a\\,b\\;c\\\\d\\ne"));
}

// Monday's appointments reminded through a real SMTP server: one message per patient, to him alone,
// with his own time and a calendar entry that icalendar reads (Europe/Rome, the practice as organizer);
// the patient without consent gets nothing; a second run sends nothing new, unless asked.
void TestReminders::remindedThroughARealServer()
{
    ReminderFixture fx;
    QVERIFY(fx.ready());
    SmtpTestServer server;
    QVERIFY(server.ok());
    int sent = 0;
    fx.send(server, fx.pending(), &sent);
    QCOMPARE(sent, 2);
    const QJsonArray messages = readWithPython(server);
    QCOMPARE(messages.size(), 2);
    const QList<std::tuple<QString, QString, QString>> expected{
        {"anna@example.org", "2024-03-18T10:30:00+01:00", "Rossi Mario"}, {"luca@example.org", "2024-03-18T11:15:00+01:00", "Bianchi"}};
    for (int i = 0; i < 2; ++i) {
        const QJsonObject m = messages.at(i).toObject();
        const auto &[address, start, collaborator] = expected.at(i);
        QCOMPARE(m.value("rcpt").toArray(), QJsonArray{address});
        QCOMPARE(m.value("to").toString(), QStringLiteral("undisclosed-recipients:;"));
        QCOMPARE(m.value("contentType").toString(), QStringLiteral("multipart/mixed"));
        QVERIFY2(m.value("subject").toString().contains(start.mid(11, 5).replace(':', '.')), qPrintable(m.value("subject").toString()));
        QVERIFY(m.value("text").toString().contains("con " + collaborator));
        const QJsonArray calendars = m.value("calendars").toArray();
        QCOMPARE(calendars.size(), 1);
        const QJsonObject ics = calendars.at(0).toObject();
        QCOMPARE(ics.value("filename").toString(), QStringLiteral("appuntamento.ics"));
        QCOMPARE(ics.value("method").toString(), QStringLiteral("PUBLISH"));
        QVERIFY(ics.value("crlf").toBool());
        QVERIFY(ics.value("longest").toInt() <= 75);
        QVERIFY(ics.value("folded").toBool()); // the description is long enough to fold
        QCOMPARE(ics.value("events").toInt(), 1);
        QCOMPARE(ics.value("zones").toArray(), QJsonArray{"Europe/Rome"});
        QCOMPARE(ics.value("tzid").toString(), QStringLiteral("Europe/Rome"));
        QCOMPARE(ics.value("start").toString(), start);
        QCOMPARE(ics.value("utcoffset").toDouble(), 3600.0);
        QCOMPARE(ics.value("end").toString(), QString(start).replace(start.mid(11, 5), QTime::fromString(start.mid(11, 5), "HH:mm").addSecs(1800).toString("HH:mm")));
        QCOMPARE(ics.value("uid").toString(), QStringLiteral("appuntamento-%1@example.org").arg(i + 1));
        QCOMPARE(ics.value("dtstamp").toString().left(10), QStringLiteral("2024-03-15"));
        QCOMPARE(ics.value("organizer").toString(), QStringLiteral("mailto:studio@example.org"));
        QCOMPARE(ics.value("organizerName").toString(), QStringLiteral("Studio Dentistico Bianchi"));
        QVERIFY(ics.value("description").toString().contains("Gentile"));
    }
    QCOMPARE(fx.record(1), QStringLiteral("1|Inviato|2024-03-15"));
    QCOMPARE(fx.record(2), QStringLiteral("1|Inviato|2024-03-15"));
    QCOMPARE(fx.record(3), QStringLiteral("0||")); // no consent: nothing sent, nothing tried
    QCOMPARE(fx.record(4), QStringLiteral("0||")); // another day

    // The second run: nothing new.
    QVERIFY(fx.pending().isEmpty());
    fx.send(server, fx.pending());
    QCOMPARE(server.messages().size(), 2);
    // Asked to send again: both once more, the same calendar entries.
    fx.send(server, fx.pending(true), &sent);
    QCOMPARE(sent, 2);
    QCOMPARE(server.messages().size(), 4);
    QCOMPARE(readWithPython(server).at(2).toObject().value("calendars").toArray().at(0).toObject().value("uid").toString(),
             QStringLiteral("appuntamento-1@example.org"));
}

// A server refusing one recipient: that reminder is recorded failed with the server's answer, the
// others sent; the next run tries only the failed one.
void TestReminders::refusedRecipient()
{
    ReminderFixture fx;
    QVERIFY(fx.ready());
    {
        SmtpTestServer::Options options;
        options.reject = QStringLiteral("anna@example.org");
        SmtpTestServer server(options);
        QVERIFY(server.ok());
        int sent = 0;
        fx.send(server, fx.pending(), &sent);
        QCOMPARE(sent, 1);
        QCOMPARE(server.messages().size(), 1);
        QCOMPARE(server.messages().at(0).info.value("rcpt").toArray(), QJsonArray{"luca@example.org"});
        const QString anna = fx.record(1);
        QVERIFY2(anna.startsWith("0|") && anna.contains("550") && anna.endsWith("|2024-03-15"), qPrintable(anna));
        QCOMPARE(fx.record(2), QStringLiteral("1|Inviato|2024-03-15"));
    }
    const QList<Reminders::Outgoing> again = fx.pending();
    QCOMPARE(again.size(), 1);
    QCOMPARE(again.at(0).appointment, 1);
    SmtpTestServer server;
    QVERIFY(server.ok());
    fx.send(server, again);
    QCOMPARE(fx.record(1), QStringLiteral("1|Inviato|2024-03-15"));
}

QTEST_MAIN(TestReminders)
#include "tst_reminders.moc"
