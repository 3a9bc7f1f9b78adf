#include "accounting/ui/frmAcconto.h"
#include "archive/ArchiveFixture.h"
#include "base/IniFile.h"
#include "core/Messages.h"
#include "core/testing/FixedClock.h"
#include "ui/testing/ScriptedMessageService.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

#include <memory>

namespace {

// The owner of the dialog: keeps what it is handed.
class Owner : public QWidget, public DownPaymentReceiver
{
public:
    // Answers true each time, so these tests cover an owner that takes the record, not one that
    // turns it down.
    bool fnAddAcconto(const DownPaymentValues &downPayment) override
    {
        received << downPayment;
        return true;
    }
    QList<DownPaymentValues> received;
};

} // namespace

class tst_Acconto : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void newDownPaymentHandedToTheOwner();
    void refusals_data();
    void refusals();
    void listedDownPaymentChanged();
    void annullaHandsNothing();
    void textsFromTheLanguageFile();

private:
    frmAcconto *open(const DownPaymentValues &row = {});
    // This lookup and the ones below go through m_dialog, so open() must have run first in the
    // test.
    QLineEdit *line(const char *name) const { return m_dialog->findChild<QLineEdit *>(QString::fromLatin1(name)); }
    QComboBox *types() const { return m_dialog->findChild<QComboBox *>(QStringLiteral("cmbTipoPagamento")); }
    // findText gives -1 for a name that is not listed, which leaves no entry chosen; a misspelt
    // type therefore shows up as a missing payment type, not as an error here.
    void choose(const QString &type) const { types()->setCurrentIndex(types()->findText(type)); }
    void clickOk() const { QTest::mouseClick(m_dialog->findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::LeftButton); }

    std::unique_ptr<ArchiveFixture> m_fixture;
    std::unique_ptr<ui::ScriptedMessageService> m_boxes;
    std::unique_ptr<core::FixedClock> m_clock;
    std::unique_ptr<Owner> m_owner;
    std::unique_ptr<frmAcconto> m_dialog;
};

void tst_Acconto::initTestCase()
{
    // The tests type and expect amounts with a decimal comma, such as 150,5 and 37,50.
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    m_fixture = std::make_unique<ArchiveFixture>();
    QVERIFY(m_fixture->ok());
}

void tst_Acconto::init()
{
    m_boxes = std::make_unique<ui::ScriptedMessageService>();
    m_clock = std::make_unique<core::FixedClock>(QDateTime(QDate(2026, 12, 18), QTime(10, 0)));
    m_owner = std::make_unique<Owner>();
}

void tst_Acconto::cleanup()
{
    // The dialog goes first: its prForm is a plain pointer to m_owner and must not outlive it.
    m_dialog.reset();
    m_owner.reset();
    m_clock.reset();
    m_boxes.reset();
}

// Returns a pointer that m_dialog owns, valid until the next open() or cleanup(). The default row
// stands for a new down payment.
frmAcconto *tst_Acconto::open(const DownPaymentValues &row)
{
    m_dialog = std::make_unique<frmAcconto>();
    m_dialog->prForm = m_owner.get();
    m_dialog->fnLetRiga(row);
    m_dialog->fnInit();
    // show() and not exec(), which would block the test in the dialog's own event loop; result()
    // still tells how it was closed.
    m_dialog->show();
    return m_dialog.get();
}

void tst_Acconto::newDownPaymentHandedToTheOwner()
{
    frmAcconto *dialog = open();
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Inserimento/Modifica Acconti"));
    QCOMPARE(line("txtData")->text(), QStringLiteral("18/12/2026"));
    QCOMPARE(line("txtDescrizione")->text(), QStringLiteral("Acconto per prestazioni..."));
    QVERIFY(line("txtImporto")->text().isEmpty());
    // The payment types by name after an empty entry, the empty one chosen.
    QStringList names;
    for (int i = 0; i < types()->count(); ++i)
        names << types()->itemText(i);
    QCOMPARE(names, (QStringList{"", "Assegno", "Bancomat", "Bonifico bancario", "Carta di credito", "Contanti",
                                 "Finanziamento"}));
    QCOMPARE(types()->currentIndex(), 0);

    choose(QStringLiteral("Bancomat"));
    // The key is not the position in the list: Bancomat stands at index 2 but has key 3.
    QCOMPARE(line("txtIDTipoPagamento")->text(), QStringLiteral("3"));
    QTest::keyClicks(line("txtImporto"), QStringLiteral("150,5"));
    dialog->findChild<QPlainTextEdit *>(QStringLiteral("txtNote"))->setPlainText(QStringLiteral(" prima rata "));
    clickOk();

    QCOMPARE(m_boxes->count(), 0);
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    QVERIFY(!dialog->isVisible());
    QCOMPARE(m_owner->received.size(), 1);
    const DownPaymentValues &d = m_owner->received.first();
    // Key 0 and an empty rowKey mark a down payment that is neither stored nor listed yet.
    QCOMPARE(d.key, 0);
    QCOMPARE(d.date, QDate(2026, 12, 18));
    QCOMPARE(d.paymentTypeKey, 3);
    QCOMPARE(d.amount, 150.5);
    QCOMPARE(d.description, QStringLiteral("Acconto per prestazioni..."));
    // The blanks typed around the note are trimmed.
    QCOMPARE(d.notes, QStringLiteral("prima rata"));
    QVERIFY(d.rowKey.isEmpty());
}

void tst_Acconto::refusals_data()
{
    // An empty type leaves the combo box on its empty entry; message is a message key, field a
    // part of the box's title, focused the object name of the widget that must get the focus.
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("focused");

    QTest::newRow("no payment type") << "" << "10" << "Acconto" << "18/12/2026" << msg::CampoOmesso << "Tipo Pagamento"
                                     << "cmbTipoPagamento";
    // The second character is the letter O, not a zero.
    QTest::newRow("amount not a number") << "Contanti" << "1O" << "Acconto" << "18/12/2026" << msg::FormatoDati << "Importo"
                                         << "txtImporto";
    // The amount is left empty from here on: that is no error, so the check goes on to the
    // description and the date.
    QTest::newRow("blank description") << "Contanti" << "" << "   " << "18/12/2026" << msg::CampoOmesso << "Descrizione"
                                       << "txtDescrizione";
    QTest::newRow("empty date") << "Contanti" << "" << "Acconto" << "" << msg::CampoOmesso << "Data" << "txtData";
    QTest::newRow("invalid date") << "Contanti" << "" << "Acconto" << "30/02/2026" << msg::FormatoDati << "Data" << "txtData";
}

void tst_Acconto::refusals()
{
    QFETCH(QString, type);
    QFETCH(QString, amount);
    QFETCH(QString, description);
    QFETCH(QString, date);
    QFETCH(QString, message);
    QFETCH(QString, field);
    QFETCH(QString, focused);

    frmAcconto *dialog = open();
    // Qt reports a focus widget only for the active window, and the last check below depends on
    // it.
    QApplication::setActiveWindow(dialog);
    if (!type.isEmpty())
        choose(type);
    // setText bypasses any validator on the field, so malformed text is sure to reach the check
    // behind OK.
    line("txtImporto")->setText(amount);
    line("txtDescrizione")->setText(description);
    line("txtData")->setText(date);
    clickOk();

    QCOMPARE(m_boxes->count(), 1);
    QCOMPARE(m_boxes->last().text, fnMessageText(message));
    QVERIFY2(m_boxes->last().title.contains(field), qPrintable(m_boxes->last().title)); // the field's label
    QVERIFY(dialog->isVisible());
    QVERIFY(m_owner->received.isEmpty());
    // Without a focus widget the name compared is empty, so the test fails with a readable message
    // instead of crashing.
    QCOMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(), focused);
}

void tst_Acconto::listedDownPaymentChanged()
{
    DownPaymentValues row;
    row.key = 12;
    row.date = QDate(2026, 3, 5);
    row.paymentTypeKey = 5; // Bonifico bancario
    row.amount = 37.5;
    row.description = QStringLiteral("Acconto impianto");
    row.notes = QStringLiteral("nota");
    row.rowKey = QStringLiteral("ITM01-12");
    open(row);
    QCOMPARE(line("txtID")->text(), QStringLiteral("12"));
    QCOMPARE(line("txtData")->text(), QStringLiteral("05/03/2026"));
    QCOMPARE(types()->currentText(), QStringLiteral("Bonifico bancario"));
    QCOMPARE(line("txtImporto")->text(), QStringLiteral("37,50"));
    QCOMPARE(line("txtDescrizione")->text(), QStringLiteral("Acconto impianto"));

    line("txtImporto")->setText(QStringLiteral("40"));
    choose(QStringLiteral("Contanti"));
    clickOk();
    QCOMPARE(m_owner->received.size(), 1);
    // Comparing the whole record also proves that the key, the date, the notes and the rowKey come
    // back unchanged.
    DownPaymentValues expected = row;
    expected.amount = 40;
    expected.paymentTypeKey = 1;
    QCOMPARE(m_owner->received.first(), expected);
}

void tst_Acconto::annullaHandsNothing()
{
    frmAcconto *dialog = open();
    // Something is entered first, so that there is a change to discard; it must go without a
    // question.
    choose(QStringLiteral("Contanti"));
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("cmdAnnulla")), Qt::LeftButton);
    QCOMPARE(dialog->result(), int(QDialog::Rejected));
    QVERIFY(!dialog->isVisible());
    QVERIFY(m_owner->received.isEmpty());
    QCOMPARE(m_boxes->count(), 0);
}

void tst_Acconto::textsFromTheLanguageFile()
{
    const QString file = AppSettings.LanguageFile;
    // The file has to be in place before open(), because the dialog takes its texts while it is
    // being set up.
    QDir().mkpath(QFileInfo(file).absolutePath());
    fnWriteIni(QStringLiteral("frmAcconto"), QStringLiteral("Titolo Finestra"), QStringLiteral("Acconti"), file);
    fnWriteIni(QStringLiteral("frmAcconto"), QStringLiteral("Default"), QStringLiteral("Acconto cure"), file);
    fnWriteIni(QStringLiteral("frmAcconto"), QStringLiteral("Importo"), QStringLiteral("Somma"), file);
    open();
    // Removed before the first check: a failing QCOMPARE leaves the function at once, and the file
    // would then change the texts the other tests expect.
    QFile::remove(file);
    QCOMPARE(m_dialog->windowTitle(), QStringLiteral("Acconti"));
    QCOMPARE(line("txtDescrizione")->text(), QStringLiteral("Acconto cure"));
    QCOMPARE(m_dialog->findChild<QLabel *>(QStringLiteral("lblImporto"))->text(), QStringLiteral("Somma"));
    // A refusal names the field by the label shown.
    choose(QStringLiteral("Contanti"));
    line("txtImporto")->setText(QStringLiteral("x"));
    clickOk();
    QVERIFY(m_boxes->last().title.contains(QLatin1String("Somma")));
}

// The dialog needs a full QApplication, hence not the guiless main.
QTEST_MAIN(tst_Acconto)
#include "tst_acconto.moc"
