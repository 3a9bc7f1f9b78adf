// The fiscal documents window as a practice uses it: a type-1 invoice from the patient's treatments
// with a down payment deducted and a stamp duty, printed and finalised; the checks of Salva; the
// questions that write nothing when answered No; "per Acconto"; numbering with the counters dialog;
// the document search; the delete.

#include "accounting/documents/ui/frmCercaDocumenti.h"
#include "accounting/documents/ui/frmDocumentiFiscali.h"
#include "accounting/documents/ui/frmPrfProgressivi.h"
#include "archive/ArchiveFixture.h"
#include "archive/ArchiveSnapshot.h"
#include "archive/testing/FaultyConnection.h"
#include "base/IniFile.h"
#include "reports/PrintArchiveSupport.h"
#include "reports/ReportTestSupport.h"
#include "reports/driver/ReportDriver.h"
#include "core/Messages.h"
#include "core/NotificationHub.h"
#include "ui/forms/ImageButton.h"
#include "ui/pickers/ListHelpers.h"
#include "core/testing/FixedClock.h"
#include "ui/testing/ScriptedMessageService.h"
#include "pricelist/ui/PriceListWindows.h"
#include "registry/ui/RegistryWindows.h"
#include "accounting/ui/AccountingWindows.h"
#include "ui/WindowManager.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QLoggingCategory>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTreeWidget>
#include <QtTest>

namespace {

using Rows = QList<QVariantList>;
// The tables that the archive snapshots cover. A write to a table missing from this list would go
// unnoticed by the checks that nothing was written.
const QStringList Tables{"tblDocumentiFiscali", "tblRighe",          "tblAcconti",           "tblPrestazioni",
                         "tblVociDiListino",    "tblMovimentiCassa", "tblMovimentiMagazzino"};

} // namespace

class tst_DocumentiFiscali : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy)); }
    void init();
    void cleanup();

    void invoiceFromTreatmentsPrintedAndFinalised();
    void saveChecks_data();
    void saveChecks();
    void answeringNoWritesNothing_data();
    void answeringNoWritesNothing();
    void holderBeforeType();
    void findAnagrafica_data();
    void findAnagrafica();
    void perAcconto();
    void numberingAndCounters();
    void searchByTypeYearAndHolder();
    void finalDocumentNotDeleted();
    void stornaCorrectsAFinalReceipt();
    void perAccontoTickedAndClearedKeepsTheDownPayment();
    void collaboratorProposedAndKept();
    void listsWhatOthersSavedMeanwhile();
    void faultAtEveryStatementOfTheSave_data();
    void faultAtEveryStatementOfTheSave();
    void faultAtEveryStatementOfTheDelete();
    void refusedUnderTheWriteLock_data();
    void refusedUnderTheWriteLock();

private:
    Connection &db() { return m_fixture->db(); }
    std::unique_ptr<frmDocumentiFiscali> openForm();
    // Gives null when the name is unknown or the control is of another kind. The same holds for
    // field and box below.
    QComboBox *combo(frmDocumentiFiscali &f, const char *name) { return qobject_cast<QComboBox *>(f.fieldControl(name)); }
    QLineEdit *field(frmDocumentiFiscali &f, const char *name) { return qobject_cast<QLineEdit *>(f.fieldControl(name)); }
    QCheckBox *box(frmDocumentiFiscali &f, const char *name) { return qobject_cast<QCheckBox *>(f.fieldControl(name)); }
    // Chooses an entry as the user would. Setting the index alone does not raise activated, and
    // the form proposes the number and lists the holder's treatments in answer to that signal.
    void choose(frmDocumentiFiscali &f, const char *name, int key)
    {
        QComboBox *c = combo(f, name);
        c->setCurrentIndex(fnIndexOfItemData(c, key));
        emit c->activated(c->currentIndex());
    }
    void click(frmDocumentiFiscali &f, const char *button) { QTest::mouseClick(f.button(button), Qt::LeftButton); }
    // A new document of `type` for `holder` with payment type 1.
    void start(frmDocumentiFiscali &f, int type, int holder);
    LineValues freeLine(double total);
    Rows tableRows(const QString &table);
    QHash<QString, Rows> archiveRows();
    // The document of `kind` made ready in the window, up to the press of Salva; the questions Salva
    // asks. "edit" finalises a document saved before as not final.
    int prepare(frmDocumentiFiscali &f, const QString &kind);
    // setText does not raise textEdited, which Qt keeps for typing. Sending it by hand makes the
    // form take the new stamp duty into its totals.
    void setStampDuty(frmDocumentiFiscali &f, const QString &text)
    {
        field(f, "txtBollo")->setText(text);
        emit field(f, "txtBollo")->textEdited(text);
    }

    std::unique_ptr<ArchiveFixture> m_fixture;
    std::unique_ptr<ui::ScriptedMessageService> m_boxes;
    std::unique_ptr<core::FixedClock> m_clock;
};

void tst_DocumentiFiscali::init()
{
    // The dialogs of other subsystems this window opens by name.
    pricelist::registerWindows(WindowManager::instance());
    registry::registerWindows(WindowManager::instance());
    accounting::registerWindows(WindowManager::instance());
    m_fixture = std::make_unique<ArchiveFixture>();
    QVERIFY(m_fixture->ok());
    m_boxes = std::make_unique<ui::ScriptedMessageService>();
    m_clock = std::make_unique<core::FixedClock>(QDateTime(QDate(2026, 12, 18), QTime(10, 0)));
    Connection &c = db();
    QVERIFY(c.execute("INSERT INTO [tblAnagrafiche] ([IDAnagrafica], [IDCategoria], [sCognomeRS], [sNome], [sIndirizzo], "
                      "[sCap], [sCitta], [sProvincia], [sCodiceFiscale], [sCodiceInterno]) VALUES "
                      "(1, 1, 'Rossi', 'Mario', 'Via Po 1', '00100', 'Roma', 'RM', 'RSSMRA80A01H501U', 'R01'), "
                      "(2, 2, 'Dental Supply', '', 'Via Nizza 3', '', 'Torino', '', '', '')"));
    QVERIFY(c.execute("INSERT INTO [tblVociDiListino] ([IDVoceDiListino], [IDClasse], [sCodiceInterno], [sDescrizione], "
                      "[dPrezzo], [dScorta1], [IDAliquotaIVA]) VALUES (11, 1, 'IGI', 'Igiene', 80, 0, 5), "
                      "(12, 2, 'IMP', 'Impianto', 100, 5, 1)"));
    QVERIFY(c.execute("INSERT INTO [tblPrestazioni] ([IDPrestazione], [IDCartellaClinica], [IDVoceDiListino], [IDPaziente], "
                      "[sCodiceInterno], [sDescrizione], [dPrezzo], [dQuantita], [dTotale], [IDAliquotaIVA], [bFatturato]) VALUES "
                      "(1, 1, 11, 1, 'IGI', 'Igiene professionale', 80, 1, 80, 5, False), "
                      "(2, 1, 12, 1, 'IMP', 'Impianto osteointegrato', 100, 3, 300, 1, False), "
                      "(3, 1, 11, 1, 'IGI', 'Igiene del 2025', 80, 1, 80, 5, True)"));
    QVERIFY(c.execute("INSERT INTO [tblAcconti] ([IDAcconto], [IDAnagrafica], [dtData], [IDTipoPagamento], [dImporto], "
                      "[sDescrizione], [IDDocumentoFiscale], [bFatturato], [IDPerAcconto]) VALUES "
                      "(1, 1, '2026-11-02', 1, 50, 'Acconto per prestazioni...', 0, False, 0)"));
}

// The forms are local to the tests and are gone by the time this runs, so the services they use
// can be released.
void tst_DocumentiFiscali::cleanup()
{
    m_clock.reset();
    m_boxes.reset();
    m_fixture.reset();
}

// Creates the window directly, without the window manager, so the caller owns it and its life ends
// with the test's scope. A test can also build several windows one after another on the same
// archive.
std::unique_ptr<frmDocumentiFiscali> tst_DocumentiFiscali::openForm()
{
    auto form = std::make_unique<frmDocumentiFiscali>();
    form->fnInit();
    form->resize(1000, 720);
    form->show();
    return form;
}

// The type is chosen before the holder because the form refuses a holder while no type is set.
// Holder 0 leaves that field empty.
void tst_DocumentiFiscali::start(frmDocumentiFiscali &f, int type, int holder)
{
    click(f, "Nuovo");
    QCOMPARE(f.Operation(), 1);
    choose(f, "cmbTipoDocumento", type);
    choose(f, "cmbTipoPagamento", 1);
    if (holder)
        choose(f, "cmbIntestatario", holder);
}

// A line with no item key and no linked treatment. The quantity is 1, so price and total are the
// same number.
LineValues tst_DocumentiFiscali::freeLine(double total)
{
    LineValues l;
    l.description = QStringLiteral("Riga libera");
    l.price = total;
    l.quantity = 1;
    l.total = total;
    l.vatKey = 1;
    return l;
}

Rows tst_DocumentiFiscali::tableRows(const QString &table)
{
    return archivetest::tableRows(db(), table);
}

// Takes a snapshot of the listed tables, keyed by table name. Two snapshots around an action show
// whether it wrote anything.
QHash<QString, Rows> tst_DocumentiFiscali::archiveRows()
{
    return archivetest::archiveRows(db(), Tables);
}

void tst_DocumentiFiscali::invoiceFromTreatmentsPrintedAndFinalised()
{
    // The type's template as the path preferences would name it.
    QDir(m_fixture->folder()).mkpath("Reports");
    QVERIFY(QFile::copy(CLINORA_SOURCE_DIR "/assets/ProgramFolder/Reports/Fattura.lst", m_fixture->folder() + "/Reports/Fattura.lst"));
    const QString parts = QStringLiteral(CLINORA_SOURCE_DIR "/assets/ProgramFolder/REPORT/parti/");
    QDir(m_fixture->folder()).mkpath("REPORT/parti");
    for (const QString &file : QDir(parts).entryList(QDir::Files))
        QVERIFY(QFile::copy(parts + file, m_fixture->folder() + "/REPORT/parti/" + file));
    QString pdf = m_fixture->folder() + "/fattura.pdf";
    QStringList templates;
    reports::setPreviewHandler([&](reports::ReportEngine &engine, const QString &file, QWidget *) {
        templates << QFileInfo(file).fileName();
        reporttest::keepPrintedRows();
        return engine.exportPdf(pdf);
    });
    const auto restore = qScopeGuard([] { reports::setPreviewHandler({}); });

    auto form = openForm();
    fnWriteIni("FISCALI", "Bollo", "2", AppSettings.IniFile);
    start(*form, 1, 1);
    QCOMPARE(field(*form, "txtNumero")->text(), QStringLiteral("1"));
    QCOMPARE(field(*form, "txtData")->text(), QStringLiteral("18/12/2026"));
    QCOMPARE(field(*form, "txtBollo")->text(), QStringLiteral("2"));
    QCOMPARE(form->addressBlock()->toPlainText(), QStringLiteral("Via Po 1\n00100 Roma (RM)\nRSSMRA80A01H501U"));
    // The open treatments, each once, linked to their treatment; the open down payment.
    QCOMPARE(form->lineList()->topLevelItemCount(), 2);
    QCOMPARE(form->lines()[1].linkedTreatment, 2);
    QCOMPARE(form->downPaymentList()->topLevelItemCount(), 1);
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    QTest::keyClick(form.get(), Qt::Key_2, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(form->currentSection(), int(frmDocumentiFiscali::SectionDownPayments));
    QTest::keyClick(form.get(), Qt::Key_1, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(form->currentSection(), int(frmDocumentiFiscali::SectionLines));
    // 80 exempt + 300 at 22 %: 325,90 net, 54,10 VAT, 380 - 50 + 2 = 332 due.
    QCOMPARE(field(*form, "txtTotaleRighe")->text(), QStringLiteral("325,9"));
    QCOMPARE(field(*form, "txtTotaleIVA")->text(), QStringLiteral("54,1"));
    QCOMPARE(field(*form, "txtAcconti")->text(), QStringLiteral("50"));
    QCOMPARE(field(*form, "txtImportoDovuto")->text(), QStringLiteral("332"));

    // Saved first as not final, printed, then finalised.
    m_boxes->enqueue(ui::AnswerYes);
    click(*form, "Salva");
    QCOMPARE(form->Operation(), 0);
    QCOMPARE(db().scalar("SELECT COUNT(*) FROM [tblPrestazioni] WHERE [bFatturato] = True AND [IDDocumentoFiscale] = 1").toInt(), 2);
    QCOMPARE(db().scalar("SELECT COUNT(*) FROM [tblMovimentiCassa]").toInt(), 0);
    QVERIFY(form->button("Modifica")->isEnabled());

    click(*form, "Stampa");
    QCOMPARE(templates, QStringList{"Fattura.lst"});
    const auto lines = reporttest::printedRows(reports::printtable::VociDiListino);
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[1].value("AliquotaIVA").toDouble(), 22.0);
    const auto doc = reporttest::printedRows(reports::printtable::DocumentiFiscali);
    QCOMPARE(doc.size(), 1);
    QCOMPARE(doc[0].value("CodiceIntestatario").toString(), QStringLiteral("1 - R01"));
    const QString text = reporttest::pdfText(pdf);
    for (const char *expected : {"Rossi", "Via Po 1", "Impianto osteointegrato", "Igiene professionale", "54,10", "325,90", "332,00"})
        QVERIFY2(text.contains(QString::fromUtf8(expected)), qPrintable(QString::fromUtf8(expected) + "\n" + text));

    click(*form, "Modifica");
    QCOMPARE(form->Operation(), 2);
    QVERIFY(!combo(*form, "cmbTipoDocumento")->isEnabled());
    QVERIFY(field(*form, "txtNumero")->isReadOnly());
    box(*form, "chkDefinitivo")->setChecked(true);
    m_boxes->clear();
    m_boxes->enqueue(ui::AnswerYes);
    click(*form, "Salva");
    QCOMPARE(m_boxes->count(), 1); // the "Documento Definitivo" question stands for "Confermi"
    QCOMPARE(m_boxes->last().text, fnMessageText(msg::DocumentoDefinitivo));
    QCOMPARE(m_boxes->last().title, QStringLiteral("Fattura Numero 1"));
    QCOMPARE(form->Operation(), 0);
    QVERIFY(!form->button("Modifica")->isEnabled()); // final: read-only from now on
    QCOMPARE(db().scalar("SELECT [dScorta1] FROM [tblVociDiListino] WHERE [IDVoceDiListino] = 12").toDouble(), 2.0);
    QCOMPARE(db().scalar("SELECT [dAvere] FROM [tblMovimentiCassa] WHERE [IDDocumentoFiscale] = 1").toDouble(), 332.0);
    QCOMPARE(db().scalar("SELECT [bFatturato] FROM [tblAcconti] WHERE [IDDocumentoFiscale] = 1").toBool(), true);
    QCOMPARE(form->lineList()->topLevelItemCount(), 2);
    QCOMPARE(form->downPaymentList()->topLevelItemCount(), 1);

    // The next invoice for the same patient finds nothing left to bill; it starts with the type and
    // payment type of the document shown.
    click(*form, "Nuovo");
    QCOMPARE(combo(*form, "cmbTipoDocumento")->currentData().toInt(), 1);
    QCOMPARE(combo(*form, "cmbTipoPagamento")->currentData().toInt(), 1);
    QCOMPARE(field(*form, "txtNumero")->text(), QStringLiteral("2"));
    m_boxes->enqueue(ui::AnswerYes);
    click(*form, "Annulla");
    start(*form, 1, 1);
    QCOMPARE(field(*form, "txtNumero")->text(), QStringLiteral("2"));
    QCOMPARE(form->lineList()->topLevelItemCount(), 0);
    QCOMPARE(form->downPaymentList()->topLevelItemCount(), 0);
}

// The Confermi message means that all checks passed and the window reached its question, which the
// test then declines. Other messages are refusals, with the field named in the title.
void tst_DocumentiFiscali::saveChecks_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("holder");
    QTest::addColumn<QString>("change"); // what is undone of a valid document
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("detail"); // empty: the save goes through
    QTest::newRow("no type") << 0 << 1 << "" << msg::CampoOmesso << "Tipo Documento";
    // Type 1 needs a holder, while type 3 in the next row goes through without one.
    QTest::newRow("type 1 without holder") << 1 << 0 << "" << msg::CampoOmesso << "Intestatario";
    QTest::newRow("type 3 without holder") << 3 << 0 << "" << msg::Confermi << "";
    QTest::newRow("no payment type") << 2 << 1 << "payment" << msg::CampoOmesso << "Tipo Pagamento";
    QTest::newRow("no number") << 2 << 1 << "number" << msg::CampoOmesso << "Numero";
    QTest::newRow("empty date") << 2 << 1 << "date" << msg::CampoOmesso << "Data";
    QTest::newRow("date not a date") << 2 << 1 << "bad date" << msg::FormatoDati << "Data";
    QTest::newRow("no lines") << 2 << 1 << "lines" << msg::CampoOmesso << "Righe";
    // Numbers are unique within a type and a year. Number 40 is stored for 2026 and is refused; 41
    // is stored for 2025 and is free again in 2026.
    QTest::newRow("number of this year taken") << 2 << 1 << "taken" << msg::DocumentoDuplicato << "";
    QTest::newRow("number taken in another year") << 2 << 1 << "other year" << msg::Confermi << "";
}

void tst_DocumentiFiscali::saveChecks()
{
    QFETCH(int, type);
    QFETCH(int, holder);
    QFETCH(QString, change);
    QFETCH(QString, message);
    QFETCH(QString, detail);
    // Two stored documents of type 2, one in the year of the fixed clock and one in the year
    // before, for the two rows about taken numbers.
    QVERIFY(db().execute("INSERT INTO [tblDocumentiFiscali] ([IDDocumentoFiscale], [IDTipoDocumento], [lNumero], [dtData]) "
                         "VALUES (1, 2, 40, '2026-03-01'), (2, 2, 41, '2025-03-01')"));
    auto form = openForm();
    click(*form, "Nuovo");
    choose(*form, "cmbTipoDocumento", type); // 0: the empty entry (Nuovo offers the type shown before)
    choose(*form, "cmbTipoPagamento", 1);
    if (holder)
        choose(*form, "cmbIntestatario", holder);
    // Sets the index without activated. Sent through choose, the missing type would make the form
    // clear the holder again.
    if (!type) // the holder waits for a type: the rule is tried on its own below
        combo(*form, "cmbIntestatario")->setCurrentIndex(fnIndexOfItemData(combo(*form, "cmbIntestatario"), 1));
    // A line is needed in all rows, as otherwise the check for missing lines could answer in place
    // of the one under test.
    QVERIFY(form->fnAddItem(freeLine(10)));
    // Without a type no number is proposed, so one is filled in to leave the type as the only
    // omission.
    if (!type)
        field(*form, "txtNumero")->setText("5");
    // Undoes one part of a valid document. An empty change matches no branch and leaves the
    // document as built above.
    if (change == "payment")
        combo(*form, "cmbTipoPagamento")->setCurrentIndex(0);
    else if (change == "number")
        field(*form, "txtNumero")->setText(" ");
    else if (change == "date")
        field(*form, "txtData")->setText("");
    else if (change == "bad date")
        field(*form, "txtData")->setText("31/02/2026");
    else if (change == "lines")
        form->lineList()->setCurrentItem(form->lineList()->topLevelItem(0)), form->fnRimuovi();
    else if (change == "taken")
        field(*form, "txtNumero")->setText("40");
    else if (change == "other year")
        field(*form, "txtNumero")->setText("41");
    const auto before = archiveRows();
    m_boxes->clear();
    m_boxes->enqueue(ui::AnswerNo); // a confirmation, if one comes, is declined
    click(*form, "Salva");
    // One box in either case: the refusal, or the confirmation when the checks pass. A second box
    // would mean that the form went on after a No.
    QCOMPARE(m_boxes->count(), 1);
    QCOMPARE(m_boxes->last().text, fnMessageText(message));
    if (!detail.isEmpty())
        QVERIFY2(m_boxes->last().title.contains(detail), qPrintable(m_boxes->last().title));
    QCOMPARE(form->Operation(), 1);
    QVERIFY_SAME_ROWS(archiveRows(), before);
}

void tst_DocumentiFiscali::answeringNoWritesNothing_data()
{
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<bool>("final");
    QTest::addColumn<QString>("question");
    QTest::newRow("No to Confermi") << QList<int>{ui::AnswerNo} << false << QString::fromLatin1(msg::Confermi);
    QTest::newRow("No to Documento Definitivo") << QList<int>{ui::AnswerNo} << true
                                                << QString::fromLatin1(msg::DocumentoDefinitivo);
}

void tst_DocumentiFiscali::answeringNoWritesNothing()
{
    QFETCH(QList<int>, answers);
    QFETCH(bool, final);
    QFETCH(QString, question);
    auto form = openForm();
    start(*form, 1, 1);
    box(*form, "chkDefinitivo")->setChecked(final);
    const auto before = archiveRows();
    const QString counter = fnReadIni("FISCALI", "Fattura", "-", AppSettings.IniFile);
    for (int a : answers)
        m_boxes->enqueue(a);
    click(*form, "Salva");
    QCOMPARE(m_boxes->count(), answers.size());
    QCOMPARE(m_boxes->last().text, fnMessageText(question));
    QCOMPARE(form->Operation(), 1);
    QCOMPARE(form->lineList()->topLevelItemCount(), 2);
    QVERIFY_SAME_ROWS(archiveRows(), before);
    QCOMPARE(fnReadIni("FISCALI", "Fattura", "-", AppSettings.IniFile), counter);
}

// The holder's choice depends on the type, since the type decides whether treatments are listed.
// Choosing them the wrong way round must leave the form as it was.
void tst_DocumentiFiscali::holderBeforeType()
{
    auto form = openForm();
    click(*form, "Nuovo");
    choose(*form, "cmbIntestatario", 1);
    QCOMPARE(m_boxes->count(), 1);
    QCOMPARE(m_boxes->last().text, fnMessageText(msg::CampoOmesso));
    QVERIFY(m_boxes->last().title.contains("Tipo Documento"));
    // The refused choice is taken back to the empty entry, not left showing a holder that the form
    // has not accepted.
    QCOMPARE(combo(*form, "cmbIntestatario")->currentData().toInt(), 0);
    QCOMPARE(form->lineList()->topLevelItemCount(), 0);
    // Type 2 lists nothing on choosing the holder, and "per Acconto" is only for types 1 and 3.
    choose(*form, "cmbTipoDocumento", 2);
    QVERIFY(box(*form, "chkPerAcconto")->isHidden());
    choose(*form, "cmbIntestatario", 1);
    QCOMPARE(form->lineList()->topLevelItemCount(), 0);
    QCOMPARE(form->addressBlock()->toPlainText().section('\n', 0, 0), QStringLiteral("Via Po 1"));
    // A holder with address and city but no postcode.
    choose(*form, "cmbIntestatario", 2);
    // The gaps leave no trace: no space before the city, no empty brackets for the province and no
    // empty line for the tax code.
    QCOMPARE(form->addressBlock()->toPlainText(), QStringLiteral("Via Nizza 3\nTorino"));
}

// The expected holder 0 means that the field is cleared. The test starts with Rossi chosen, so a
// search that finds nobody must also remove him.
void tst_DocumentiFiscali::findAnagrafica_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("exact");
    QTest::addColumn<int>("holder");
    QTest::newRow("new person by key") << "IDAnagrafica" << QVariant(3) << true << 3;
    // With exact false the value is matched as the start of the surname: "Dent" finds "Dental
    // Supply".
    QTest::newRow("surname prefix") << "sCognomeRS" << QVariant("Dent") << false << 2;
    // No such person is stored. The quote has to count as part of the value, so the search ends
    // without a match and not with an SQL error.
    QTest::newRow("quote in the value") << "sCognomeRS" << QVariant("D'Am") << false << 0;
    // Put into the SQL as it stands, this text would form a condition that matches Rossi. The
    // result must be no holder, so it may not be used as a column name.
    QTest::newRow("field that is not a name") << "sCognomeRS] = 'Rossi' OR [sNome" << QVariant("x") << true << 0;
    QTest::newRow("empty value clears") << "IDAnagrafica" << QVariant("") << true << 0;
}

void tst_DocumentiFiscali::findAnagrafica()
{
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    QFETCH(bool, exact);
    QFETCH(int, holder);
    auto form = openForm();
    start(*form, 1, 1);
    // A person stored a moment ago by the quick entry is found and becomes the holder, as if chosen.
    QVERIFY(db().execute("INSERT INTO [tblAnagrafiche] ([IDAnagrafica], [IDCategoria], [sCognomeRS], [sNome], [sIndirizzo]) "
                         "VALUES (3, 1, 'Neri', 'Ugo', 'Via Po 9')"));
    // The person was inserted after the form had filled its list of holders, so the search has to
    // find somebody the list did not hold at first.
    form->fnFindAnagrafica(field, value, exact);
    QCOMPARE(combo(*form, "cmbIntestatario")->currentData().toInt(), holder);
    QCOMPARE(form->addressBlock()->toPlainText().isEmpty(), holder == 0);
    // The two treatments listed for Rossi must give way to the new holder's, which are none.
    if (holder == 3)
        QCOMPARE(form->lineList()->topLevelItemCount(), 0); // Neri has no treatments to bill
}

void tst_DocumentiFiscali::perAcconto()
{
    QVERIFY(db().execute("INSERT INTO [tblAcconti] ([IDAcconto], [IDAnagrafica], [dtData], [IDTipoPagamento], [dImporto], "
                         "[sDescrizione], [IDDocumentoFiscale], [bFatturato], [IDPerAcconto]) VALUES "
                         "(2, 1, '2026-11-05', 1, 100, 'Secondo', 0, False, 0), (3, 1, '2026-11-06', 1, 70, 'Altro', 0, False, 9)"));
    QVERIFY(db().execute("UPDATE [tblAcconti] SET [dImporto] = 50 WHERE [IDAcconto] = 1"));
    auto form = openForm();
    start(*form, 1, 1);
    QCOMPARE(form->lineList()->topLevelItemCount(), 2);
    QCOMPARE(form->downPaymentList()->topLevelItemCount(), 3);
    QVERIFY(box(*form, "chkPerAcconto")->isVisible());
    // No: the box is cleared again, the lines stay.
    m_boxes->enqueue(ui::AnswerNo);
    QTest::mouseClick(box(*form, "chkPerAcconto"), Qt::LeftButton);
    QCOMPARE(m_boxes->last().text, fnMessageText(msg::EliminaRighe));
    QVERIFY(!box(*form, "chkPerAcconto")->isChecked());
    QCOMPARE(form->lineList()->topLevelItemCount(), 2);
    // Yes: the lines go, only down payments no such document acknowledged are listed.
    m_boxes->enqueue(ui::AnswerYes);
    QTest::mouseClick(box(*form, "chkPerAcconto"), Qt::LeftButton);
    QVERIFY(box(*form, "chkPerAcconto")->isChecked());
    QCOMPARE(form->lineList()->topLevelItemCount(), 0);
    QCOMPARE(form->downPaymentList()->topLevelItemCount(), 2);
    QVERIFY(!form->findChild<ImageButton *>("imgBtnInserisci")->isEnabled());
    QVERIFY(!form->findChild<ImageButton *>("imgBtnMacroPRE")->isEnabled());
    QCOMPARE(field(*form, "txtTotaleRighe")->text(), QStringLiteral("150"));
    QCOMPARE(field(*form, "txtTotaleIVA")->text(), QStringLiteral("0"));
    // 150,00 not subject to VAT: the stamp duty is proposed; the user may type another amount.
    QCOMPARE(field(*form, "txtBollo")->text(), QStringLiteral("2"));
    QCOMPARE(field(*form, "txtImportoDovuto")->text(), QStringLiteral("152"));
    setStampDuty(*form, "0");
    QCOMPARE(field(*form, "txtImportoDovuto")->text(), QStringLiteral("150"));
    field(*form, "txtBollo")->setText("2");
    emit field(*form, "txtBollo")->textEdited("2");
    QCOMPARE(field(*form, "txtImportoDovuto")->text(), QStringLiteral("152"));
    m_boxes->enqueue(ui::AnswerYes);
    click(*form, "Salva");
    QCOMPARE(form->Operation(), 0);
    QVERIFY(box(*form, "chkDefinitivo")->isChecked()); // always final
    QCOMPARE(db().scalar("SELECT COUNT(*) FROM [tblRighe] WHERE [sCodiceInterno] = '*ACCONTO*'").toInt(), 2);
    QCOMPARE(db().scalar("SELECT [dAvere] FROM [tblMovimentiCassa]").toDouble(), 152.0);
    QCOMPARE(form->lineList()->topLevelItemCount(), 2); // its lines show the settled down payments
    QCOMPARE(form->downPaymentList()->topLevelItemCount(), 0);
    // Still deducted by the next invoice of the patient.
    start(*form, 1, 1);
    QCOMPARE(form->downPaymentList()->topLevelItemCount(), 3);
}

// The proposed number comes from two sources, the workstation's own counter and the highest number
// in the archive for the year. The steps put one and then the other ahead.
void tst_DocumentiFiscali::numberingAndCounters()
{
    auto form = openForm();
    start(*form, 2, 1);
    QCOMPARE(field(*form, "txtNumero")->text(), QStringLiteral("1")); // no counter yet
    // The user may type another number than the one proposed, and the counter follows what was
    // saved.
    field(*form, "txtNumero")->setText("7");
    QVERIFY(form->fnAddItem(freeLine(10)));
    m_boxes->enqueue(ui::AnswerYes);
    click(*form, "Salva");
    QCOMPARE(form->Operation(), 0);
    // The counter is stored under the name of the type and holds the last number used, not the
    // next one. A document that is not final moves it as well.
    QCOMPARE(fnReadIni("FISCALI", "Preventivo", "", AppSettings.IniFile), QStringLiteral("7"));
    start(*form, 2, 1);
    QCOMPARE(field(*form, "txtNumero")->text(), QStringLiteral("8"));
    m_boxes->enqueue(ui::AnswerYes);
    click(*form, "Annulla");

    // Another workstation stored 20 this year: the proposal follows the archive.
    QVERIFY(db().execute("INSERT INTO [tblDocumentiFiscali] ([IDDocumentoFiscale], [IDTipoDocumento], [lNumero], [dtData]) "
                         "VALUES (50, 2, 20, '2026-06-01')"));
    start(*form, 2, 1);
    // The archive's 20 is ahead of the counter's 7, so the proposal is 20 + 1.
    QCOMPARE(field(*form, "txtNumero")->text(), QStringLiteral("21"));
    m_boxes->enqueue(ui::AnswerYes);
    click(*form, "Annulla");

    // The counters dialog: each type in the row of its key; "12" saved gives 13 for Fattura.
    frmPrfProgressivi counters;
    counters.fnInit();
    // Row i of the dialog belongs to the document type with key i + 1, as the rows count from 0
    // and the keys from 1.
    for (int i = 0; i < frmPrfProgressivi::Rows; ++i)
        QCOMPARE(counters.documentField(i)->text(),
                 db().scalar("SELECT [sDescrizione] FROM [tblTipiDocumento] WHERE [IDTipoDocumento] = ?", {i + 1}).toString());
    // Still 7: a proposal that is cancelled does not use up a number, and the document stored
    // elsewhere has not changed this workstation's counter.
    QCOMPARE(counters.numberField(1)->text(), QStringLiteral("7"));
    // The leading zero is there to be dropped: "012" is stored as "12".
    counters.numberField(0)->setText("012");
    m_boxes->enqueue(ui::AnswerYes);
    QTest::mouseClick(counters.findChild<QPushButton *>("cmdOK"), Qt::LeftButton);
    QCOMPARE(fnReadIni("FISCALI", "Fattura", "", AppSettings.IniFile), QStringLiteral("12"));
    start(*form, 1, 0);
    // No document of type 1 is stored, so the counter alone decides: 12 + 1.
    QCOMPARE(field(*form, "txtNumero")->text(), QStringLiteral("13"));
}

// The four documents differ in type, year or holder, so each added criterion removes a known one.
// The calls narrow the search step by step and then widen it again.
void tst_DocumentiFiscali::searchByTypeYearAndHolder()
{
    QVERIFY(db().execute("INSERT INTO [tblDocumentiFiscali] ([IDDocumentoFiscale], [IDTipoDocumento], [lNumero], [dtData], "
                         "[IDIntestatario]) VALUES (1, 1, 1, '2026-01-10', 1), (2, 1, 2, '2026-02-10', 2), "
                         "(3, 1, 1, '2025-05-10', 1), (4, 2, 1, '2026-03-10', 1)"));
    auto form = openForm();
    frmCercaDocumenti search(form.get());
    // The search window hands the chosen document to this form, so the link is set before the
    // search is used.
    search.SourceForm = form.get();
    search.fnInit();
    auto *open = search.findChild<QPushButton *>("cmdApri");
    QVERIFY(!open->isEnabled());
    auto *type = search.findChild<QComboBox *>("cmbTipoDocumento");
    auto *year = search.findChild<QLineEdit *>("txtAnno");
    auto *person = search.findChild<QComboBox *>("cmbPaziente");
    // Column 0 of the result list shows the document key, which identifies a hit better than its
    // number: three of the four documents have number 1.
    auto keys = [&search] {
        QList<int> k;
        for (int i = 0; i < search.resultList()->topLevelItemCount(); ++i)
            k << search.resultList()->topLevelItem(i)->text(0).toInt();
        return k;
    };
    // With no criterion filled in, the search returns all four documents.
    search.fnCerca();
    QCOMPARE(keys(), (QList<int>{1, 2, 3, 4}));
    type->setCurrentIndex(fnIndexOfItemData(type, 1));
    year->setText("2026");
    search.fnCerca();
    QCOMPARE(keys(), (QList<int>{1, 2}));
    QCOMPARE(search.resultList()->topLevelItem(1)->text(1), QStringLiteral("Fattura"));
    QCOMPARE(search.resultList()->topLevelItem(1)->text(3), QStringLiteral("10/02/2026"));
    person->setCurrentIndex(fnIndexOfItemData(person, 1));
    search.fnCerca();
    // Type 1, year 2026 and holder 1 together leave document 1; document 2 belongs to the other
    // holder.
    QCOMPARE(keys(), (QList<int>{1}));
    year->setText("2024");
    search.fnCerca();
    // No hits, so nothing is selected and there is nothing to open.
    QVERIFY(!open->isEnabled());
    year->setText("");
    search.fnCerca();
    // An empty year lifts that criterion and brings back document 3 of 2025. Document 4 stays out
    // because of its type.
    QCOMPARE(keys(), (QList<int>{1, 3}));
    search.resultList()->setCurrentItem(search.resultList()->topLevelItem(1));
    QTest::mouseClick(open, Qt::LeftButton);
    // The document opens in the form that started the search, selected by key.
    QCOMPARE(form->dcMain.value("IDDocumentoFiscale").toInt(), 3);
}

// Elimina refuses a final document with the language file's message and leaves everything as it is; a
// document not yet final is deleted with its lines, giving back its down payment and treatments.
void tst_DocumentiFiscali::finalDocumentNotDeleted()
{
    auto form = openForm();
    start(*form, 1, 1);
    box(*form, "chkDefinitivo")->setChecked(true);
    m_boxes->enqueue(ui::AnswerYes);
    click(*form, "Salva");
    QCOMPARE(form->Operation(), 0);
    const auto before = archiveRows();
    m_boxes->clear();
    m_boxes->enqueue(ui::AnswerYes); // would confirm a delete
    click(*form, "Elimina");
    QCOMPARE(m_boxes->count(), 1);
    QCOMPARE(m_boxes->last().text, fnMessageText(msg::DocumentoEmesso));
    QVERIFY2(m_boxes->last().title.contains(QStringLiteral("Fattura Numero 1")), qPrintable(m_boxes->last().title));
    QVERIFY_SAME_ROWS(archiveRows(), before);

    // Not final: deleted, and what it listed is open again.
    start(*form, 1, 1);
    m_boxes->clear();
    m_boxes->enqueue(ui::AnswerYes);
    // The first invoice took the treatments and the down payment: this one bills a free line and a new
    // down payment.
    QVERIFY(form->fnAddItem(freeLine(10)));
    DownPaymentValues p;
    p.date = QDate(2026, 12, 18);
    p.paymentTypeKey = 1;
    p.amount = 5;
    p.description = QStringLiteral("Acconto");
    QVERIFY(form->fnAddAcconto(p));
    click(*form, "Salva");
    QCOMPARE(form->Operation(), 0);
    const qint32 key = form->dcMain.value("IDDocumentoFiscale").toInt();
    QCOMPARE(db().scalar("SELECT [bFatturato] FROM [tblAcconti] WHERE [IDDocumentoFiscale] = ?", {key}).toBool(), true);
    m_boxes->clear();
    m_boxes->enqueue(ui::AnswerYes);
    click(*form, "Elimina");
    QCOMPARE(db().scalar("SELECT COUNT(*) FROM [tblDocumentiFiscali] WHERE [IDDocumentoFiscale] = ?", {key}).toInt(), 0);
    QCOMPARE(db().scalar("SELECT COUNT(*) FROM [tblRighe] WHERE [IDDocumentoFiscale] = ?", {key}).toInt(), 0);
    QCOMPARE(db().scalar("SELECT COUNT(*) FROM [tblAcconti] WHERE [dImporto] = 5 AND [bFatturato] = False "
                         "AND [IDDocumentoFiscale] = 0").toInt(),
             1);
    QCOMPARE(db().scalar("SELECT COUNT(*) FROM [tblMovimentiCassa] WHERE [sDescrizione] LIKE 'Acconto n.*'").toInt(), 1); // received
}

// A final receipt corrected as a new user would: Storna opens a credit note with its lines, saved final
// it gives the stock back and balances the cash book; Storna is not offered again for that receipt.
void tst_DocumentiFiscali::stornaCorrectsAFinalReceipt()
{
    auto form = openForm();
    start(*form, 3, 0);
    LineValues implant = freeLine(100);
    implant.itemKey = 12;
    implant.quantity = 2;
    implant.total = 200;
    QVERIFY(form->fnAddItem(implant));
    box(*form, "chkDefinitivo")->setChecked(true);
    m_boxes->enqueue({ui::AnswerYes, ui::AnswerYes});
    click(*form, "Salva");
    QCOMPARE(form->Operation(), 0);
    const qint32 receipt = form->dcMain.value("IDDocumentoFiscale").toInt();
    QCOMPARE(db().scalar("SELECT [dScorta1] FROM [tblVociDiListino] WHERE [IDVoceDiListino] = 12").toDouble(), 3.0);
    QVERIFY(form->button("Storna")->isEnabled());
    QVERIFY(!form->button("Modifica")->isEnabled());

    click(*form, "Storna");
    QCOMPARE(form->Operation(), 1);
    QCOMPARE(combo(*form, "cmbTipoDocumento")->currentData().toInt(), 7);
    QCOMPARE(combo(*form, "cmbTipoDocumento")->currentText(), QStringLiteral("Nota di Credito"));
    QCOMPARE(field(*form, "txtNumero")->text(), QStringLiteral("1"));
    QCOMPARE(form->lines().size(), 1);
    QCOMPARE(form->lines().first().values.total, 200.0);
    QCOMPARE(field(*form, "txtImportoDovuto")->text(), QStringLiteral("200"));
    box(*form, "chkDefinitivo")->setChecked(true);
    m_boxes->clear();
    m_boxes->enqueue({ui::AnswerYes, ui::AnswerYes});
    click(*form, "Salva");
    QCOMPARE(form->Operation(), 0);
    const qint32 note = form->dcMain.value("IDDocumentoFiscale").toInt();
    QCOMPARE(db().scalar("SELECT [IDDocumentoStornato] FROM [tblDocumentiFiscali] WHERE [IDDocumentoFiscale] = ?", {note}).toInt(),
             receipt);
    QCOMPARE(db().scalar("SELECT [dScorta1] FROM [tblVociDiListino] WHERE [IDVoceDiListino] = 12").toDouble(), 5.0);
    QCOMPARE(db().scalar("SELECT [dDare] FROM [tblMovimentiCassa] WHERE [IDDocumentoFiscale] = ?", {note}).toDouble(), 200.0);
    QCOMPARE(db().scalar("SELECT SUM([dAvere]) - SUM([dDare]) FROM [tblMovimentiCassa]").toDouble(), 0.0);
    QVERIFY(!form->button("Storna")->isEnabled()); // a credit note is not corrected by another one
    form->fnCallFindRecord(receipt);
    QVERIFY(!form->button("Storna")->isEnabled()); // corrected already

    // A credit note chosen by hand, without Storna, is refused.
    start(*form, 7, 1);
    QVERIFY(form->fnAddItem(freeLine(10)));
    m_boxes->clear();
    click(*form, "Salva");
    QCOMPARE(m_boxes->count(), 1);
    QCOMPARE(m_boxes->last().text, fnMessageText(msg::NotaDiCredito));
    QCOMPARE(form->Operation(), 1);
}

// Ticking and clearing "per Acconto" on a saved invoice that deducts a down payment, then saving, keeps
// the down payment deducted by the invoice; one taken off in edit is the person's again.
void tst_DocumentiFiscali::perAccontoTickedAndClearedKeepsTheDownPayment()
{
    auto form = openForm();
    start(*form, 1, 1);
    QCOMPARE(form->downPayments().size(), 1);
    m_boxes->enqueue(ui::AnswerYes);
    click(*form, "Salva");
    QCOMPARE(form->Operation(), 0);
    click(*form, "Modifica");
    m_boxes->clear();
    m_boxes->enqueue(ui::AnswerYes); // "Elimina Righe"
    box(*form, "chkPerAcconto")->click();
    QVERIFY(form->lines().isEmpty());
    box(*form, "chkPerAcconto")->click();
    QCOMPARE(form->downPayments().size(), 1);
    QCOMPARE(form->downPayments().first().key, 1);
    QVERIFY(form->fnAddItem(freeLine(10)));
    m_boxes->enqueue(ui::AnswerYes);
    click(*form, "Salva");
    QCOMPARE(form->Operation(), 0);
    QCOMPARE(db().scalar("SELECT COUNT(*) FROM [tblAcconti] WHERE [IDAcconto] = 1 AND [dImporto] = 50 AND [bFatturato] = True").toInt(), 1);

    // Taken off in edit: open again for the person, not deleted.
    click(*form, "Modifica");
    form->downPaymentList()->setCurrentItem(form->downPaymentList()->topLevelItem(0));
    form->fnRimuoviAcconto();
    QVERIFY(form->downPayments().isEmpty());
    m_boxes->enqueue(ui::AnswerYes);
    click(*form, "Salva");
    QCOMPARE(form->Operation(), 0);
    QCOMPARE(db().scalar("SELECT COUNT(*) FROM [tblAcconti] WHERE [IDAcconto] = 1 AND [bFatturato] = False "
                         "AND [IDDocumentoFiscale] = 0").toInt(),
             1);
}

// The collaborator is proposed from the holder's last appointment, may be chosen, and is stored.
void tst_DocumentiFiscali::collaboratorProposedAndKept()
{
    QVERIFY(db().execute("INSERT INTO [tblAnagrafiche] ([IDAnagrafica], [IDCategoria], [sCognomeRS], [sNome]) VALUES "
                         "(8, 4, 'Bianchi', 'Anna'), (9, 4, 'Verdi', 'Luca')"));
    QVERIFY(db().execute("INSERT INTO [tblAppuntamenti] ([IDAppuntamento], [IDUtente], [IDPaziente], [dtData], [sOra]) VALUES "
                         "(1, 9, 1, '2026-11-20', '09.00'), (2, 8, 1, '2026-12-17', '10.30'), (3, 9, 1, '2027-01-10', '09.00')"));
    auto form = openForm();
    start(*form, 1, 1);
    QCOMPARE(combo(*form, "cmbCollaboratore")->currentData().toInt(), 8);
    choose(*form, "cmbCollaboratore", 9);
    box(*form, "chkDefinitivo")->setChecked(true);
    m_boxes->enqueue({ui::AnswerYes, ui::AnswerYes});
    click(*form, "Salva");
    QCOMPARE(form->Operation(), 0);
    QCOMPARE(db().scalar("SELECT [IDCollaboratore] FROM [tblDocumentiFiscali]").toInt(), 9);
    QCOMPARE(db().scalar("SELECT [IDUtente] FROM [tblMovimentiCassa] WHERE [IDDocumentoFiscale] = 1").toInt(), 9);
    // An older document keeps none.
    QVERIFY(db().execute("UPDATE [tblDocumentiFiscali] SET [IDCollaboratore] = 0"));
    auto again = openForm();
    again->fnCallFindRecord(1);
    QCOMPARE(combo(*again, "cmbCollaboratore")->currentIndex(), 0);
}

// After a save the window lists the documents another workstation stored meanwhile and drops those it
// deleted, and keeps the saved one shown.
void tst_DocumentiFiscali::listsWhatOthersSavedMeanwhile()
{
    auto form = openForm();
    QCOMPARE(form->dcMain.recordCount(), 0);
    QVERIFY(db().execute("INSERT INTO [tblDocumentiFiscali] ([IDDocumentoFiscale], [IDTipoDocumento], [lNumero], [dtData], "
                         "[IDIntestatario], [IDTipoPagamento], [bDefinitivo]) VALUES (40, 2, 7, '2026-12-17', 1, 1, False)"));
    start(*form, 1, 1);
    m_boxes->enqueue(ui::AnswerYes);
    click(*form, "Salva");
    QCOMPARE(form->Operation(), 0);
    const qint32 saved = form->dcMain.value("IDDocumentoFiscale").toInt();
    QCOMPARE(form->dcMain.recordCount(), 2);
    QCOMPARE(form->dcMain.value("IDDocumentoFiscale").toInt(), saved);
    click(*form, "Ultimo");
    QCOMPARE(form->dcMain.value("IDDocumentoFiscale").toInt(), 40);

    QVERIFY(db().execute("DELETE FROM [tblDocumentiFiscali] WHERE [IDDocumentoFiscale] = 40"));
    form->fnCallFindRecord(saved);
    click(*form, "Modifica");
    m_boxes->enqueue(ui::AnswerYes);
    click(*form, "Salva");
    QCOMPARE(form->Operation(), 0);
    QCOMPARE(form->dcMain.recordCount(), 1);
    QCOMPARE(form->dcMain.value("IDDocumentoFiscale").toInt(), saved);
}

int tst_DocumentiFiscali::prepare(frmDocumentiFiscali &f, const QString &kind)
{
    if (kind == "edit") {
        f.fnCallFindRecord(1);
        click(f, "Modifica");
        box(f, "chkDefinitivo")->setChecked(true);
        setStampDuty(f, "4");
        return 1;
    }
    if (kind == "supplier") {
        start(f, 6, 2);
        LineValues item = freeLine(200);
        item.itemKey = 12;
        item.quantity = 2;
        item.price = 100;
        f.fnAddItem(item);
        f.fnAddItem(freeLine(5));
    } else {
        start(f, 1, 1); // the two open treatments (one moves the stock of item 12), the open down payment
        if (kind == "perAcconto") {
            m_boxes->enqueue(ui::AnswerYes); // the lines go
            QTest::mouseClick(box(f, "chkPerAcconto"), Qt::LeftButton);
        } else {
            f.fnAddItem(freeLine(5));
        }
    }
    box(f, "chkDefinitivo")->setChecked(true);
    setStampDuty(f, "4");
    return 1; // a final save asks "Documento Definitivo" only
}

// The four kinds take different ways through the save and so run different statements, which is
// why each is broken on its own.
void tst_DocumentiFiscali::faultAtEveryStatementOfTheSave_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("new final invoice") << "invoice";
    QTest::newRow("new supplier invoice") << "supplier";
    QTest::newRow("down-payment document") << "perAcconto";
    QTest::newRow("edited then finalised") << "edit";
}

// The window's Salva broken at each statement of its transaction: every table it touches as before, no
// counter or stamp duty remembered, no notice, the window still editing its document for another try.
void tst_DocumentiFiscali::faultAtEveryStatementOfTheSave()
{
    QFETCH(QString, kind);
    // The first save of the "edit" kind takes this stamp duty. It is changed to 3 further down,
    // before the attempts start.
    fnWriteIni("FISCALI", "Bollo", "2", AppSettings.IniFile);
    if (kind == "edit") {
        // Saved once as not final, with its treatments, down payment and stamp duty.
        auto form = openForm();
        start(*form, 1, 1);
        m_boxes->enqueue(ui::AnswerYes);
        click(*form, "Salva");
        QCOMPARE(form->Operation(), 0);
        QCOMPARE(db().scalar("SELECT COUNT(*) FROM [tblRighe]").toInt(), 2);
        m_boxes->clear();
    }
    // With both counters removed, reading back "-" after a failed attempt proves that none was
    // written.
    fnDeleteIniKey("FISCALI", "Fattura", AppSettings.IniFile);
    fnDeleteIniKey("FISCALI", "Fattura Fornitore", AppSettings.IniFile);
    fnWriteIni("FISCALI", "Bollo", "3", AppSettings.IniFile);
    const auto before = archiveRows();
    // The forced failures would fill the log with warnings that are expected here.
    QLoggingCategory::setFilterRules(QStringLiteral("clinora.*.warning=false"));
    const auto restoreLog = qScopeGuard([] { QLoggingCategory::setFilterRules(QString()); });

    // Armed when the last question is answered: statement n is the n-th of the save's transaction; the
    // first n that finds the archive changed lies past the commit.
    int committedAt = 0;
    // Attempt n breaks the n-th statement, so the loop walks through the transaction one statement
    // at a time. A failed attempt leaves the archive unchanged, so the next one can start from the
    // same state with a new window. The limit of 200 keeps a save that does not go through from
    // looping on.
    for (int n = 1; n <= 200 && !committedAt; ++n) {
        auto form = openForm();
        // Wraps the form's own connection. It is put in place and the form refreshed before the
        // document is prepared, so that the later save runs through the wrapper.
        auto faulty = std::make_shared<FaultyConnection>(form->dcMain.connection());
        form->dcMain.setConnection(faulty);
        form->dcMain.refresh();
        const QString where = QStringLiteral("%1, statement %2").arg(kind).arg(n);
        const int questions = prepare(*form, kind);
        // An answer left over from the preparation would be one question fewer than expected and
        // would upset the count of questions below.
        QVERIFY2(m_boxes->pendingAnswers() == 0, qPrintable(where));
        const int operation = form->Operation();
        const int lines = form->lineList()->topLevelItemCount();
        // Created after the preparation, so it counts the notices of this save alone.
        QSignalSpy moves(&NotificationHub::instance(), &NotificationHub::cashBookMoveRequested);
        m_boxes->clear();
        int asked = 0;
        // Statements are counted from the answer to the last question. What the form reads before
        // that is not part of the save, and a fault there would test something else.
        m_boxes->setResponder([&, n](const ui::MessageRequest &) {
            if (++asked == questions)
                faulty->arm(n);
            return int(ui::AnswerYes);
        });
        click(*form, "Salva");
        m_boxes->setResponder({});
        const bool fired = faulty->fired();
        faulty->disarm();
        if (archiveRows() != before) {
            committedAt = n;
            // At least ten attempts have failed before this one. A smaller number would mean that
            // the faults had not reached the statements of the save.
            QVERIFY2(n > 10, qPrintable(where));
            QCOMPARE(form->Operation(), 0);
            // The cash book is told once, after the commit. A notice from a failed attempt would
            // make it look for a movement that is not there.
            QCOMPARE(moves.count(), 1);
            QCOMPARE(fnReadIni("FISCALI", "Bollo", "-", AppSettings.IniFile), QStringLiteral("4"));
            if (kind != "edit")
                QCOMPARE(fnReadIni("FISCALI", kind == "supplier" ? "Fattura Fornitore" : "Fattura", "-", AppSettings.IniFile),
                         QStringLiteral("1"));
        } else {
            // An unchanged archive counts as a proper failure when the fault really struck, not
            // when the save stopped for another reason.
            QVERIFY2(fired, qPrintable(where));
            QCOMPARE(asked, questions + 1); // the questions, then the refusal
            QCOMPARE(m_boxes->last().text, fnMessageText(msg::NonRiuscita));
            // The window stays in the new document or the edit with all its lines, so pressing
            // Salva again is possible.
            QCOMPARE(form->Operation(), operation);
            QCOMPARE(form->lineList()->topLevelItemCount(), lines);
            QCOMPARE(moves.count(), 0);
            QCOMPARE(fnReadIni("FISCALI", "Fattura", "-", AppSettings.IniFile), QStringLiteral("-"));
            QCOMPARE(fnReadIni("FISCALI", "Fattura Fornitore", "-", AppSettings.IniFile), QStringLiteral("-"));
            // Still the 3 from before: the settings file is not part of the transaction, so it
            // must not be written until the commit has succeeded.
            QCOMPARE(fnReadIni("FISCALI", "Bollo", "-", AppSettings.IniFile), QStringLiteral("3"));
        }
    }
    QVERIFY2(committedAt > 0, "the save never went through");
    // What the save wrote, table by table.
    const auto after = archiveRows();
    // One document after all the attempts, so none of the failed ones left a second copy behind.
    QCOMPARE(after["tblDocumentiFiscali"].size(), 1);
    QVERIFY(after["tblDocumentiFiscali"] != before["tblDocumentiFiscali"]);
    if (kind != "edit") // an edit writes its lines and down payments again as they were
        QVERIFY(after["tblRighe"] != before["tblRighe"]);
    QVERIFY(after["tblMovimentiCassa"] != before["tblMovimentiCassa"]);
    // A "per Acconto" document has no items on its lines, so it moves no stock and leaves those
    // tables as they were.
    if (kind != "perAcconto") {
        QVERIFY(after["tblVociDiListino"] != before["tblVociDiListino"]);
        QVERIFY(after["tblMovimentiMagazzino"] != before["tblMovimentiMagazzino"]);
    }
    // The supplier has no down payments, and the edited document had already marked its own when
    // it was first saved.
    if (kind != "supplier" && kind != "edit")
        QVERIFY(after["tblAcconti"] != before["tblAcconti"]);
}

// Elimina of a document not yet final broken at each statement of its transaction: the document, its
// lines, its down payment and its treatments all as they were, until the delete goes through whole.
void tst_DocumentiFiscali::faultAtEveryStatementOfTheDelete()
{
    {
        auto form = openForm();
        start(*form, 1, 1);
        m_boxes->enqueue(ui::AnswerYes);
        click(*form, "Salva");
        QCOMPARE(form->Operation(), 0);
    }
    QCOMPARE(db().scalar("SELECT COUNT(*) FROM [tblRighe]").toInt(), 2);
    QCOMPARE(db().scalar("SELECT COUNT(*) FROM [tblAcconti] WHERE [IDDocumentoFiscale] <> 0").toInt(), 1);
    const auto before = archiveRows();
    QLoggingCategory::setFilterRules(QStringLiteral("clinora.*.warning=false"));
    const auto restoreLog = qScopeGuard([] { QLoggingCategory::setFilterRules(QString()); });

    int committedAt = 0;
    for (int n = 1; n <= 50 && !committedAt; ++n) {
        auto form = openForm();
        auto faulty = std::make_shared<FaultyConnection>(form->dcMain.connection());
        form->dcMain.setConnection(faulty);
        form->dcMain.refresh();
        QVERIFY(form->dcMain.value("IDDocumentoFiscale").toInt() > 0);
        const QString where = QStringLiteral("statement %1").arg(n);
        m_boxes->clear();
        int asked = 0;
        m_boxes->setResponder([&, n](const ui::MessageRequest &) {
            if (++asked == 1)
                faulty->arm(n); // the delete's confirmation
            return int(ui::AnswerYes);
        });
        click(*form, "Elimina");
        m_boxes->setResponder({});
        const bool fired = faulty->fired();
        faulty->disarm();
        if (archiveRows() != before) {
            committedAt = n;
            QVERIFY2(n > 3, qPrintable(where));
        } else {
            QVERIFY2(fired, qPrintable(where));
            QCOMPARE(m_boxes->last().text, fnMessageText(msg::NonRiuscita));
        }
    }
    QVERIFY2(committedAt > 0, "the delete never went through");
    QCOMPARE(db().scalar("SELECT COUNT(*) FROM [tblDocumentiFiscali]").toInt(), 0);
    QCOMPARE(db().scalar("SELECT COUNT(*) FROM [tblRighe]").toInt(), 0);
    QCOMPARE(db().scalar("SELECT COUNT(*) FROM [tblAcconti] WHERE [IDDocumentoFiscale] = 0 AND [bFatturato] = False").toInt(), 1);
    QCOMPARE(db().scalar("SELECT COUNT(*) FROM [tblPrestazioni] WHERE [bFatturato] = False").toInt(), 2);
}

// In the last two rows the stored document itself has changed, so the window leaves the edit and
// ends at 0. In the others the new document can still be corrected, and it stays at 1.
void tst_DocumentiFiscali::refusedUnderTheWriteLock_data()
{
    QTest::addColumn<QString>("meanwhile"); // what another workstation does while the questions are open
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<int>("operation");     // the window's state afterwards
    QTest::newRow("number stored") << "number" << msg::DocumentoDuplicato << "Numero" << 1;
    QTest::newRow("treatment invoiced") << "treatment" << msg::NonRiuscita << "Fatturato da un altro documento" << 1;
    QTest::newRow("down payment invoiced") << "downPayment" << msg::NonRiuscita << "Fatturato da un altro documento" << 1;
    QTest::newRow("document finalised") << "finalised" << msg::NonRiuscita << "Documenti Fiscali" << 0;
    QTest::newRow("document changed") << "changed" << msg::NonRiuscita << "Documenti Fiscali" << 0;
}

// The checks the archive can only answer at the moment of writing, made under the save's write lock:
// nothing written, and the message says why.
void tst_DocumentiFiscali::refusedUnderTheWriteLock()
{
    QFETCH(QString, meanwhile);
    QFETCH(QString, message);
    QFETCH(QString, detail);
    QFETCH(int, operation);
    auto form = openForm();
    if (meanwhile == "finalised" || meanwhile == "changed") {
        start(*form, 1, 1);
        m_boxes->enqueue(ui::AnswerYes);
        click(*form, "Salva");
        QCOMPARE(form->Operation(), 0);
        click(*form, "Modifica");
        form->fnAddItem(freeLine(5));
    } else {
        start(*form, 1, 1);
    }
    box(*form, "chkDefinitivo")->setChecked(true);
    const QString counter = fnReadIni("FISCALI", "Fattura", "-", AppSettings.IniFile);
    QHash<QString, Rows> before;
    m_boxes->clear();
    m_boxes->setResponder([&](const ui::MessageRequest &request) {
        if (request.text == fnMessageText(msg::DocumentoDefinitivo)) {
            Connection &c = db();
            if (meanwhile == "number")
                c.execute("INSERT INTO [tblDocumentiFiscali] ([IDDocumentoFiscale], [IDTipoDocumento], [lNumero], [dtData]) "
                          "VALUES (90, 1, 1, '2026-05-01')");
            else if (meanwhile == "treatment")
                c.execute("UPDATE [tblPrestazioni] SET [bFatturato] = True, [IDDocumentoFiscale] = 90 WHERE [IDPrestazione] = 2");
            else if (meanwhile == "downPayment")
                c.execute("UPDATE [tblAcconti] SET [bFatturato] = True, [IDDocumentoFiscale] = 90 WHERE [IDAcconto] = 1");
            else if (meanwhile == "changed")
                c.execute("UPDATE [tblDocumentiFiscali] SET [dBollo] = 9 WHERE [IDDocumentoFiscale] = 1");
            else
                c.execute("UPDATE [tblDocumentiFiscali] SET [bDefinitivo] = True WHERE [IDDocumentoFiscale] = 1");
            before = archiveRows();
        }
        return int(ui::AnswerYes);
    });
    QLoggingCategory::setFilterRules(QStringLiteral("clinora.*.warning=false"));
    const auto restoreLog = qScopeGuard([] { QLoggingCategory::setFilterRules(QString()); });
    click(*form, "Salva");
    m_boxes->setResponder({});
    QCOMPARE(m_boxes->count(), 2); // the question, then the refusal
    QCOMPARE(m_boxes->last().text, fnMessageText(message));
    QVERIFY2(m_boxes->last().title.contains(detail), qPrintable(m_boxes->last().title));
    QVERIFY_SAME_ROWS(archiveRows(), before);
    QCOMPARE(fnReadIni("FISCALI", "Fattura", "-", AppSettings.IniFile), counter);
    QCOMPARE(form->Operation(), operation);
    if (operation == 1) {
        QCOMPARE(form->lineList()->topLevelItemCount(), 2); // kept for another try
    } else {
        // The window shows the document as the archive holds it (final and read-only, or as changed).
        QCOMPARE(box(*form, "chkDefinitivo")->isChecked(), meanwhile == "finalised");
        QCOMPARE(form->button("Modifica")->isEnabled(), meanwhile == "changed");
        // Saved with the stamp duty proposed for its 80,00 exempt.
        QCOMPARE(field(*form, "txtBollo")->text(), meanwhile == "changed" ? QStringLiteral("9") : QStringLiteral("2"));
    }
}

QTEST_MAIN(tst_DocumentiFiscali)
#include "tst_documentifiscali.moc"
