#include "ShellFixture.h"

#include "app/preferences/frmPrfPercorsi.h"
#include "base/IniFile.h"
#include "ui/system/SystemServices.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {

class FakeFileDialog : public ui::system::FileDialogService
{
public:
    QString answer;
    QString filter;
    QString folder;
    QString getOpenFileName(QWidget *, const QString &, const QString &f, const QString &flt) override
    {
        folder = f;
        filter = flt;
        return answer;
    }
};

QLineEdit *field(QWidget &w, int row) { return w.findChild<QLineEdit *>("txtFile_" + QString::number(row)); }
QLabel *label(QWidget &w, int row) { return w.findChild<QLabel *>("lblFile_" + QString::number(row)); }

const QStringList DocumentTypes = {"Fattura", "Preventivo", "Ricevuta", "Fattura Proforma", "Ordine Fornitore",
                                   "Fattura Fornitore"};

} // namespace

class TestPathPreferences : public QObject
{
    Q_OBJECT
private slots:
    void rowsFromTheArchive()
    {
        ShellFixture fx;
        QVERIFY(fx.ok());
        QVERIFY(fx.exec("INSERT INTO [tblTipiDocumento] ([IDTipoDocumento], [sDescrizione]) VALUES (7, 'Nota di Credito')"));
        frmPrfPercorsi window;
        window.fnInit();
        QCOMPARE(window.windowTitle(), QStringLiteral("Preferenze Percorsi"));
        QCOMPARE(label(window, 0)->text(), QStringLiteral("Archivio"));
        QCOMPARE(field(window, 0)->text(), AppSettings.DatabaseFile);
        for (int row = 1; row <= 6; ++row) {
            QCOMPARE(label(window, row)->text(), DocumentTypes.at(row - 1));
            QCOMPARE(field(window, row)->text(), fx.folder() + "/Reports/documenti_fiscali.lst");
        }
        QVERIFY(!field(window, 7)); // a type with key 7 has no row
        QCOMPARE(field(window, 1)->property("tag").toString(), QStringLiteral("Dir"));
    }

    // Confirming without changes writes the shown defaults, and the archive folder under "Database".
    void confirmWritesTheKeys()
    {
        ShellFixture fx;
        QVERIFY(fx.ok());
        frmPrfPercorsi window;
        window.fnInit();
        window.show();
        fx.boxes.enqueue(ui::AnswerYes);
        window.findChild<QPushButton *>("cmdOK")->click();

        QCOMPARE(fx.boxes.count(), 2);
        QCOMPARE(fx.boxes.requests().at(0).title, QStringLiteral("Salva"));
        QCOMPARE(fx.boxes.requests().at(0).text, QStringLiteral("Confermi l'operazione?"));
        QCOMPARE(fx.boxes.requests().at(1).text,
                 QStringLiteral("Per rendere effettive le modifiche sarà necessario riavviare l'applicazione!"));
        QVERIFY(!window.isVisible());

        const QString ini = AppSettings.IniFile;
        QCOMPARE(fnReadIni("PERCORSI", "Archivio", "", ini), AppSettings.DatabaseFile);
        QCOMPARE(fnReadIni("PERCORSI", "Database", "", ini), AppSettings.DatabaseFolder);
        for (const QString &type : DocumentTypes)
            QCOMPARE(fnReadIni("PERCORSI", type, "", ini), fx.folder() + "/Reports/documenti_fiscali.lst");
    }

    void noWritesNothing()
    {
        ShellFixture fx;
        QVERIFY(fx.ok());
        frmPrfPercorsi window;
        window.fnInit();
        window.show();
        field(window, 0)->setText("/altrove/dbOdonix5.mdb");
        fx.boxes.enqueue(ui::AnswerNo);
        window.findChild<QPushButton *>("cmdOK")->click();
        QCOMPARE(fx.boxes.count(), 1);
        QVERIFY(window.isVisible());
        QVERIFY(!QFile::exists(AppSettings.IniFile));
        window.findChild<QPushButton *>("cmdAnnulla")->click();
        QVERIFY(!window.isVisible());
        QVERIFY(!QFile::exists(AppSettings.IniFile));
    }

    // The archive row moves the archive: the start-up opens dbOdonix5.mdb of the "Database" folder.
    void archiveRowMovesTheArchive()
    {
        ShellFixture fx;
        QVERIFY(fx.ok());
        frmPrfPercorsi window;
        window.fnInit();
        window.show();
        field(window, 0)->setText("  /srv/studio/dbOdonix5.mdb ");
        field(window, 3)->setText("/srv/modelli/ricevuta.lst");
        fx.boxes.enqueue(ui::AnswerYes);
        window.findChild<QPushButton *>("cmdOK")->click();
        const QString ini = AppSettings.IniFile;
        QCOMPARE(fnReadIni("PERCORSI", "Archivio", "", ini), QStringLiteral("/srv/studio/dbOdonix5.mdb"));
        QCOMPARE(fnReadIni("PERCORSI", "Database", "", ini), QStringLiteral("/srv/studio/"));
        QCOMPARE(fnReadIni("PERCORSI", "Ricevuta", "", ini), QStringLiteral("/srv/modelli/ricevuta.lst"));

        fnLoadPreferences(fx.folder());
        QCOMPARE(AppSettings.DatabaseFile, QStringLiteral("/srv/studio/dbOdonix5.mdb"));
        QCOMPARE(AppSettings.PrintDatabaseFile, fx.folder() + "/Data/dbPrint.mdb");
        fnLoadPreferences(fx.folder()); // the fixture's archive stays where it is for the clean-up
    }

    void renamedArchiveLabel()
    {
        ShellFixture fx;
        QVERIFY(fx.ok());
        fnWriteIni("frmPrfPercorsi", "Archivio", "Banca Dati", AppSettings.LanguageFile);
        frmPrfPercorsi window;
        window.fnInit();
        window.show();
        QCOMPARE(label(window, 0)->text(), QStringLiteral("Banca Dati"));
        fx.boxes.enqueue(ui::AnswerYes);
        window.findChild<QPushButton *>("cmdOK")->click();
        QCOMPARE(fnReadIni("PERCORSI", "Banca Dati", "", AppSettings.IniFile), AppSettings.DatabaseFile);
        QVERIFY(!IniDocument::fromFile(AppSettings.IniFile).contains("PERCORSI", "Archivio"));
    }

    void browse()
    {
        ShellFixture fx;
        QVERIFY(fx.ok());
        FakeFileDialog dialog;
        ui::system::FileDialogService::setInstance(&dialog);
        frmPrfPercorsi window;
        window.fnInit();
        window.show();
        const QString before = field(window, 2)->text();
        QTest::mouseClick(window.findChild<QWidget *>("imgBtnFile_2"), Qt::LeftButton);
        QCOMPARE(field(window, 2)->text(), before); // cancelled
        QVERIFY(dialog.filter.contains("Preventivo (*.lst)"));
        QCOMPARE(QDir(dialog.folder).absolutePath(), QDir(fx.folder()).absolutePath());

        dialog.answer = AppSettings.DatabaseFile; // an existing file
        QTest::mouseClick(window.findChild<QWidget *>("imgBtnFile_0"), Qt::LeftButton);
        QVERIFY(dialog.filter.contains("Archivio (*.mdb)"));
        QCOMPARE(field(window, 0)->text(), AppSettings.DatabaseFile);
        ui::system::FileDialogService::setInstance(nullptr);
    }
};

QTEST_MAIN(TestPathPreferences)
#include "tst_pathpreferences.moc"
