// The build's copy of the shipped program folder (assets/CopyProgramFolder.cmake), run through the
// real cmake twice and more, with files changed in between by the practice and by a new version.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class TestProgramFolder : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void practiceEditsSurviveEveryBuild();
    void fileThereBeforeTheFirstCopyIsKept();
    void olderBuildsFolderGetsTheProgramsFiles();

private:
    void write(const QString &root, const QString &path, const QByteArray &contents);
    QByteArray read(const QString &root, const QString &path);
    bool copyStep(QString *output = nullptr);

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_shipped, m_folder;
};

void TestProgramFolder::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_shipped = m_dir->filePath("shipped");
    m_folder = m_dir->filePath("Clinora5");
}

void TestProgramFolder::write(const QString &root, const QString &path, const QByteArray &contents)
{
    const QString file = QDir(root).filePath(path);
    QDir().mkpath(QFileInfo(file).path());
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(contents);
}

QByteArray TestProgramFolder::read(const QString &root, const QString &path)
{
    QFile f(QDir(root).filePath(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

bool TestProgramFolder::copyStep(QString *output)
{
    QProcess cmake;
    cmake.start(QStringLiteral(CLINORA_CMAKE_COMMAND),
                {"-DSOURCE=" + m_shipped, "-DDEST=" + m_folder, "-P", QStringLiteral(CLINORA_COPY_SCRIPT)});
    if (!cmake.waitForFinished(60000))
        return false;
    if (output)
        *output = QString::fromUtf8(cmake.readAllStandardOutput() + cmake.readAllStandardError());
    return cmake.exitStatus() == QProcess::NormalExit && cmake.exitCode() == 0;
}

void TestProgramFolder::practiceEditsSurviveEveryBuild()
{
    write(m_shipped, "REPORT/classi.lst", "classi 1");
    write(m_shipped, "REPORT/titoli.lst", "titoli 1");
    write(m_shipped, "Reports/Fattura Proforma.lst", "proforma 1");
    QVERIFY(copyStep());
    QCOMPARE(read(m_folder, "REPORT/classi.lst"), QByteArray("classi 1"));
    QCOMPARE(read(m_folder, "Reports/Fattura Proforma.lst"), QByteArray("proforma 1"));

    // The practice saves two templates in the designer; the next version changes every shipped file
    // and adds one.
    write(m_folder, "REPORT/classi.lst", "classi dello studio");
    write(m_folder, "Reports/Fattura Proforma.lst", "proforma dello studio");
    write(m_shipped, "REPORT/classi.lst", "classi 2");
    write(m_shipped, "REPORT/titoli.lst", "titoli 2");
    write(m_shipped, "Reports/Fattura Proforma.lst", "proforma 2");
    write(m_shipped, "REPORT/nuovo.lst", "nuovo 1");
    QString output;
    QVERIFY(copyStep(&output));
    QCOMPARE(read(m_folder, "REPORT/classi.lst"), QByteArray("classi dello studio"));
    QCOMPARE(read(m_folder, "Reports/Fattura Proforma.lst"), QByteArray("proforma dello studio"));
    QCOMPARE(read(m_folder, "REPORT/titoli.lst"), QByteArray("titoli 2"));
    QCOMPARE(read(m_folder, "REPORT/nuovo.lst"), QByteArray("nuovo 1"));
    QVERIFY2(output.contains("REPORT/classi.lst"), qPrintable(output));

    // Once changed, a file stays the practice's through later versions too; removing it brings the
    // shipped one back.
    write(m_shipped, "REPORT/classi.lst", "classi 3");
    QVERIFY(copyStep());
    QCOMPARE(read(m_folder, "REPORT/classi.lst"), QByteArray("classi dello studio"));
    QVERIFY(QFile::remove(QDir(m_folder).filePath("REPORT/classi.lst")));
    QVERIFY(copyStep());
    QCOMPARE(read(m_folder, "REPORT/classi.lst"), QByteArray("classi 3"));
    write(m_shipped, "REPORT/classi.lst", "classi 4");
    QVERIFY(copyStep());
    QCOMPARE(read(m_folder, "REPORT/classi.lst"), QByteArray("classi 4"));
}

// A program folder filled by an older build (no record of what was shipped): what differs from the
// shipped file may be the practice's, so it stays; identical files follow later versions.
void TestProgramFolder::fileThereBeforeTheFirstCopyIsKept()
{
    write(m_shipped, "REPORT/agenda.lst", "agenda 1");
    write(m_shipped, "REPORT/rubrica.lst", "rubrica 1");
    write(m_folder, "REPORT/agenda.lst", "agenda dello studio");
    write(m_folder, "REPORT/rubrica.lst", "rubrica 1");
    QVERIFY(copyStep());
    write(m_shipped, "REPORT/agenda.lst", "agenda 2");
    write(m_shipped, "REPORT/rubrica.lst", "rubrica 2");
    QVERIFY(copyStep());
    QCOMPARE(read(m_folder, "REPORT/agenda.lst"), QByteArray("agenda dello studio"));
    QCOMPARE(read(m_folder, "REPORT/rubrica.lst"), QByteArray("rubrica 2"));
}

// A folder an older build filled without a record: the program's own files (help pages, language texts,
// pictures) take the shipped version; changed templates in the designer's folders stay and are named;
// Data/ and the settings file stay as they are. From the record written then, later versions follow
// the usual rule.
void TestProgramFolder::olderBuildsFolderGetsTheProgramsFiles()
{
    write(m_shipped, "Language/HELP/agenda.htm", "aiuto 2");
    write(m_shipped, "Language/Strings.lng", "testi 2");
    write(m_shipped, "Images/Themes/logo.png", "logo 2");
    write(m_shipped, "REPORT/agenda.lst", "agenda 2");
    write(m_shipped, "Reports/Fattura.lst", "fattura 2");
    write(m_shipped, "REPORT/rubrica.lst", "rubrica 2");
    write(m_shipped, "Data/comuni.json", "comuni 2");
    write(m_folder, "Language/HELP/agenda.htm", "aiuto 1");
    write(m_folder, "Language/Strings.lng", "testi 1");
    write(m_folder, "Images/Themes/logo.png", "logo 1");
    write(m_folder, "REPORT/agenda.lst", "agenda dello studio");
    write(m_folder, "Reports/Fattura.lst", "fattura dello studio");
    write(m_folder, "REPORT/rubrica.lst", "rubrica 2");
    write(m_folder, "Data/comuni.json", "comuni 1");
    write(m_folder, "Data/dbOdonix5.mdb", "archivio");
    write(m_folder, "Odonix5.ini", "[ARCHIVIO]");
    QVERIFY(!QFile::exists(QDir(m_folder).filePath(".shipped")));
    QString output;
    QVERIFY(copyStep(&output));
    QCOMPARE(read(m_folder, "Language/HELP/agenda.htm"), QByteArray("aiuto 2"));
    QCOMPARE(read(m_folder, "Language/Strings.lng"), QByteArray("testi 2"));
    QCOMPARE(read(m_folder, "Images/Themes/logo.png"), QByteArray("logo 2"));
    QCOMPARE(read(m_folder, "REPORT/agenda.lst"), QByteArray("agenda dello studio"));
    QCOMPARE(read(m_folder, "Reports/Fattura.lst"), QByteArray("fattura dello studio"));
    QCOMPARE(read(m_folder, "Data/comuni.json"), QByteArray("comuni 1"));
    QCOMPARE(read(m_folder, "Data/dbOdonix5.mdb"), QByteArray("archivio"));
    QCOMPARE(read(m_folder, "Odonix5.ini"), QByteArray("[ARCHIVIO]"));
    QVERIFY2(output.contains("REPORT/agenda.lst") && output.contains("Reports/Fattura.lst"), qPrintable(output));
    QVERIFY2(!output.contains("Strings.lng") && !output.contains("agenda.htm"), qPrintable(output));
    QVERIFY(QFile::exists(QDir(m_folder).filePath(".shipped")));

    // The next version: the program's files and the untouched template follow it, the practice's
    // templates still stay.
    write(m_shipped, "Language/HELP/agenda.htm", "aiuto 3");
    write(m_shipped, "REPORT/agenda.lst", "agenda 3");
    write(m_shipped, "REPORT/rubrica.lst", "rubrica 3");
    QVERIFY(copyStep());
    QCOMPARE(read(m_folder, "Language/HELP/agenda.htm"), QByteArray("aiuto 3"));
    QCOMPARE(read(m_folder, "REPORT/rubrica.lst"), QByteArray("rubrica 3"));
    QCOMPARE(read(m_folder, "REPORT/agenda.lst"), QByteArray("agenda dello studio"));
    QCOMPARE(read(m_folder, "Reports/Fattura.lst"), QByteArray("fattura dello studio"));
}

QTEST_GUILESS_MAIN(TestProgramFolder)
#include "tst_programfolder.moc"
