// The transmission's windows over a program archive: the settings window (the VAT number's check digit,
// a value refused saves nothing, the settings kept in the archive), and the sending window with its
// default year, the list of the year with each status, Genera, and Registra invio with the protocol.

#include "TestCertificate.h"

#include "accounting/sistemats/TransmissionSettings.h"
#include "accounting/sistemats/ui/frmInvioSpeseSanitarie.h"
#include "accounting/sistemats/ui/frmPrfSistemaTS.h"
#include "archive/ArchiveFixture.h"
#include "registry/taxcode/CodiceFiscale.h"
#include "core/Messages.h"
#include "core/testing/FixedClock.h"
#include "ui/testing/ScriptedMessageService.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTreeWidget>
#include <QtTest>

class tst_InvioSpeseSanitarie : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
        QVERIFY(m_certificate.ok);
    }
    void init()
    {
        m_fixture = std::make_unique<ArchiveFixture>();
        QVERIFY(m_fixture->ok());
    }
    void cleanup() { m_fixture.reset(); }

    void settingsWindow();
    void sendingWindow();

private:
    Connection &db() { return m_fixture->db(); }
    // Fills and confirms the settings window; the boxes it showed.
    void saveSettings(const QString &vatNumber, ui::testing::ScriptedMessageService &boxes)
    {
        frmPrfSistemaTS w;
        w.fnInit();
        w.findChild<QLineEdit *>("txtCFProprietario")->setText(fnCodiceFiscale("Bianchi", "Luca", QDate(1970, 3, 14), "M", "F205"));
        w.findChild<QLineEdit *>("txtPartitaIVA")->setText(vatNumber);
        w.findChild<QLineEdit *>("txtCertificato")->setText(m_certificate.certificate);
        boxes.enqueue(ui::AnswerYes);
        QTest::mouseClick(w.findChild<QPushButton *>("cmdOK"), Qt::LeftButton);
    }

    TestCertificate m_certificate;
    std::unique_ptr<ArchiveFixture> m_fixture;
};

void tst_InvioSpeseSanitarie::settingsWindow()
{
    ui::testing::ScriptedMessageService boxes;
    {
        frmPrfSistemaTS w;
        w.fnInit();
        // The defaults shown: the services class SR, the two 0 % rates of a new archive, cash not traced.
        auto *classes = w.findChild<QTableWidget *>("grdClassi");
        QCOMPARE(classes->rowCount(), 3);
        QCOMPARE(qobject_cast<QComboBox *>(classes->cellWidget(0, 1))->currentText(), QStringLiteral("SR"));
        QCOMPARE(qobject_cast<QComboBox *>(classes->cellWidget(1, 1))->currentText(), QStringLiteral("AD"));
        auto *natures = w.findChild<QTableWidget *>("grdNature");
        QCOMPARE(natures->rowCount(), 2);
        QCOMPARE(natures->item(0, 0)->text(), QStringLiteral("Esente art. 10"));
        QCOMPARE(qobject_cast<QComboBox *>(natures->cellWidget(0, 1))->currentText(), QStringLiteral("N4"));
        QCOMPARE(qobject_cast<QComboBox *>(natures->cellWidget(1, 1))->currentText(), QStringLiteral("N1"));
        QCOMPARE(w.findChild<QLabel *>("lblPartitaIVA")->text(), QStringLiteral("Partita I.V.A. dello studio"));
        const sistemats::TransmissionSettings shown = w.shownSettings();
        QVERIFY(!shown.traceable(1));
        QVERIFY(shown.traceable(4));
    }
    // A VAT number with a wrong check digit is refused and nothing is written.
    saveSettings(QStringLiteral("12345678901"), boxes);
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().text, fnMessageText(msg::FormatoDati));
    QCOMPARE(boxes.last().title, QStringLiteral("[ Partita I.V.A. dello studio ]"));
    QCOMPARE(db().scalar("SELECT COUNT(*) FROM [tblImpostazioniTS]").toInt(), 0);
    boxes.clear();
    saveSettings(QStringLiteral("12345678903"), boxes);
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().text, fnMessageText(msg::Confermi));
    sistemats::TransmissionSettings stored;
    QVERIFY(sistemats::TransmissionSettings::load(db(), stored));
    QCOMPARE(stored.vatNumber, QStringLiteral("12345678903"));
    QCOMPARE(stored.certificateFile, m_certificate.certificate);
    QCOMPARE(stored.vatNatures.value(5), QStringLiteral("N4"));
    QCOMPARE(stored.traceablePayments.value(1), false);
}

void tst_InvioSpeseSanitarie::sendingWindow()
{
    ui::testing::ScriptedMessageService boxes;
    core::testing::FixedClock clock(QDateTime(QDate(2027, 1, 20), QTime(10, 0)));
    saveSettings(QStringLiteral("12345678903"), boxes);
    QVERIFY(db().execute("INSERT INTO [tblAnagrafiche] ([IDAnagrafica], [IDCategoria], [sCognomeRS], [sNome], [sCodiceFiscale]) "
                         "VALUES (1, 1, 'Rossi', 'Mario', ?), (2, 1, 'Neri', 'Paolo', '')",
                         {fnCodiceFiscale("Rossi", "Mario", QDate(1980, 3, 14), "M", "H501")}));
    QVERIFY(db().execute("INSERT INTO [tblDocumentiFiscali] ([IDDocumentoFiscale], [IDTipoDocumento], [lNumero], [dtData], "
                         "[IDIntestatario], [IDTipoPagamento], [dImportoDovuto], [bDefinitivo]) VALUES "
                         "(1, 1, 1, '2026-05-04', 1, 3, 80, True), (2, 1, 2, '2026-06-04', 2, 1, 50, True)"));
    QVERIFY(db().execute("INSERT INTO [tblRighe] ([IDRiga], [IDDocumentoFiscale], [dTotale], [IDAliquotaIVA]) VALUES "
                         "(1, 1, 80, 5), (2, 2, 50, 5)"));

    frmInvioSpeseSanitarie w;
    w.fnInit();
    QCOMPARE(w.findChild<QSpinBox *>("spnAnno")->value(), 2026); // last year
    QVERIFY(!w.findChild<QPushButton *>("cmdRegistraInvio")->isEnabled());
    QVERIFY(w.fnVerifica());
    auto *list = w.findChild<QTreeWidget *>("lvwDocumenti");
    QCOMPARE(list->topLevelItemCount(), 2);
    QCOMPARE(list->topLevelItem(0)->text(4), QStringLiteral("Da inviare"));
    QCOMPARE(list->topLevelItem(0)->text(5), QStringLiteral("I"));
    QCOMPARE(list->topLevelItem(1)->text(4), QStringLiteral("Rifiutato"));
    QCOMPARE(list->topLevelItem(1)->text(7), QStringLiteral("Codice fiscale mancante"));
    QVERIFY(w.findChild<QLabel *>("lblRiepilogo")->text().startsWith(QStringLiteral("Documenti: 2 · Da inviare: 1")));

    QTemporaryDir out;
    const QString zip = out.filePath(QStringLiteral("lotto.zip"));
    boxes.clear();
    QVERIFY(w.fnGenera(zip));
    QVERIFY(QFile::exists(zip));
    QCOMPARE(boxes.count(), 1);
    QVERIFY(boxes.last().text.contains(QStringLiteral("I 1 · V 0 · C 0")));
    QVERIFY(w.findChild<QPushButton *>("cmdRegistraInvio")->isEnabled());

    // Without the protocol nothing is registered; with it, after confirmation, the document is sent.
    boxes.clear();
    QVERIFY(!w.fnRegistraInvio());
    QCOMPARE(boxes.last().text, fnMessageText(msg::CampoOmesso));
    QCOMPARE(db().scalar("SELECT COUNT(*) FROM [tblInviiTS]").toInt(), 0);
    w.findChild<QLineEdit *>("txtProtocollo")->setText(QStringLiteral("2027012000042"));
    boxes.enqueue(ui::AnswerYes);
    QVERIFY(w.fnRegistraInvio());
    QCOMPARE(list->topLevelItem(0)->text(4), QStringLiteral("Inviato"));
    QCOMPARE(list->topLevelItem(0)->text(6), QStringLiteral("20/01/2027 · 2027012000042"));
    QCOMPARE(list->topLevelItem(0)->text(5), QString());
    QCOMPARE(db().scalar("SELECT [sProtocollo] FROM [tblInviiTS] WHERE [lAnno] = 2026").toString(), QStringLiteral("2027012000042"));
    QVERIFY(!w.findChild<QPushButton *>("cmdRegistraInvio")->isEnabled());

    // The portal rejected it: taken back, it is to send again.
    auto *rejected = w.findChild<QPushButton *>("cmdScartato");
    list->setCurrentItem(list->topLevelItem(1)); // refused: nothing sent to take back
    QVERIFY(!rejected->isEnabled());
    list->setCurrentItem(list->topLevelItem(0));
    QVERIFY(rejected->isEnabled());
    boxes.enqueue(ui::AnswerYes);
    QVERIFY(w.fnScartato());
    QCOMPARE(list->topLevelItem(0)->text(4), QStringLiteral("Da inviare"));
    QCOMPARE(db().scalar("SELECT COUNT(*) FROM [tblDocumentiInviatiTS]").toInt(), 0);
}

QTEST_MAIN(tst_InvioSpeseSanitarie)
#include "tst_invioSpeseSanitarie.moc"
