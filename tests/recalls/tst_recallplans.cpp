#include "agenda/AgendaFixture.h"

#include "archive/testing/FaultyConnection.h"
#include "base/IniFile.h"
#include "recalls/RecallDates.h"
#include "recalls/RecallStore.h"

#include <QCalendarWidget>

using namespace recalls;

// The fixture of the agenda with the recall kinds of a fresh archive (1 Igiene 6 months, 2 Controllo 12,
// 3 Controllo impianto 12), a kind without interval (4 Ortodonzia) and kind 1 linked to item class 2.
class RecallFixture : public AgendaFixture
{
public:
    RecallFixture()
    {
        m_ready = db().execute(QStringLiteral("INSERT INTO [tblTipiRichiamo] ([IDTipoRichiamo], [sDescrizione], [lMesi], [IDClasse]) "
                                              "VALUES (4, 'Ortodonzia', 0, 0)"))
                  && db().execute(QStringLiteral("UPDATE [tblTipiRichiamo] SET [IDClasse] = 2 WHERE [IDTipoRichiamo] = 1"))
                  && db().execute(QStringLiteral("INSERT INTO [tblVociDiListino] ([IDVoceDiListino], [IDClasse], [sDescrizione]) "
                                                 "VALUES (1, 2, 'Ablazione tartaro'), (2, 1, 'Otturazione')"));
    }
    bool ready() const { return AgendaFixture::ready() && m_ready; }

    bool addVisit(int id, int patient, int kind, const QDate &date, int collaborator = 1)
    {
        return db().execute(QStringLiteral("INSERT INTO [tblAppuntamenti] ([IDAppuntamento], [IDUtente], [IDPaziente], [dtData], "
                                           "[sOra], [IDTipoRichiamo]) VALUES (?, ?, ?, ?, ?, ?)"),
                            {id, collaborator, patient, date, QStringLiteral("09.%1").arg(id % 60, 2, 10, QLatin1Char('0')), kind});
    }
    // A chart of `date` holding one treatment of price-list item `item`.
    bool addTreatment(int chart, int patient, const QDate &date, int item)
    {
        return db().execute(QStringLiteral("INSERT INTO [tblCartelleCliniche] ([IDCartellaClinica], [IDPaziente], [dtData]) VALUES (?, ?, ?)"),
                            {chart, patient, date})
               && db().execute(QStringLiteral("INSERT INTO [tblPrestazioni] ([IDPrestazione], [IDCartellaClinica], [IDVoceDiListino], "
                                              "[IDPaziente], [bFatturato]) VALUES (?, ?, ?, ?, ?)"),
                               {chart, chart, item, patient, false});
    }
    // The plans as "patient kind last next collaborator", by patient and kind.
    QStringList plans()
    {
        ResultSet rs;
        db().query(QStringLiteral("SELECT [IDPaziente], [IDTipoRichiamo], [dtUltimo], [dtProssimo], [IDUtente] FROM [tblRichiami] "
                                  "ORDER BY [IDPaziente], [IDTipoRichiamo]"),
                   rs);
        QStringList lines;
        for (const auto &row : std::as_const(rs.rows))
            lines << QStringLiteral("%1 %2 %3 %4 %5")
                         .arg(row.value(0).toInt())
                         .arg(row.value(1).toInt())
                         .arg(RecallDates::fromStored(row.value(2)).toString(Qt::ISODate),
                              RecallDates::fromStored(row.value(3)).toString(Qt::ISODate))
                         .arg(row.value(4).toInt());
        return lines;
    }

private:
    bool m_ready = false;
};

class TestRecallPlans : public QObject
{
    Q_OBJECT
private slots:
    void nextDate_data();
    void nextDate();
    void agendaMovesThePlan();
    void agendaSaveBrokenAtEachStatement();
    void dueList();
};

void TestRecallPlans::nextDate_data()
{
    // What the patient has: "v kind yyyy-mm-dd" an appointment of the kind, "t yyyy-mm-dd" a chart with a
    // treatment of the class linked to hygiene, "e kind yyyy-mm-dd" the date last done entered by hand.
    QTest::addColumn<QStringList>("visits");
    QTest::addColumn<QStringList>("expected"); // "kind last next"
    QTest::newRow("31 August + 6 months, leap year") << QStringList{"v 1 2023-08-31"} << QStringList{"1 2023-08-31 2024-02-29"};
    QTest::newRow("31 August + 6 months, common year") << QStringList{"v 1 2024-08-31"} << QStringList{"1 2024-08-31 2025-02-28"};
    QTest::newRow("29 February + 12 months") << QStringList{"v 2 2024-02-29"} << QStringList{"2 2024-02-29 2025-02-28"};
    QTest::newRow("31 March + 6 months (September has 30)") << QStringList{"v 1 2024-03-31"} << QStringList{"1 2024-03-31 2024-09-30"};
    QTest::newRow("31 December + 12 months") << QStringList{"v 3 2024-12-31"} << QStringList{"3 2024-12-31 2025-12-31"};
    QTest::newRow("the latest visit counts") << QStringList{"v 1 2024-03-05", "v 1 2023-01-10"}
                                             << QStringList{"1 2024-03-05 2024-09-05"};
    QTest::newRow("kind without interval") << QStringList{"v 4 2024-01-15"} << QStringList{"4 2024-01-15 "};
    QTest::newRow("two kinds apart") << QStringList{"v 1 2024-01-15", "v 2 2023-06-30"}
                                     << QStringList{"1 2024-01-15 2024-07-15", "2 2023-06-30 2024-06-30"};
    QTest::newRow("treatment of the linked class") << QStringList{"t 2024-02-15"} << QStringList{"1 2024-02-15 2024-08-15"};
    QTest::newRow("treatment later than the visit") << QStringList{"v 1 2024-01-10", "t 2024-02-15"}
                                                    << QStringList{"1 2024-02-15 2024-08-15"};
    QTest::newRow("entered later than the visit") << QStringList{"v 1 2024-01-10", "e 1 2024-05-01"}
                                                  << QStringList{"1 2024-05-01 2024-11-01"};
    QTest::newRow("entered earlier than the visit") << QStringList{"e 1 2023-05-01", "v 1 2024-01-10"}
                                                    << QStringList{"1 2024-01-10 2024-07-10"};
}

// The plan of a patient follows his visits, whatever order they were recorded in.
void TestRecallPlans::nextDate()
{
    QFETCH(QStringList, visits);
    QFETCH(QStringList, expected);
    RecallFixture fx;
    QVERIFY(fx.ready());
    int key = 0;
    for (const QString &v : visits) {
        const QStringList parts = v.split(' ');
        ++key;
        if (parts[0] == "v") {
            QVERIFY(fx.addVisit(key, 11, parts[1].toInt(), QDate::fromString(parts[2], Qt::ISODate)));
            QVERIFY(RecallStore::appointmentSaved(fx.db(), key, 0));
        } else if (parts[0] == "t") {
            QVERIFY(fx.addTreatment(key, 11, QDate::fromString(parts[1], Qt::ISODate), 1));
            QVERIFY(fx.addTreatment(100 + key, 11, QDate(2030, 1, 1), 2)); // another class: not a visit
            QVERIFY(RecallStore::refreshPatient(fx.db(), 11));
        } else {
            QVERIFY(RecallStore::enterLastDone(fx.db(), 11, parts[1].toInt(), QDate::fromString(parts[2], Qt::ISODate)));
        }
    }
    QStringList plans = fx.plans();
    for (QString &p : plans)
        p = p.section(' ', 1, 3);
    QCOMPARE(plans, expected);
}

// Through the agenda: booking a visit of a kind makes the plan, moving it to another day moves the next
// date, moving it to another patient gives the plan back to the first as his other visits leave it, and
// deleting it leaves the plan as the remaining visits say.
void TestRecallPlans::agendaMovesThePlan()
{
    RecallFixture fx;
    QVERIFY(fx.ready());
    QVERIFY(fx.addVisit(1, 11, 1, QDate(2023, 8, 31), 2)); // an older hygiene visit with Bianchi
    QVERIFY(RecallStore::appointmentSaved(fx.db(), 1, 0));
    QCOMPARE(fx.plans(), QStringList{"11 1 2023-08-31 2024-02-29 2"});
    fnWriteIni("AGENDA", "Ultima", "1", AppSettings.IniFile);
    auto form = fx.openAgenda();
    AgendaControls c(*form);
    auto *calendar = form->findChild<QCalendarWidget *>("calAgenda");
    auto *kind = form->findChild<QComboBox *>("cmbTipoRichiamo");
    QVERIFY(kind);
    fx.answerYes();

    form->fnBook(11, 1, 1);
    QCOMPARE(form->Operation(), 1);
    QCOMPARE(c.paziente->currentData().toInt(), 11);
    QCOMPARE(kind->currentData().toInt(), 1);
    c.ora->setText("10.30");
    form->fnSalvaAppuntamento();
    QCOMPARE(form->Operation(), 0);
    QCOMPARE(fx.plans(), QStringList{"11 1 2024-03-15 2024-09-15 1"});

    // Moved to 31 March: the next date is the last day of September.
    form->fnModifica();
    calendar->setSelectedDate(QDate(2024, 3, 31));
    form->fnSalvaAppuntamento();
    QCOMPARE(form->Operation(), 0);
    QCOMPARE(fx.plans(), QStringList{"11 1 2024-03-31 2024-09-30 1"});

    // Given to another patient: the first keeps his older visit, the second gets the plan.
    form->fnCallFindRecord(2);
    form->fnModifica();
    c.choosePatient(12);
    form->fnSalvaAppuntamento();
    QCOMPARE(form->Operation(), 0);
    QCOMPARE(fx.plans(), (QStringList{"11 1 2023-08-31 2024-02-29 2", "12 1 2024-03-31 2024-09-30 1"}));

    // Deleted: nothing of the kind is left for the second patient; his plan keeps no date.
    form->fnCallFindRecord(2);
    form->fnElimina();
    QCOMPARE(fx.appointments().size(), 1);
    QCOMPARE(fx.plans(), (QStringList{"11 1 2023-08-31 2024-02-29 2", "12 1   1"}));

    // A visit of no kind changes no plan.
    form->fnNuovoAppuntamento();
    c.choosePatient(11);
    c.ora->setText("11.00");
    form->fnSalvaAppuntamento();
    QCOMPARE(form->Operation(), 0);
    QCOMPARE(fx.plans().first(), QStringLiteral("11 1 2023-08-31 2024-02-29 2"));
}

// The save of an appointment of a kind broken at each of its statements: the appointment and the plan
// are both written or neither.
void TestRecallPlans::agendaSaveBrokenAtEachStatement()
{
    RecallFixture fx;
    QVERIFY(fx.ready());
    QVERIFY(fx.addVisit(1, 11, 1, QDate(2023, 8, 31)));
    QVERIFY(RecallStore::appointmentSaved(fx.db(), 1, 0));
    fnWriteIni("AGENDA", "Ultima", "1", AppSettings.IniFile);
    auto form = fx.openAgenda();
    AgendaControls c(*form);
    auto faulty = std::make_shared<FaultyConnection>(form->dcMain.connection());
    form->dcMain.setConnection(faulty);
    form->fnLoadDay();
    fx.answerYes();
    const QStringList appointmentsBefore = fx.appointments();
    const QStringList plansBefore = fx.plans();
    const QStringList plansAfter{"11 1 2024-03-15 2024-09-15 1", "12 2 2024-03-15 2025-03-15 1"};
    auto attempt = [&](int patient, int kind) {
        form->fnBook(patient, kind, 1);
        c.ora->setText("10.45");
        form->fnSalvaAppuntamento();
    };
    auto reset = [&] {
        QVERIFY(fx.db().execute("DELETE FROM [tblAppuntamenti] WHERE [IDAppuntamento] > 1"));
        QVERIFY(fx.db().execute("DELETE FROM [tblRichiami] WHERE [IDPaziente] = 12"));
        QVERIFY(RecallStore::refreshPatient(fx.db(), 11));
        fx.boxes.clear();
        form->fnCancelUpdate();
    };
    // The existing plan moved (patient 11, hygiene) and a new one made (patient 12, check-up).
    for (const auto &[patient, kind] : {std::pair{11, 1}, std::pair{12, 2}}) {
        reset();
        faulty->disarm();
        attempt(patient, kind);
        QCOMPARE(form->Operation(), 0);
        QVERIFY(fx.plans().contains(plansAfter.at(patient - 11)));
        const int count = faulty->statementCount();
        for (int n = 1; n <= count; ++n) {
            reset();
            faulty->arm(n);
            attempt(patient, kind);
            faulty->disarm();
            if (form->Operation() == 0) {
                QVERIFY2(fx.plans().contains(plansAfter.at(patient - 11)), qPrintable(QString::number(n)));
                continue;
            }
            QVERIFY2(fx.appointments() == appointmentsBefore, qPrintable(QString::number(n)));
            QVERIFY2(fx.plans() == plansBefore, qPrintable(QString::number(n) + ": " + fx.plans().join(" | ")));
        }
    }
}

// The recalls due in a period, by kind and collaborator, with the last visit and the next appointment.
void TestRecallPlans::dueList()
{
    RecallFixture fx;
    QVERIFY(fx.ready());
    const QDate today = AgendaFixture::today(); // 15/03/2024
    QVERIFY(fx.db().execute("UPDATE [tblAnagrafiche] SET [sTelefono] = '049 123', [sEMail] = 'anna@example.org' WHERE [IDAnagrafica] = 11"));
    QVERIFY(fx.addVisit(1, 11, 1, QDate(2023, 10, 20)));     // due 20/04/2024
    QVERIFY(fx.addVisit(2, 12, 1, QDate(2023, 9, 1), 2));     // due 01/03/2024: overdue
    QVERIFY(fx.addVisit(3, 13, 2, QDate(2023, 4, 10)));      // check-up due 10/04/2024
    QVERIFY(fx.addVisit(4, 13, 1, QDate(2024, 1, 10)));      // hygiene due 10/07/2024: outside
    QVERIFY(fx.addVisit(5, 11, 0, QDate(2024, 3, 1)));       // a visit of no kind: the last visit
    QVERIFY(fx.addVisit(6, 11, 0, QDate(2024, 3, 20)));      // and the next appointment
    for (int patient : {11, 12, 13})
        QVERIFY(RecallStore::refreshPatient(fx.db(), patient));

    const auto names = [&](const DueFilter &f) {
        QList<DueRecall> due;
        [&] { QVERIFY(RecallStore::dueList(fx.db(), f, due)); }();
        QStringList lines;
        for (const DueRecall &d : due)
            lines << d.patientName + " " + d.kindName + " " + d.next.toString(Qt::ISODate);
        return lines;
    };
    DueFilter f;
    f.today = today;
    f.from = QDate(2024, 4, 1);
    f.to = QDate(2024, 4, 30);
    QCOMPARE(names(f), (QStringList{"Neri Luca Igiene 2024-03-01", "Gialli Controllo 2024-04-10", "Verdi Anna Igiene 2024-04-20"}));
    f.overdue = false;
    QCOMPARE(names(f), (QStringList{"Gialli Controllo 2024-04-10", "Verdi Anna Igiene 2024-04-20"}));
    f.kind = 1;
    QCOMPARE(names(f), QStringList{"Verdi Anna Igiene 2024-04-20"});
    f.kind = 0;
    f.overdue = true;
    f.collaborator = 2;
    QCOMPARE(names(f), QStringList{"Neri Luca Igiene 2024-03-01"});

    f.collaborator = 0;
    QList<DueRecall> due;
    QVERIFY(RecallStore::dueList(fx.db(), f, due));
    const DueRecall &anna = due.last();
    QCOMPARE(anna.lastVisit, QDate(2024, 3, 1));
    QCOMPARE(anna.nextAppointment, QDate(2024, 3, 20));
    QCOMPARE(anna.phone, QStringLiteral("049 123"));
    QCOMPARE(anna.email, QStringLiteral("anna@example.org"));
    QCOMPARE(anna.collaboratorName, QStringLiteral("Rossi Mario"));

    QVERIFY(RecallStore::markContacted(fx.db(), anna.plan, today, QStringLiteral("richiamerà lei")));
    QVERIFY(RecallStore::dueList(fx.db(), f, due));
    QCOMPARE(due.last().contacted, today);
    QCOMPARE(due.last().contactNote, QStringLiteral("richiamerà lei"));
}

QTEST_MAIN(TestRecallPlans)
#include "tst_recallplans.moc"
