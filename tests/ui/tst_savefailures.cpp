// A save the engine refuses because the disk is full, the archive (or its folder) is read-only or another
// workstation holds it: the message says why, the archive is as it was, the typed values stay in the
// window, and a busy archive is tried once more before the user is told. Injected through
// FaultyConnection, and for real on a small tmpfs when the tests may mount one.

#include "archive/ArchiveFixture.h"
#include "app/startup/ArchiveCheck.h"
#include "archive/SqlCipherConnection.h"
#include "archive/testing/FaultyConnection.h"
#include "core/Messages.h"
#include "ui/WindowManager.h"
#include "ui/forms/ImageButton.h"
#include "ui/forms/RecordForm.h"
#include "core/SavePipeline.h"
#include "ui/testing/ScriptedMessageService.h"

#include <QLineEdit>
#include <QLocale>
#include <QProcess>
#include <QtTest>

#include <memory>
#include <unistd.h>

namespace {

class VatForm : public RecordForm
{
public:
    VatForm() : RecordForm(spec()) {}
    static FormSpec spec()
    {
        FormSpec s;
        s.name = QStringLiteral("frmProva");
        s.table = QStringLiteral("tblAliquoteIVA");
        s.title = QStringLiteral("Prova");
        s.fields = {
            FieldSpec::key(QStringLiteral("IDAliquotaIVA")).at(0, 0),
            FieldSpec::line(QStringLiteral("txtDescrizione"), QStringLiteral("sDescrizione"), QStringLiteral("Standard"),
                            30, QStringLiteral("Descrizione")).required().at(1, 0),
            FieldSpec::memo(QStringLiteral("txtNote"), QStringLiteral("sNote"), QStringLiteral("Standard"), 255,
                            QStringLiteral("Note")).at(2, 0, 1, 2),
        };
        s.gridColumns = {{QStringLiteral("IDAliquotaIVA"), QStringLiteral("Codice")},
                         {QStringLiteral("sDescrizione"), QStringLiteral("Descrizione")}};
        return s;
    }
};

// A tmpfs of `megabytes` mounted on a folder of its own, unmounted when it goes; not mounted when the
// test may not mount (not root, no mount namespace rights).
class SmallDisk
{
public:
    explicit SmallDisk(int megabytes)
    {
        if (::geteuid() != 0 || !m_dir.isValid())
            return;
        m_mounted = QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                                                QStringLiteral("size=%1m").arg(megabytes), QStringLiteral("clinora-test"),
                                                                m_dir.path()})
                    == 0;
    }
    ~SmallDisk()
    {
        if (m_mounted)
            QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), m_dir.path()});
    }
    bool mounted() const { return m_mounted; }
    QString path(const QString &name) const { return m_dir.filePath(name); }
    // Writes a file until the disk has no room left.
    bool fill()
    {
        QFile filler(path(QStringLiteral("filler")));
        if (!filler.open(QIODevice::WriteOnly))
            return false;
        const QByteArray block(64 * 1024, 'x');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
        for (int size = 4096; size > 0; size /= 2) // the last pages
            while (filler.write(block.left(size)) == size && filler.flush()) {
            }
        return true;
    }
    void free() { QFile::remove(path(QStringLiteral("filler"))); }
    bool remountReadOnly()
    {
        return QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-o"), QStringLiteral("remount,ro"), m_dir.path()}) == 0;
    }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
};

} // namespace

class tst_SaveFailures : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy)); }
    void init()
    {
        m_fixture = std::make_unique<ArchiveFixture>();
        QVERIFY(m_fixture->ok());
        QVERIFY(m_fixture->db().execute(QStringLiteral("DELETE FROM [tblAliquoteIVA]")));
        QVERIFY(m_fixture->db().execute(QStringLiteral("INSERT INTO [tblAliquoteIVA] ([IDAliquotaIVA], [sDescrizione]) "
                                                       "VALUES (1, 'Ordinaria')")));
        m_boxes = std::make_unique<ui::ScriptedMessageService>();
    }
    void cleanup()
    {
        WindowManager::instance().fnUnloadAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_boxes.reset();
        m_fixture.reset();
    }

    void injectedCauses_data();
    void injectedCauses();
    void busyOnceIsRetried();
    void fullAndReadOnlyDisk();

private:
    std::unique_ptr<VatForm> openForm()
    {
        auto form = std::make_unique<VatForm>();
        form->fnInit();
        form->resize(800, 600);
        form->show();
        return form;
    }
    static void click(RecordForm &form, const QString &name) { QTest::mouseClick(form.button(name), Qt::LeftButton); }
    static QLineEdit *line(RecordForm &form, const QString &name) { return qobject_cast<QLineEdit *>(form.fieldControl(name)); }
    // A new row typed into the window and Salva confirmed.
    void typeAndSave(RecordForm &form, const QString &description)
    {
        click(form, "Nuovo");
        QTest::keyClicks(line(form, "txtDescrizione"), description);
        m_boxes->enqueue(ui::AnswerYes);
        click(form, "Salva");
    }
    QStringList descriptions(Connection &db)
    {
        ResultSet rows;
        if (!db.query(QStringLiteral("SELECT [sDescrizione] FROM [tblAliquoteIVA] ORDER BY [IDAliquotaIVA]"), rows))
            return {QStringLiteral("(not read)")};
        QStringList out;
        for (const QVector<QVariant> &row : rows.rows)
            out << row.value(0).toString();
        return out;
    }

    std::unique_ptr<ArchiveFixture> m_fixture;
    std::unique_ptr<ui::ScriptedMessageService> m_boxes;
};

void tst_SaveFailures::injectedCauses_data()
{
    QTest::addColumn<int>("cause");
    QTest::addColumn<QString>("said");
    QTest::addColumn<int>("attempts");
    QTest::newRow("disk full") << int(ArchiveError::DiskFull) << "pieno" << 1;
    QTest::newRow("archive read-only") << int(ArchiveError::ReadOnly) << "sola lettura" << 1;
    QTest::newRow("archive busy") << int(ArchiveError::Busy) << "occupato da un'altra postazione" << 2;
}

void tst_SaveFailures::injectedCauses()
{
    QFETCH(int, cause);
    QFETCH(QString, said);
    QFETCH(int, attempts);
    auto form = openForm();
    auto faulty = std::make_shared<FaultyConnection>(form->dcMain.connection());
    form->dcMain.setConnection(faulty);
    form->dcMain.refresh();
    faulty->armEvery(ArchiveError(cause));
    typeAndSave(*form, QStringLiteral("Ridotta"));
    QCOMPARE(m_boxes->count(), 2);
    const ui::MessageRequest told = m_boxes->last();
    QVERIFY2(told.text.startsWith(fnMessageText(QString::fromLatin1(msg::NonRiuscita))) && told.text.contains(said),
             qPrintable(told.text));
    QCOMPARE(faulty->statementCount(), attempts); // each attempt stops at its first statement, the begin
    QCOMPARE(form->Operation(), 1);
    QCOMPARE(line(*form, "txtDescrizione")->text(), QStringLiteral("Ridotta"));
    QCOMPARE(descriptions(m_fixture->db()), QStringList{QStringLiteral("Ordinaria")});

    // The cause gone, the same Salva stores what was typed.
    faulty->disarm();
    m_boxes->enqueue(ui::AnswerYes);
    click(*form, "Salva");
    QCOMPARE(m_boxes->count(), 3);
    QCOMPARE(form->Operation(), 0);
    QCOMPARE(descriptions(m_fixture->db()), (QStringList{QStringLiteral("Ordinaria"), QStringLiteral("Ridotta")}));
}

// A lock held a moment past the engine's wait: the second attempt stores the row, the user is not bothered.
void tst_SaveFailures::busyOnceIsRetried()
{
    auto form = openForm();
    auto faulty = std::make_shared<FaultyConnection>(form->dcMain.connection());
    form->dcMain.setConnection(faulty);
    form->dcMain.refresh();
    faulty->arm(1, ArchiveError::Busy); // the begin of the first attempt
    typeAndSave(*form, QStringLiteral("Riprova"));
    QVERIFY(faulty->fired());
    QCOMPARE(m_boxes->count(), 1); // only the confirmation
    QCOMPARE(form->Operation(), 0);
    const QStringList stored = {QStringLiteral("Ordinaria"), QStringLiteral("Riprova")};
    QCOMPARE(descriptions(m_fixture->db()), stored);
}

// The archive on a disk that fills up, then becomes read-only: each save says why, nothing of the archive
// is lost, and the start warns of the read-only archive.
void tst_SaveFailures::fullAndReadOnlyDisk()
{
    SmallDisk disk(8);
    if (!disk.mounted())
        QSKIP("a tmpfs cannot be mounted here (the injected causes cover the messages)");
    archive::closeAll();
    const QString file = disk.path(QStringLiteral("dbOdonix5.mdb"));
    QVERIFY(QFile::copy(AppSettings.DatabaseFile, file));
    archive::configureFiles(file, disk.path(QStringLiteral("dbPrint.mdb")), AppSettings.archivePassword());
    QCOMPARE(app::readOnlyArchive(file), QString());

    auto form = openForm();
    QVERIFY(disk.fill());
    typeAndSave(*form, QStringLiteral("Disco pieno"));
    QCOMPARE(m_boxes->count(), 2);
    QVERIFY2(m_boxes->last().text.contains(QStringLiteral("pieno")), qPrintable(m_boxes->last().text));
    QCOMPARE(form->Operation(), 1);
    disk.free();
    m_boxes->enqueue(ui::AnswerYes);
    click(*form, "Salva");
    QCOMPARE(m_boxes->count(), 3);
    QCOMPARE(form->Operation(), 0);

    form.reset();
    archive::closeAll();
    QVERIFY(disk.remountReadOnly());
    QVERIFY(app::readOnlyArchive(file).contains(file));
    form = openForm();
    typeAndSave(*form, QStringLiteral("Sola lettura"));
    QCOMPARE(m_boxes->count(), 5);
    QVERIFY2(m_boxes->last().text.contains(QStringLiteral("sola lettura")), qPrintable(m_boxes->last().text));
    QCOMPARE(form->Operation(), 1);
    form.reset();
    archive::closeAll();

    SqlCipherConnection check;
    QVERIFY(check.open(file, AppSettings.archivePassword(), OpenMode::ReadOnly));
    QCOMPARE(check.scalar(QStringLiteral("PRAGMA quick_check")).toString(), QStringLiteral("ok"));
    QCOMPARE(descriptions(check), (QStringList{QStringLiteral("Ordinaria"), QStringLiteral("Disco pieno")}));
}

QTEST_MAIN(tst_SaveFailures)
#include "tst_savefailures.moc"
