// The clinical chart window: a chart made for a new patient from the quick entry, with notes on both
// arches, prosthesis marks, questions, treatments by code and from a macro, diary entries and X-rays,
// saved, reopened and edited with invoiced treatments present, printed, and found again by patient;
// the save and the delete broken at every statement; the edge cases of the lists, the patient display,
// the checks, the search and the print record.

#include "archive/ArchiveFixture.h"
#include "archive/ArchiveSnapshot.h"
#include "archive/testing/FaultyConnection.h"
#include "clinical/chart/ChartCard.h"
#include "clinical/chart/ChartStore.h"
#include "clinical/chart/ui/frmCartellaClinica.h"
#include "clinical/chart/ui/frmCercaCartelleCliniche.h"
#include "clinical/imaging/ui/XrayPreview.h"
#include "clinical/imaging/ui/frmDiario.h"
#include "clinical/imaging/ui/frmLastra.h"
#include "pricelist/PriceListArchive.h"
#include "pricelist/ui/frmRiga.h"
#include "pricelist/ui/frmSelezioneMacro.h"
#include "registry/people/ui/frmAnagraficheModal.h"
#include "reports/PrintArchiveSupport.h"
#include "reports/ReportTestSupport.h"
#include "reports/driver/PrintStaging.h"
#include "reports/driver/ReportDriver.h"
#include "core/Messages.h"
#include "core/ChildRowStore.h"
#include "ui/forms/ImageButton.h"
#include "ui/pickers/ListHelpers.h"
#include "ui/testing/ScriptedMessageService.h"
#include "pricelist/ui/PriceListWindows.h"
#include "registry/ui/RegistryWindows.h"
#include "clinical/imaging/ui/ImagingWindows.h"
#include "ui/WindowManager.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QLocale>
#include <QLoggingCategory>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTimer>
#include <QTreeWidget>
#include <QLabel>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

using Rows = QList<QVariantList>;

// The tables compared before and after a save or delete. The registry is among them so that a
// chart save that touched a person would show. faultAtEveryStatement() also empties these tables
// before it seeds again.
const QStringList Tables{"tblCartelleCliniche", "tblPrestazioni", "tblLastre", "tblDiario", "tblAnagrafiche"};

// Teeth count from 1 here and in the column names, but from 0 in the field names: tooth("SupSX",
// 6) gives txtArcSupSX_5, which is stored in sArcSupSX6.
QString tooth(const char *half, int n)
{
    return QStringLiteral("txtArc%1_%2").arg(QLatin1String(half)).arg(n - 1);
}

} // namespace

class tst_CartellaClinica : public QObject
{
    Q_OBJECT

private slots:
    // Dates and amounts are typed and compared as Italian text throughout, such as "320,00",
    // whatever locale the machine has.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy)); }
    void init();
    void cleanup();

    void tryoutOfANewPatientsChart();
    void toothNumbersAndDateColumns();
    void saveChecks_data();
    void saveChecks();
    void listsAreWorkingCopies();
    void invoicedTreatmentsAndTheFilter();
    void patientDisplay_data();
    void patientDisplay();
    void findAnagrafica_data();
    void findAnagrafica();
    void sectionsAndShortcuts();
    void chartSearch();
    void printRecordRules();
    void childKeys();
    void savesWriteWhatChanged();
    void faultAtEveryStatement_data();
    void faultAtEveryStatement();

private:
    void seed();
    std::unique_ptr<frmCartellaClinica> openForm(bool faulty = false);
    Rows tableRows(const QString &table);
    QHash<QString, Rows> archiveRows();
    void copyReports();
    // Runs `act` with `handle` applied to the modal dialog that opens meanwhile.
    template<typename Dialog>
    bool withDialog(const std::function<void(Dialog &)> &handle, const std::function<void()> &act)
    {
        // The dialog is looked for until it shows: its fnInit may run the event loop before exec().
        bool seen = false;
        // `act` does not return while the dialog is open, so the handling has to come from a timer
        // that ticks inside the dialog's own event loop.
        QTimer poll;
        poll.setInterval(10);
        int tries = 0;
        connect(&poll, &QTimer::timeout, this, [&] {
            auto *dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible()) {
                // 500 ticks of 10 ms: the search ends after about five seconds of running event
                // loop.
                if (++tries > 500)
                    poll.stop();
                return;
            }
            // Stopped before the handler runs: the handler's clicks and keys may run the event
            // loop, and another tick would start it a second time on the same dialog.
            poll.stop();
            seen = true;
            // The handler usually closes the dialog, which may also delete it; the guarded pointer
            // then turns null instead of dangling.
            QPointer<Dialog> open(dialog);
            handle(*dialog);
            // A handler that failed half-way leaves the dialog open: closed, so the test goes on to report it.
            if (open && open->isVisible())
                open->reject();
        });
        poll.start();
        act();
        poll.stop();
        // False when no dialog of this type was seen, so callers wrap the call in QVERIFY:
        // otherwise the checks in the handler would be skipped in silence.
        return seen;
    }
    // Searches the whole tree of children and gives null for an unknown name.
    static QLineEdit *field(QWidget &w, const QString &name) { return w.findChild<QLineEdit *>(name); }
    static QCheckBox *check(QWidget &w, const QString &name) { return w.findChild<QCheckBox *>(name); }
    static void click(frmCartellaClinica &form, const char *name) { QTest::mouseClick(form.button(QString::fromLatin1(name)), Qt::LeftButton); }
    // A failed check returns from this helper alone: the test is marked failed and goes on without
    // the click.
    static void clickSmall(QWidget &form, const char *name)
    {
        auto *b = form.findChild<ImageButton *>(QString::fromLatin1(name));
        QVERIFY2(b, name);
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // Real keys and a closing Tab, because setText() does not end an edit: what a dialog does when
    // a field is left, such as finding an item by its code, would not run. Delete comes first so
    // that an empty text clears the field too.
    static void type(QLineEdit *f, const QString &text)
    {
        f->setFocus();
        f->selectAll();
        QTest::keyClick(f, Qt::Key_Delete);
        QTest::keyClicks(f, text);
        QTest::keyClick(f, Qt::Key_Tab);
    }
    // rowKey stays empty, which fnAddItem() takes as a new row; a line that carries the key of a
    // listed row replaces that row. The total is worked out here from price and quantity.
    static LineValues line(qint32 item, const QString &code, const QString &description, double price, double quantity)
    {
        LineValues l;
        l.itemKey = item;
        l.internalCode = code;
        l.description = description;
        l.price = price;
        l.quantity = quantity;
        l.total = price * quantity;
        l.unitKey = 1;
        l.vatKey = 1;
        return l;
    }
    // Has no rowKey either, so fnAddDiarioEntry() appends it.
    static clinical::DiaryEntry diary(const QString &description, const QDate &date)
    {
        clinical::DiaryEntry d;
        d.description = description;
        d.notes = description + QStringLiteral(" (note)");
        d.date = date;
        return d;
    }
    // Reads any single whole number, not just a count: the tests use it for keys and totals as
    // well.
    int count(const QString &sql) { return m_fixture->db().scalar(sql).toInt(); }
    // The first column of each row in the order of the query, so a query with several rows needs
    // its own ORDER BY to be compared.
    QList<int> keys(const QString &sql)
    {
        ResultSet rs;
        m_fixture->db().query(sql, rs);
        QList<int> out;
        for (const auto &r : std::as_const(rs.rows))
            out << r.value(0).toInt();
        return out;
    }

    std::unique_ptr<ArchiveFixture> m_fixture;
    std::unique_ptr<ui::ScriptedMessageService> m_boxes;
    // Set by openForm(true) and shared with that window's data control; the test keeps this
    // pointer to arm the fault and to ask whether it fired.
    std::shared_ptr<FaultyConnection> m_faulty;
};

void tst_CartellaClinica::init()
{
    // The dialogs of other subsystems this window opens by name.
    pricelist::registerWindows(WindowManager::instance());
    registry::registerWindows(WindowManager::instance());
    clinical::registerImagingWindows(WindowManager::instance());
    m_fixture = std::make_unique<ArchiveFixture>();
    QVERIFY(m_fixture->ok());
    m_boxes = std::make_unique<ui::ScriptedMessageService>();
    seed();
}

void tst_CartellaClinica::cleanup()
{
    // The wrapped connection works on the fixture's archive, so it is let go before the fixture.
    m_faulty.reset();
    m_boxes.reset();
    m_fixture.reset();
}

// Patients 1 Rossi Mario (two charts: 1 with two treatments, one invoiced, an X-ray and two diary
// entries; 3 empty) and 3 Verdi Luca (chart 2), person 2 Bianchi Anna a collaborator; price-list items
// 1 and 2; macro 1 with two lines.
void tst_CartellaClinica::seed()
{
    // Also called by faultAtEveryStatement() after it has emptied these tables. The keys are
    // fixed, so the tables must be empty or the inserts fail.
    Connection &db = m_fixture->db();
    // Category 1 is what the chart window lists as patients; Bianchi, in category 4, must stay out
    // of the list.
    QVERIFY(db.execute("INSERT INTO [tblAnagrafiche] ([IDAnagrafica], [IDCategoria], [sCognomeRS], [sNome], [sTelefono], "
                       "[sCellulare], [sEMail]) VALUES "
                       "(1, 1, 'Rossi', 'Mario', '06 123456', '333 1234567', 'mario@example.it'), "
                       "(2, 4, 'Bianchi', 'Anna', '06 999', '', ''), (3, 1, 'Verdi', 'Luca', '', '', '')"));
    // Chart 1 has one tooth note, one mark and one answer set, so a delete or a failed save has
    // real values to lose.
    QVERIFY(db.execute("INSERT INTO [tblCartelleCliniche] ([IDCartellaClinica], [IDPaziente], [dtData], [sCodiceInterno], "
                       "[sArcSupDX1], [bArcInfSX8], [bQuestionario2]) VALUES "
                       "(1, 1, '2026-03-01', 'C01', 'carie', True, True), (2, 3, '2026-04-01', 'C02', '', False, False), "
                       "(3, 1, '2026-05-01', 'C03', '', False, False)"));
    // Treatment 2 is the invoiced one, tied to document 7. Treatment 3 belongs to another chart
    // and patient: it must survive whatever happens to chart 1, and it keeps key 3 taken.
    QVERIFY(db.execute("INSERT INTO [tblPrestazioni] ([IDPrestazione], [IDCartellaClinica], [IDVoceDiListino], [IDPaziente], "
                       "[IDDocumentoFiscale], [sCodiceInterno], [sDescrizione], [dPrezzo], [dQuantita], [dTotale], "
                       "[IDUnitaDiMisura], [IDAliquotaIVA], [bFatturato]) VALUES "
                       "(1, 1, 1, 1, 0, 'ABLAZ', 'Ablazione', 60, 1, 60, 1, 1, False), "
                       "(2, 1, 2, 1, 7, 'OTT', 'Otturazione', 80, 1, 80, 1, 1, True), "
                       "(3, 2, 1, 3, 0, 'ABLAZ', 'Ablazione', 60, 1, 60, 1, 1, False)"));
    // The picture path does not exist, so chart 1 also opens with an X-ray whose image is missing.
    QVERIFY(db.execute("INSERT INTO [tblLastre] ([IDLastra], [IDCartellaClinica], [sNumeroLastra], [sDescrizione], [sImmagine], "
                       "[dtData]) VALUES (1, 1, 'L1', 'Panoramica', '/nessuna/lastra.jpg', '2026-03-01')"));
    // The later visit has the lower key, so a list in key order would differ from one in date
    // order.
    QVERIFY(db.execute("INSERT INTO [tblDiario] ([IDDiario], [IDPaziente], [IDCartellaClinica], [dtData], [sDescrizione], [sNote]) "
                       "VALUES (1, 1, 1, '2026-03-05', 'Seconda visita', 'controllo'), "
                       "(2, 1, 1, '2026-03-01', 'Prima visita', 'anamnesi')"));
    QVERIFY(pricelisttest::insertItem(db, {1, "ABLAZ", "8001", 1, "Ablazione tartaro", 60, 0, 0, 0, 0, 1, 1}));
    QVERIFY(pricelisttest::insertItem(db, {2, "OTT", "8002", 1, "Otturazione", 80, 0, 0, 0, 0, 1, 1}));
    QVERIFY(db.execute("INSERT INTO [tblMacro] ([IDMacro], [sCodiceInterno], [sCodiceABarre], [sDescrizione], [sNote]) VALUES "
                       "(1, 'IGI', '7001', 'Igiene', '')"));
    // The second line has item key 0: it stands for no price-list item and brings its own text and
    // price.
    QVERIFY(db.execute("INSERT INTO [tblVociAssociate] ([IDVoceAssociata], [IDMacro], [IDVoceDiListino], [sCodiceInterno], "
                       "[sDescrizione], [dPrezzo], [dQuantita], [dTotale], [sCodiceABarre], [IDUnitaDiMisura], [IDAliquotaIVA], [sNote]) "
                       "VALUES (1, 1, 1, 'ABLAZ', 'Ablazione tartaro', 60, 1, 60, '8001', 1, 1, ''), "
                       "(2, 1, 0, 'LUC', 'Lucidatura', 20, 1, 20, '', 1, 1, '')"));
}

// The tooth fields are numbered as the prints number them (FDI, 11 to 48); the dates of the X-ray and
// diary lists show whole.
void tst_CartellaClinica::toothNumbersAndDateColumns()
{
    auto form = openForm();
    const auto number = [&](const char *name) { return form->findChild<QLabel *>(QString::fromLatin1(name))->text(); };
    QCOMPARE(number("lblDenteSupDX_0"), QStringLiteral("11"));
    QCOMPARE(number("lblDenteSupDX_7"), QStringLiteral("18"));
    QCOMPARE(number("lblDenteSupSX_0"), QStringLiteral("21"));
    QCOMPARE(number("lblDenteInfSX_7"), QStringLiteral("38"));
    QCOMPARE(number("lblDenteInfDX_0"), QStringLiteral("41"));
    QCOMPARE(number("lblDenteInfDX_7"), QStringLiteral("48"));
    for (const char *name : {"lvwLastre", "lvwDiario"}) {
        auto *list = form->findChild<QTreeWidget *>(QString::fromLatin1(name));
        QVERIFY(list);
        const int date = list->columnCount() - 1;
        QVERIFY2(list->columnWidth(date) > list->fontMetrics().horizontalAdvance(QStringLiteral("00/00/0000")) + 12, name);
    }
}

std::unique_ptr<frmCartellaClinica> tst_CartellaClinica::openForm(bool faulty)
{
    auto form = std::make_unique<frmCartellaClinica>();
    form->fnInit();
    // Wrapped after fnInit(), so the opening of the window is not part of the fault count. The
    // data control is refreshed to read its records through the wrapper before a chart is looked
    // up.
    if (faulty) {
        m_faulty = std::make_shared<FaultyConnection>(form->dcMain.connection());
        form->dcMain.setConnection(m_faulty);
        form->dcMain.refresh();
    }
    form->fnCallFindRecord(1);
    form->resize(1000, 720);
    // Shown for real: the tests check visible panels and send mouse and key events to the window.
    form->show();
    return form;
}

Rows tst_CartellaClinica::tableRows(const QString &table)
{
    return archivetest::tableRows(m_fixture->db(), table);
}

QHash<QString, Rows> tst_CartellaClinica::archiveRows()
{
    return archivetest::archiveRows(m_fixture->db(), Tables);
}

// The fixture's folder has no report templates of its own. Shipped files are copied under their
// own names; the `parti` subfolder is copied apart because entryList() lists one level.
void tst_CartellaClinica::copyReports()
{
    const QString shipped = QStringLiteral(CLINORA_SOURCE_DIR "/assets/ProgramFolder/REPORT/");
    const QString report = m_fixture->folder() + QStringLiteral("/REPORT/");
    // One call makes both REPORT and parti, since mkpath() creates missing parents.
    QDir(m_fixture->folder()).mkpath(QStringLiteral("REPORT/parti"));
    for (const QString &file : QDir(shipped).entryList(QDir::Files))
        QFile::copy(shipped + file, report + file);
    for (const QString &file : QDir(shipped + "parti").entryList(QDir::Files))
        QFile::copy(shipped + "parti/" + file, report + "parti/" + file);
}

// ---- the tryout ----------------------------------------------------------------------------------

void tst_CartellaClinica::tryoutOfANewPatientsChart()
{
    copyReports();
    QString pdf;
    QStringList templates;
    reports::setPreviewHandler([&](reports::ReportEngine &engine, const QString &file, QWidget *) {
        templates << QFileInfo(file).fileName();
        reporttest::keepPrintedRows();
        return engine.exportPdf(pdf);
    });
    const auto restore = qScopeGuard([] { reports::setPreviewHandler({}); });
    // The X-ray pictures: a JPEG and, where DCMTK's tools are installed, a DICOM file made from it.
    const QString jpeg = m_fixture->folder() + "/panoramica.jpg";
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    QVERIFY(picture.save(jpeg, "JPG"));
    const QString dicom = m_fixture->folder() + "/endorale.dcm";
    const QString img2dcm = QStandardPaths::findExecutable("img2dcm");
    if (!img2dcm.isEmpty())
        QCOMPARE(QProcess::execute(img2dcm, {jpeg, dicom}), 0);

    auto form = openForm();
    click(*form, "Nuovo");
    QCOMPARE(form->Operation(), 1);
    QCOMPARE(field(*form, "txtData")->text(), values::formatDate(QDate::currentDate()));
    QCOMPARE(form->treatmentList()->topLevelItemCount(), 0);

    // The patient from the quick entry: stored, listed and chosen.
    m_boxes->enqueue(ui::AnswerYes);
    int category = -1;
    QVERIFY(withDialog<frmAnagraficheModal>(
        [&category](frmAnagraficheModal &d) {
            category = qobject_cast<QComboBox *>(d.form()->fieldControl("cmbCategoria"))->currentData().toInt();
            qobject_cast<QLineEdit *>(d.form()->fieldControl("txtCognomeRS"))->setText(QStringLiteral("Neri"));
            qobject_cast<QLineEdit *>(d.form()->fieldControl("txtNome"))->setText(QStringLiteral("Gino"));
            qobject_cast<QLineEdit *>(d.form()->fieldControl("txtTelefono"))->setText(QStringLiteral("02 555"));
            QTest::mouseClick(d.findChild<QPushButton *>("cmdOK"), Qt::LeftButton);
        },
        [&] { clickSmall(*form, "imgBtnPaziente"); }));
    QCOMPARE(category, 1); // the new person starts as a patient
    const int patient = count("SELECT [IDAnagrafica] FROM [tblAnagrafiche] WHERE [sCognomeRS] = 'Neri'");
    QVERIFY(patient > 0);
    QCOMPARE(form->patientList()->currentData().toInt(), patient);
    QCOMPARE(form->patientList()->currentText(), QStringLiteral("Neri Gino"));
    QCOMPARE(field(*form, "txtTelefono")->text(), QStringLiteral("02 555"));

    // Notes on teeth of both arches, prosthesis marks, questions 2 and 7.
    field(*form, "txtCodiceInterno")->setText(QStringLiteral("N01"));
    field(*form, tooth("SupDX", 1))->setText(QStringLiteral("corona"));
    field(*form, tooth("SupSX", 6))->setText(QStringLiteral("carie"));
    field(*form, tooth("InfDX", 8))->setText(QStringLiteral("estratto"));
    field(*form, tooth("InfSX", 3))->setText(QStringLiteral("otturato"));
    check(*form, "chkArcSupDX_0")->setChecked(true);
    check(*form, "chkArcInfSX_7")->setChecked(true);
    check(*form, "chkQuestionario_1")->setChecked(true);
    check(*form, "chkQuestionario_6")->setChecked(true);
    form->findChild<QPlainTextEdit *>("txtProtesi")->setPlainText(
        QStringLiteral("ponte 11-21 in zirconia su due impianti, corona provvisoria in resina da sostituire entro sei mesi\n"
                       "protesi parziale inferiore scheletrata con ganci su 34 e 44"));
    form->findChild<QPlainTextEdit *>("txtIndicazioni")->setPlainText(QStringLiteral("igiene ogni 6 mesi"));

    // A treatment by its code through the line dialog, then a macro twice.
    QVERIFY(withDialog<frmRiga>(
        [](frmRiga &d) {
            type(field(d, "txtCodiceABarre"), QStringLiteral("8002"));
            type(field(d, "txtQuantita"), QStringLiteral("2"));
            QTest::mouseClick(d.findChild<QPushButton *>("cmdOK"), Qt::LeftButton);
        },
        [&] { clickSmall(*form, "imgBtnInserisciPRE"); }));
    QVERIFY(withDialog<frmSelezioneMacro>(
        [](frmSelezioneMacro &d) {
            type(field(d, "txtID"), QStringLiteral("1"));
            type(field(d, "txtQuantita"), QStringLiteral("2"));
            QTest::mouseClick(d.findChild<QPushButton *>("cmdOK"), Qt::LeftButton);
        },
        [&] { clickSmall(*form, "imgBtnMacroPRE"); }));
    QCOMPARE(form->treatments().size(), 5);
    QCOMPARE(form->treatments().at(0).line.description, QStringLiteral("Otturazione"));
    QCOMPARE(form->treatments().at(0).line.quantity, 2.0);
    QStringList macroLines;
    for (int i = 1; i < 5; ++i)
        macroLines << form->treatments().at(i).line.description;
    QCOMPARE(macroLines, (QStringList{"Ablazione tartaro", "Ablazione tartaro", "Lucidatura", "Lucidatura"}));
    QCOMPARE(form->findChild<QLabel *>("txtTotalePrestazioni")->text(), QStringLiteral("320,00"));
    QCOMPARE(form->treatmentList()->topLevelItem(0)->text(10), QStringLiteral("No"));

    // Diary entries and X-rays through their dialogs; the preview follows the chosen X-ray.
    for (const auto &[description, date] : {std::pair{"Controllo", "20/11/2026"}, {"Prima visita", "02/11/2026"}})
        QVERIFY(withDialog<frmDiario>(
            [description = QString::fromUtf8(description), date = QString::fromUtf8(date)](frmDiario &d) {
                field(d, "txtDescrizione")->setText(description);
                d.findChild<QPlainTextEdit *>("txtNote")->setPlainText(QStringLiteral("note di ") + description);
                field(d, "txtData")->setText(date);
                QTest::mouseClick(d.findChild<QPushButton *>("cmdOK"), Qt::LeftButton);
            },
            [&] { clickSmall(*form, "imgBtnInserisciDIA"); }));
    QCOMPARE(form->diary().size(), 2);
    QStringList images{jpeg};
    if (!img2dcm.isEmpty())
        images << dicom;
    for (int i = 0; i < images.size(); ++i)
        QVERIFY(withDialog<frmLastra>(
            [&, i](frmLastra &d) {
                field(d, "txtNumeroLastra")->setText(QStringLiteral("R%1").arg(i + 1));
                field(d, "txtDescrizione")->setText(i == 0 ? QStringLiteral("Panoramica") : QStringLiteral("Endorale"));
                field(d, "txtData")->setText(QStringLiteral("02/11/2026"));
                field(d, "txtImmagine")->setText(images[i]);
                QTest::mouseClick(d.findChild<QPushButton *>("cmdOK"), Qt::LeftButton);
            },
            [&] { clickSmall(*form, "imgBtnInserisciLAS"); }));
    QCOMPARE(form->xrays().size(), images.size());
    for (int i = 0; i < images.size(); ++i) {
        form->xrayList()->setCurrentItem(form->xrayList()->topLevelItem(i));
        QVERIFY2(form->xrayPreview()->hasImage(), qPrintable(images[i]));
    }

    // Salva: the chart and its three lists.
    m_boxes->enqueue(ui::AnswerYes);
    click(*form, "Salva");
    QCOMPARE(form->Operation(), 0);
    const int chart = 4;
    QCOMPARE(form->dcMain.value("IDCartellaClinica").toInt(), chart);
    QCOMPARE(count(QStringLiteral("SELECT [IDPaziente] FROM [tblCartelleCliniche] WHERE [IDCartellaClinica] = %1").arg(chart)), patient);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM [tblPrestazioni] WHERE [IDCartellaClinica] = %1 AND [IDPaziente] = %2")
                       .arg(chart).arg(patient)), 5);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM [tblDiario] WHERE [IDCartellaClinica] = %1 AND [IDPaziente] = %2")
                       .arg(chart).arg(patient)), 2);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM [tblLastre] WHERE [IDCartellaClinica] = %1").arg(chart)),
             int(images.size()));
    // Free keys are taken lowest first: the seeded rows hold 1 to 3.
    QCOMPARE(keys(QStringLiteral("SELECT [IDPrestazione] FROM [tblPrestazioni] WHERE [IDCartellaClinica] = %1 ORDER BY 1").arg(chart)),
             (QList<int>{4, 5, 6, 7, 8}));
    QCOMPARE(m_fixture->db().scalar(QStringLiteral("SELECT [sArcInfDX8] FROM [tblCartelleCliniche] WHERE [IDCartellaClinica] = %1")
                                        .arg(chart)).toString(), QStringLiteral("estratto"));
    // The stored diary comes back in date order.
    QCOMPARE(form->diary().at(0).description, QStringLiteral("Prima visita"));

    // Reopened in a new window: every value as typed.
    form.reset();
    form = openForm();
    form->fnCallFindRecord(chart);
    QCOMPARE(field(*form, "txtCodiceInterno")->text(), QStringLiteral("N01"));
    QCOMPARE(form->patientList()->currentText(), QStringLiteral("Neri Gino"));
    QCOMPARE(field(*form, tooth("SupSX", 6))->text(), QStringLiteral("carie"));
    QCOMPARE(field(*form, tooth("InfSX", 3))->text(), QStringLiteral("otturato"));
    QVERIFY(check(*form, "chkArcSupDX_0")->isChecked());
    QVERIFY(check(*form, "chkArcInfSX_7")->isChecked());
    QVERIFY(!check(*form, "chkArcInfSX_6")->isChecked());
    QVERIFY(check(*form, "chkQuestionario_6")->isChecked());
    QVERIFY(!check(*form, "chkQuestionario_5")->isChecked());
    QCOMPARE(form->xrays().size(), images.size());
    QCOMPARE(form->diary().size(), 2);
    form->treatmentFilter()->setCurrentIndex(frmCartellaClinica::ToInvoice);
    emit form->treatmentFilter()->activated(frmCartellaClinica::ToInvoice);
    QCOMPARE(form->treatments().size(), 5);

    // Billed meanwhile: two treatments invoiced. Editing lists the other three; Salva keeps the billed rows.
    QVERIFY(m_fixture->db().execute("UPDATE [tblPrestazioni] SET [bFatturato] = True, [IDDocumentoFiscale] = 9 "
                                    "WHERE [IDPrestazione] IN (4, 5)"));
    const Rows billedBefore = [&] {
        ResultSet rs;
        m_fixture->db().query("SELECT * FROM [tblPrestazioni] WHERE [bFatturato] = True ORDER BY 1", rs);
        Rows r;
        for (const auto &row : std::as_const(rs.rows))
            r << QVariantList(row.begin(), row.end());
        return r;
    }();
    click(*form, "Modifica");
    QCOMPARE(form->treatments().size(), 3);
    QVERIFY(!form->treatmentFilter()->isEnabled());
    QVERIFY(form->fnAddItem(line(2, "OTT", "Otturazione", 80, 1)));
    m_boxes->enqueue(ui::AnswerYes);
    click(*form, "Salva");
    QCOMPARE(form->Operation(), 0);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM [tblPrestazioni] WHERE [IDCartellaClinica] = %1 AND [bFatturato] = False")
                       .arg(chart)), 4);
    ResultSet billed;
    QVERIFY(m_fixture->db().query("SELECT * FROM [tblPrestazioni] WHERE [bFatturato] = True ORDER BY 1", billed));
    Rows billedAfter;
    for (const auto &row : std::as_const(billed.rows))
        billedAfter << QVariantList(row.begin(), row.end());
    QCOMPARE(billedAfter, billedBefore);

    // The prints: the chart card, the questionnaire, the treatments under the filter.
    pdf = m_fixture->folder() + "/cartella.pdf";
    click(*form, "Stampa");
    QCOMPARE(templates.last(), QStringLiteral("cartella_clinica.lst"));
    auto rows = reporttest::printedRows(reports::printtable::CartelleCliniche);
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].value("Paziente").toString(), QStringLiteral("Neri Gino"));
    QCOMPARE(rows[0].value("ArcataSupDX1").toString(), QStringLiteral("corona"));
    QCOMPARE(rows[0].value("SchemaSupDX1").toString(), QStringLiteral("X"));
    // An unticked mark is handed as one blank; the print archive keeps no blank-only text.
    QCOMPARE(rows[0].value("SchemaSupDX2").toString().trimmed(), QString());
    // The card prints the prosthesis text whole, however long (its words in order, on as many lines as
    // they take).
    const QString card = reporttest::pdfText(pdf);
    const QString cardWords = card.simplified();

    for (const char *text : {"Neri Gino", "corona", "carie", "estratto", "otturato", "ponte 11-21 in zirconia",
                             "da sostituire entro sei mesi", "ganci su 34 e 44"})
        QVERIFY2(cardWords.contains(QString::fromUtf8(text)), qPrintable(card));

    pdf = m_fixture->folder() + "/questionario.pdf";
    clickSmall(*form, "imgBtnStampaQUE");
    QCOMPARE(templates.last(), QStringLiteral("questionario.lst"));
    rows = reporttest::printedRows(reports::printtable::CartelleCliniche);
    QStringList answers;
    for (int q = 1; q <= 9; ++q)
        answers << rows[0].value(QStringLiteral("Questionario%1").arg(q)).toString().trimmed();
    QCOMPARE(answers, (QStringList{"", "X", "", "", "", "", "X", "", ""}));
    const QString questionnaire = reporttest::pdfText(pdf);
    QVERIFY2(questionnaire.contains("Neri Gino") && questionnaire.contains("X"), qPrintable(questionnaire));

    form->treatmentFilter()->setCurrentIndex(frmCartellaClinica::Invoiced);
    emit form->treatmentFilter()->activated(frmCartellaClinica::Invoiced);
    QCOMPARE(form->treatments().size(), 2);
    QCOMPARE(form->treatmentList()->topLevelItem(0)->text(10), QStringLiteral("Sì"));
    pdf = m_fixture->folder() + "/prestazioni.pdf";
    clickSmall(*form, "imgBtnStampaPRE");
    QCOMPARE(templates.last(), QStringLiteral("prestazioni.LST"));
    rows = reporttest::printedRows(reports::printtable::VociDiListino);
    QCOMPARE(rows.size(), 2); // only the invoiced ones the list shows
    const QString treatments = reporttest::pdfText(pdf);
    QVERIFY2(treatments.contains("Cod. interno"), qPrintable(treatments)); // the column headers whole
    QVERIFY2(treatments.contains("Otturazione") && treatments.contains("Ablazione tartaro"), qPrintable(treatments));
    QVERIFY2(!treatments.contains("Lucidatura"), qPrintable(treatments));
    for (const auto &row : rows) // each rate printed by its name ("0 % Esente art. 10"), never a bare 0
        QVERIFY2(!row.value("DescrizioneIVA").toString().isEmpty() && treatments.contains(row.value("DescrizioneIVA").toString()),
                 qPrintable(treatments));

    pdf = m_fixture->folder() + "/diario.pdf";
    form->diaryList()->setCurrentItem(form->diaryList()->topLevelItem(0));
    clickSmall(*form, "imgBtnStampaDIA");
    QCOMPARE(templates.last(), QStringLiteral("diario.LST"));
    const QString diaryText = reporttest::pdfText(pdf);
    QVERIFY2(diaryText.contains("Prima visita") && diaryText.contains("Controllo"), qPrintable(diaryText));

    // Found again by patient through the search.
    form->fnCallFindRecord(1);
    QVERIFY(withDialog<frmCercaCartelleCliniche>(
        [patient](frmCercaCartelleCliniche &d) {
            d.patientList()->setCurrentIndex(fnIndexOfItemData(d.patientList(), patient));
            emit d.patientList()->activated(d.patientList()->currentIndex());
            QCOMPARE(d.chartList()->topLevelItemCount(), 1);
            d.chartList()->setCurrentItem(d.chartList()->topLevelItem(0));
            QTest::mouseClick(d.findChild<QPushButton *>("cmdApri"), Qt::LeftButton);
        },
        [&] { clickSmall(*form, "imgBtnCodiceInterno"); }));
    QCOMPARE(form->dcMain.value("IDCartellaClinica").toInt(), chart);
    QCOMPARE(field(*form, "txtCodiceInterno")->text(), QStringLiteral("N01"));
    // The image files are where they were.
    QVERIFY(QFile::exists(jpeg));
}

// ---- checks --------------------------------------------------------------------------------------

void tst_CartellaClinica::saveChecks_data()
{
    // Patient 0 stands for the blank entry of the list. An empty message means that the save must
    // go through.
    QTest::addColumn<int>("patient");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("message"); // empty: saved
    QTest::addColumn<QString>("title");
    QTest::newRow("no patient") << 0 << "01/02/2026" << msg::CampoOmesso << "Paziente";
    QTest::newRow("a date that is none") << 1 << "31/02/2026" << msg::FormatoDati << "Data";
    // Both values are wrong here, and a single message, the one for the patient, is expected.
    QTest::newRow("no patient and a bad date: the patient first") << 0 << "xx" << msg::CampoOmesso << "Paziente";
    QTest::newRow("no date: saved without one") << 1 << "" << "" << "";
    QTest::newRow("blanks around the date are trimmed") << 3 << " 1/2/2026 " << "" << "";
}

void tst_CartellaClinica::saveChecks()
{
    QFETCH(int, patient);
    QFETCH(QString, date);
    QFETCH(QString, message);
    QFETCH(QString, title);
    auto form = openForm();
    // Taken after the window has opened, so opening is not counted as a change made by the save.
    const auto before = archiveRows();
    click(*form, "Nuovo");
    form->patientList()->setCurrentIndex(patient ? fnIndexOfItemData(form->patientList(), patient) : 0);
    field(*form, "txtData")->setText(date);
    // One answer for either outcome: it closes the refusal message or confirms the save.
    m_boxes->enqueue(ui::AnswerYes);
    click(*form, "Salva");
    if (!message.isEmpty()) {
        // One box in all: the checks come before the question, so a refused chart is not asked
        // about as well.
        QCOMPARE(m_boxes->count(), 1);
        QCOMPARE(m_boxes->last().text, fnMessageText(message));
        QVERIFY2(m_boxes->last().title.contains(title), qPrintable(m_boxes->last().title));
        // The window stays in the new chart, so the user can correct the value and save again.
        QCOMPARE(form->Operation(), 1);
        QVERIFY_SAME_ROWS(archiveRows(), before);
        return;
    }
    QCOMPARE(form->Operation(), 0);
    const QVariant stored = m_fixture->db().scalar("SELECT [dtData] FROM [tblCartelleCliniche] WHERE [IDCartellaClinica] = 4");
    // With no date both sides are invalid dates and compare equal, so this line also proves that
    // nothing was stored in place of the missing date.
    QCOMPARE(stored.toDate(), values::parseDate(date.trimmed()));
    // A chart without children leaves none.
    for (const char *t : {"tblPrestazioni", "tblLastre", "tblDiario"})
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM [%1] WHERE [IDCartellaClinica] = 4").arg(QLatin1String(t))), 0);
}

// ---- the working copies --------------------------------------------------------------------------

void tst_CartellaClinica::listsAreWorkingCopies()
{
    auto form = openForm();
    const auto before = archiveRows();
    // Browse: the stored diary in date order, the X-ray, the invoiced treatment.
    QCOMPARE(form->diary().at(0).description, QStringLiteral("Prima visita"));
    QCOMPARE(form->xrays().size(), 1);
    // The window opens on the invoiced ones, so treatment 2 is listed and treatment 1 is not.
    QCOMPARE(form->treatments().size(), 1);
    // The same call succeeds in edit below; what refuses it here is browsing.
    QVERIFY(!form->fnAddItem(line(1, "ABLAZ", "Ablazione", 60, 1))); // not while browsing
    QVERIFY(!form->findChild<ImageButton *>("imgBtnInserisciPRE")->isEnabled());

    // Annulla after three diary entries, a removed treatment and a removed X-ray: all as stored.
    click(*form, "Modifica");
    for (int d = 1; d <= 3; ++d)
        QVERIFY(form->fnAddDiarioEntry(diary(QStringLiteral("Visita %1").arg(d), QDate(2026, 6, d))));
    // Two stored entries plus the three just added. None of them is in the archive yet.
    QCOMPARE(form->diaryList()->topLevelItemCount(), 5);
    // In edit the list holds the treatment still to invoice, so the first row is treatment 1.
    form->treatmentList()->setCurrentItem(form->treatmentList()->topLevelItem(0));
    clickSmall(*form, "imgBtnRimuoviPRE");
    QCOMPARE(form->treatments().size(), 0);
    // With the list empty there is no row for the properties to open.
    QVERIFY(!form->findChild<ImageButton *>("imgBtnProprietaPRE")->isEnabled());
    form->xrayList()->setCurrentItem(form->xrayList()->topLevelItem(0));
    clickSmall(*form, "imgBtnRimuoviLAS");
    QCOMPARE(m_boxes->count(), 0); // removed without a question
    m_boxes->enqueue(ui::AnswerYes);
    click(*form, "Annulla");
    // Annulla throws the working copies away: the archive was not touched, and the lists below are
    // read again from it.
    QVERIFY_SAME_ROWS(archiveRows(), before);
    QCOMPARE(form->diary().size(), 2);
    QCOMPARE(form->xrays().size(), 1);
    // After Annulla the filter has to be set to the treatments still to invoice to see that the
    // removed one is back.
    form->treatmentFilter()->setCurrentIndex(frmCartellaClinica::ToInvoice);
    emit form->treatmentFilter()->activated(frmCartellaClinica::ToInvoice);
    QCOMPARE(form->treatments().size(), 1);

    // Proprietà replaces the same item (same key); an unknown key is refused and changes nothing.
    click(*form, "Modifica");
    // A copy that keeps the row key, which is what makes fnAddItem() replace the row and not
    // append one.
    LineValues changed = form->treatments().at(0).line;
    const QString key = changed.rowKey;
    changed.quantity = 3;
    // The caller supplies the total: 3 x 60 = 180. The list and the stored row show this figure.
    changed.total = 180;
    QVERIFY(form->fnAddItem(changed));
    QCOMPARE(form->treatments().size(), 1);
    QCOMPARE(form->treatments().at(0).line.rowKey, key);
    QCOMPARE(form->treatmentList()->topLevelItem(0)->text(5), QStringLiteral("180,00"));
    // A key that no row has. Were it taken as a new row, a mistaken edit would leave a duplicate
    // in the list.
    changed.rowKey = QStringLiteral("ITM01000000990000000099");
    QVERIFY(!form->fnAddItem(changed));
    clinical::DiaryEntry unknown = diary(QStringLiteral("x"), QDate(2026, 1, 1));
    unknown.rowKey = changed.rowKey;
    QVERIFY(!form->fnAddDiarioEntry(unknown));
    QCOMPARE(form->diary().size(), 2);

    // Diary entries added in any order come back in date order once saved.
    QVERIFY(form->fnAddDiarioEntry(diary(QStringLiteral("Dicembre"), QDate(2026, 12, 1))));
    QVERIFY(form->fnAddDiarioEntry(diary(QStringLiteral("Gennaio"), QDate(2026, 1, 10))));
    m_boxes->enqueue(ui::AnswerYes);
    click(*form, "Salva");
    QStringList order;
    for (const auto &d : form->diary())
        order << d.description;
    QCOMPARE(order, (QStringList{"Gennaio", "Prima visita", "Seconda visita", "Dicembre"}));
    // One row matches: the replaced treatment, stored with its new total and not beside the old
    // one.
    QCOMPARE(count("SELECT [dTotale] FROM [tblPrestazioni] WHERE [IDCartellaClinica] = 1 AND [bFatturato] = False"), 180);

    // Deleting the chart takes its treatments, invoiced ones too, its diary and X-rays; not another's.
    m_boxes->enqueue(ui::AnswerYes);
    click(*form, "Elimina");
    QCOMPARE(keys("SELECT [IDCartellaClinica] FROM [tblCartelleCliniche] ORDER BY 1"), (QList<int>{2, 3}));
    // Treatment 3 of chart 2 is the one left: treatments 1 and 2 went with their chart.
    QCOMPARE(keys("SELECT [IDCartellaClinica] FROM [tblPrestazioni] ORDER BY 1"), QList<int>{2});
    // All seeded diary entries and X-rays belong to chart 1, so both tables end up empty.
    QCOMPARE(count("SELECT COUNT(*) FROM [tblDiario]"), 0);
    QCOMPARE(count("SELECT COUNT(*) FROM [tblLastre]"), 0);
}

void tst_CartellaClinica::invoicedTreatmentsAndTheFilter()
{
    auto form = openForm();
    // Browse starts on "Fatturate"; the filter chooses; the print follows the list.
    QCOMPARE(form->treatmentFilter()->currentIndex(), int(frmCartellaClinica::Invoiced));
    QCOMPARE(form->treatments().size(), 1);
    QCOMPARE(form->treatments().at(0).line.description, QStringLiteral("Otturazione"));
    QVERIFY(form->findChild<ImageButton *>("imgBtnStampaPRE")->isEnabled());
    // The button follows the list on show: it goes off on an empty chart and has to come back when
    // chart 1 is shown again.
    form->fnCallFindRecord(3); // a chart without treatments: nothing to print
    QVERIFY(!form->findChild<ImageButton *>("imgBtnStampaPRE")->isEnabled());
    form->fnCallFindRecord(1);

    // Saving twice rewrites the not-invoiced ones and never touches the invoiced one.
    for (int round = 0; round < 2; ++round) {
        // Each round adds one treatment. Round 0 finds 1 and stores 2; round 1 finds those 2 and
        // stores 3. A save that added to the old rows without removing them would store more.
        click(*form, "Modifica");
        QCOMPARE(form->treatments().size(), 1 + round);
        QVERIFY(form->fnAddItem(line(1, "ABLAZ", "Ablazione", 60, 1)));
        m_boxes->enqueue(ui::AnswerYes);
        click(*form, "Salva");
        QCOMPARE(form->Operation(), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM [tblPrestazioni] WHERE [IDCartellaClinica] = 1 AND [bFatturato] = False"), 2 + round);
        // The document key would be lost if the save rewrote the invoiced row from the list, where
        // it does not appear.
        QCOMPARE(count("SELECT [IDDocumentoFiscale] FROM [tblPrestazioni] WHERE [IDPrestazione] = 2"), 7);
        QCOMPARE(count("SELECT COUNT(*) FROM [tblPrestazioni] WHERE [IDCartellaClinica] = 1 AND [bFatturato] = True"), 1);
    }
    // The rewriting is limited to the chart being saved; Verdi's treatment on chart 2 stays.
    QCOMPARE(count("SELECT COUNT(*) FROM [tblPrestazioni] WHERE [IDCartellaClinica] = 2"), 1);
}

// ---- patient -------------------------------------------------------------------------------------

void tst_CartellaClinica::patientDisplay_data()
{
    QTest::addColumn<int>("person");
    // SQL that is run before the window opens, so the window finds the registry already changed.
    QTest::addColumn<QString>("update");
    QTest::addColumn<QString>("listed");
    QTest::addColumn<QString>("phone");
    QTest::newRow("a patient") << 1 << "" << "Rossi Mario" << "06 123456";
    QTest::newRow("no longer in the registry") << 1 << "DELETE FROM [tblAnagrafiche] WHERE [IDAnagrafica] = 1" << "" << "";
    // The list holds patients only, so it shows nobody, while the telephone is read from the
    // registry by the chart's patient key and still appears.
    QTest::newRow("moved out of the patients") << 1 << "UPDATE [tblAnagrafiche] SET [IDCategoria] = 4 WHERE [IDAnagrafica] = 1"
                                               << "" << "06 123456";
}

void tst_CartellaClinica::patientDisplay()
{
    QFETCH(int, person);
    QFETCH(QString, update);
    QFETCH(QString, listed);
    QFETCH(QString, phone);
    if (!update.isEmpty())
        QVERIFY(m_fixture->db().execute(update));
    auto form = openForm();
    Q_UNUSED(person);
    QCOMPARE(form->patientList()->currentText(), listed);
    QCOMPARE(field(*form, "txtTelefono")->text(), phone);
    // The contact buttons follow their texts in browse; in edit only the e-mail one is on.
    QCOMPARE(form->findChild<ImageButton *>("imgBtnTelefono")->isEnabled(), !phone.isEmpty());
    click(*form, "Modifica");
    QVERIFY(!form->findChild<ImageButton *>("imgBtnTelefono")->isEnabled());
    // The same holds in all three rows, also where the patient is gone and has no address to show.
    QVERIFY(form->findChild<ImageButton *>("imgBtnEMail")->isEnabled());
    // Choosing another patient while editing shows that patient's contacts.
    form->patientList()->setCurrentIndex(fnIndexOfItemData(form->patientList(), 3));
    // Emitted by hand because a change of index from code does not count as a choice by the user.
    emit form->patientList()->activated(form->patientList()->currentIndex());
    // Verdi has no telephone, so any text here would be Rossi's number left standing.
    QCOMPARE(field(*form, "txtTelefono")->text(), QString());
}

void tst_CartellaClinica::findAnagrafica_data()
{
    QTest::addColumn<QString>("fieldName");
    QTest::addColumn<QString>("value");
    // True asks for the whole value, false for a value that begins with the text.
    QTest::addColumn<bool>("exact");
    QTest::addColumn<int>("chosen");
    QTest::newRow("by key") << "IDAnagrafica" << "3" << true << 3;
    QTest::newRow("surname prefix") << "sCognomeRS" << "Ver" << false << 3;
    QTest::newRow("prefix is not exact") << "sCognomeRS" << "Ver" << true << 0;
    QTest::newRow("empty value clears") << "IDAnagrafica" << "" << true << 0;
    QTest::newRow("nobody matches") << "IDAnagrafica" << "99" << true << 0;
    // The name has to be one of the registry's fields as a whole. Joined into the query as it
    // stands, this text would form a condition that matches Verdi.
    QTest::newRow("not a registry field") << "sCognomeRS] = 'Verdi' OR [sNome" << "x" << false << 0;
    // The quote belongs to the value and must not end the text in the query; no surname starts
    // with it, so nobody is chosen.
    QTest::newRow("a quote in the value") << "sCognomeRS" << "O'" << false << 0;
}

void tst_CartellaClinica::findAnagrafica()
{
    QFETCH(QString, fieldName);
    QFETCH(QString, value);
    QFETCH(bool, exact);
    QFETCH(int, chosen);
    auto form = openForm();
    // Chart 1 belongs to Rossi, so a patient is already chosen when the search starts and an empty
    // result has something to clear.
    click(*form, "Modifica");
    form->fnFindAnagrafica(fieldName, value, exact);
    QCOMPARE(form->patientList()->currentData().toInt(), chosen);
    if (!chosen)
        QCOMPARE(field(*form, "txtEMail")->text(), QString());
}

// ---- sections, search, print record ---------------------------------------------------------------

void tst_CartellaClinica::sectionsAndShortcuts()
{
    auto form = openForm();
    auto *sections = form->findChild<QComboBox *>("cmbSezione");
    QCOMPARE(sections->count(), 7);
    QCOMPARE(sections->itemText(2), QStringLiteral("Conservativa Prestazioni"));
    QCOMPARE(sections->itemText(6), QStringLiteral("Diario"));
    QCOMPARE(form->currentSection(), 0);
    // The digit is one more than the section's index: Ctrl+Shift+3 opens section 2.
    const struct {
        Qt::Key key;
        int section;
    } keys[] = {{Qt::Key_3, 2}, {Qt::Key_6, 5}, {Qt::Key_1, 0}};
    // Shortcuts reach the active window only, so the test waits for activation before it sends
    // keys.
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    for (const auto &k : keys) {
        QTest::keyClick(form.get(), k.key, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(form->currentSection(), k.section);
        QVERIFY(form->sectionPanel(k.section)->isVisible());
    }
    // Ctrl+Shift+7 is Primo, only while it is enabled.
    form->fnCallFindRecord(3);
    // Starts from chart 3, so the arrival at chart 1 proves the move.
    QTest::keyClick(form.get(), Qt::Key_7, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(form->dcMain.value("IDCartellaClinica").toInt(), 1);
    click(*form, "Modifica");
    // Moving between records is off while editing, so the window stays on its chart.
    QTest::keyClick(form.get(), Qt::Key_0, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(form->dcMain.value("IDCartellaClinica").toInt(), 1);
    // The question texts as the practice reads them; each question has its own field.
    QCOMPARE(form->findChild<QLabel *>("lblDomanda_2")->text(),
             QStringLiteral("Il paziente è ha assunto uno o più medicinali nel corso dell'ultimo anno."));
    // Ticks question 6 and looks at question 7: two boxes bound to one field would change
    // together.
    check(*form, "chkQuestionario_5")->setChecked(true);
    QVERIFY(!check(*form, "chkQuestionario_6")->isChecked());
    // The arches' pictures come from the technical pictures' folder.
    QVERIFY(form->findChild<QLabel *>("imgArcataSuperiore")->pixmap().isNull() == !QFile::exists(AppSettings.TechPath + "gifArcataSuperiore.gif"));
}

void tst_CartellaClinica::chartSearch()
{
    // Key 4 is left out and the chart has no date, so the search must list a chart with missing
    // values and cannot count on unbroken keys.
    QVERIFY(m_fixture->db().execute("INSERT INTO [tblCartelleCliniche] ([IDCartellaClinica], [IDPaziente], [sCodiceInterno]) "
                                    "VALUES (5, 1, 'C05')"));
    auto form = openForm();
    // Opened: an empty list, Apri off; the blank entry lists every chart; Rossi's three charts.
    const struct {
        // -1 leaves the list as it opens, with nothing chosen; 0 is the blank entry.
        int patient;
        QList<int> charts;
    } cases[] = {{-1, {}}, {0, {1, 2, 3, 5}}, {1, {1, 3, 5}}, {3, {2}}};
    for (const auto &c : cases) {
        // A new search window for each case, so no listing is left over from the one before.
        frmCercaCartelleCliniche search(form.get());
        search.SourceForm = form.get();
        search.fnInit();
        if (c.patient >= 0) {
            search.patientList()->setCurrentIndex(fnIndexOfItemData(search.patientList(), c.patient));
            emit search.patientList()->activated(search.patientList()->currentIndex());
        }
        QList<int> listed;
        for (int i = 0; i < search.chartList()->topLevelItemCount(); ++i)
            listed << search.chartList()->topLevelItem(i)->text(0).toInt();
        QCOMPARE(listed, c.charts);
        // Apri follows the list, not the selection: it is on as soon as a chart is listed, which
        // is why a click with nothing chosen is tried below.
        QCOMPARE(search.findChild<QPushButton *>("cmdApri")->isEnabled(), !c.charts.isEmpty());
        if (c.patient == 1) {
            QCOMPARE(search.chartList()->topLevelItem(1)->text(3), QStringLiteral("Rossi Mario"));
            // Apri with nothing chosen does nothing; on the second chart it shows that chart.
            QTest::mouseClick(search.findChild<QPushButton *>("cmdApri"), Qt::LeftButton);
            QCOMPARE(form->dcMain.value("IDCartellaClinica").toInt(), 1);
            // Rossi's charts are listed as 1, 3, 5, so row 1 is chart 3.
            search.chartList()->setCurrentItem(search.chartList()->topLevelItem(1));
            QTest::mouseClick(search.findChild<QPushButton *>("cmdApri"), Qt::LeftButton);
            QCOMPARE(form->dcMain.value("IDCartellaClinica").toInt(), 3);
            QCOMPARE(field(*form, "txtCodiceInterno")->text(), QStringLiteral("C03"));
        }
    }
}

void tst_CartellaClinica::printRecordRules()
{
    // Built by hand, without a window or an archive: printRow() works from the card's fields
    // alone.
    clinical::ChartCard card;
    card.key = 7;
    // Answers and marks count from 0 and the printed names from 1: answers 1 and 6 are questions 2
    // and 7. Teeth run eight to a quarter, so index 8 is SupSX1 and index 31 is InfSX8.
    card.answers[1] = card.answers[6] = true;
    card.marks[31] = true;
    QVariantHash row = card.printRow();
    // Empty tooth texts are one blank; the marks and answers "X" or one blank; no date, no date field.
    for (int i = 0; i < clinical::kTeeth; ++i)
        QCOMPARE(row.value(clinical::toothName("Arcata", i)).toString(), QStringLiteral(" "));
    QCOMPARE(row.value("SchemaInfSX8").toString(), QStringLiteral("X"));
    QCOMPARE(row.value("SchemaSupDX1").toString(), QStringLiteral(" "));
    for (int q = 1; q <= 9; ++q)
        QCOMPARE(row.value(QStringLiteral("Questionario%1").arg(q)).toString(), QString(q == 2 || q == 7 ? "X" : " "));
    QVERIFY(!row.contains("Data"));
    // 82 fields make a full row; without a date the Data field is missing altogether, not empty,
    // which leaves 81.
    QCOMPARE(row.size(), 82 - 1);
    card.date = QDate(2026, 3, 1);
    card.teeth[8] = QStringLiteral("carie");
    // The row is a value made at the time of the call, so it has to be asked for again after the
    // card changes.
    row = card.printRow();
    QCOMPARE(row.size(), 82);
    QCOMPARE(row.value("ArcataSupSX1").toString(), QStringLiteral("carie"));
    QCOMPARE(row.value("Data").toDate(), QDate(2026, 3, 1));
}

// The children's keys: freed keys are taken again lowest first, row by row or from the key source alike.
void tst_CartellaClinica::childKeys()
{
    Connection &db = m_fixture->db();
    QVERIFY(db.execute("INSERT INTO [tblLastre] ([IDLastra], [IDCartellaClinica]) VALUES (3, 2)"));
    clinical::ChartChildren children;
    for (const char *d : {"A", "B", "C"}) {
        clinical::TreatmentEntry t;
        t.line = line(1, "X", QString::fromLatin1(d), 10, 1);
        children.treatments << t;
    }
    for (int i = 0; i < 3; ++i)
        children.xrays << clinical::XrayEntry{0, QString::number(i), QStringLiteral("L"), QString(), QString(), QDate(), QString()};
    children.diary << diary(QStringLiteral("D"), QDate(2026, 1, 1));
    QVERIFY(clinical::ChartStore::writeChildren(db, 1, 1, children));
    // Treatment 1 (not invoiced) freed, 2 invoiced kept, 3 another chart's: 1, 4, 5.
    QCOMPARE(keys("SELECT [IDPrestazione] FROM [tblPrestazioni] WHERE [IDCartellaClinica] = 1 AND [bFatturato] = False ORDER BY 1"),
             (QList<int>{1, 4, 5}));
    QCOMPARE(keys("SELECT [IDPrestazione] FROM [tblPrestazioni] WHERE [bFatturato] = True"), QList<int>{2});
    QCOMPARE(keys("SELECT [IDLastra] FROM [tblLastre] WHERE [IDCartellaClinica] = 1 ORDER BY 1"), (QList<int>{1, 2, 4}));
    QCOMPARE(keys("SELECT [IDDiario] FROM [tblDiario] ORDER BY 1"), QList<int>{1});
    QCOMPARE(count("SELECT [IDPaziente] FROM [tblDiario] WHERE [IDDiario] = 1"), 1);
}

// A save writes only the child rows that changed: one changed treatment is one statement more than a
// save that changed nothing (which writes no child row), and through ten saves every other row keeps its
// key and its links (the invoiced treatment its document, the diary and the X-ray as stored).
void tst_CartellaClinica::savesWriteWhatChanged()
{
    auto form = openForm(true);
    const auto untouched = [&] {
        Rows treatments;
        for (const QVariantList &row : tableRows(QStringLiteral("tblPrestazioni")))
            if (row.value(0).toInt() != 1)
                treatments << row;
        return QList<Rows>{treatments, tableRows(QStringLiteral("tblLastre")), tableRows(QStringLiteral("tblDiario"))};
    };
    const QList<Rows> before = untouched();
    const Rows childrenBefore = tableRows(QStringLiteral("tblPrestazioni")) + tableRows(QStringLiteral("tblLastre"))
                                + tableRows(QStringLiteral("tblDiario"));
    const auto save = [&](int quantity) {
        click(*form, "Modifica");
        if (quantity > 0) {
            LineValues l = form->treatments().at(0).line; // treatment 1, the one still to invoice
            l.quantity = quantity;
            l.total = 60 * quantity;
            if (!form->fnAddItem(l))
                return -1;
        }
        m_boxes->enqueue(ui::AnswerYes);
        m_faulty->disarm();
        click(*form, "Salva");
        return form->Operation() == 0 ? m_faulty->statementCount() : -1;
    };
    const int unchanged = save(0);
    QVERIFY(unchanged > 0);
    QCOMPARE(tableRows(QStringLiteral("tblPrestazioni")) + tableRows(QStringLiteral("tblLastre")) + tableRows(QStringLiteral("tblDiario")),
             childrenBefore);
    for (int round = 2; round <= 11; ++round) {
        QCOMPARE(save(round), unchanged + 1);
        QCOMPARE(count("SELECT [dQuantita] FROM [tblPrestazioni] WHERE [IDPrestazione] = 1"), round);
    }
    QCOMPARE(untouched(), before);
    QCOMPARE(count("SELECT [IDDocumentoFiscale] FROM [tblPrestazioni] WHERE [IDPrestazione] = 2"), 7);
}

// ---- faults --------------------------------------------------------------------------------------

void tst_CartellaClinica::faultAtEveryStatement_data()
{
    QTest::addColumn<QString>("step");
    QTest::newRow("save of a new chart with its lists") << "new";
    QTest::newRow("save of an edited chart with invoiced treatments") << "edit";
    QTest::newRow("delete of a chart") << "delete";
}

void tst_CartellaClinica::faultAtEveryStatement()
{
    QFETCH(QString, step);
    const bool deleting = step == "delete";
    // The state each failed attempt has to leave behind. It holds for all rounds because seed()
    // writes the same rows every time.
    const auto seeded = archiveRows();
    // The failures are wanted here, and each would log a warning. The guard brings the rules back
    // also when a check returns early.
    QLoggingCategory::setFilterRules(QStringLiteral("clinora.*.warning=false"));
    const auto restoreLog = qScopeGuard([] { QLoggingCategory::setFilterRules(QString()); });

    // The fault is armed when the question is answered, so statement n is the n-th of the step's
    // transaction; the first n that finds the archive changed lies past the COMMIT.
    int committedAt = 0;
    // Statement 1 fails in the first round, statement 2 in the second, and so on. The loop ends
    // with the first round that commits; 80 is a limit for the case that none does.
    for (int n = 1; n <= 80 && !committedAt; ++n) {
        auto form = openForm(true);
        if (step == "new") {
            click(*form, "Nuovo");
            // Chart and children are filled in before the fault is armed, so reading the lists
            // does not use up counted statements.
            form->patientList()->setCurrentIndex(fnIndexOfItemData(form->patientList(), 3));
            QVERIFY(form->fnAddItem(line(1, "ABLAZ", "Ablazione", 60, 1)));
            QVERIFY(form->fnAddItem(line(2, "OTT", "Otturazione", 80, 2)));
            QVERIFY(form->fnAddDiarioEntry(diary(QStringLiteral("Visita"), QDate(2026, 6, 1))));
            clinical::XrayEntry x;
            x.description = QStringLiteral("Panoramica");
            x.date = QDate(2026, 6, 1);
            QVERIFY(form->fnAddLastraEntry(x));
        } else if (step == "edit") {
            click(*form, "Modifica");
            field(*form, tooth("SupDX", 2))->setText(QStringLiteral("nuova nota"));
            QVERIFY(form->fnAddItem(line(2, "OTT", "Otturazione", 80, 1)));
            QVERIFY(form->fnAddDiarioEntry(diary(QStringLiteral("Visita"), QDate(2026, 6, 1))));
        }
        // Remembered because a failed save or delete must leave the window in the mode it was in.
        const int operation = form->Operation();
        m_boxes->clear();
        bool asked = false;
        // Armed at the first question only. The failure message is a second request, and arming
        // again there would put a new fault into whatever runs after it.
        m_boxes->setResponder([&, n](const ui::MessageRequest &) {
            if (!asked)
                m_faulty->arm(n);
            asked = true;
            return int(ui::AnswerYes);
        });
        click(*form, deleting ? "Elimina" : "Salva");
        m_boxes->setResponder({});
        // Read before disarm(), so the answer belongs to this round.
        const bool fired = m_faulty->fired();
        m_faulty->disarm();
        const QString where = QStringLiteral("%1, statement %2").arg(step).arg(n);
        // A changed archive means that the commit went through, since a fault before it must have
        // rolled everything back.
        if (archiveRows() != seeded) {
            committedAt = n;
            // At least six different statements were broken before this round, each with the
            // archive unchanged. A fault that never took effect would let round 1 commit and fail
            // here.
            QVERIFY2(n > 6, qPrintable(where));
            QCOMPARE(form->Operation(), 0);
        } else {
            // An unchanged archive is proof of a rollback only if the fault really struck; without
            // this check a save that did nothing would pass.
            QVERIFY2(fired, qPrintable(where + " " + (m_boxes->count() ? m_boxes->last().text + " / " + m_boxes->last().title : QString())));
            QCOMPARE(m_boxes->last().text, fnMessageText(msg::NonRiuscita));
            QCOMPARE(form->Operation(), operation);
            if (step == "new") {
                QCOMPARE(form->treatments().size(), 2); // kept for another try
                QCOMPARE(form->diary().size(), 1);
            }
        }
        // The window is closed before its tables are emptied under it.
        form.reset();
        for (const QString &t : Tables)
            QVERIFY(m_fixture->db().execute(QStringLiteral("DELETE FROM [%1]").arg(t)));
        // seed() fills these as well, with fixed keys, so they must be empty too.
        for (const char *t : {"tblVociDiListino", "tblMacro", "tblVociAssociate"})
            QVERIFY(m_fixture->db().execute(QStringLiteral("DELETE FROM [%1]").arg(QLatin1String(t))));
        seed();
    }
    // Fails when no round got through, as it would if the step never committed within 80
    // statements.
    QVERIFY(committedAt > 0);
}

// Widgets, modal dialogs and shortcuts need a full QApplication, unlike the tests that run without
// a user interface.
QTEST_MAIN(tst_CartellaClinica)
#include "tst_cartellaclinica.moc"
