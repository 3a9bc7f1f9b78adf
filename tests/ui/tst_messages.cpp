#include "base/IniFile.h"
#include "core/LanguageSection.h"
#include "core/Messages.h"
#include "ui/MessageService.h"
#include "ui/testing/ScriptedMessageService.h"

#include <QApplication>
#include <QAbstractButton>
#include <QFile>
#include <QFontMetrics>
#include <QMessageBox>
#include <QTimer>
#include <QTemporaryDir>
#include <QtTest>

using ui::MessageButtons;
using ui::MessageIcon;

// Qt Test keeps the cells of a data table as QVariants, so both enums must be declared before
// addColumn and QFETCH use them, and at global scope, outside namespace ui.
Q_DECLARE_METATYPE(ui::MessageIcon)
Q_DECLARE_METATYPE(ui::MessageButtons)

class tst_Messages : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    // Writes the bytes unchanged, without text-mode translation, so the CRLF endings and
    // single-byte characters in the tests reach the reader as typed. The local QFile closes and
    // flushes when the function returns, before the caller can load the path.
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("cannot write %s", qPrintable(path));
        f.write(bytes);
        return path;
    }

private slots:
    // Qt Test runs this before each test function and again before each data row. An empty path
    // brings back the built-in texts, so a caption such as "Registra" loaded by one test cannot
    // show up in the next.
    void init() { fnLoadMessages(QString()); }

    void presentation_data();
    void presentation();
    void confirmAnswers_data();
    void confirmAnswers();
    void nominativo();
    void unknownMessageShowsNothing();
    void namesIgnoreLetterCase();
    void messageBoxService_data();
    void messageBoxService();
    void messageBoxFitsItsTitle();

    void renamedSaveButton();
    void unusableLanguageFiles_data();
    void unusableLanguageFiles();
    void windows1252LanguageFile();
    void longTextsAreCut();
    void executeTip();

    void shippedFileMatchesBuiltInTexts();

    void languageSection();
};

// Each row gives a message key and a detail, then the box expected and the code fnMessage returns.
// Some messages put the detail in the title as "[ Descrizione ]", others bare, as "Comuni"; an
// empty detail is replaced by the default title.
void tst_Messages::presentation_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<MessageIcon>("icon");
    QTest::addColumn<MessageButtons>("buttons");
    QTest::addColumn<int>("result");

    const QString omesso = QStringLiteral("Sono stati omessi uno o più campi obbligatori!");
    QTest::newRow("Campo Omesso with a field") << "Campo Omesso" << "Descrizione" << "[ Descrizione ]" << omesso
                                               << MessageIcon::Critical << MessageButtons::Ok << 0;
    QTest::newRow("Campo Omesso without detail") << "Campo Omesso" << "" << "[ Clinora 5 ]" << omesso
                                                 << MessageIcon::Critical << MessageButtons::Ok << 0;
    QTest::newRow("Formato Dati bracketed") << "Formato Dati" << "Percentuale" << "[ Percentuale ]"
                                            << "Il formato dati non è valido o il valore non consentito!"
                                            << MessageIcon::Critical << MessageButtons::Ok << 0;
    QTest::newRow("File non Trovato bracketed") << "File non Trovato" << "/tmp/x.lst" << "[ /tmp/x.lst ]"
                                                << "File non trovato nella posizione specificata!"
                                                << MessageIcon::Critical << MessageButtons::Ok << 0;
    QTest::newRow("Record Duplicato plain title") << "Record Duplicato" << "Comuni" << "Comuni"
                                                  << "Record già presente in archivio!" << MessageIcon::Critical
                                                  << MessageButtons::Ok << 0;
    QTest::newRow("Risoluzione Video without detail")
        << "Risoluzione Video" << "" << "Clinora 5"
        << "Clinora 5 per poter funzionare necessita di una risoluzione minima di 800x600!"
        << MessageIcon::Critical << MessageButtons::Ok << 0;
    // OK is the only button here too, yet the result is 1 where the error rows give 0: the code
    // belongs to the message, not to the button.
    QTest::newRow("Riuscita is information, answers 1") << "Riuscita" << "" << "Clinora 5"
                                                        << "Operazione effettuata con successo!"
                                                        << MessageIcon::Information << MessageButtons::Ok << 1;
    QTest::newRow("Esci is a question") << "Esci" << "" << "Clinora 5" << "Confermi l'uscita?"
                                        << MessageIcon::Warning << MessageButtons::YesNo << 7;
}

void tst_Messages::presentation()
{
    QFETCH(QString, message);
    QFETCH(QString, detail);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(MessageIcon, icon);
    QFETCH(MessageButtons, buttons);
    QFETCH(int, result);

    // fnMessage is not handed this object: while it exists it takes the place of the real box and
    // records what would have been shown, so it must be declared before the call.
    ui::testing::ScriptedMessageService boxes;
    QCOMPARE(fnMessage(message, detail), result);
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().title, title);
    QCOMPARE(boxes.last().text, text);
    QCOMPARE(boxes.last().icon, icon);
    QCOMPARE(boxes.last().buttons, buttons);
}

void tst_Messages::confirmAnswers_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("result");
    QTest::newRow("Yes") << int(ui::AnswerYes) << 6;
    QTest::newRow("No") << int(ui::AnswerNo) << 7;
    QTest::newRow("closed box counts as No") << int(ui::AnswerCancel) << 7;
}

void tst_Messages::confirmAnswers()
{
    QFETCH(int, answer);
    QFETCH(int, result);
    ui::testing::ScriptedMessageService boxes;
    boxes.enqueue(answer);
    QCOMPARE(fnMessage(msg::Confermi, QStringLiteral("Salva")), result);
    QCOMPARE(boxes.last().title, QStringLiteral("Salva"));
    QCOMPARE(boxes.last().text, QStringLiteral("Confermi l'operazione?"));
    QCOMPARE(boxes.last().buttons, MessageButtons::YesNo);
}

void tst_Messages::nominativo()
{
    ui::testing::ScriptedMessageService boxes;
    // Here the detail is appended to the text after a blank line and the title stays at its
    // default, unlike the messages that show their detail as title.
    QCOMPARE(fnMessage(msg::Nominativo, QStringLiteral("Rossi Mario")), 0);
    QCOMPARE(boxes.last().title, QStringLiteral("Clinora 5"));
    QCOMPARE(boxes.last().text,
             QStringLiteral("Il nominativo appena inserito potrebbe essere già in archivio!\n\nRossi Mario"));
    QCOMPARE(boxes.last().icon, MessageIcon::Warning);
    QCOMPARE(boxes.last().buttons, MessageButtons::Ok);
}

void tst_Messages::unknownMessageShowsNothing()
{
    ui::testing::ScriptedMessageService boxes;
    // A queued Yes would come back as 6 if a box did open, so a result of 0 with a count of 0
    // shows that the name was turned down before any box was asked for.
    boxes.enqueue(ui::AnswerYes);
    QCOMPARE(fnMessage(QStringLiteral("Messaggio Inesistente"), QStringLiteral("x")), 0);
    QCOMPARE(fnMessage(QStringLiteral("Salva"), QString()), 0); // a button key is not a message
    QCOMPARE(boxes.count(), 0);
}

void tst_Messages::namesIgnoreLetterCase()
{
    ui::testing::ScriptedMessageService boxes;
    fnMessage(QStringLiteral("campo omesso"), QStringLiteral("Codice"));
    QCOMPARE(boxes.last().title, QStringLiteral("[ Codice ]"));
    QCOMPARE(fnButtonText(QStringLiteral("proprieta")), QStringLiteral("Proprietà"));
}

void tst_Messages::messageBoxService_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QString>("click"); // caption to click, empty: close with Escape
    QTest::addColumn<int>("result");
    QTest::newRow("Confermi Yes") << "Confermi" << QStringList{"Sì", "No"} << "Sì" << 6;
    QTest::newRow("Confermi No") << "Confermi" << QStringList{"Sì", "No"} << "No" << 7;
    QTest::newRow("Confermi Escape") << "Confermi" << QStringList{"Sì", "No"} << "" << 7;
    QTest::newRow("Riuscita OK") << "Riuscita" << QStringList{"OK"} << "OK" << 1;
    QTest::newRow("Campo Omesso OK") << "Campo Omesso" << QStringList{"OK"} << "OK" << 0;
}

// The real message box: Italian captions, modal, and the answer of the button pressed.
void tst_Messages::messageBoxService()
{
    QFETCH(QString, message);
    QFETCH(QStringList, captions);
    QFETCH(QString, click);
    QFETCH(int, result);

    QStringList seen;
    QString title;
    // fnMessage blocks in the box's own event loop, so the timer has to be armed first; it fires
    // inside that loop, when the box is the active modal widget. The captures by reference stay
    // valid because the call returns before this function does.
    QTimer::singleShot(0, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        title = box->windowTitle();
        for (QAbstractButton *b : box->buttons())
            seen << b->text();
        if (click.isEmpty()) {
            QTest::keyClick(box, Qt::Key_Escape);
            return;
        }
        for (QAbstractButton *b : box->buttons())
            if (b->text() == click)
                b->click();
    });
    QCOMPARE(fnMessage(message, QStringLiteral("Salva")), result);
    // Button order differs between platforms, so both lists are sorted and only the set of
    // captions is compared.
    seen.sort();
    captions.sort();
    QCOMPARE(seen, captions);
    QVERIFY(title.contains(QStringLiteral("Salva")));
}

// The detail of a message is its title: the box is wide enough to show it whole.
void tst_Messages::messageBoxFitsItsTitle()
{
    const QString detail = QStringLiteral("Comuni - Cambiato da un'altra postazione mentre lo si modificava");
    int width = 0;
    QString title;
    QTimer::singleShot(0, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        width = box->width();
        title = box->windowTitle();
        box->button(QMessageBox::Ok)->click();
    });
    fnMessage(QStringLiteral("Non Riuscita"), detail);
    QVERIFY(title.contains(detail));
    // Window managers draw the title in bold, between the window's icon and three buttons.
    QFont bold = QApplication::font();
    // Bold text is usually wider than regular text, so measuring in bold gives the more demanding
    // limit.
    bold.setBold(true);
    constexpr int IconAndButtons = 100;
    const int needed = QFontMetrics(bold).horizontalAdvance(title) + IconAndButtons;
    QVERIFY2(width >= needed, qPrintable(QStringLiteral("box %1 px wide, title needs %2").arg(width).arg(needed)));
}

void tst_Messages::renamedSaveButton()
{
    // Section and key are in lower case and blanks surround the equals sign; the caption must
    // still be found and trimmed. The second section is empty, so Confermi keeps its built-in
    // text, as does the absent Elimina.
    const QString file = writeFile(QStringLiteral("renamed.lng"),
                                   "[pulsanti]\r\nsalva = Registra\r\n[MSG RICHIESTE]\r\n");
    fnLoadMessages(file);
    QCOMPARE(fnButtonText(QStringLiteral("Salva")), QStringLiteral("Registra"));
    QCOMPARE(fnButtonText(QStringLiteral("Elimina")), QStringLiteral("Elimina"));
    QCOMPARE(fnMessageText(msg::Confermi), QStringLiteral("Confermi l'operazione?"));

    // A save confirmation is titled with the button's caption.
    ui::testing::ScriptedMessageService boxes;
    boxes.enqueue(ui::AnswerYes);
    QCOMPARE(fnMessage(msg::Confermi, fnButtonText(QStringLiteral("Salva"))), 6);
    QCOMPARE(boxes.last().title, QStringLiteral("Registra"));
}

void tst_Messages::unusableLanguageFiles_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("no file named") << QString();
    QTest::newRow("missing file") << m_dir.filePath(QStringLiteral("none.lng"));
    QTest::newRow("a folder") << m_dir.path();
    // 73 is odd, so i * 73 + 11 runs through all 256 byte values in each block of 256: 11, 84,
    // 157, 230, 47 and so on. The 4096 bytes hold 16 such rounds, NUL and line breaks included,
    // and are the same in each run.
    QByteArray garbage;
    for (int i = 0; i < 4096; ++i)
        garbage.append(char((i * 73 + 11) % 256));
    QTest::newRow("binary garbage") << writeFile(QStringLiteral("garbage.lng"), garbage);
    QTest::newRow("no sections") << writeFile(QStringLiteral("flat.lng"), "Salva=Registra\nConfermi=Ok?\n");
}

void tst_Messages::unusableLanguageFiles()
{
    QFETCH(QString, file);
    fnLoadMessages(file);
    for (const QString &key : lang::messageKeys())
        QCOMPARE(fnMessageText(key), lang::builtInMessage(key));
    for (const QString &key : lang::buttonKeys())
        QCOMPARE(fnButtonText(key), lang::builtInButton(key));
}

void tst_Messages::windows1252LanguageFile()
{
    // "Proprietà" and "è" as single Windows-1252 bytes, as an older language file has them.
    const QString file = writeFile(QStringLiteral("cp1252.lng"),
                                   "[PULSANTI]\r\nProprieta=Propriet\xE0\r\n"
                                   "[MSG RICHIESTE]\r\nEsci=Uscire \xE8 sicuro? \x80\r\n");
    // Byte 0x80 is the euro sign in Windows-1252 but a control character in Latin-1, so this text
    // separates the two. Neither 0xE0 before a carriage return nor 0xE8 before a space is valid
    // UTF-8, which leaves the reader a way to tell the encodings apart.
    fnLoadMessages(file);
    QCOMPARE(fnButtonText(QStringLiteral("Proprieta")), QStringLiteral("Proprietà"));
    QCOMPARE(fnMessageText(msg::Esci), QStringLiteral("Uscire è sicuro? €"));
}

void tst_Messages::longTextsAreCut()
{
    // The value has 300 characters and 254 come back: the text is cut at its end, without falling
    // back to the built-in one.
    const QByteArray longText(300, 'x');
    fnLoadMessages(writeFile(QStringLiteral("long.lng"), "[MSG ERRORI]\nNon Trovato=" + longText + "\n"));
    QCOMPARE(fnMessageText(msg::NonTrovato), QString(254, QLatin1Char('x')));
}

void tst_Messages::executeTip()
{
    QCOMPARE(fnExecuteTip(QStringLiteral("Codice")), QStringLiteral("Esegui [Codice]"));
    fnLoadMessages(writeFile(QStringLiteral("esegui.lng"), "[PULSANTI]\nEsegui=Run\n"));
    QCOMPARE(fnExecuteTip(QStringLiteral("Code")), QStringLiteral("Run [Code]"));
}

void tst_Messages::shippedFileMatchesBuiltInTexts()
{
    const QString file = QStringLiteral(CLINORA_SOURCE_DIR "/assets/ProgramFolder/Language/Strings.lng");
    QVERIFY(fnFileExists(file));
    const IniDocument doc = IniDocument::fromFile(file);
    for (const QString &key : lang::messageKeys()) {
        QVERIFY2(doc.contains(lang::messageSection(key), key), qPrintable(key));
        QCOMPARE(doc.value(lang::messageSection(key), key, QString()), lang::builtInMessage(key));
    }
    for (const QString &key : lang::buttonKeys()) {
        QVERIFY2(doc.contains(QString::fromUtf8(lang::SectionButtons), key), qPrintable(key));
        QCOMPARE(doc.value(QString::fromUtf8(lang::SectionButtons), key, QString()), lang::builtInButton(key));
    }
    QCOMPARE(lang::messageKeys().size(), 22);
    QCOMPARE(lang::buttonKeys().size(), 30);
}

void tst_Messages::languageSection()
{
    const QString file = writeFile(QStringLiteral("window.lng"),
                                   "; comment\n"
                                   "Titolo Finestra=outside any section\n"
                                   "[frmAliquoteIVA]\n"
                                   "titolo finestra = Aliquote IVA\n"
                                   "Descrizione=\"Descrizione aliquota\"\n"
                                   "Descrizione=second value is ignored\n"
                                   "Note=\n"
                                   "[frmAltro]\n"
                                   "Percentuale=other window\n"
                                   "[FRMALIQUOTEIVA]\n"
                                   "Percentuale=%\n");
    const core::LanguageSection section(QStringLiteral("frmAliquoteIVA"), file);
    QCOMPARE(section.title(QStringLiteral("Aliquote I.V.A.")), QStringLiteral("Aliquote IVA"));
    QCOMPARE(section.text(QStringLiteral("Descrizione"), QStringLiteral("Descrizione")),
             QStringLiteral("Descrizione aliquota"));
    QCOMPARE(section.text(QStringLiteral("Percentuale"), QStringLiteral("Percentuale")), QStringLiteral("%"));
    QCOMPARE(section.text(QStringLiteral("Note"), QStringLiteral("Note")), QString()); // present but empty
    QCOMPARE(section.text(QStringLiteral("Codice"), QStringLiteral("Codice")), QStringLiteral("Codice"));
    // Keys and defaults as written in the source: UTF-8, the key its own default when none is given.
    QCOMPARE(section.text("Percentuale"), QStringLiteral("%"));
    QCOMPARE(section.text("Quantita", "Q.tà"), QStringLiteral("Q.tà"));
    QCOMPARE(section.text("Unità"), QStringLiteral("Unità"));

    // The single-key reader answers the same way.
    QCOMPARE(fnReadIni(QStringLiteral("frmaliquoteiva"), QStringLiteral("Percentuale"), QString(), file),
             QStringLiteral("%"));

    const core::LanguageSection missing(QStringLiteral("frmLogin"), m_dir.filePath(QStringLiteral("none.lng")));
    QCOMPARE(missing.title(QStringLiteral("Login")), QStringLiteral("Login"));
}

QTEST_MAIN(tst_Messages)
#include "tst_messages.moc"
