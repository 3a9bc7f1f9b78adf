#include "ui/KeyFilter.h"
#include "ui/KeyValidator.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

// The rule table through cKeyValidator::validate, and real fields driven through an installed KeyFilter.
class tst_KeyFilter : public QObject
{
    Q_OBJECT

private:
    // Installs the filter once on the container, not on the single fields. It must outlive the
    // events a test sends, so tests keep it as a local variable for their whole body.
    struct Window
    {
        // Has to stay the first member: members are initialised in declaration order, and both
        // fields take its address as their parent. As the parent it also deletes them.
        QWidget widget;
        QLineEdit *edit = new QLineEdit(&widget);
        // Gives the Tab key a second field to move to.
        QLineEdit *other = new QLineEdit(&widget);
        Window()
        {
            auto *layout = new QVBoxLayout(&widget);
            layout->addWidget(edit);
            layout->addWidget(other);
            ui::KeyFilter::install(&widget);
        }
    };

    // A window with one field of the given tag, shown and focused.
    static void prepare(Window &w, const QString &tag, const QString &text = QString())
    {
        cKeyValidator::setTag(w.edit, tag);
        // Text set from code raises no key event, so even a Locked field can be given its starting
        // value here.
        w.edit->setText(text);
        w.widget.show();
        QApplication::setActiveWindow(&w.widget);
        w.edit->setFocus();
        // Key events and focus checks need an active window, so the test waits here. QVERIFY
        // leaves with a plain return, which is why this helper returns void.
        QVERIFY(QTest::qWaitForWindowActive(&w.widget));
    }

private slots:
    // Qt Test pairs a slot with the one of the same name plus _data and runs it once per row, so
    // both names have to change together.
    void rules_data();
    void rules();
    void paste_data();
    void paste();

    void typing_data();
    void typing();
    void pasteIntoField_data();
    void pasteIntoField();
    void editingKeys();
    void selectAllThenTypingReplaces_data();
    void selectAllThenTypingReplaces();
    void leavingATimeOrDateField_data();
    void leavingATimeOrDateField();
    void lockedRefusesEveryEdit();
    void navigationPasses();
    void readOnlyFieldIsLeftAlone();
    void editableComboAndLaterChildren();
    void nonTextControlGetsKeyUnchanged();
    void contextMenuPaste_data();
    void contextMenuPaste();
    void contextMenuOfMultiLineField();
};

void tst_KeyFilter::rules_data()
{
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("expected");

    auto row = [](const char *name, const char *tag, const char *text, int key, int expected) {
        QTest::newRow(name) << QString::fromUtf8(tag) << QString::fromUtf8(text) << key << expected;
    };
    row("Currency digit", "Currency", "", '5', '5');
    row("Currency . on empty refused", "Currency", "", '.', 0);
    row("Currency . groups thousands or is the decimal point", "Currency", "1", '.', '.');
    row("Currency . after the decimals refused", "Currency", "1.250,0", '.', 0);
    row("Currency , after thousands", "Currency", "1.250", ',', ',');
    row("Currency , on empty refused", "Currency", "", ',', 0);
    row("Currency second , refused", "Currency", "1,5", ',', 0);
    row("Currency letter refused", "Currency", "1", 'a', 0);
    row("Currency backspace", "Currency", "1,5", 8, 8);
    row("CodFisc r to R", "CodFisc", "", 'r', 'R');
    row("CodFisc - refused", "CodFisc", "", '-', 0);
    row("CodFisc accent refused", "CodFisc", "", 0xE0, 0);
    row("Serial - allowed", "Serial", "", '-', '-');
    row("Serial x to X", "Serial", "", 'x', 'X');
    row("UCase digit refused", "UCase", "", '1', 0);
    row("UCase a to A", "UCase", "", 'a', 'A');
    row("LCase A to a", "LCase", "", 'A', 'a');
    row("LCase accented", "LCase", "", 0xC8, 0xE8); // È -> è
    row("Integer digit", "Integer", "", '7', '7');
    row("Integer , refused", "Integer", "", ',', 0);
    row("Date /", "Date", "", '/', '/');
    row("Date - refused", "Date", "", '-', 0);
    row("Time : becomes .", "Time", "09", ':', '.');
    row("Time . stays", "Time", "09", '.', '.');
    row("Time letter refused", "Time", "", 'a', 0);
    row("Phone (", "Phone", "", '(', '(');
    row("Phone space refused", "Phone", "", ' ', 0);
    row("Dir backslash", "Dir", "", '\\', '\\');
    row("Dir space", "Dir", "", ' ', ' ');
    row("Http space refused", "Http", "", ' ', 0);
    row("Http backslash refused", "Http", "", '\\', 0);
    row("Http @", "Http", "", '@', '@');
    row("Standard accent", "Standard", "", 0xF9, 0xF9);
    row("Standard uppercase accent (case ignored)", "Standard", "", 0xC0, 0xC0);
    row("Standard euro refused", "Standard", "", 0x20AC, 0);
    row("Standard pound", "Standard", "", 0xA3, 0xA3);
    row("Standard backslash refused", "Standard", "", '\\', 0);
    row("Standard Escape refused", "Standard", "", 27, 0);
    row("Standard Ctrl+A refused", "Standard", "", 1, 0);
    row("Standard Enter", "Standard", "", 13, 13);
    row("Locked letter", "Locked", "", 'a', 0);
    row("Locked backspace", "Locked", "abc", 8, 0);
    row("Locked copy", "Locked", "abc", 3, 0);
    row("untagged passes", "", "", '-', '-');
    row("unknown tag passes", "Whatever", "", 27, 27);
    row("tags are exact", "currency", "", 'a', 'a');
}

void tst_KeyFilter::rules()
{
    QFETCH(QString, tag);
    QFETCH(QString, text);
    QFETCH(int, key);
    QFETCH(int, expected);
    // The clipboard argument stays empty because no row here uses the paste code.
    QCOMPARE(cKeyValidator::validate(tag, text, key, QString()), expected);
}

void tst_KeyFilter::paste_data()
{
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<int>("expected");
    QTest::newRow("Integer 12a refused") << "Integer" << "12a" << 0;
    QTest::newRow("Integer 123 accepted") << "Integer" << "123" << 22;
    QTest::newRow("empty clipboard passes") << "Integer" << "" << 22;
    QTest::newRow("CodFisc lower case accepted") << "CodFisc" << "rssmra80" << 22;
    QTest::newRow("Currency with thousands accepted") << "Currency" << "1.250,00" << 22;
    QTest::newRow("Currency with a letter refused") << "Currency" << "1.25O" << 0;
    QTest::newRow("Locked refused") << "Locked" << "1" << 0;
}

void tst_KeyFilter::paste()
{
    QFETCH(QString, tag);
    QFETCH(QString, clipboard);
    QFETCH(int, expected);
    QCOMPARE(cKeyValidator::validate(tag, QString(), cKeyValidator::KeyPaste, clipboard), expected);
}

void tst_KeyFilter::typing_data()
{
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("result");
    QTest::newRow("Currency . on empty") << "Currency" << "." << "";
    QTest::newRow("Currency 1.250,00") << "Currency" << "1.250,00" << "1.250,00";
    QTest::newRow("Currency 1250.00") << "Currency" << "1250.00" << "1250.00";
    QTest::newRow("Currency 1250,00") << "Currency" << "1250,00" << "1250,00";
    QTest::newRow("Currency . after the decimals") << "Currency" << "1,5.0" << "1,50";
    QTest::newRow("Currency second ,") << "Currency" << "1,5,0" << "1,50";
    QTest::newRow("CodFisc r") << "CodFisc" << "r" << "R";
    QTest::newRow("CodFisc -") << "CodFisc" << "ab-1" << "AB1";
    QTest::newRow("Time :") << "Time" << "09:30" << "09.30";
    QTest::newRow("Integer letters") << "Integer" << "1a2" << "12";
    QTest::newRow("LCase") << "LCase" << "AbC" << "abc";
    QTest::newRow("unfiltered") << "" << "a-B" << "a-B";
}

void tst_KeyFilter::typing()
{
    QFETCH(QString, tag);
    QFETCH(QString, typed);
    QFETCH(QString, result);
    Window w;
    prepare(w, tag);
    // Sends one key at a time, so each character is judged against the text the earlier ones left.
    QTest::keyClicks(w.edit, typed);
    QCOMPARE(w.edit->text(), result);
}

void tst_KeyFilter::pasteIntoField_data()
{
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("result");
    // Nothing of a refused text gets in: the field keeps "9" and does not become "912".
    QTest::newRow("Integer 12a refused") << "Integer" << "12a" << "9";
    QTest::newRow("Integer 123 accepted") << "Integer" << "123" << "9123";
    QTest::newRow("CodFisc converted") << "CodFisc" << "rss" << "9RSS";
    QTest::newRow("Locked") << "Locked" << "1" << "9";
}

void tst_KeyFilter::pasteIntoField()
{
    QFETCH(QString, tag);
    QFETCH(QString, clipboard);
    QFETCH(QString, result);
    Window w;
    prepare(w, tag, QStringLiteral("9"));
    // Places the caret after the 9 without selecting it, so accepted text is appended, "123"
    // giving "9123", and does not replace it.
    w.edit->end(false);
    QGuiApplication::clipboard()->setText(clipboard);
    QTest::keyClick(w.edit, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(w.edit->text(), result);
}

void tst_KeyFilter::editingKeys()
{
    Window w;
    prepare(w, QStringLiteral("Currency"), QStringLiteral("12,5"));
    w.edit->end(false);
    QTest::keyClick(w.edit, Qt::Key_Backspace);
    QCOMPARE(w.edit->text(), QStringLiteral("12,"));

    QSignalSpy returned(w.edit, &QLineEdit::returnPressed);
    QTest::keyClick(w.edit, Qt::Key_Return);
    QCOMPARE(returned.count(), 1);

    // Select all, undo and redo work in a filtered field as in any other; cut and copy pass.
    QTest::keyClick(w.edit, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(w.edit->text(), QStringLiteral("12,5"));
    QTest::keyClick(w.edit, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(w.edit->text(), QStringLiteral("12,"));
    QTest::keyClick(w.edit, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(w.edit->selectedText(), QStringLiteral("12,"));
    QTest::keyClick(w.edit, Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(w.edit->text(), QString());
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("12,"));
    QTest::keyClick(w.edit, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(w.edit->text(), QStringLiteral("12,"));
    QTest::keyClick(w.edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(w.edit, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("12,"));
}

void tst_KeyFilter::selectAllThenTypingReplaces_data()
{
    QTest::addColumn<QString>("tag");
    QTest::addColumn<bool>("multiLine");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("result");
    QTest::newRow("Standard") << "Standard" << false << "Nuovo testo" << "Nuovo testo";
    QTest::newRow("UCase converts") << "UCase" << false << "mi" << "MI";
    QTest::newRow("Currency") << "Currency" << false << "7,25" << "7,25";
    QTest::newRow("Date") << "Date" << false << "01/02/2024" << "01/02/2024";
    QTest::newRow("Standard multi-line") << "Standard" << true << "Altro" << "Altro";
}

void tst_KeyFilter::selectAllThenTypingReplaces()
{
    QFETCH(QString, tag);
    QFETCH(bool, multiLine);
    QFETCH(QString, typed);
    QFETCH(QString, result);
    Window w;
    auto *memo = new QPlainTextEdit(&w.widget);
    w.widget.layout()->addWidget(memo);
    QWidget *field = multiLine ? static_cast<QWidget *>(memo) : w.edit;
    cKeyValidator::setTag(field, tag);
    const QString before = QStringLiteral("12,5");
    multiLine ? memo->setPlainText(before) : w.edit->setText(before);
    w.widget.show();
    QApplication::setActiveWindow(&w.widget);
    field->setFocus();
    QVERIFY(QTest::qWaitForWindowActive(&w.widget));
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, typed);
    QCOMPARE(cKeyValidator::controlText(field), result);
    // Ctrl+Z takes the typing back.
    for (int i = 0; i < 20 && cKeyValidator::controlText(field) != before; ++i)
        QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(cKeyValidator::controlText(field), before);
}

void tst_KeyFilter::leavingATimeOrDateField_data()
{
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::newRow("time 9.30") << "Time" << "9.30" << "09.30";
    QTest::newRow("time 9:30") << "Time" << "9:30" << "09.30";
    QTest::newRow("time 09:30") << "Time" << "09:30" << "09.30";
    QTest::newRow("no time stays") << "Time" << "25.00" << "25.00";
    QTest::newRow("date d/m/yy") << "Date" << "1/2/24" << "01/02/2024";
    QTest::newRow("no date stays") << "Date" << "31/02/2024" << "31/02/2024";
    QTest::newRow("other kinds untouched") << "Integer" << "0930" << "0930";
}

void tst_KeyFilter::leavingATimeOrDateField()
{
    QFETCH(QString, tag);
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    Window w;
    prepare(w, tag);
    QTest::keyClicks(w.edit, typed);
    QCOMPARE(w.edit->text(), tag == QLatin1String("Time") ? QString(typed).replace(':', '.') : typed); // as typed
    QTest::keyClick(w.edit, Qt::Key_Tab);
    QTRY_VERIFY(w.other->hasFocus());
    QCOMPARE(w.edit->text(), kept);
}

void tst_KeyFilter::lockedRefusesEveryEdit()
{
    Window w;
    prepare(w, QStringLiteral("Locked"), QStringLiteral("abc"));
    w.edit->end(false);
    QTest::keyClick(w.edit, Qt::Key_Backspace);
    QTest::keyClick(w.edit, Qt::Key_Backspace, Qt::ControlModifier);
    QTest::keyClicks(w.edit, QStringLiteral("xy"));
    w.edit->home(false);
    QTest::keyClick(w.edit, Qt::Key_Delete);
    QTest::keyClick(w.edit, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(w.edit->text(), QStringLiteral("abc"));
    // Moving the caret still works.
    QTest::keyClick(w.edit, Qt::Key_End);
    QCOMPARE(w.edit->cursorPosition(), 3);
}

void tst_KeyFilter::navigationPasses()
{
    Window w;
    prepare(w, QStringLiteral("Integer"), QStringLiteral("123"));
    w.edit->end(false);
    QTest::keyClick(w.edit, Qt::Key_Left);
    QCOMPARE(w.edit->cursorPosition(), 2);
    QTest::keyClick(w.edit, Qt::Key_Home);
    QCOMPARE(w.edit->cursorPosition(), 0);
    QTest::keyClick(w.edit, Qt::Key_Delete);
    // With the caret at 0, Delete takes away the 1 of "123".
    QCOMPARE(w.edit->text(), QStringLiteral("23"));
    QTest::keyClick(w.edit, Qt::Key_Tab);
    // Polls until the focus has moved, instead of expecting it at once.
    QTRY_VERIFY(w.other->hasFocus());
}

void tst_KeyFilter::readOnlyFieldIsLeftAlone()
{
    Window w;
    prepare(w, QStringLiteral("CodFisc"), QStringLiteral("AB"));
    w.edit->setReadOnly(true);
    // In an editable CodFisc field this key would add an R.
    QTest::keyClicks(w.edit, QStringLiteral("r"));
    QCOMPARE(w.edit->text(), QStringLiteral("AB"));
}

void tst_KeyFilter::editableComboAndLaterChildren()
{
    Window w;
    prepare(w, QString());
    // Added after the filter was installed, inside a nested container.
    auto *panel = new QWidget(&w.widget);
    auto *combo = new QComboBox(panel);
    combo->setEditable(true);
    // The tag goes on the combo box itself, not on the line edit inside it that holds the text.
    cKeyValidator::setTag(combo, QStringLiteral("UCase"));
    auto *plain = new QPlainTextEdit(panel);
    cKeyValidator::setTag(plain, QStringLiteral("Integer"));
    w.widget.layout()->addWidget(panel);
    panel->show();
    auto *layout = new QVBoxLayout(panel);
    layout->addWidget(combo);
    layout->addWidget(plain);

    combo->setFocus();
    QTest::keyClicks(combo, QStringLiteral("ab1c"));
    // UCase refuses the digit and raises the letters, so "ab1c" ends as "ABC".
    QCOMPARE(combo->currentText(), QStringLiteral("ABC"));

    plain->setFocus();
    QTest::keyClicks(plain, QStringLiteral("4x2"));
    QCOMPARE(plain->toPlainText(), QStringLiteral("42"));
}

void tst_KeyFilter::nonTextControlGetsKeyUnchanged()
{
    QWidget window;
    auto *button = new QPushButton(&window);
    cKeyValidator::setTag(button, QStringLiteral("Locked"));
    // A Locked text field would return 0 here. A button, or no control at all, gets the key back
    // as it was, whatever the tag.
    QCOMPARE(cKeyValidator::instance().fnValKey(button, 'a'), int('a'));
    QCOMPARE(cKeyValidator::instance().fnValKey(nullptr, 'a'), int('a'));

    // Called with the window, the focused control decides.
    auto *edit = new QLineEdit(&window);
    cKeyValidator::setTag(edit, QStringLiteral("Locked"));
    window.show();
    // The child can hold the application's focus only while its window is active.
    QApplication::setActiveWindow(&window);
    edit->setFocus();
    QCOMPARE(cKeyValidator::instance().fnValKey(&window, 'a'), 0);
}

// Paste stays enabled for a text that will be refused, so the refusal shows only when the action
// is triggered. A Locked field has the action disabled from the start.
void tst_KeyFilter::contextMenuPaste_data()
{
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<bool>("pasteEnabled");
    QTest::addColumn<QString>("result");
    QTest::newRow("Integer 12a refused") << "Integer" << "12a" << true << "9";
    QTest::newRow("Integer 123 accepted") << "Integer" << "123" << true << "9123";
    QTest::newRow("Serial converted") << "Serial" << "ab-1" << true << "9AB-1";
    QTest::newRow("Locked disabled") << "Locked" << "1" << false << "9";
}

void tst_KeyFilter::contextMenuPaste()
{
    QFETCH(QString, tag);
    QFETCH(QString, clipboard);
    QFETCH(bool, pasteEnabled);
    QFETCH(QString, result);
    Window w;
    prepare(w, tag, QStringLiteral("9"));
    w.edit->end(false);
    QGuiApplication::clipboard()->setText(clipboard);

    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2), w.edit->mapToGlobal(QPoint(2, 2)));
    // The event is delivered directly, so the menu must already be open on return. A menu that ran
    // its own event loop would block the test here.
    QApplication::sendEvent(w.edit, &event);
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    QVERIFY(menu);
    // Looks the action up by object name, so a translated menu label makes no difference.
    QAction *paste = menu->findChild<QAction *>(QStringLiteral("edit-paste"));
    QVERIFY(paste);
    QCOMPARE(paste->isEnabled(), pasteEnabled);
    if (paste->isEnabled())
        paste->trigger();
    QCOMPARE(w.edit->text(), result);
    // An open popup would still be the active one when the next row looks for its menu.
    menu->close();
}

void tst_KeyFilter::contextMenuOfMultiLineField()
{
    Window w;
    prepare(w, QString());
    auto *plain = new QPlainTextEdit(&w.widget);
    cKeyValidator::setTag(plain, QStringLiteral("Integer"));
    w.widget.layout()->addWidget(plain);
    plain->show();
    QGuiApplication::clipboard()->setText(QStringLiteral("1x"));

    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2), plain->mapToGlobal(QPoint(2, 2)));
    // A QPlainTextEdit is a scroll area whose mouse and menu events arrive at its viewport, so the
    // event is sent there and not to the widget.
    QApplication::sendEvent(plain->viewport(), &event);
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    QVERIFY(menu);
    QAction *paste = menu->findChild<QAction *>(QStringLiteral("edit-paste"));
    QVERIFY(paste);
    paste->trigger();
    // "1x" is refused whole, so not even the valid 1 is inserted.
    QCOMPARE(plain->toPlainText(), QString());
    menu->close();
}

// The moc output is included below because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(tst_KeyFilter)
#include "tst_keyfilter.moc"
