#include "XrayFiles.h"

#include "base/AppSettings.h"
#include "base/IniFile.h"
#include "clinical/imaging/ui/XrayPreview.h"
#include "clinical/imaging/ui/frmDiario.h"
#include "clinical/imaging/ui/frmLastra.h"
#include "core/Messages.h"
#include "ui/system/SystemServices.h"
#include "ui/testing/ScriptedMessageService.h"

#include <QCryptographicHash>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include "core/testing/FixedClock.h"

#include <QImageReader>
#include <QtTest>

#include <memory>

namespace {

// The chart's side of the dialogs: keeps what it is handed, or refuses it.
class Owner : public QWidget, public DiaryReceiver, public XrayReceiver
{
public:
    // The entry is recorded before the answer is given, so a refused entry counts too: a case can
    // tell "asked and refused" from "never asked".
    bool fnAddDiario(const DiaryValues &entry) override
    {
        diary << entry;
        return accept;
    }
    bool fnAddLastra(const XrayValues &xray) override
    {
        xrays << xray;
        return accept;
    }
    QList<DiaryValues> diary;
    QList<XrayValues> xrays;
    // A case may set this to false without restoring it, because init() builds a new owner each
    // time.
    bool accept = true;
};

// Takes the place of the file dialog service for as long as it lives. Cases declare it before the
// dialog, so the dialog is destroyed first and never outlives the service it asks.
class FakeFileDialogs : public ui::system::FileDialogService
{
public:
    FakeFileDialogs() { setInstance(this); }
    ~FakeFileDialogs() override { setInstance(nullptr); }
    // The start folder and filter are kept for the case to check, and the prepared answer comes
    // back at once, with no window shown. An empty answer plays the part of a cancelled dialog.
    QString getOpenFileName(QWidget *, const QString &, const QString &folder, const QString &filter) override
    {
        folders << folder;
        filters << filter;
        return answer;
    }
    // Only the folder is recorded here, so `filters` holds the filters of open requests alone,
    // while `folders` mixes both kinds.
    QString getSaveFileName(QWidget *, const QString &, const QString &folder, const QString &) override
    {
        folders << folder;
        return answer;
    }
    QString answer;
    QStringList folders;
    QStringList filters;
};

// SANE reads SANE_CONFIG_DIR once per process and dll.conf at every start: one folder for the test,
// the backends written by each case.
class SaneConfig
{
public:
    // The variable must be set before anything starts SANE, since a later change would go unread.
    // The list of backends begins empty, so a case that wants a scanner has to name it.
    SaneConfig()
    {
        QFile::copy(QStringLiteral("/etc/sane.d/test.conf"), m_dir.filePath(QStringLiteral("test.conf")));
        qputenv("SANE_CONFIG_DIR", m_dir.path().toLocal8Bit());
        setBackends({});
    }
    // Replaces the whole list: {"test"} writes one line with that name, {} leaves a single blank
    // line, which names no backend. The setting outlasts the case, so a case that adds a backend
    // must empty the list again.
    void setBackends(const QStringList &backends)
    {
        QFile dll(m_dir.filePath(QStringLiteral("dll.conf")));
        if (dll.open(QIODevice::WriteOnly | QIODevice::Truncate))
            dll.write(backends.join(QLatin1Char('\n')).toUtf8() + '\n');
    }

private:
    // The folder is deleted with this object while the environment still points at it, which is
    // why the object is held for the whole run and not per case.
    QTemporaryDir m_dir;
};

// Whether the preview paints a picture in its square: the middle of the square differs from the
// background drawn where there is no picture.
bool paintsPicture(clinical::XrayPreview *preview)
{
    const QImage shot = preview->grab().toImage();
    const QColor background = preview->palette().color(preview->backgroundRole());
    const QPoint middle = preview->pictureRect().center();
    int differing = 0;
    // Five points of the middle row are read, at -10, -5, 0, 5 and 10 pixels from the centre, and
    // one that differs is enough. The half white, half black JPEG has its border there, so even a
    // background equal to one half would differ from the other.
    for (int dx = -10; dx <= 10; dx += 5)
        differing += shot.pixelColor(middle + QPoint(dx, 0)) != background ? 1 : 0;
    return differing > 0;
}

// Fingerprint for proving that a file was left untouched. An unreadable file gives an empty array,
// which can't equal the 32 bytes of a real SHA-256, so a file that vanished between two calls
// shows up as changed.
QByteArray digest(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256) : QByteArray();
}

} // namespace

// The diary and X-ray dialogs driven through their controls, with a small owner in place of the chart.
class tst_ImagingDialogs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void diaryRefusals_data();
    void diaryRefusals();
    void diaryOkHandsTheTrimmedEntry();
    void xrayRefusals_data();
    void xrayRefusals();
    void xrayOkHandsTheEditedXray();
    void ownerRefusalKeepsTheDialogOpen();
    void annullaHandsNothing();

    void chosenFileShownAndRemembered();
    void pathTooLongForTheArchive();
    void previewFollowsThePathText_data();
    void previewFollowsThePathText();
    void previewKeepsThePictureProportions_data();
    void previewKeepsThePictureProportions();
    void previewReadsInTheBackground();
    void scannedPageTaken();
    void noScannerTold();

private:
    // Owner and row are set before fnInit(), and the dialog is shown last. show() doesn't block as
    // exec() would, so the case goes on to drive the controls. The returned pointer is local to
    // the case, which ends the dialog before cleanup() destroys the owner it points to.
    template<typename Dialog, typename Values>
    std::unique_ptr<Dialog> open(const Values &row)
    {
        auto d = std::make_unique<Dialog>();
        d->prForm = m_owner.get();
        d->fnLetRiga(row);
        d->fnInit();
        d->show();
        return d;
    }
    // Looks a control up by its object name, as a line edit unless another type is given. A wrong
    // name or type gives null, and the callers use the result unchecked.
    template<typename T = QLineEdit>
    static T *child(QWidget *d, const char *name) { return d->findChild<T *>(QString::fromLatin1(name)); }
    // The click is delivered synchronously: when this returns, the button's handler has run and
    // the outcome can be checked on the next line.
    static void clickOk(QWidget *d) { QTest::mouseClick(child<QPushButton>(d, "cmdOK"), Qt::LeftButton); }
    QString path(const QString &name) const { return m_files.filePath(name); }

    // Shared by all cases and expected to hold exactly three files at its top level, a number
    // chosenFileShownAndRemembered() checks. A case that needs further files puts them in a
    // subfolder or in the program folder.
    QTemporaryDir m_files;
    std::unique_ptr<SaneConfig> m_sane;
    // Fresh for each case, so the ini file in it starts without a remembered picture path.
    std::unique_ptr<QTemporaryDir> m_program;
    std::unique_ptr<ui::ScriptedMessageService> m_boxes;
    std::unique_ptr<Owner> m_owner;
};

void tst_ImagingDialogs::initTestCase()
{
    // The default reaches only locales constructed afterwards, so it is set before any dialog
    // exists.
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    m_sane = std::make_unique<SaneConfig>();
    QString error;
    QVERIFY(xrayfiles::writeJpeg(path("endorale.jpg"), 80, 60, Qt::white, Qt::black));
    // Samples rise with x from 0 to 63 * 64 = 4032, which fits the 12 stored bits (at most 4095).
    // The window, centre 2048 and width 4096, spans that whole range.
    QVERIFY2(xrayfiles::writeGreyDicom(m_files.path(), path("sensore.dcm"), 64, 64, [](int x, int) { return x * 64; },
                                       2048, 4096, &error),
             qPrintable(error));
    // The 128-byte preamble and the "DICM" mark are right, so the file passes for DICOM at first
    // sight; only reading the elements after them can fail.
    QFile broken(path("rotto.dcm"));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write(QByteArray(128, '\0') + "DICM" + QByteArray(64, '\x11'));
}

void tst_ImagingDialogs::init()
{
    m_program = std::make_unique<QTemporaryDir>();
    // Must come before any dialog is opened: the cases compare against AppSettings.ProgramFolder
    // and AppSettings.IniFile, which have to belong to this case's folder.
    fnLoadPreferences(m_program->path());
    m_boxes = std::make_unique<ui::ScriptedMessageService>();
    m_owner = std::make_unique<Owner>();
}

void tst_ImagingDialogs::cleanup()
{
    // Torn down in the reverse order of init(), the folder last. Qt Test calls this after a failed
    // or skipped case too.
    m_owner.reset();
    m_boxes.reset();
    m_program.reset();
}

// Each row gives the three inputs, then the message expected, a word its title must contain and
// the object name of the control that must get the focus. Text made of blanks counts as missing,
// for the date as well: "  " is an omission and not a format error.
void tst_ImagingDialogs::diaryRefusals_data()
{
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("notes");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("focus");
    QTest::newRow("all empty: the description first") << "" << "" << "" << msg::CampoOmesso << "Descrizione" << "txtDescrizione";
    QTest::newRow("blank description") << "   " << "Note" << "01/02/2026" << msg::CampoOmesso << "Descrizione" << "txtDescrizione";
    QTest::newRow("no notes") << "Visita" << "" << "01/02/2026" << msg::CampoOmesso << "Note" << "txtNote";
    QTest::newRow("blank notes") << "Visita" << " \n\t " << "01/02/2026" << msg::CampoOmesso << "Note" << "txtNote";
    QTest::newRow("no date") << "Visita" << "Controllo" << "  " << msg::CampoOmesso << "Data" << "txtData";
    // April has 30 days, so the shape is right but the day doesn't exist. The next row would be 13
    // December if month and day were swapped, and must be refused instead.
    QTest::newRow("no such day") << "Visita" << "Controllo" << "31/04/2026" << msg::FormatoDati << "Data" << "txtData";
    QTest::newRow("not a date") << "Visita" << "Controllo" << "12/13/2026" << msg::FormatoDati << "Data" << "txtData";
}

void tst_ImagingDialogs::diaryRefusals()
{
    QFETCH(QString, description);
    QFETCH(QString, notes);
    QFETCH(QString, date);
    QFETCH(QString, message);
    QFETCH(QString, label);
    QFETCH(QString, focus);
    auto d = open<frmDiario>(DiaryValues{});
    // Qt reports a focus widget only inside the active window, so without this the last check
    // would have nothing to compare.
    QApplication::setActiveWindow(d.get());
    child(d.get(), "txtDescrizione")->setText(description);
    child<QPlainTextEdit>(d.get(), "txtNote")->setPlainText(notes);
    child(d.get(), "txtData")->setText(date);
    clickOk(d.get());
    // Exactly one box, even when several fields are wrong: checking stops at the first fault.
    QCOMPARE(m_boxes->count(), 1);
    QCOMPARE(m_boxes->last().text, fnMessageText(message));
    QVERIFY2(m_boxes->last().title.contains(label), qPrintable(m_boxes->last().title));
    QVERIFY(d->isVisible());
    QVERIFY(m_owner->diary.isEmpty());
    // With no focus at all this compares an empty name, so the case fails with a readable message
    // instead of crashing on null.
    QCOMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(), focus);
}

void tst_ImagingDialogs::diaryOkHandsTheTrimmedEntry()
{
    {
        // A new entry of either dialog starts on today's date; an entry of the list keeps its own.
        core::testing::FixedClock clock(QDateTime(QDate(2026, 5, 4), QTime(9, 0)));
        auto diary = open<frmDiario>(DiaryValues{});
        auto xray = open<frmLastra>(XrayValues{});
        QCOMPARE(child(diary.get(), "txtData")->text(), QStringLiteral("04/05/2026"));
        QCOMPARE(child(xray.get(), "txtData")->text(), QStringLiteral("04/05/2026"));
        auto listed = open<frmDiario>(DiaryValues{3, QStringLiteral("Visita"), QStringLiteral("Note"), QStringLiteral("01/01/2026"), {}});
        QCOMPARE(child(listed.get(), "txtData")->text(), QStringLiteral("01/01/2026"));
    }
    {
        // The notes of both dialogs are free text through the keystroke filter, as every other text.
        auto diary = open<frmDiario>(DiaryValues{});
        auto xray = open<frmLastra>(XrayValues{});
        QCOMPARE(child<QPlainTextEdit>(diary.get(), "txtNote")->property("tag").toString(), QStringLiteral("Standard"));
        QCOMPARE(child<QPlainTextEdit>(xray.get(), "txtNote")->property("tag").toString(), QStringLiteral("Standard"));
    }
    DiaryValues listed{17, QStringLiteral("Visita"), QStringLiteral("Prima visita"), QStringLiteral("03/02/2026"),
                       QStringLiteral("ITM01-17-17")};
    auto d = open<frmDiario>(listed);
    QCOMPARE(d->windowTitle(), QStringLiteral("Inserimento/Modifica Diario"));
    QCOMPARE(child(d.get(), "txtDescrizione")->text(), listed.description);
    QCOMPARE(child<QPlainTextEdit>(d.get(), "txtNote")->toPlainText(), listed.notes);
    QVERIFY(!child<QPushButton>(d.get(), "cmdAiuto")->isVisible());
    child(d.get(), "txtDescrizione")->setText(QStringLiteral("  Controllo  "));
    child<QPlainTextEdit>(d.get(), "txtNote")->setPlainText(QStringLiteral("\n Ablazione del tartaro.\nRichiamo a sei mesi. \n"));
    child(d.get(), "txtData")->setText(QStringLiteral(" 4-3-26 "));
    clickOk(d.get());
    QCOMPARE(m_boxes->count(), 0);
    QCOMPARE(d->result(), int(QDialog::Accepted));
    QCOMPARE(m_owner->diary.size(), 1);
    const DiaryValues expected{17, QStringLiteral("Controllo"), QStringLiteral("Ablazione del tartaro.\nRichiamo a sei mesi."),
                               QStringLiteral("04/03/2026"), QStringLiteral("ITM01-17-17")};
    QCOMPARE(m_owner->diary.first(), expected);
    QCOMPARE(DiaryValues::fromCells(expected.cells()), expected);
}

// Description and date are the only fields with a refusal here, checked in that order. The rows
// leave number, notes and image empty throughout, so none of those may raise a message of its own.
void tst_ImagingDialogs::xrayRefusals_data()
{
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("label");
    QTest::newRow("no description") << "" << "01/02/2026" << msg::CampoOmesso << "Descrizione";
    QTest::newRow("both missing: the description first") << " " << "" << msg::CampoOmesso << "Descrizione";
    QTest::newRow("no date") << "Panoramica" << "" << msg::CampoOmesso << "Data";
    QTest::newRow("not a date") << "Panoramica" << "30/02/2026" << msg::FormatoDati << "Data";
}

void tst_ImagingDialogs::xrayRefusals()
{
    QFETCH(QString, description);
    QFETCH(QString, date);
    QFETCH(QString, message);
    QFETCH(QString, label);
    auto d = open<frmLastra>(XrayValues{});
    child(d.get(), "txtDescrizione")->setText(description);
    child(d.get(), "txtData")->setText(date);
    clickOk(d.get());
    QCOMPARE(m_boxes->count(), 1);
    QCOMPARE(m_boxes->last().text, fnMessageText(message));
    QVERIFY2(m_boxes->last().title.contains(label), qPrintable(m_boxes->last().title));
    QVERIFY(d->isVisible());
    QVERIFY(m_owner->xrays.isEmpty());
}

void tst_ImagingDialogs::xrayOkHandsTheEditedXray()
{
    const QString image = path("endorale.jpg");
    const XrayValues listed{5, QStringLiteral("L-12"), QStringLiteral("Endorale 36"), QStringLiteral(""), image,
                            QStringLiteral("10/01/2026"), QStringLiteral("ITM01-5-5")};
    auto d = open<frmLastra>(listed);
    QCOMPARE(d->windowTitle(), QStringLiteral("Inserimento/Modifica Lastre"));
    auto *preview = d->findChild<clinical::XrayPreview *>(QStringLiteral("imgLastra"));
    QVERIFY(preview->hasImage());
    QCOMPARE(preview->width(), preview->height()); // square
    QVERIFY(preview->hasScaledContents());          // the picture stretched over it
    QVERIFY(child<QPushButton>(d.get(), "cmdAiuto")->isVisible());
    // Only number and notes are edited; the other fields must pass through the dialog as they were
    // listed.
    child(d.get(), "txtNumeroLastra")->setText(QStringLiteral(" L-13 "));
    child<QPlainTextEdit>(d.get(), "txtNote")->setPlainText(QStringLiteral("  carie distale "));
    clickOk(d.get());
    QCOMPARE(m_boxes->count(), 0);
    QCOMPARE(m_owner->xrays.size(), 1);
    const XrayValues expected{5, QStringLiteral("L-13"), QStringLiteral("Endorale 36"), QStringLiteral("carie distale"), image,
                              QStringLiteral("10/01/2026"), QStringLiteral("ITM01-5-5")};
    QCOMPARE(m_owner->xrays.first(), expected);
    QCOMPARE(XrayValues::fromCells(expected.cells()), expected);
    // The list's texts read back too (the key as the list shows it).
    QVariantList shown = expected.cells();
    shown[0] = QStringLiteral("5");
    QCOMPARE(XrayValues::fromCells(shown), expected);

    // A new X-ray needs neither number, notes nor image.
    m_owner->xrays.clear();
    auto fresh = open<frmLastra>(XrayValues{});
    QVERIFY(!fresh->findChild<clinical::XrayPreview *>(QStringLiteral("imgLastra"))->hasImage());
    child(fresh.get(), "txtDescrizione")->setText(QStringLiteral("Bite-wing"));
    child(fresh.get(), "txtData")->setText(QStringLiteral("02/02/2026"));
    clickOk(fresh.get());
    QCOMPARE(m_owner->xrays.size(), 1);
    // Key 0 and an empty row key are what mark the X-ray as new when it reaches the owner.
    QCOMPARE(m_owner->xrays.first().key, 0);
    QVERIFY(m_owner->xrays.first().rowKey.isEmpty());
    QVERIFY(m_owner->xrays.first().image.isEmpty());
}

void tst_ImagingDialogs::ownerRefusalKeepsTheDialogOpen()
{
    m_owner->accept = false;
    // The row is complete and valid, so the dialog's own checks pass and only the owner's refusal
    // can keep it open.
    auto diary = open<frmDiario>(DiaryValues{0, QStringLiteral("Visita"), QStringLiteral("Note"), QStringLiteral("01/01/2026"), {}});
    clickOk(diary.get());
    QCOMPARE(m_owner->diary.size(), 1);
    QVERIFY(diary->isVisible());
    auto xray = open<frmLastra>(XrayValues{0, {}, QStringLiteral("Panoramica"), {}, {}, QStringLiteral("01/01/2026"), {}});
    clickOk(xray.get());
    QCOMPARE(m_owner->xrays.size(), 1);
    QVERIFY(xray->isVisible());
}

void tst_ImagingDialogs::annullaHandsNothing()
{
    auto diary = open<frmDiario>(DiaryValues{0, QStringLiteral("Visita"), QStringLiteral("Note"), QStringLiteral("01/01/2026"), {}});
    // Cancel button and close box must end alike: rejected, nothing handed over and no question
    // asked, even though both rows would be valid.
    QTest::mouseClick(child<QPushButton>(diary.get(), "cmdAnnulla"), Qt::LeftButton);
    QCOMPARE(diary->result(), int(QDialog::Rejected));
    auto xray = open<frmLastra>(XrayValues{0, {}, QStringLiteral("Panoramica"), {}, {}, QStringLiteral("01/01/2026"), {}});
    xray->close(); // the close box
    QCOMPARE(xray->result(), int(QDialog::Rejected));
    QVERIFY(m_owner->diary.isEmpty() && m_owner->xrays.isEmpty());
    QCOMPARE(m_boxes->count(), 0);
}

void tst_ImagingDialogs::chosenFileShownAndRemembered()
{
    const QString jpeg = path("endorale.jpg");
    const QString dicom = path("sensore.dcm");
    const QByteArray jpegBefore = digest(jpeg);
    const QByteArray dicomBefore = digest(dicom);
    FakeFileDialogs files;
    auto d = open<frmLastra>(XrayValues{});
    auto *preview = d->findChild<clinical::XrayPreview *>(QStringLiteral("imgLastra"));

    // The first time in the program folder, every picture format offered, DICOM among them.
    files.answer = jpeg;
    d->chooseImage();
    QCOMPARE(files.folders.last(), AppSettings.ProgramFolder);
    const QStringList offered = files.filters.last().split(QStringLiteral(";;"));
    QCOMPARE(offered.first(), QStringLiteral("Bitmap (*.bmp *.dib)"));
    QVERIFY2(offered.contains(QStringLiteral("DICOM (*.dcm)")), qPrintable(files.filters.last()));
    // Only formats this program reads: no Windows Metafile; every other entry one of the image readers'.
    const QList<QByteArray> readable = QImageReader::supportedImageFormats();
    for (const QString &entry : offered) {
        if (entry.startsWith(QLatin1String("DICOM")))
            continue;
        const QString pattern = entry.section(QLatin1String("(*."), 1).section(QLatin1Char(' '), 0, 0).remove(QLatin1Char(')'));
        QVERIFY2(readable.contains(pattern.toLatin1()) || (pattern == "jpg" && readable.contains("jpeg")), qPrintable(entry));
    }
    QVERIFY(!files.filters.last().contains(QLatin1String("wmf")));
    QCOMPARE(child(d.get(), "txtImmagine")->text(), jpeg);
    QVERIFY(preview->hasImage());
    QCOMPARE(fnReadIni("frmLastra", "LastFilePath", QString(), AppSettings.IniFile), jpeg);

    // Then at the file chosen last; a DICOM file shows as well.
    files.answer = dicom;
    d->chooseImage();
    QCOMPARE(files.folders.last(), jpeg);
    QCOMPARE(child(d.get(), "txtImmagine")->text(), dicom);
    QCOMPARE(preview->image().size(), QSize(64, 64));

    // A cancelled dialog changes nothing.
    files.answer.clear();
    d->chooseImage();
    QCOMPARE(child(d.get(), "txtImmagine")->text(), dicom);
    QVERIFY(preview->hasImage());
    QCOMPARE(fnReadIni("frmLastra", "LastFilePath", QString(), AppSettings.IniFile), dicom);

    // Removing the X-ray from the chart is the chart's list alone: the dialog kept the path only.
    clickOk(d.get());
    QCOMPARE(m_boxes->count(), 1); // no description yet
    child(d.get(), "txtDescrizione")->setText(QStringLiteral("Periapicale"));
    child(d.get(), "txtData")->setText(QStringLiteral("05/05/2026"));
    clickOk(d.get());
    QCOMPARE(m_owner->xrays.size(), 1);
    QCOMPARE(m_owner->xrays.first().image, dicom);
    QCOMPARE(digest(jpeg), jpegBefore);
    QCOMPARE(digest(dicom), dicomBefore);
    QCOMPARE(QDir(m_files.path()).entryList(QDir::Files).size(), 3); // nothing copied beside them
    QCOMPARE(QDir(m_program->path()).entryList({QStringLiteral("*.jpg"), QStringLiteral("*.dcm")}, QDir::Files).size(), 0);
}

void tst_ImagingDialogs::pathTooLongForTheArchive()
{
    // A file whose full path is longer than the 255 characters kept: refused, not cut to another name.
    const QString deep = m_files.path() + QLatin1Char('/') + QString(120, QLatin1Char('a')) + QLatin1Char('/')
                         + QString(120, QLatin1Char('b'));
    // Two nested names of 120 characters are used because a single file name is itself limited,
    // commonly to 255 bytes. Separators, names and "/lastra.jpg" add up to 1 + 120 + 1 + 120 + 11
    // = 253 characters, so the temporary folder's own path takes the total past 255.
    QVERIFY(QDir().mkpath(deep));
    const QString file = deep + QStringLiteral("/lastra.jpg");
    QVERIFY(QFile::copy(path("endorale.jpg"), file));
    // Guards the premise: with a larger limit the case would otherwise test an ordinary path.
    QVERIFY(file.size() > frmLastra::ImageLength);
    FakeFileDialogs files;
    files.answer = file;
    // Starts with a valid picture, so the check further down can tell "left as it was" from
    // "emptied".
    auto d = open<frmLastra>(XrayValues{0, {}, {}, {}, path("endorale.jpg"), {}, {}});
    d->chooseImage();
    QCOMPARE(m_boxes->count(), 1);
    QCOMPARE(m_boxes->last().text, fnMessageText(msg::FormatoDati));
    QVERIFY2(m_boxes->last().title.contains(QStringLiteral("Immagine")), qPrintable(m_boxes->last().title));
    QCOMPARE(child(d.get(), "txtImmagine")->text(), path("endorale.jpg"));
    // A refused file isn't remembered either, so the next dialog won't open at it.
    QVERIFY(fnReadIni("frmLastra", "LastFilePath", QString(), AppSettings.IniFile).isEmpty());
}

void tst_ImagingDialogs::previewFollowsThePathText_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("shown");
    QTest::newRow("JPEG") << "endorale.jpg" << true;
    QTest::newRow("DICOM") << "sensore.dcm" << true;
    QTest::newRow("broken DICOM") << "rotto.dcm" << false;
    QTest::newRow("no such file") << "manca.jpg" << false;
}

void tst_ImagingDialogs::previewFollowsThePathText()
{
    QFETCH(QString, file);
    QFETCH(bool, shown);
    auto d = open<frmLastra>(XrayValues{});
    auto *preview = d->findChild<clinical::XrayPreview *>(QStringLiteral("imgLastra"));
    QLineEdit *pathText = child(d.get(), "txtImmagine");
    // A good picture is loaded first in every row, so a file that can't be read must also remove
    // the old picture and not merely fail to load.
    pathText->setText(path("endorale.jpg"));
    QVERIFY(preview->hasImage());
    pathText->setText(path(file));
    QCOMPARE(preview->hasImage(), shown);
    // hasImage() tells only the preview's state; this looks at the pixels, where a stale picture
    // would still be visible.
    QCOMPARE(paintsPicture(preview), shown);
    pathText->clear(); // clearing the path empties the preview
    QVERIFY(!preview->hasImage());
    QVERIFY(!paintsPicture(preview));
    QCOMPARE(m_boxes->count(), 0); // never a message
}

// The picture is read off the window's thread and appears by itself; a path typed after another one
// shows its own picture, never the earlier one's; a file too large to decode shows why in its place.
void tst_ImagingDialogs::previewReadsInTheBackground()
{
    clinical::XrayPreview preview;
    preview.resize(200, 200);
    preview.show();
    QVERIFY(preview.setImagePath(path("sensore.dcm")));
    QVERIFY(preview.setImagePath(path("endorale.jpg")));
    QTRY_VERIFY(!preview.isReading()); // the event loop delivers it
    QCOMPARE(preview.image().size(), QImageReader(path("endorale.jpg")).size());
    QVERIFY(paintsPicture(&preview));

    QFile bomb(path("bomba.dcm"));
    QVERIFY(bomb.open(QIODevice::WriteOnly));
    QVERIFY(bomb.write(xrayfiles::rleBomb(16000)) > 0);
    bomb.close();
    QVERIFY(preview.setImagePath(path("bomba.dcm")));
    QTRY_VERIFY(!preview.isReading());
    QVERIFY(!preview.hasImage());
    QVERIFY2(preview.refusalText().contains(QStringLiteral("16000 × 16000")) && preview.refusalText().contains("128 MB"),
             qPrintable(preview.refusalText()));
    QCOMPARE(m_boxes->count(), 0);
}

void tst_ImagingDialogs::previewKeepsThePictureProportions_data()
{
    QTest::addColumn<QSize>("frame");
    QTest::newRow("wide frame") << QSize(300, 180);
    QTest::newRow("tall frame") << QSize(160, 300);
    QTest::newRow("square frame") << QSize(200, 200);
}

// A landscape picture of 80 x 60 (white left half, black right half): shown 4:3 whatever the frame, as
// large as it fits and centred, nothing painted beside it.
void tst_ImagingDialogs::previewKeepsThePictureProportions()
{
    QFETCH(QSize, frame);
    clinical::XrayPreview preview;
    preview.resize(frame);
    QVERIFY(preview.setImagePath(path("endorale.jpg")));
    QVERIFY(preview.hasImage()); // read in the background: waited for here
    const QRect shown = preview.pictureRect();
    const QRect area = preview.contentsRect();
    QVERIFY2(qAbs(shown.width() * 3 - shown.height() * 4) <= 4, qPrintable(QStringLiteral("%1x%2").arg(shown.width()).arg(shown.height())));
    QVERIFY(shown.width() == area.width() || shown.height() == area.height());
    QVERIFY(area.contains(shown));
    QVERIFY(qAbs(shown.center().x() - area.center().x()) <= 1 && qAbs(shown.center().y() - area.center().y()) <= 1);
    const QImage shot = preview.grab().toImage();
    const QColor background = preview.palette().color(preview.backgroundRole());
    const int y = shown.center().y();
    QVERIFY(qGray(shot.pixel(shown.left() + shown.width() / 4, y)) > 230);
    QVERIFY(qGray(shot.pixel(shown.right() - shown.width() / 4, y)) < 25);
    if (shown.left() - 10 > area.left())
        QCOMPARE(shot.pixelColor(shown.left() - 10, y), background);
    if (shown.top() - 10 > area.top())
        QCOMPARE(shot.pixelColor(shown.center().x(), shown.top() - 10), background);
}

void tst_ImagingDialogs::scannedPageTaken()
{
    // SANE's own "test" backend stands in for the scanner.
    if (!QFile::exists(QStringLiteral("/usr/lib/x86_64-linux-gnu/sane/libsane-test.so.1"))
        && !QFile::exists(QStringLiteral("/usr/lib/sane/libsane-test.so.1")))
        QSKIP("SANE's test backend is not installed");
    m_sane->setBackends({QStringLiteral("test")});
    FakeFileDialogs files;
    // The name is given without an extension, and the dialog is expected to add ".jpg". It lies in
    // the program folder, so the page goes with the case and the shared folder keeps its three
    // files.
    files.answer = QDir(m_program->path()).filePath(QStringLiteral("lastra"));
    auto d = open<frmLastra>(XrayValues{});
    d->acquireImage();
    // Emptied before the checks, because a failing QCOMPARE leaves the function at once and would
    // keep the test scanner configured for the next case.
    m_sane->setBackends({});
    const QString jpeg = files.answer + QStringLiteral(".jpg");
    QCOMPARE(child(d.get(), "txtImmagine")->text(), jpeg);
    QVERIFY(d->findChild<clinical::XrayPreview *>(QStringLiteral("imgLastra"))->hasImage());
    QCOMPARE(m_boxes->count(), 0);
}

void tst_ImagingDialogs::noScannerTold()
{
    m_sane->setBackends({});
    FakeFileDialogs files;
    // An answer is ready although none should be wanted: if the dialog did ask for a name, the
    // request would be recorded in `folders` and the case would fail.
    files.answer = QDir(m_program->path()).filePath(QStringLiteral("lastra"));
    auto d = open<frmLastra>(XrayValues{0, {}, {}, {}, path("endorale.jpg"), {}, {}});
    d->acquireImage();
    QCOMPARE(m_boxes->count(), 1);
    QCOMPARE(m_boxes->last().text, fnMessageText(msg::NonRiuscita));
    QVERIFY(files.folders.isEmpty()); // told before any file name is asked
    QCOMPARE(child(d.get(), "txtImmagine")->text(), path("endorale.jpg"));
}

// Supplies a main() with a QApplication, which widgets need. The .moc include after it is required
// because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_MAIN(tst_ImagingDialogs)
#include "tst_imagingdialogs.moc"
