#include "ShellFixture.h"

#include "app/startup/Startup.h"

#include "app/preferences/frmPrfPercorsi.h"
#include "archive/Archive.h"
#include "base/IniFile.h"
#include "ui/system/SystemServices.h"
#include "ui/forms/RecordForm.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {

// Stands in for the system's file dialog: it records the folder and filter it was asked for and
// returns the prepared answer at once. An answer left unset is an empty string, which the window
// takes as a cancelled dialog.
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

// Finds the edit by object name, so row 3 is "txtFile_3". The result is null when the window has
// no such row, which rowsFromTheArchive uses to prove a row is absent.
QLineEdit *field(QWidget &w, int row) { return w.findChild<QLineEdit *>("txtFile_" + QString::number(row)); }
QLabel *label(QWidget &w, int row) { return w.findChild<QLabel *>("lblFile_" + QString::number(row)); }

const QStringList DocumentTypes = {"Fattura", "Preventivo", "Ricevuta", "Fattura Proforma", "Ordine Fornitore",
                                   "Fattura Fornitore", "Nota di Credito"};

} // namespace

class TestPathPreferences : public QObject
{
    Q_OBJECT
private slots:
    void rowsFromTheArchive()
    {
        ShellFixture fx;
        QVERIFY(fx.ok());
        QVERIFY(fx.exec("INSERT INTO [tblTipiDocumento] ([IDTipoDocumento], [sDescrizione]) VALUES (8, 'Nota di Debito')"));
        frmPrfPercorsi window;
        window.fnInit();
        QCOMPARE(window.windowTitle(), QStringLiteral("Preferenze Percorsi"));
        QCOMPARE(label(window, 0)->text(), QStringLiteral("Archivio"));
        QCOMPARE(field(window, 0)->text(), AppSettings.DatabaseFile);
        for (int row = 1; row <= 7; ++row) {
            QCOMPARE(label(window, row)->text(), DocumentTypes.at(row - 1));
            QCOMPARE(field(window, row)->text(), fx.folder() + "/Reports/documenti_fiscali.lst");
        }
        QVERIFY(!field(window, 8)); // a type with key 8 has no row
        QCOMPARE(field(window, 1)->property("tag").toString(), QStringLiteral("Dir"));
    }

    // Confirming without changes writes the shown defaults, and the archive file under "Database".
    void confirmWritesTheKeys()
    {
        ShellFixture fx;
        QVERIFY(fx.ok());
        frmPrfPercorsi window;
        window.fnInit();
        window.show();
        // Queued before the click because click() runs the window's handler before it returns. One
        // answer serves two boxes: the question takes it, and the restart notice needs none.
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
        QCOMPARE(fnReadIni("PERCORSI", "Database", "", ini), AppSettings.DatabaseFile);
        for (const QString &type : DocumentTypes)
            QCOMPARE(fnReadIni("PERCORSI", type, "", ini), fx.folder() + "/Reports/documenti_fiscali.lst");
    }

    // "Chiedi conferma prima di salvare": on when the settings file says nothing, written by OK.
    void askBeforeSaveSetting()
    {
        ShellFixture fx;
        QVERIFY(fx.ok());
        QVERIFY(RecordForm::askBeforeSave());
        frmPrfPercorsi window;
        window.fnInit();
        window.show();
        auto *ask = window.findChild<QCheckBox *>("chkChiediConferma");
        QVERIFY(ask);
        QCOMPARE(ask->text(), QStringLiteral("Chiedi conferma prima di salvare"));
        QVERIFY(ask->isChecked());
        ask->setChecked(false);
        fx.boxes.enqueue(ui::AnswerYes);
        window.findChild<QPushButton *>("cmdOK")->click();
        QCOMPARE(fnReadIni("PREFERENZE", "Chiedi conferma prima di salvare", "", AppSettings.IniFile), QStringLiteral("0"));
        QVERIFY(!RecordForm::askBeforeSave());
    }

    void noWritesNothing()
    {
        ShellFixture fx;
        QVERIFY(fx.ok());
        frmPrfPercorsi window;
        window.fnInit();
        window.show();
        // An edit is left pending so that answering No has something to discard.
        field(window, 3)->setText("/altrove/ricevuta.lst");
        fx.boxes.enqueue(ui::AnswerNo);
        window.findChild<QPushButton *>("cmdOK")->click();
        QCOMPARE(fx.boxes.count(), 1);
        QVERIFY(window.isVisible());
        // No settings file exists until a confirmation writes one, so its absence is enough to
        // show that nothing was saved.
        QVERIFY(!QFile::exists(AppSettings.IniFile));
        window.findChild<QPushButton *>("cmdAnnulla")->click();
        QVERIFY(!window.isVisible());
        QVERIFY(!QFile::exists(AppSettings.IniFile));
    }

    // The archive row keeps the file chosen, whatever its name, and the start-up opens that file.
    void archiveRowMovesTheArchive()
    {
        ShellFixture fx;
        QVERIFY(fx.ok());
        // The archive is closed first so that the file is not copied while a connection still has
        // it open.
        archive::closeAll();
        QVERIFY(QDir(fx.folder()).mkpath("studio"));
        // The name has a space and an extension other than .mdb, to show that neither is altered
        // on saving.
        const QString moved = fx.folder() + "/studio/archivio 2024.db";
        QVERIFY(QFile::copy(AppSettings.DatabaseFile, moved));
        frmPrfPercorsi window;
        window.fnInit();
        window.show();
        // The blanks around the path must be gone from the stored value, which is compared with
        // the bare path below.
        field(window, 0)->setText("  " + moved + " ");
        field(window, 3)->setText("/srv/modelli/ricevuta.lst");
        fx.boxes.enqueue(ui::AnswerYes);
        window.findChild<QPushButton *>("cmdOK")->click();
        QCOMPARE(fx.boxes.count(), 2);
        const QString ini = AppSettings.IniFile;
        QCOMPARE(fnReadIni("PERCORSI", "Archivio", "", ini), moved);
        QCOMPARE(fnReadIni("PERCORSI", "Database", "", ini), moved);
        QCOMPARE(fnReadIni("PERCORSI", "Ricevuta", "", ini), QStringLiteral("/srv/modelli/ricevuta.lst"));
        archive::closeAll();

        QVERIFY(QFile::remove(fx.folder() + "/Data/dbOdonix5.mdb")); // only the chosen file is there
        Startup startup(fx.folder());
        QCOMPARE(startup.run(), Startup::Outcome::Ready);
        QCOMPARE(AppSettings.DatabaseFile, moved);
        // The print archive stays in the program's Data folder; it does not follow the practice
        // archive to "studio".
        QCOMPARE(AppSettings.PrintDatabaseFile, fx.folder() + "/Data/dbPrint.mdb");
        frmPrfPercorsi again;
        again.fnInit();
        QCOMPARE(field(again, 0)->text(), moved);
    }

    // An archive on a server is named by its settings: the row shows the server and cannot be changed,
    // and confirming writes the templates only, whatever file the row would name.
    void serverArchiveRow()
    {
        ShellFixture fx;
        QVERIFY(fx.ok());
        archive::ConnectionSettings server;
        server.engine = QString::fromLatin1(archive::ConnectionSettings::PostgreSql);
        server.host = QStringLiteral("127.0.0.1");
        server.port = 1; // nothing listens: the document types cannot be read either
        server.database = QStringLiteral("studio");
        server.user = QStringLiteral("clinora");
        archive::configure(server, archive::ConnectionSettings::forFile(AppSettings.PrintDatabaseFile, AppSettings.archivePassword()));
        frmPrfPercorsi window;
        window.fnInit();
        window.show();
        QCOMPARE(field(window, 0)->text(), server.location());
        QVERIFY(field(window, 0)->isReadOnly());
        QVERIFY(!window.findChild<QWidget *>("imgBtnFile_0")->isEnabled());
        fx.boxes.enqueue(ui::AnswerYes);
        window.findChild<QPushButton *>("cmdOK")->click();
        QCOMPARE(fx.boxes.count(), 2);
        QCOMPARE(fx.boxes.requests().at(0).text, QStringLiteral("Confermi l'operazione?"));
        QVERIFY(!window.isVisible());
        QCOMPARE(fnReadIni("PERCORSI", "Database", "-", AppSettings.IniFile), QStringLiteral("-"));
        QCOMPARE(fnReadIni("PERCORSI", "Archivio", "-", AppSettings.IniFile), QStringLiteral("-"));
    }

    // A file that does not exist or is not an archive is refused with a message before anything is written.
    void refusedArchiveRow_data()
    {
        QTest::addColumn<QByteArray>("content"); // "-": no file
        QTest::addColumn<QString>("message");
        QTest::newRow("missing") << QByteArray("-") << "File non trovato nella posizione specificata!";
        QTest::newRow("empty") << QByteArray() << "vuoto";
        QTest::newRow("not an archive") << QByteArray("[PERCORSI]\nTheme=/x/\n") << "non è un archivio";
    }
    void refusedArchiveRow()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        ShellFixture fx;
        QVERIFY(fx.ok());
        const QString chosen = fx.folder() + "/scelto.mdb";
        // The inner block closes the file, which flushes its content to disk before the window
        // examines it. For "empty" a file of 0 bytes is created, unlike "missing", where none is.
        if (content != "-") {
            QFile f(chosen);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        frmPrfPercorsi window;
        window.fnInit();
        window.show();
        field(window, 0)->setText(chosen);
        // No answer is queued: the refusal comes before the question, so the single box is the
        // error message.
        window.findChild<QPushButton *>("cmdOK")->click();
        QCOMPARE(fx.boxes.count(), 1);
        QVERIFY2(fx.boxes.last().text.contains(message), qPrintable(fx.boxes.last().text));
        QVERIFY(fx.boxes.last().text.contains(chosen) || fx.boxes.last().title.contains(chosen));
        QVERIFY(window.isVisible());
        QVERIFY(!QFile::exists(AppSettings.IniFile));
        // The refused file must be neither created nor changed. A size of -1 stands for no file,
        // which keeps "missing" (-1) apart from "empty" (0).
        QCOMPARE(QFileInfo(chosen).exists() ? QFileInfo(chosen).size() : -1,
                 content == "-" ? qint64(-1) : qint64(content.size()));
    }

    void renamedArchiveLabel()
    {
        ShellFixture fx;
        QVERIFY(fx.ok());
        // The language file supplies the row's label, and the label in turn becomes the settings
        // key. It is written before the window is built so that fnInit can pick it up.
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
        // The filter joins the row's label with its extension: .lst for a document type, .mdb for
        // the archive row.
        QVERIFY(dialog.filter.contains("Preventivo (*.lst)"));
        QCOMPARE(QDir(dialog.folder).absolutePath(), QDir(fx.folder()).absolutePath());

        dialog.answer = AppSettings.DatabaseFile; // an existing file
        QTest::mouseClick(window.findChild<QWidget *>("imgBtnFile_0"), Qt::LeftButton);
        QVERIFY(dialog.filter.contains("Archivio (*.mdb)"));
        QCOMPARE(field(window, 0)->text(), AppSettings.DatabaseFile);
        // The service holds a plain pointer to the local dialog, so it is cleared before that
        // object goes out of scope.
        ui::system::FileDialogService::setInstance(nullptr);
    }
};

QTEST_MAIN(TestPathPreferences)
#include "tst_pathpreferences.moc"
