// The update launcher as the program meets it: loaded by name from the program folder, both exports
// called with single-byte texts, the service located through the settings file in a sandboxed INI
// folder and played by a script that records its arguments.

#include "LuFixture.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <memory>
#include <unistd.h>

namespace {

// The service name stays open as %1 because both brands share this text, and the tests expect it
// for English codes too. The Spanish, French and German texts below are checked with the first
// brand alone, so the name is written into them.
const QString ItalianMissing = QStringLiteral(
    "Questa operazione richiede una precedente installazione del servizio \"%1\" distribuito con il programma.\n"
    "Assicurarsi che il programma sia stato installato correttamente.");
const QString SpanishMissing = QStringLiteral(
    "Esta operación requiere una instalación anterior del servicio \"Varnex Live Update\" distribuido con el "
    "programa.\nAsegurarse de que el programa se haya instalado correctamente.");
const QString FrenchMissing = QStringLiteral(
    "Cette opération requiert l'installation préalable du service \"Varnex Live Update\" distribué avec le "
    "programme.\nS'assurer que le programme a bien été installé correctement.");
const QString GermanMissing = QStringLiteral(
    "Diese Operation erfordert eine ältere Version des Programms\"Varnex Live Update\".\n"
    "Bitte versichern Sie sich, dass das Produkt korrekt installiert wurde.");

// The tests expect one of these addresses to be opened when the service is missing and the code
// counts as Italian; the brand decides which.
const QString VarnexSite = QStringLiteral("https://www.varnex.it/liveupdate/");
const QString TrionfoSite = QStringLiteral("https://www.trionfosoftware.it/liveupdate/");

// The caller's product-code text followed by guard bytes that the library must never touch.
struct CodeBuffer {
    static constexpr int Guard = 8;
    QByteArray bytes;
    // Lays out text, terminating zero and guard in one block: "QX17" takes 4 + 1 + 8 = 13 bytes. A
    // replacement longer than the original text would run over the zero into the '#' bytes.
    explicit CodeBuffer(const QByteArray &text) : bytes(text + '\0' + QByteArray(Guard, '#')) {}
    char *data() { return bytes.data(); }
    // Reads up to the first zero, so a shorter code written over a padded one comes back without
    // the leftovers behind it.
    QByteArray text() const { return QByteArray(bytes.constData()); }
    bool guardIntact() const { return bytes.right(Guard) == QByteArray(Guard, '#'); }
};

// Builds one complete section ending in a line break, so results can be joined into a file with
// several sections.
QByteArray iniWithExe(const QString &section, const QString &exe)
{
    return "[" + section.toUtf8() + "]\nexe=" + QFile::encodeName(exe) + "\n";
}

} // namespace

// Calls both exports and compares the return code with the traces left outside: text on standard
// error, opened addresses, recorded arguments and the caller's code buffer. Most functions follow
// the same path: prepare files in the sandbox, call with a fresh code buffer, then check the
// traces. The library is bound once for the whole run, while the sandbox is replaced around every
// data row. Qt Test builds the rows before init() runs, so the _data functions cannot use the
// sandbox; where a row needs one of its paths, it carries '@' and the test fills it in.
class tst_UpdateLauncher : public QObject {
    Q_OBJECT

    LuLibrary lu;
    // Held by pointer so that cleanup() can destroy it, which restores the environment and deletes
    // the files before init() builds the next one. Records from one row therefore cannot satisfy
    // the checks of another.
    std::unique_ptr<LuSandbox> box;

    // Lets one data row choose between showing messages and keeping quiet: the plain export writes
    // them, the extended one called with 0 as its second argument does not. Return codes and
    // opened addresses are expected to be the same on both ways.
    int32_t call(bool showMessages, char *code, const char *title, const char *folder)
    {
        return showMessages ? lu.plain(code, title, folder) : lu.ex(4711, 0, code, title, folder);
    }

private slots:
    // When this check fails, Qt Test skips the test functions, so the null function pointers of a
    // failed load are not called.
    void initTestCase() { QVERIFY2(lu.load(), qPrintable(lu.library.errorString())); }
    void init() { box = std::make_unique<LuSandbox>(); }
    void cleanup() { box.reset(); }

    void emptyCodeOrTitle_data()
    {
        QTest::addColumn<bool>("nullCode");
        QTest::addColumn<QByteArray>("code");
        QTest::addColumn<bool>("nullTitle");
        QTest::addColumn<QByteArray>("title");
        QTest::addColumn<int>("expected");
        QTest::newRow("null code") << true << QByteArray() << false << QByteArray("Clinora 5") << -1;
        QTest::newRow("empty code") << false << QByteArray("") << false << QByteArray("Clinora 5") << -1;
        QTest::newRow("blank code") << false << QByteArray("   ") << false << QByteArray("Clinora 5") << -1;
        // Both texts are unusable here, and -1 rather than -2 shows that the code is checked
        // before the title.
        QTest::newRow("blank code, empty title") << false << QByteArray(" ") << false << QByteArray() << -1;
        QTest::newRow("null title") << false << QByteArray("QX4172") << true << QByteArray() << -2;
        QTest::newRow("empty title") << false << QByteArray("QX4172") << false << QByteArray("") << -2;
        // The title is not empty as passed, but nothing is left once quotes and blanks are
        // removed, so it counts as empty.
        QTest::newRow("quotes and blanks") << false << QByteArray("QX4172") << false << QByteArray(" \"\" \" ")
                                           << -2;
    }
    void emptyCodeOrTitle()
    {
        QFETCH(bool, nullCode);
        QFETCH(QByteArray, code);
        QFETCH(bool, nullTitle);
        QFETCH(QByteArray, title);
        QFETCH(int, expected);
        // A working service sits at the default path, so a call that got past the argument check
        // would start it and return something other than -1 or -2.
        box->makeRecorder(box->serviceDir() + QStringLiteral("/VarnexLiveUpdate"));
        CodeBuffer buffer(code);
        StderrCapture err;
        QCOMPARE(lu.plain(nullCode ? nullptr : buffer.data(), nullTitle ? nullptr : title.constData(), "/opt/x"),
                 expected);
        // The plain export is the one that shows messages, so silence here means that bad
        // arguments are reported by the return code alone.
        QCOMPARE(err.finish(), QString());
        QVERIFY(box->openedUrls().isEmpty());
        QVERIFY(!box->recorderRan());
    }

    void notInstalled_data()
    {
        QTest::addColumn<QByteArray>("code");
        QTest::addColumn<bool>("showMessages");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("url");
        const QString varnex = ItalianMissing.arg(QStringLiteral("Varnex Live Update"));
        QTest::newRow("Italian") << QByteArray("QX4172") << true << varnex << VarnexSite;
        // Turning messages off silences the text but not the site: the address is still expected
        // to be opened.
        QTest::newRow("Italian, messages off") << QByteArray("QX4172") << false << QString() << VarnexSite;
        // English codes get the Italian text, but unlike Italian ones they open no site.
        QTest::newRow("English") << QByteArray("EQX4172") << true << varnex << QString();
        QTest::newRow("Spanish") << QByteArray("SQX4172") << true << SpanishMissing << QString();
        QTest::newRow("French") << QByteArray("FQX4172") << true << FrenchMissing << QString();
        QTest::newRow("German") << QByteArray("DQX4172") << true << GermanMissing << QString();
        QTest::newRow("German, messages off") << QByteArray("DQX4172") << false << QString() << QString();
        // A leading D alone does not make a code German. DQX4172 does, while DAB123 falls back to
        // the Italian text and site.
        QTest::newRow("D with other letters") << QByteArray("DAB123") << true << varnex << VarnexSite;
        // Blanks around the code and its letter case do not matter for choosing the language: "
        // sqx4172 " is handled like SQX4172.
        QTest::newRow("small letters") << QByteArray("  sqx4172 ") << true << SpanishMissing << QString();
        const QString trionfo = ItalianMissing.arg(QStringLiteral("Trionfo! Live Update"));
        QTest::newRow("second-brand prefix") << QByteArray("TRF900") << true << trionfo << TrionfoSite;
        QTest::newRow("second-brand table, English letter") << QByteArray("EQX4172") << true << varnex
                                                            << QString();
        // A code can belong to the second brand without the TRF prefix: qx4510 does, QX4172 does
        // not.
        QTest::newRow("second-brand table") << QByteArray("qx4510") << true << trionfo << TrionfoSite;
        QTest::newRow("second brand, messages off") << QByteArray("TRF900") << false << QString() << TrionfoSite;
    }
    void notInstalled()
    {
        QFETCH(QByteArray, code);
        QFETCH(bool, showMessages);
        QFETCH(QString, message);
        QFETCH(QString, url);
        CodeBuffer buffer(code);
        StderrCapture err;
        // The title goes in with quotes around it and the message is expected to begin with plain
        // Clinora 5, so the quotes must be gone before the text is built. No service was placed in
        // the sandbox, hence -3.
        QCOMPARE(call(showMessages, buffer.data(), "\"Clinora 5\"", "/opt/Clinora5"), -3);
        QCOMPARE(err.finish(), message.isEmpty() ? QString() : QStringLiteral("Clinora 5: ") + message + '\n');
        // Comparing the whole list also catches an address opened twice, or one opened for a
        // language that should open none.
        QCOMPARE(box->openedUrls(), url.isEmpty() ? QStringList() : QStringList{url});
    }

    // An INI value naming a folder, or a file that is gone, counts as not installed as well.
    void notInstalledPath_data()
    {
        QTest::addColumn<QString>("exe");
        QTest::newRow("empty value") << QString();
        QTest::newRow("blank value") << QStringLiteral("   ");
        QTest::newRow("missing file") << QStringLiteral("/nonexistent/VarnexLiveUpdate");
        // The path exists, so testing for existence would not be enough; the service has to be a
        // file.
        QTest::newRow("a folder") << QStringLiteral("/tmp");
    }
    void notInstalledPath()
    {
        QFETCH(QString, exe);
        box->makeRecorder(box->serviceDir() + QStringLiteral("/VarnexLiveUpdate"));  // the default stays unused
        // The exe key is present in each row, though its value is unusable. The -3 below shows
        // that such a value does not make the launcher fall back to the default path, where a
        // working recorder is waiting.
        box->writeIni(QStringLiteral("VarnexLiveUpdate.ini"), iniWithExe(QStringLiteral("Applicazione"), exe));
        // The code parameter is a writable char pointer because the library may write a
        // replacement into it, so a string literal cannot be passed.
        char code[] = "QX4172";
        QCOMPARE(lu.ex(0, 0, code, "Clinora 5", ""), -3);
        QVERIFY(!box->recorderRan());
    }

    // The code's letter chooses the section of the settings file (and the file, for the second brand).
    void sectionForCode_data()
    {
        QTest::addColumn<QByteArray>("code");
        QTest::addColumn<QString>("iniFile");
        QTest::addColumn<QString>("section");
        const QString varnex = QStringLiteral("VarnexLiveUpdate.ini");
        const QString trionfo = QStringLiteral("TrionfoLiveUpdate.ini");
        QTest::newRow("Italian") << QByteArray("QX4172") << varnex << QStringLiteral("Applicazione");
        QTest::newRow("English") << QByteArray("EQX4172") << varnex << QStringLiteral("ApplicazioneEng");
        QTest::newRow("Spanish") << QByteArray("SQX4172") << varnex << QStringLiteral("ApplicazioneEsp");
        QTest::newRow("French") << QByteArray("FQX4172") << varnex << QStringLiteral("ApplicazioneFra");
        QTest::newRow("German") << QByteArray("DQX4172") << varnex << QStringLiteral("ApplicazioneDeu");
        // As with the messages, D followed by other letters than QX is no language mark here, and
        // DZZ100 uses the section without suffix.
        QTest::newRow("D with other letters") << QByteArray("DZZ100") << varnex << QStringLiteral("Applicazione");
        QTest::newRow("small letters") << QByteArray("fqx4172") << varnex << QStringLiteral("ApplicazioneFra");
        QTest::newRow("second-brand prefix") << QByteArray("TRF123") << trionfo << QStringLiteral("Applicazione");
        // The number alone moves QX4520 to the other brand's file, while the section stays the one
        // for Italian.
        QTest::newRow("second-brand table") << QByteArray("QX4520") << trionfo << QStringLiteral("Applicazione");
        // The section name is written with its case swapped, and the launcher must still match it
        // to ApplicazioneEng.
        QTest::newRow("section written in other case") << QByteArray("EQX4172") << varnex
                                                        << QStringLiteral("aPPLICAZIONEeNG");
    }
    // Works in two steps with the same code. First the service is named everywhere except in the
    // expected place, and the call must fail; then it is named there alone, and the call must
    // succeed. Together they show that this file and section are used and that nothing else is
    // tried instead.
    void sectionForCode()
    {
        QFETCH(QByteArray, code);
        QFETCH(QString, iniFile);
        QFETCH(QString, section);
        const QString exe = box->makeRecorder(box->path(QStringLiteral("service")));

        // Every other section (and the other brand's file) names the service: the call must not find it.
        QByteArray others;
        for (const char *s : {"Applicazione", "ApplicazioneEng", "ApplicazioneEsp", "ApplicazioneFra",
                              "ApplicazioneDeu"}) {
            // The comparison ignores case because the launcher does. Otherwise the row with
            // "aPPLICAZIONEeNG" would leave ApplicazioneEng among the others, and the first call
            // would find the service.
            if (QString::fromLatin1(s).compare(section, Qt::CaseInsensitive) != 0)
                others += iniWithExe(QString::fromLatin1(s), exe);
        }
        box->writeIni(iniFile, others);
        const QString otherFile = iniFile.startsWith(QLatin1Char('V')) ? QStringLiteral("TrionfoLiveUpdate.ini")
                                                                       : QStringLiteral("VarnexLiveUpdate.ini");
        // The other brand's file does contain the expected section, so reading the wrong file
        // would succeed and be noticed.
        box->writeIni(otherFile, others + iniWithExe(section, exe));
        CodeBuffer missing(code);
        QCOMPARE(lu.ex(0, 0, missing.data(), "Clinora 5", ""), -3);
        QVERIFY(!box->recorderRan());

        // Replaces the earlier content completely, since writeIni() truncates the file; the
        // expected section is now the sole one in it.
        box->writeIni(iniFile, iniWithExe(section, exe));
        // A new buffer is needed because the first call may have rewritten its own. QX4520 belongs
        // to the second brand, and a code changed in the buffer would no longer match the text
        // compared below.
        CodeBuffer found(code);
        // Results above 32 mean that the service was started, the convention known from
        // ShellExecute on Windows. The failures tested in this class are negative or small
        // positive numbers.
        QVERIFY(lu.ex(0, 0, found.data(), "Clinora 5", "") > 32);
        // The service gets the code in the caller's letter case: "fqx4172" arrives in small
        // letters although it was matched as a French code.
        QCOMPARE(box->recordedArguments().value(0), QString::fromLatin1(code));
    }

    // Without a settings file the service is looked for at its default path: folder, name and suffix.
    void defaultServicePath_data()
    {
        QTest::addColumn<QByteArray>("code");
        QTest::addColumn<QString>("program");
        QTest::newRow("Italian") << QByteArray("QX4172") << QStringLiteral("VarnexLiveUpdate");
        QTest::newRow("English") << QByteArray("EQX4172") << QStringLiteral("VarnexLiveUpdateEng");
        QTest::newRow("Spanish") << QByteArray("SQX4172") << QStringLiteral("VarnexLiveUpdateEsp");
        QTest::newRow("French") << QByteArray("FQX4172") << QStringLiteral("VarnexLiveUpdateFra");
        QTest::newRow("German") << QByteArray("DQX4172") << QStringLiteral("VarnexLiveUpdateDeu");
        // The brand changes the name itself, whereas a language of the first brand adds a suffix
        // such as Eng or Deu to it.
        QTest::newRow("second brand") << QByteArray("TRF777") << QStringLiteral("TrionfoLiveUpdate");
    }
    void defaultServicePath()
    {
        QFETCH(QByteArray, code);
        QFETCH(QString, program);
        // Just the expected program exists and no settings file is written, so looking for another
        // name would end in -3.
        box->makeRecorder(QDir(box->serviceDir()).filePath(program));
        CodeBuffer buffer(code);
        QVERIFY(lu.ex(0, 0, buffer.data(), "Clinora 5", "") > 32);
        // The empty folder adds no argument at all, so the list has two entries and not a third,
        // empty one.
        QCOMPARE(box->recordedArguments(), (QStringList{QString::fromLatin1(code), QStringLiteral("Clinora 5")}));
    }

    // Profile-file reading: quotes, blanks, comments, line endings and key case.
    void settingsFileSyntax_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("plain") << QByteArray("[Applicazione]\nexe=@\n");
        // Blank lines, blanks inside the brackets and around key and value, and the carriage
        // returns must all be dropped. A '\r' left at the end of the value would name a file that
        // does not exist.
        QTest::newRow("CRLF and blanks") << QByteArray("\r\n[ Applicazione ]\r\n  EXE  =   @   \r\n");
        QTest::newRow("quoted value") << QByteArray("[Applicazione]\nexe=\"@\"\n");
        // Each line before the last is a trap that leads to /none: a key in another section, a
        // longer key that merely begins with exe, and a commented key. The right section and key
        // also differ in case from the usual spelling.
        QTest::newRow("comments and other keys") << QByteArray("; service\n[Altro]\nexe=/none\n[applicazione]\n"
                                                               "exe2=/none\n;exe=/none\nExe=@\n");
        QTest::newRow("first key wins") << QByteArray("[Applicazione]\nexe=@\nexe=/none\n");
    }
    void settingsFileSyntax()
    {
        QFETCH(QByteArray, content);
        // Folder and file name both contain a blank, so the rows also check that an unquoted value
        // is taken whole and not cut at the first blank.
        const QString exe = box->makeRecorder(box->path(QStringLiteral("Live Update/service program")));
        box->writeIni(QStringLiteral("VarnexLiveUpdate.ini"), QByteArray(content).replace('@', QFile::encodeName(exe)));
        char code[] = "QX4172";
        QVERIFY(lu.ex(0, 0, code, "Clinora 5", "") > 32);
        QCOMPARE(box->recordedArguments(), (QStringList{QStringLiteral("QX4172"), QStringLiteral("Clinora 5")}));
    }

    // What reaches the service: code, title and folder as separate arguments, split as Windows splits
    // the command line, with nothing in them interpreted.
    void commandLine_data()
    {
        QTest::addColumn<QByteArray>("code");
        QTest::addColumn<QByteArray>("title");
        QTest::addColumn<QByteArray>("folder");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("program's own") << QByteArray("QX4172") << QByteArray("Clinora 5")
                                       << QByteArray("/opt/Clinora 5")
                                       << QStringList{"QX4172", "Clinora 5", "/opt/Clinora 5"};
        // Trimming removes the outer blanks from all three texts. The inner blank of "Clinora 5"
        // stays, and so do the small letters of the code.
        QTest::newRow("trimmed, small letters kept") << QByteArray("  qx4172 ") << QByteArray("  Clinora 5 ")
                                                     << QByteArray("  /opt/c  ")
                                                     << QStringList{"qx4172", "Clinora 5", "/opt/c"};
        QTest::newRow("empty folder adds nothing") << QByteArray("QX4172") << QByteArray("Clinora 5")
                                                   << QByteArray("") << QStringList{"QX4172", "Clinora 5"};
        // The folder becomes empty once its quotes and blanks are removed, and is then left out
        // like an empty one.
        QTest::newRow("folder of quotes adds nothing") << QByteArray("QX4172") << QByteArray("Clinora 5")
                                                       << QByteArray(" \"\" ") << QStringList{"QX4172", "Clinora 5"};
        // Quotes inside title and folder are deleted, not escaped: /a"b" c arrives as /ab c, still
        // one argument despite the blank.
        QTest::newRow("quotes removed") << QByteArray("QX4172") << QByteArray("\"Cli\"nora\" 5")
                                        << QByteArray("/a\"b\" c") << QStringList{"QX4172", "Clinora 5", "/ab c"};
        // Run through a shell, these texts would create pwned files by separator, substitution or
        // backticks. They must arrive as plain characters.
        QTest::newRow("shell syntax stays text")
            << QByteArray("QX4172") << QByteArray("x; touch @pwned1; $(touch @pwned2) `touch @pwned3` | &")
            << QByteArray("/tmp/$(touch @pwned4);&&")
            << QStringList{"QX4172", "x; touch @pwned1; $(touch @pwned2) `touch @pwned3` | &",
                           "/tmp/$(touch @pwned4);&&"};
        // The code is not quoted on the command line as title and folder are, so a blank or tab in
        // it starts a new argument: "QX 41\t72" becomes three. The null folder array still yields
        // a pointer to an empty string.
        QTest::newRow("code with blanks splits") << QByteArray("QX 41\t72") << QByteArray("T") << QByteArray()
                                                 << QStringList{"QX", "41", "72", "T"};
        // Quotes in the code are kept and take part in the splitting. In QX"4 1"72 they protect
        // the blank and then disappear, which gives the single argument QX4 172.
        QTest::newRow("quote in the code") << QByteArray("QX\"4 1\"72") << QByteArray("T") << QByteArray()
                                           << QStringList{"QX4 172", "T"};
        // Backslashes are special just in front of a quote; elsewhere single and double ones pass
        // through unchanged.
        QTest::newRow("backslashes inside") << QByteArray("QX4172") << QByteArray("a\\b\\\\c") << QByteArray()
                                            << QStringList{"QX4172", "a\\b\\\\c"};
        // As on Windows, a backslash before the closing quote escapes it.
        QTest::newRow("backslash before closing quote") << QByteArray("QX4172") << QByteArray("T\\")
                                                        << QByteArray("/f") << QStringList{"QX4172", "T\" /f"};
        QTest::newRow("accented title") << QByteArray("QX4172") << QByteArray("Studio Dentistico Città")
                                        << QByteArray() << QStringList{"QX4172", "Studio Dentistico Città"};
    }
    void commandLine()
    {
        QFETCH(QByteArray, code);
        QFETCH(QByteArray, title);
        QFETCH(QByteArray, folder);
        QFETCH(QStringList, expected);
        // '@' becomes the sandbox folder with a slash, so "touch @pwned1" would create its file
        // where the check at the end looks. The expected arguments get the same replacement
        // because the text has to arrive as it was sent.
        const QByteArray trap = QFile::encodeName(box->path()) + '/';
        title.replace('@', trap);
        folder.replace('@', trap);
        for (QString &e : expected)
            e.replace(QLatin1Char('@'), box->path() + '/');
        box->makeRecorder(box->serviceDir() + QStringLiteral("/VarnexLiveUpdate"));
        box->makeRecorder(box->serviceDir() + QStringLiteral("/VarnexLiveUpdateEng"));
        CodeBuffer buffer(code);
        QVERIFY(lu.ex(0, 0, buffer.data(), title.constData(), folder.constData()) > 32);
        QCOMPARE(box->recordedArguments(), expected);
        // The recorder finishing does not mean that a stray command has finished too, so it gets a
        // moment to leave its file before the folder is searched.
        QThread::msleep(50);
        const QStringList pwned = QDir(box->path()).entryList({QStringLiteral("pwned*")});
        QVERIFY2(pwned.isEmpty(), qPrintable(pwned.join(' ')));
    }

    // Alias and second-brand replacements are written back into the caller's text when they fit; the
    // command line keeps the code as given.
    void codeRewrites_data()
    {
        QTest::addColumn<QByteArray>("code");
        QTest::addColumn<QByteArray>("written");
        QTest::addColumn<QString>("iniFile");
        const QString varnex = QStringLiteral("VarnexLiveUpdate.ini");
        const QString trionfo = QStringLiteral("TrionfoLiveUpdate.ini");
        QTest::newRow("no entry") << QByteArray("QX4172") << QByteArray("QX4172") << varnex;
        QTest::newRow("alias") << QByteArray("QX3172") << QByteArray("QX4172") << varnex;
        // A replacement is written in capitals even when the code came in small letters. A code
        // without a replacement keeps its case, as the trf500 row shows.
        QTest::newRow("alias, small letters") << QByteArray("qx3105") << QByteArray("QX4105") << varnex;
        // The new code goes to the start of the buffer and the padding is gone: ten characters
        // shrink to six.
        QTest::newRow("alias, padded") << QByteArray("  QX3210  ") << QByteArray("QX4210") << varnex;
        // The alias applies to the part after the language letter: D stays and QX3172 becomes
        // QX4172, so the German section is used.
        QTest::newRow("alias of a language code") << QByteArray("DQX3172") << QByteArray("DQX4172") << varnex;
        // The replacement would be longer than the four characters given, so the buffer has to
        // stay as it was; the call itself still succeeds.
        QTest::newRow("alias too long, kept") << QByteArray("QX17") << QByteArray("QX17") << varnex;
        QTest::newRow("second brand") << QByteArray("QX4500") << QByteArray("TRF500") << trionfo;
        // Two replacements follow each other: the alias turns QX3540 into a QX45 code, and the
        // second-brand table turns that into TRF540. The other order would miss the second brand,
        // because QX3540 itself is not in its range.
        QTest::newRow("alias then second brand") << QByteArray("QX3540") << QByteArray("TRF540") << trionfo;
        // Though nothing fits into the buffer, the brand still changes: the service must be found
        // through the second brand's file.
        QTest::newRow("second brand too long, kept") << QByteArray("qx45") << QByteArray("qx45") << trionfo;
        QTest::newRow("second-brand prefix, nothing written") << QByteArray("trf500") << QByteArray("trf500")
                                                              << trionfo;
    }
    void codeRewrites()
    {
        QFETCH(QByteArray, code);
        QFETCH(QByteArray, written);
        QFETCH(QString, iniFile);
        const QString exe = box->makeRecorder(box->path(QStringLiteral("service")));
        // The German section is there for the DQX3172 row; the other rows use the first one.
        box->writeIni(iniFile, iniWithExe(QStringLiteral("Applicazione"), exe)
                                   + iniWithExe(QStringLiteral("ApplicazioneDeu"), exe));
        CodeBuffer buffer(code);
        QVERIFY(lu.ex(0, 0, buffer.data(), "Clinora 5", "") > 32);
        QCOMPARE(buffer.text(), written);
        // Covers the case that the text looks right up to its zero but the library wrote further
        // behind it.
        QVERIFY(buffer.guardIntact());
        // The service sees the original code, not the replacement: for QX3172 the buffer ends as
        // QX4172 while the recorded argument is still QX3172.
        QCOMPARE(box->recordedArguments().value(0), QString::fromLatin1(code.trimmed()));
    }

    // Each call starts from the first brand: a second-brand call does not change the next one.
    void secondBrandDoesNotCarryOver()
    {
        const QString exe = box->makeRecorder(box->path(QStringLiteral("service")));
        // Just the first brand's file names a service, so the outcome tells which brand a call
        // used.
        box->writeIni(QStringLiteral("VarnexLiveUpdate.ini"), iniWithExe(QStringLiteral("Applicazione"), exe));
        char trionfo[] = "TRF100";
        // The -3 and the address together prove that this call really switched brands; without
        // that, the success of the next one would say nothing about carrying over.
        QCOMPARE(lu.ex(0, 0, trionfo, "Clinora 5", ""), -3);
        QCOMPARE(box->openedUrls(), QStringList{TrionfoSite});
        char varnex[] = "QX4172";
        QVERIFY(lu.ex(0, 0, varnex, "Clinora 5", "") > 32);
        QCOMPARE(box->recordedArguments().value(0), QStringLiteral("QX4172"));
    }

    // The platform refuses the program: its code, and the cannot-start message of the language.
    void platformRefusal_data()
    {
        QTest::addColumn<QByteArray>("code");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("executable");
        QTest::addColumn<int>("expected");
        QTest::addColumn<QString>("firstLines");
        // Filled in two steps: the first arg() replaces %1 with the service name, the second
        // replaces %2 with the platform's code. English codes share this text, as they do for a
        // missing service.
        const QString italian = QStringLiteral(
            "Non è stato possibile eseguire il servizio \"%1\" distribuito con il programma.\n"
            "Il sistema operativo ha segnalato il seguente problema:\n%2");
        QTest::newRow("not executable, Italian") << QByteArray("QX4172") << QByteArray("#!/bin/sh\n") << false << 5
                                                 << italian.arg(QStringLiteral("Varnex Live Update")).arg(5);
        QTest::newRow("not executable, English") << QByteArray("EQX4172") << QByteArray("#!/bin/sh\n") << false
                                                 << 5 << italian.arg(QStringLiteral("Varnex Live Update")).arg(5);
        // The file may be executed but has no format the system can start, which gives 11. A file
        // without execute permission gives 5.
        QTest::newRow("bad format, second brand") << QByteArray("TRF1") << QByteArray("garbage\n") << true << 11
                                                  << italian.arg(QStringLiteral("Trionfo! Live Update")).arg(11);
        QTest::newRow("Spanish") << QByteArray("SQX4172") << QByteArray("x") << false << 5
                                 << QStringLiteral("No ha sido posible ejecutar el servicio \"Varnex Live Update\" "
                                                   "distribuido con el programa.\nEl sistema operativo ha "
                                                   "señalado el siguiente problema:\n5");
        // The literal is split after \x7f because E is a hexadecimal digit and would otherwise be
        // read as part of the escape. The four bytes begin like an ELF program but stop there, so
        // the system cannot run them.
        QTest::newRow("French") << QByteArray("FQX4172") << QByteArray("\x7f" "ELF") << true << 11
                                << QStringLiteral("Il n'a pas été possible d'activer le service \"Varnex Live "
                                                  "Update\" distribué avec le programme.\nLe système "
                                                  "d'exploitation a signalé le problème suivant :\n11");
        QTest::newRow("German") << QByteArray("DQX4172") << QByteArray("x") << false << 5
                                << QStringLiteral("Das Programm \"Varnex Live Update\" konnte nicht gestartet "
                                                  "werden.\nDas Betriebssystem hat folgenden Fehler gemeldet:\n5");
    }
    void platformRefusal()
    {
        QFETCH(QByteArray, code);
        QFETCH(QByteArray, content);
        QFETCH(bool, executable);
        QFETCH(int, expected);
        QFETCH(QString, firstLines);
        // The file is made by hand instead of with makeRecorder(), which would write a valid
        // script and set the execute permission, the two things these rows vary.
        const QString exe = box->path(QStringLiteral("service"));
        QFile f(exe);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | (executable ? QFile::ExeOwner : QFile::Permissions()));
        const QString ini = code.startsWith("TRF") ? QStringLiteral("TrionfoLiveUpdate.ini")
                                                   : QStringLiteral("VarnexLiveUpdate.ini");
        QByteArray sections;
        // All five sections name the same file, so the language affects the message and not which
        // program is tried.
        for (const char *s : {"Applicazione", "ApplicazioneEng", "ApplicazioneEsp", "ApplicazioneFra",
                              "ApplicazioneDeu"})
            sections += iniWithExe(QString::fromLatin1(s), exe);
        box->writeIni(ini, sections);

        {
            // The quiet export goes first and must return the same code without any text. The
            // inner block ends its buffer and capture before the second round creates new ones.
            CodeBuffer buffer(code);
            StderrCapture err;
            QCOMPARE(lu.ex(0, 0, buffer.data(), "Clinora 5", ""), expected);
            QCOMPARE(err.finish(), QString());
        }
        CodeBuffer buffer(code);
        StderrCapture err;
        QCOMPARE(lu.plain(buffer.data(), "Clinora 5", ""), expected);
        const QString out = err.finish();
        const QString prefix = QStringLiteral("Clinora 5: ") + firstLines + '\n';
        // The first lines are fixed, but the system's own explanation follows them and its wording
        // may differ between machines. It is therefore not compared word for word.
        QVERIFY2(out.startsWith(prefix), qPrintable(out));
        // What remains after the fixed part ends in a line break. Once that is cut off, there must
        // be one line of text that is not empty.
        const QString reason = out.mid(prefix.size()).chopped(1);
        QVERIFY2(!reason.isEmpty() && !reason.contains('\n'), qPrintable(out));
        // The Italian rows are included here: a service that is installed but refused does not
        // lead to the site, unlike a missing one.
        QVERIFY(box->openedUrls().isEmpty());
    }

    // A settings file that is there but cannot be read is an unexpected error, whatever the messages.
    void unreadableSettings_data()
    {
        QTest::addColumn<QByteArray>("code");
        QTest::addColumn<QString>("iniFile");
        QTest::addColumn<bool>("folder");
        QTest::newRow("folder, first brand") << QByteArray("QX4172") << QStringLiteral("VarnexLiveUpdate.ini") << true;
        QTest::newRow("folder, second brand") << QByteArray("TRF1") << QStringLiteral("TrionfoLiveUpdate.ini")
                                              << true;
        QTest::newRow("no read permission") << QByteArray("EQX4172") << QStringLiteral("VarnexLiveUpdate.ini")
                                            << false;
    }
    void unreadableSettings()
    {
        QFETCH(QByteArray, code);
        QFETCH(QString, iniFile);
        QFETCH(bool, folder);
        const QString path = QDir(box->iniDir()).filePath(iniFile);
        if (folder) {
            // A folder with the file's name exists but cannot be read as a file, which gives the
            // error without relying on permissions, so these rows also work for root.
            QVERIFY(QDir().mkpath(path));
        } else {
            if (::geteuid() == 0)
                QSKIP("file permissions do not stop root from reading");
            // The content is valid and names a real program, so if the file were readable the call
            // would start it and not return -4.
            box->writeIni(iniFile, "[ApplicazioneEng]\nexe=/bin/true\n");
            QFile::setPermissions(path, QFile::WriteOwner);
        }
        box->makeRecorder(box->serviceDir() + QStringLiteral("/VarnexLiveUpdate"));
        CodeBuffer buffer(code);
        StderrCapture err;
        // The plain export would show messages, yet this error is expected to be silent and to
        // open no site, so the return code is the caller's sole sign of it.
        QCOMPARE(lu.plain(buffer.data(), "Clinora 5", ""), -4);
        QCOMPARE(err.finish(), QString());
        QVERIFY(box->openedUrls().isEmpty());
        QVERIFY(!box->recorderRan());
    }

    // The plain export's success path: with messages enabled, a started service must leave
    // standard error empty and open no address, and the three texts arrive as separate arguments
    // in the order code, title, folder.
    void started()
    {
        const QString exe = box->makeRecorder(box->path(QStringLiteral("service")));
        box->writeIni(QStringLiteral("VarnexLiveUpdate.ini"), iniWithExe(QStringLiteral("Applicazione"), exe));
        char code[] = "QX4172";
        StderrCapture err;
        QVERIFY(lu.plain(code, "Clinora 5", "/opt/Clinora5") > 32);
        QCOMPARE(err.finish(), QString());
        QCOMPARE(box->recordedArguments(),
                 (QStringList{QStringLiteral("QX4172"), QStringLiteral("Clinora 5"), QStringLiteral("/opt/Clinora5")}));
        QVERIFY(box->openedUrls().isEmpty());
    }
};

// The guiless main creates a QCoreApplication and no QApplication. That makes the launcher write
// its messages to standard error, where StderrCapture can read them, instead of showing them on
// screen.
QTEST_GUILESS_MAIN(tst_UpdateLauncher)
#include "tst_updatelauncher.moc"
