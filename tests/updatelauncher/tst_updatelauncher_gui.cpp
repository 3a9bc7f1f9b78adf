// In a host running a QApplication the launcher's messages are Qt message boxes, titled with the
// caller's title; the web site goes to the desktop handler (here redirected into a file).

#include "LuFixture.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>

#include <memory>

class tst_UpdateLauncherGui : public QObject {
    Q_OBJECT

    LuLibrary lu;

    // Keeps the last box seen; count shows whether there was more than one.
    struct Seen {
        QString title, text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        int count = 0;
    };

    // Answers every launcher message box that shows up, recording it.
    static std::unique_ptr<QTimer> answerBoxes(Seen *seen)
    {
        auto timer = std::make_unique<QTimer>();
        // The box appears while the launcher call is still on the stack, so only a timer fired
        // from the box's own event loop can answer it. The timer is also the context object, so
        // destroying it ends the connection and with it the use of seen.
        QObject::connect(timer.get(), &QTimer::timeout, timer.get(), [seen] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                auto *box = qobject_cast<QMessageBox *>(w);
                // Without the visibility test, a box already accepted but not yet destroyed would
                // be counted again on the next tick.
                if (box && box->isVisible() && box->objectName() == QLatin1String("VarnexLUMessage")) {
                    seen->title = box->windowTitle();
                    seen->text = box->text();
                    seen->icon = box->icon();
                    ++seen->count;
                    box->accept();
                }
            }
        });
        timer->start(20);
        return timer;
    }

private slots:
    void initTestCase() { QVERIFY2(lu.load(), qPrintable(lu.library.errorString())); }

    void messageBoxes_data()
    {
        QTest::addColumn<bool>("installed");
        QTest::addColumn<int>("icon");
        QTest::addColumn<QString>("firstLine");
        QTest::newRow("not installed") << false << int(QMessageBox::Information)
                                       << QStringLiteral("Questa operazione richiede una precedente installazione "
                                                         "del servizio \"Varnex Live Update\" distribuito con il "
                                                         "programma.");
        QTest::newRow("cannot start") << true << int(QMessageBox::Critical)
                                      << QStringLiteral("Non è stato possibile eseguire il servizio \"Varnex Live "
                                                        "Update\" distribuito con il programma.");
    }
    void messageBoxes()
    {
        QFETCH(bool, installed);
        QFETCH(int, icon);
        QFETCH(QString, firstLine);
        LuSandbox box;
        // QFile creates the file without execute permission, and leaving the block closes it
        // before the launcher looks for it.
        if (installed) {  // present but not executable
            QFile f(box.serviceDir() + QStringLiteral("/VarnexLiveUpdate"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("x");
        }
        // Declared before the timer so that it outlives it: the timer's slot writes through this
        // pointer.
        Seen seen;
        const auto answering = answerBoxes(&seen);
        char code[] = "QX4172";
        const int32_t result = lu.plain(code, "\"Clinora 5\"", "");
        // A service file that cannot be started gives 5, no service file gives -3.
        QCOMPARE(result, installed ? 5 : -3);
        QCOMPARE(seen.count, 1);
        // The title went in with quotes around it and has to come out without them.
        QCOMPARE(seen.title, QStringLiteral("Clinora 5"));
        QCOMPARE(int(seen.icon), icon);
        // Only the first line of the text is compared.
        QCOMPARE(seen.text.section(QLatin1Char('\n'), 0, 0), firstLine);
        // The web site is opened once when the service is missing, and not at all when it is there
        // but fails to start.
        QCOMPARE(box.openedUrls().size(), installed ? 0 : 1);
    }
};

QTEST_MAIN(tst_UpdateLauncherGui)
#include "tst_updatelauncher_gui.moc"
