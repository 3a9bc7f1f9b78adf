// The prescription window: the checks of Salva in their order, a prescription saved and read back, the
// face-shape pictures, the patient chosen by a registry field or registered through the quick entry,
// the locks of the states, and the print down to the PDF text.

#include "archive/ArchiveFixture.h"
#include "clinical/prescriptions/PrescriptionPrint.h"
#include "clinical/prescriptions/ui/frmPrescrizioneMedica.h"
#include "registry/people/ui/frmAnagraficheModal.h"
#include "reports/PrintArchiveSupport.h"
#include "reports/ReportTestSupport.h"
#include "reports/driver/PrintStaging.h"
#include "reports/driver/ReportDriver.h"
#include "core/Messages.h"
#include "ui/forms/ImageButton.h"
#include "ui/pickers/ListHelpers.h"
#include "core/testing/FixedClock.h"
#include "ui/testing/ScriptedMessageService.h"
#include "registry/ui/RegistryWindows.h"
#include "ui/WindowManager.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

// The "today" of each test: new prescriptions start on 10/06/2026, an empty time field is filled
// with 09.30, and ages count up to 2026.
const QDateTime Now(QDate(2026, 6, 10), QTime(9, 30));

} // namespace

class tst_Prescrizione : public QObject
{
    Q_OBJECT

private slots:
    // Set once for the whole process, so that the results do not depend on the language of the
    // machine running the tests.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy)); }
    void init();
    void cleanup();

    void saveChecks_data();
    void saveChecks();
    void savedAndReadBack();
    void faceShapePictures();
    void findPatient_data();
    void findPatient();
    void patientFromTheQuickEntry_data();
    void patientFromTheQuickEntry();
    void browseLocksAndEditing();
    void print_data();
    void print();
    void ageOnThePrintsDay_data();
    void ageOnThePrintsDay();

private:
    void seed();
    std::unique_ptr<frmPrescrizioneMedica> openForm();
    // Gives null when the named control is not a line edit, for example for txtSiRichiede, which
    // is a QPlainTextEdit and has to be cast by the caller.
    QLineEdit *field(const char *name) const { return qobject_cast<QLineEdit *>(m_form->fieldControl(QString::fromLatin1(name))); }
    QCheckBox *box(const char *name) const { return qobject_cast<QCheckBox *>(m_form->fieldControl(QString::fromLatin1(name))); }
    // Sends real mouse events, so a disabled button does not react, just as for a user.
    void click(const char *name) const { QTest::mouseClick(m_form->button(QString::fromLatin1(name)), Qt::LeftButton); }
    // Selects by the record key stored with the entry, not by its position, so the rows can use
    // the seeded keys. Key 0 stands for no choice.
    static void choose(QComboBox *combo, int key) { combo->setCurrentIndex(fnIndexOfItemData(combo, key)); }
    int count(const QString &sql) { return m_fixture->db().scalar(sql).toInt(); }

    std::unique_ptr<ArchiveFixture> m_fixture;
    std::unique_ptr<ui::ScriptedMessageService> m_boxes;
    std::unique_ptr<core::FixedClock> m_clock;
    std::unique_ptr<frmPrescrizioneMedica> m_form;
};

void tst_Prescrizione::init()
{
    // The dialogs of other subsystems this window opens by name.
    registry::registerWindows(WindowManager::instance());
    m_fixture = std::make_unique<ArchiveFixture>();
    QVERIFY(m_fixture->ok());
    m_boxes = std::make_unique<ui::ScriptedMessageService>();
    m_clock = std::make_unique<core::FixedClock>(Now);
    seed();
    m_form = openForm();
}

void tst_Prescrizione::cleanup()
{
    // The same order as the members' own destruction: the form goes first, while the archive, the
    // clock and the message service still exist.
    m_form.reset();
    m_clock.reset();
    m_boxes.reset();
    m_fixture.reset();
}

// Patients 1 Rossi Mario (internal code, tax code, born 1980) and 2 Bianchi Anna (VAT number, born in
// December of last year); technicians 3 Laboratorio Verdi and 4 Neri Paolo. Prescription 1 for Rossi
// by Verdi (round face, tooth 11), prescription 2 for Bianchi by Neri (triangular face).
void tst_Prescrizione::seed()
{
    Connection &db = m_fixture->db();
    // The keys are written out because the tests refer to them. Category 1 marks the people that
    // the patient list offers, category 5 the technicians. Rossi and Neri have only a tax code,
    // while Bianchi and Verdi have a VAT number too; print() relies on that difference, and on the
    // internal code that only Rossi has.
    QVERIFY(db.execute("INSERT INTO [tblAnagrafiche] ([IDAnagrafica], [sCodiceInterno], [IDCategoria], [sCognomeRS], [sNome], "
                       "[sSesso], [dtDataDiNascita], [sCodiceFiscale], [sPartitaIVA], [sIndirizzo], [sCitta], [sProvincia], "
                       "[sRegMinSanita], [sRegistroIVA], [sREA]) VALUES "
                       "(1, 'R01', 1, 'Rossi', 'Mario', 'M', '1980-05-10', 'RSSMRA80E10H501X', '', 'Via Po 1', 'Roma', 'RM', '', '', ''), "
                       "(2, '', 1, 'Bianchi', 'Anna', 'F', '2025-12-20', 'BNCNNA25T60F205Y', '01234567890', '', '', '', '', '', ''), "
                       "(3, '', 5, 'Laboratorio Verdi', '', '', NULL, 'VRDLRT70A01F205Z', '09876543210', 'Via Roma 3', "
                       "'Milano', 'MI', 'ITCA0123', 'R-77', 'MI-4455'), "
                       "(4, '', 5, 'Neri', 'Paolo', '', NULL, 'NREPLA70A01F205W', '', '', 'Pavia', 'PV', '', '', '')"));
    // The columns count from 1 and the form's controls from 0: bArcSupDX1 is the box
    // chkArcSupDX_0. The impressions date and time stay unset, which browseLocksAndEditing needs.
    QVERIFY(db.execute("INSERT INTO [tblPrescrizioniMediche] ([IDPrescrizioneMedica], [IDPaziente], [IDOdontotecnico], [dtData], "
                       "[sSiRichiede], [bLegaOro], [bMorfologia1], [bArcSupDX1], [sTipo1], [dtProva1], [tmProva1], [dtConsegna], "
                       "[tmConsegna]) VALUES (1, 1, 3, '2026-05-04', 'Corona in ceramica', True, True, True, 'Struttura', "
                       "'2026-05-11', '10:15', '2026-05-20', '17:00')"));
    // Nearly empty, and with another face shape than prescription 1, so that moving between the
    // two has to switch marks off as well as on.
    QVERIFY(db.execute("INSERT INTO [tblPrescrizioniMediche] ([IDPrescrizioneMedica], [IDPaziente], [IDOdontotecnico], [dtData], "
                       "[bMorfologia2]) VALUES (2, 2, 4, '2026-06-01', True)"));
}

// Hands a form that is already initialised and visible to the caller, who owns it. Focus and mouse
// clicks need a visible window.
std::unique_ptr<frmPrescrizioneMedica> tst_Prescrizione::openForm()
{
    auto form = std::make_unique<frmPrescrizioneMedica>();
    form->fnInit();
    form->resize(1000, 720);
    form->show();
    return form;
}

void tst_Prescrizione::saveChecks_data()
{
    // A row gives the two keys to choose, the texts to type after that, and the one box expected:
    // its message, a part of its title and the control that must receive the focus. Rows that aim
    // at a later check fill in what the earlier ones ask for.
    QTest::addColumn<int>("patient");
    QTest::addColumn<int>("technician");
    QTest::addColumn<QStringList>("typed"); // control=text
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("focus");
    const QString omitted = msg::CampoOmesso, format = msg::FormatoDati;
    QTest::newRow("no patient") << 0 << 3 << QStringList{} << omitted << "Paziente" << "cmbPaziente";
    QTest::newRow("no technician") << 1 << 0 << QStringList{} << omitted << "Odontotecnico" << "cmbOdontotecnico";
    // The impossible date is typed as well, so the row shows that the missing patient is reported
    // before the date is looked at.
    QTest::newRow("neither: the patient first") << 0 << 0 << QStringList{"txtData=31/02/2026"} << omitted << "Paziente"
                                                << "cmbPaziente";
    QTest::newRow("no such day") << 1 << 3 << QStringList{"txtData=31/02/2026"} << format << "Data" << "txtData";
    QTest::newRow("impressions date") << 1 << 3 << QStringList{"txtImpronteData=32/01/2026"} << format
                                      << "Impronte rilevate in - Data" << "txtImpronteData";
    // Controls count from 0 and the titles from 1, so txtProvaOra_2 is reported as trial 3.
    QTest::newRow("trial 3 at 25.00") << 1 << 3 << QStringList{"txtProvaOra_2=25.00"} << format << "Prove - Ora : 3"
                                      << "txtProvaOra_2";
    // Both values are wrong. The trials are checked one after the other, date and time together;
    // checking the dates first and then the times would give the same answer here, but checking
    // the times first would not.
    QTest::newRow("trial 2's date before trial 3's time")
        << 1 << 3 << QStringList{"txtProvaData_1=30/02/2026", "txtProvaOra_2=25.00"} << format << "Prove - Data : 2"
        << "txtProvaData_1";
    // Both times are wrong, and the box must name trial 5: the impressions time is checked after
    // the trials although its date has a row of its own above.
    QTest::newRow("the trials before the impressions time")
        << 1 << 3 << QStringList{"txtImpronteOra=24.00", "txtProvaOra_4=9.5"} << format << "Prove - Ora : 5" << "txtProvaOra_4";
    // The hour is valid and the minutes are not, so both parts have to be checked.
    QTest::newRow("impressions time") << 1 << 3 << QStringList{"txtImpronteOra=12.75"} << format
                                      << "Impronte rilevate in - Ora" << "txtImpronteOra";
    QTest::newRow("delivery date") << 1 << 3 << QStringList{"txtConsegnaData=00/00/0000"} << format << "Consegna - Data"
                                   << "txtConsegnaData";
    // The date has spaces around it and single digits, and must be accepted: if it were refused,
    // the box would name the date instead of the time.
    QTest::newRow("delivery time") << 1 << 3 << QStringList{"txtConsegnaData= 1/7/2026 ", "txtConsegnaOra=ab.cd"} << format
                                   << "Consegna - Ora" << "txtConsegnaOra";
}

void tst_Prescrizione::saveChecks()
{
    QFETCH(int, patient);
    QFETCH(int, technician);
    QFETCH(QStringList, typed);
    QFETCH(QString, message);
    QFETCH(QString, title);
    QFETCH(QString, focus);
    // QApplication::focusWidget() gives a widget only for an active window, and the focus is
    // compared below.
    QApplication::setActiveWindow(m_form.get());
    // Comes before the choices, because the lists are locked while browsing and belong to the new
    // record only from here on.
    click("Nuovo");
    choose(m_form->patientList(), patient);
    choose(m_form->technicianList(), technician);
    // Splits at the first equals sign: "txtData=31/02/2026" puts 31/02/2026 into txtData. The
    // order of the list is the order of typing.
    for (const QString &t : typed)
        field(t.section('=', 0, 0).toLatin1())->setText(t.section('=', 1));
    click("Salva");
    QCOMPARE(m_boxes->count(), 1); // no question: the check stops first
    QCOMPARE(m_boxes->last().text, fnMessageText(message));
    QVERIFY2(m_boxes->last().title.contains(title), qPrintable(m_boxes->last().title));
    // With no focus at all the name is empty, so the comparison fails with a readable message
    // instead of using a null pointer.
    QCOMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(), focus);
    // Still 1, the state that Nuovo starts: a refused save leaves the new record open for
    // correction. Browsing is 0.
    QCOMPARE(m_form->Operation(), 1);
    // Just the two seeded prescriptions: nothing was stored.
    QCOMPARE(count("SELECT COUNT(*) FROM [tblPrescrizioniMediche]"), 2);
}

void tst_Prescrizione::savedAndReadBack()
{
    QApplication::setActiveWindow(m_form.get());
    click("Nuovo");
    QCOMPARE(field("txtData")->text(), QStringLiteral("10/06/2026")); // today
    QCOMPARE(QApplication::focusWidget(), field("txtData"));
    choose(m_form->patientList(), 2);
    choose(m_form->technicianList(), 4);
    // The spaces at both ends are there on purpose; the stored text is expected without them, and
    // the same goes for the trial's type below.
    qobject_cast<QPlainTextEdit *>(m_form->fieldControl("txtSiRichiede"))->setPlainText("  Ponte 24-26  ");
    box("chkArcSupDX_0")->setChecked(true); // tooth 11
    box("chkArcInfSX_7")->setChecked(true); // tooth 38
    box("chkMorfologia3")->setChecked(true);
    box("chkRegMorso")->setChecked(true);
    field("txtProvaTipo_0")->setText("  Prova struttura ");
    field("txtProvaData_0")->setText("12/06/2026");
    // This time is typed with a dot and the delivery time with a colon; both have to be
    // understood.
    field("txtProvaOra_0")->setText("09.30");
    field("txtConsegnaOra")->setText("18:45");
    // Queued before the click, because the question is asked and answered while the click is being
    // handled.
    m_boxes->enqueue(ui::AnswerYes);
    click("Salva");
    QCOMPARE(m_boxes->count(), 1);
    QCOMPARE(m_boxes->last().title, fnButtonText("Salva"));
    QCOMPARE(m_form->Operation(), 0);
    // The next key after the two seeded prescriptions.
    QCOMPARE(m_form->keyField()->text(), QStringLiteral("3"));

    ResultSet rs;
    // Reads the table directly, so that an error the form makes both in writing and in reading
    // cannot hide itself.
    QVERIFY(m_fixture->db().query("SELECT * FROM [tblPrescrizioniMediche] WHERE [IDPrescrizioneMedica] = 3", rs));
    QCOMPARE(rs.rows.size(), 1);
    auto v = [&rs](const char *f) { return rs.value(0, QString::fromLatin1(f)); };
    QCOMPARE(v("IDPaziente").toInt(), 2);
    QCOMPARE(v("IDOdontotecnico").toInt(), 4);
    QCOMPARE(v("dtData").toDate(), QDate(2026, 6, 10));
    QCOMPARE(v("sSiRichiede").toString(), QStringLiteral("Ponte 24-26"));
    QVERIFY(v("bArcSupDX1").toBool() && v("bArcInfSX8").toBool() && v("bMorfologia3").toBool() && v("bRegMorso").toBool());
    // Neighbours of the ticked boxes: a numbering shifted by one, or left and right exchanged,
    // would show up here.
    QVERIFY(!v("bArcSupDX2").toBool() && !v("bArcInfDX8").toBool() && !v("bMorfologia1").toBool());
    QCOMPARE(v("sTipo1").toString(), QStringLiteral("Prova struttura"));
    QCOMPARE(v("dtProva1").toDate(), QDate(2026, 6, 12));
    QCOMPARE(v("tmProva1").toTime(), QTime(9, 30));
    QCOMPARE(v("tmConsegna").toTime(), QTime(18, 45));
    // Empty dates and times are left out, not written as empty texts.
    for (const char *empty : {"dtImpronte", "tmImpronte", "dtProva2", "tmProva2", "dtConsegna"})
        QVERIFY2(v(empty).isNull(), empty);

    // Shown again as saved.
    m_form->fnCallFindRecord(1);
    // The visit to record 1 replaces what was typed, so the values compared next come from the
    // stored record and not from the earlier input.
    m_form->fnCallFindRecord(3);
    QCOMPARE(m_form->patientList()->currentText(), QStringLiteral("Bianchi Anna"));
    // Stored as a time, and shown with a dot.
    QCOMPARE(field("txtProvaOra_0")->text(), QStringLiteral("09.30"));
    QVERIFY(box("chkArcInfSX_7")->isChecked() && !box("chkArcInfSX_6")->isChecked());
}

void tst_Prescrizione::faceShapePictures()
{
    const QString tech = AppSettings.TechPath;
    // QFile::copy does not create folders and does not overwrite, so the folder must exist and
    // must not hold the pictures yet.
    QVERIFY(QDir().mkpath(tech));
    const QString shipped = QStringLiteral(CLINORA_SOURCE_DIR "/assets/ProgramFolder/Images/Tech/");
    for (const char *shape : {"Round", "Triangle", "Rectangle"})
        for (const char *state : {"On", "Off"}) {
            const QString file = QStringLiteral("gif%1%2.gif").arg(shape, state);
            QVERIFY2(QFile::copy(shipped + file, tech + file), qPrintable(file));
        }
    // The form from init() was opened before the pictures were copied, so a new one takes its
    // place. It is built first, and the assignment then destroys the old one.
    m_form = openForm();
    // Shapes count from 1: round, triangle, rectangle, as in the columns bMorfologia1 to
    // bMorfologia3.
    auto shown = [this](int shape) { return QFileInfo(m_form->faceShapeFile(shape)).fileName(); };
    // Compares the pixels on screen with the file named by the form. The file's image is first
    // converted to the pixmap's format, because QImage treats images of different formats as
    // unequal.
    auto painted = [this](int shape) {
        return m_form->faceShapePicture(shape)->pixmap().toImage() == QImage(m_form->faceShapeFile(shape)).convertToFormat(
                   m_form->faceShapePicture(shape)->pixmap().toImage().format());
    };
    m_form->fnCallFindRecord(1);
    QCOMPARE(shown(1), QStringLiteral("gifRoundOn.gif"));
    QCOMPARE(shown(2), QStringLiteral("gifTriangleOff.gif"));
    QCOMPARE(shown(3), QStringLiteral("gifRectangleOff.gif"));
    QVERIFY(painted(1) && painted(2) && painted(3));

    click("Modifica");
    box("chkMorfologia2")->setChecked(true); // at once, before any save
    QCOMPARE(shown(2), QStringLiteral("gifTriangleOn.gif"));
    QVERIFY(painted(2));
    // Annulla asks before it drops the changes; after the yes, the picture must return to the
    // stored state, where the triangle is not ticked.
    m_boxes->enqueue(ui::AnswerYes);
    click("Annulla");
    QCOMPARE(shown(2), QStringLiteral("gifTriangleOff.gif"));

    // Round goes off and triangle goes on, so pictures left over from record 1 would be noticed.
    m_form->fnCallFindRecord(2);
    QCOMPARE(shown(1), QStringLiteral("gifRoundOff.gif"));
    QCOMPARE(shown(2), QStringLiteral("gifTriangleOn.gif"));
    QVERIFY(painted(1) && painted(2));
}

void tst_Prescrizione::findPatient_data()
{
    // With exact set, the value must match the whole field; otherwise it is a prefix. The value is
    // a QVariant because a key may come as a number or as text. A selected key of 0 means that no
    // patient is chosen.
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("exact");
    QTest::addColumn<int>("selected");
    QTest::newRow("by key") << "IDAnagrafica" << QVariant(2) << true << 2;
    QTest::newRow("key as the quick entry passes it") << "IDAnagrafica" << QVariant(QStringLiteral("1")) << true << 1;
    QTest::newRow("surname prefix") << "sCognomeRS" << QVariant(QStringLiteral("Bia")) << false << 2;
    QTest::newRow("field name in other letters") << "scognomers" << QVariant(QStringLiteral("Rossi")) << true << 1;
    // Read as a wildcard, B* would find Bianchi; no match shows that the star is taken literally.
    QTest::newRow("prefix holding a wildcard") << "sCognomeRS" << QVariant(QStringLiteral("B*")) << false << 0;
    // The quote must count as part of the text searched for: the search finds nobody and raises no
    // error that would stop the test.
    QTest::newRow("prefix holding a quote") << "sCognomeRS" << QVariant(QStringLiteral("Ro'")) << false << 0;
    // Key 3 exists in the registry, but Verdi's category keeps him out of the patient list.
    QTest::newRow("a technician is no patient") << "IDAnagrafica" << QVariant(3) << true << 0;
    QTest::newRow("nobody") << "IDAnagrafica" << QVariant(99) << true << 0;
    QTest::newRow("empty value") << "IDAnagrafica" << QVariant(QString()) << true << 0;
    // The name contains a closing bracket and further SQL. It is no column of the table, so the
    // result has to be no selection.
    QTest::newRow("not a registry field") << "sCognomeRS] = 'x' OR [IDAnagrafica" << QVariant(1) << true << 0;
    QTest::newRow("stored a moment ago") << "IDAnagrafica" << QVariant(5) << true << 5;
}

void tst_Prescrizione::findPatient()
{
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    QFETCH(bool, exact);
    QFETCH(int, selected);
    // Stored after init() opened the form, so patient 5 can be found only if the list is read
    // again.
    QVERIFY(m_fixture->db().execute("INSERT INTO [tblAnagrafiche] ([IDAnagrafica], [IDCategoria], [sCognomeRS], [sNome]) "
                                    "VALUES (5, 1, 'Gialli', 'Ugo')"));
    click("Nuovo");
    // Rossi is chosen beforehand, so the rows expecting 0 prove that a search without a match
    // clears the earlier choice instead of keeping it.
    choose(m_form->patientList(), 1);
    m_form->fnFindAnagrafica(field, value, exact);
    QCOMPARE(fnSelectedItemData(m_form->patientList()), selected);
    QCOMPARE(m_form->patientList()->count(), 4); // the empty entry and the three patients
    // The four seeded people and Gialli: searching must not add or remove anyone.
    QCOMPARE(count("SELECT COUNT(*) FROM [tblAnagrafiche]"), 5);
}

void tst_Prescrizione::patientFromTheQuickEntry_data()
{
    // Both rows store a person under the next free key, 5. Only the category differs, and it
    // decides whether that person ends up chosen.
    QTest::addColumn<int>("category");
    QTest::addColumn<int>("selected");
    QTest::newRow("a new patient is chosen") << 1 << 5;
    QTest::newRow("a new technician is not a patient") << 5 << 0;
}

void tst_Prescrizione::patientFromTheQuickEntry()
{
    QFETCH(int, category);
    QFETCH(int, selected);
    click("Nuovo");
    QStringList seen;
    // The click further down does not return while the modal dialog is open, so the work inside
    // the dialog is scheduled beforehand and runs in the dialog's own event loop. Capturing the
    // locals by reference holds because they outlive that click.
    QTimer::singleShot(0, this, [&] {
        auto *dialog = qobject_cast<frmAnagraficheModal *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // Stays empty if no such dialog is open when the timer fires, and the comparison after the
        // click then fails.
        seen << dialog->objectName();
        RecordForm *person = dialog->form();
        choose(qobject_cast<QComboBox *>(person->fieldControl("cmbCategoria")), category);
        qobject_cast<QLineEdit *>(person->fieldControl("txtCognomeRS"))->setText("Gialli");
        qobject_cast<QLineEdit *>(person->fieldControl("txtNome"))->setText("Ugo");
        // The yes for the question asked when the dialog saves.
        m_boxes->enqueue(ui::AnswerYes);
        QTest::mouseClick(dialog->findChild<QPushButton *>("cmdOK"), Qt::LeftButton);
        // If saving was refused, the dialog would stay open and the click below would never
        // return; closing it lets the checks fail instead.
        if (dialog->isVisible())
            dialog->reject();
    });
    QTest::mouseClick(m_form->findChild<ImageButton *>("imgBtnPaziente"), Qt::LeftButton);
    QCOMPARE(seen, QStringList{"frmAnagraficheModal"});
    QCOMPARE(count("SELECT COUNT(*) FROM [tblAnagrafiche] WHERE [sCognomeRS] = 'Gialli'"), 1);
    QCOMPARE(fnSelectedItemData(m_form->patientList()), selected);
    // The list holds the patients whatever category was stored.
    QStringList listed;
    // The whole list in its order: the empty entry, then the names alphabetically, so Gialli with
    // key 5 stands between Bianchi and Rossi.
    for (int i = 0; i < m_form->patientList()->count(); ++i)
        listed << m_form->patientList()->itemText(i);
    QCOMPARE(listed, category == 1 ? QStringList({"", "Bianchi Anna", "Gialli Ugo", "Rossi Mario"})
                                   : QStringList({"", "Bianchi Anna", "Rossi Mario"}));
    // The quick entry stores a person of its own and leaves the new prescription open.
    QCOMPARE(m_form->Operation(), 1);
}

void tst_Prescrizione::browseLocksAndEditing()
{
    m_form->fnCallFindRecord(1);
    QCOMPARE(m_form->Operation(), 0);
    // True asks for the button that steps up, false for the one that steps down.
    QToolButton *up = m_form->stepButton("TmImpronte", true);
    QToolButton *down = m_form->stepButton("TmImpronte", false);
    QVERIFY(up && down && m_form->stepButton("TmProva_4", true) && m_form->stepButton("TmConsegna", false));
    auto buttonOn = [this](const char *name) { return m_form->findChild<ImageButton *>(QString::fromLatin1(name))->isEnabled(); };
    // Two kinds of lock: these text fields become read-only, while boxes, lists and buttons are
    // disabled. txtRegAltro is the exception among the text fields.
    QVERIFY(field("txtLegaAltro")->isReadOnly() && field("txtProvaOra_0")->isReadOnly());
    QVERIFY(!box("chkLegaOro")->isEnabled() && !box("chkArcSupDX_0")->isEnabled());
    QVERIFY(!field("txtRegAltro")->isEnabled()); // disabled, not only read-only
    QVERIFY(!m_form->patientList()->isEnabled() && !m_form->technicianList()->isEnabled());
    QVERIFY(!up->isEnabled() && !down->isEnabled());
    QVERIFY(!buttonOn("imgBtnPaziente") && !buttonOn("imgBtnData") && !buttonOn("imgBtnDtProva_2"));
    // Printing works the other way round from the input controls: available while browsing, locked
    // while editing.
    QVERIFY(m_form->button("Stampa")->isEnabled());
    QCOMPARE(m_form->findChild<ImageButton *>("imgBtnDtProva_2")->toolTip(), QStringLiteral("Data [Seleziona]"));
    QCOMPARE(up->toolTip(), QStringLiteral("Ora [Incrementa]"));
    QCOMPARE(m_form->findChild<ImageButton *>("imgBtnPaziente")->toolTip(), QStringLiteral("Paziente [Nuovo]"));

    click("Modifica");
    QVERIFY(!field("txtLegaAltro")->isReadOnly() && box("chkLegaOro")->isEnabled() && field("txtRegAltro")->isEnabled());
    QVERIFY(m_form->patientList()->isEnabled() && up->isEnabled());
    QVERIFY(buttonOn("imgBtnPaziente") && buttonOn("imgBtnOdontotecnico") && buttonOn("imgBtnDtConsegna"));
    QVERIFY(!m_form->button("Stampa")->isEnabled());
    // The step buttons put the time of day into an empty field, then step it.
    QTest::mouseClick(up, Qt::LeftButton);
    // The first click only fills in the clock's time, 09.30; it does not add an hour as well.
    QCOMPARE(field("txtImpronteOra")->text(), QStringLiteral("09.30"));
    // The cursor decides which part is stepped: at position 0 it stands in the hours, so 09.30
    // becomes 10.30.
    field("txtImpronteOra")->setCursorPosition(0);
    QTest::mouseClick(up, Qt::LeftButton);
    QCOMPARE(field("txtImpronteOra")->text(), QStringLiteral("10.30"));
    // Position 4 of "10.30" lies in the minutes, so two steps down give 10.28 and leave the hour
    // alone.
    field("txtImpronteOra")->setCursorPosition(4);
    QTest::mouseClick(down, Qt::LeftButton);
    QTest::mouseClick(down, Qt::LeftButton);
    QCOMPARE(field("txtImpronteOra")->text(), QStringLiteral("10.28"));
    m_boxes->enqueue(ui::AnswerYes);
    click("Annulla");
    QCOMPARE(m_form->Operation(), 0);
    // Prescription 1 has no impressions time, so cancelling must empty the field again.
    QCOMPARE(field("txtImpronteOra")->text(), QString());
}

void tst_Prescrizione::print_data()
{
    QTest::addColumn<int>("prescription");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("taxId");
    QTest::addColumn<QString>("age");
    QTest::addColumn<QString>("patient");
    QTest::addColumn<QString>("technician");
    QTest::addColumn<QString>("technicianTaxId");
    QTest::newRow("tax code, internal code") << 1 << "R01" << "RSSMRA80E10H501X" << "46" << "Rossi Mario" << "Laboratorio Verdi"
                                             << "09876543210";
    // Born in December of last year, printed in June: not yet one year old; the VAT number before the
    // tax code.
    QTest::newRow("VAT number, key as code") << 2 << "2" << "01234567890" << "0" << "Bianchi Anna" << "Neri Paolo"
                                             << "NREPLA70A01F205W";
}

void tst_Prescrizione::print()
{
    QFETCH(int, prescription);
    QFETCH(QString, code);
    QFETCH(QString, taxId);
    QFETCH(QString, age);
    QFETCH(QString, patient);
    QFETCH(QString, technician);
    QFETCH(QString, technicianTaxId);
    const QString shipped = QStringLiteral(CLINORA_SOURCE_DIR "/assets/ProgramFolder/REPORT/");
    const QString report = m_fixture->folder() + QStringLiteral("/REPORT/");
    // Makes the report folder and its subfolder in one call; the copies below need both. The
    // template is copied together with the files of its parti folder.
    QDir(m_fixture->folder()).mkpath(QStringLiteral("REPORT/parti"));
    QVERIFY(QFile::copy(shipped + "prescrizione_medica.lst", report + "prescrizione_medica.lst"));
    for (const QString &file : QDir(shipped + "parti").entryList(QDir::Files))
        QVERIFY(QFile::copy(shipped + "parti/" + file, report + "parti/" + file));
    const QString pdf = m_fixture->folder() + "/prescrizione.pdf";
    QStringList templates;
    // Takes the place of the preview window: it notes which template was asked for, keeps the rows
    // handed to the report and writes the PDF, so the test runs without anyone at the screen.
    reports::setPreviewHandler([&](reports::ReportEngine &engine, const QString &file, QWidget *) {
        templates << QFileInfo(file).fileName();
        reporttest::keepPrintedRows();
        return engine.exportPdf(pdf);
    });
    // The handler is set for the whole process and refers to locals of this function. The guard
    // removes it on each way out, including the early return of a failed check.
    const auto restore = qScopeGuard([] { reports::setPreviewHandler({}); });

    m_form->fnCallFindRecord(prescription);
    click("Stampa");
    // One entry also means that the preview was opened exactly once.
    QCOMPARE(templates, QStringList{"prescrizione_medica.lst"});
    const auto rows = reporttest::printedRows(reports::printtable::PrescrizioniMediche);
    QCOMPARE(rows.size(), 1);
    const QVariantHash &r = rows.first();
    QCOMPARE(r.value("ID").toInt(), prescription);
    QCOMPARE(r.value("Paziente").toString(), patient);
    QCOMPARE(r.value("PazCodice").toString(), code);
    QCOMPARE(r.value("PazCodFiscPI").toString(), taxId);
    QCOMPARE(r.value("PazEta").toString(), age);
    QCOMPARE(r.value("Odontotecnico").toString(), technician);
    QCOMPARE(r.value("OdoCodFiscPI").toString(), technicianTaxId);
    // A ticked box prints "X"; an empty one nothing (the staged blank is an empty cell).
    const bool first = prescription == 1;
    // Trims the value, so that a staged blank and an empty text compare as the same unticked box.
    auto mark = [&r](const char *name) { return r.value(QString::fromLatin1(name)).toString().trimmed(); };
    const QString x = QStringLiteral("X");
    QCOMPARE(mark("Oro"), first ? x : QString());
    QCOMPARE(mark("Morfologia1"), first ? x : QString());
    // The two prescriptions have different face shapes, so this mark and the one before change
    // places between the rows.
    QCOMPARE(mark("Morfologia2"), first ? QString() : x);
    QCOMPARE(mark("SchemaSupDX1"), first ? x : QString());
    QCOMPARE(mark("SchemaInfSX8"), QString());
    // Prescription 2 has no trial and no delivery time, so these values are compared for the first
    // one only.
    if (first) {
        QCOMPARE(r.value("OdoComune").toString(), QStringLiteral("Milano"));
        QCOMPARE(r.value("OdoRegMinSanita").toString(), QStringLiteral("ITCA0123"));
        // Stored as 10:15 and printed with a dot, as the form shows times.
        QCOMPARE(r.value("ProvaOra1").toString(), QStringLiteral("10.15"));
        QCOMPARE(r.value("ConsegnaOra").toString(), QStringLiteral("17.00"));
        QCOMPARE(r.value("ProvaData1").toDate(), QDate(2026, 5, 11));
    }
    // The rows above show what was handed to the report; the text of the PDF shows that the layout
    // really prints it.
    const QString text = reporttest::pdfText(pdf);
    for (const QString &shown : {patient, taxId, technician})
        QVERIFY2(text.contains(shown), qPrintable(shown + "\n" + text));
    // The word boundaries matter for the age 1, which would otherwise be found inside a longer
    // number such as 01234567890.
    QVERIFY2(text.contains(QRegularExpression(QStringLiteral("\\b%1\\b").arg(age))), qPrintable(text));
    // Printing must leave the form on the same prescription.
    QCOMPARE(m_form->keyField()->text(), QString::number(prescription));
}

void tst_Prescrizione::ageOnThePrintsDay_data()
{
    QTest::addColumn<QDate>("born");
    QTest::addColumn<QDate>("day");
    QTest::addColumn<int>("age");
    QTest::newRow("birthday still to come") << QDate(1985, 7, 23) << QDate(2027, 1, 4) << 41;
    QTest::newRow("day before the birthday") << QDate(1985, 7, 23) << QDate(2027, 7, 22) << 41;
    QTest::newRow("on the birthday") << QDate(1985, 7, 23) << QDate(2027, 7, 23) << 42;
    QTest::newRow("later in the month of the birthday") << QDate(1985, 7, 23) << QDate(2027, 7, 30) << 42;
    QTest::newRow("earlier day, later month") << QDate(1985, 7, 23) << QDate(2027, 8, 1) << 42;
    QTest::newRow("29 February, 28 February of a common year") << QDate(2000, 2, 29) << QDate(2027, 2, 28) << 26;
    QTest::newRow("29 February, 1 March of a common year") << QDate(2000, 2, 29) << QDate(2027, 3, 1) << 27;
    QTest::newRow("29 February, in a leap year") << QDate(2000, 2, 29) << QDate(2028, 2, 29) << 28;
    QTest::newRow("born the same day") << QDate(2027, 1, 4) << QDate(2027, 1, 4) << 0;
    QTest::newRow("day before the birth") << QDate(2027, 1, 5) << QDate(2027, 1, 4) << 0;
}

void tst_Prescrizione::ageOnThePrintsDay()
{
    QFETCH(QDate, born);
    QFETCH(QDate, day);
    QFETCH(int, age);
    QCOMPARE(clinical::ageOn(born, day), age);
    // The print reads the patient's birth date from the registry on the print's day.
    QVERIFY(m_fixture->db().execute("UPDATE [tblAnagrafiche] SET [dtDataDiNascita] = ? WHERE [IDAnagrafica] = 1", {born}));
    QCOMPARE(clinical::readPrescriptionPerson(m_fixture->db(), 1, day).age, QString::number(age));
}

// The form and its dialog are widgets, so this test needs a full QApplication.
QTEST_MAIN(tst_Prescrizione)
#include "tst_prescrizione.moc"
