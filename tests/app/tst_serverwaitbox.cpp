// The program's box for a slow archive server, against a server frozen behind a TCP proxy of the test's
// own: while the statement waits the event loop runs (a timer of the window fires), the box comes up
// after a second with the time left, and its "Rinuncia" ends the wait at once, long before the limit.

#include "EngineArchive.h"
#include "FreezableProxy.h"

#include "app/system/ServerWaitBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QTimer>
#include <QtTest>

class TestServerWaitBox : public QObject
{
    Q_OBJECT

private slots:
    void giveUpFromTheBox()
    {
        EngineArchive a(QString::fromLatin1(archive::ConnectionSettings::PostgreSql), QStringLiteral("waitbox"));
        QVERIFY2(a.ok(), qPrintable(a.errorText()));
        FreezableProxy proxy(PgCluster::instance().port());
        QVERIFY(proxy.port() > 0);
        archive::ConnectionSettings s = a.settings();
        s.host = QStringLiteral("127.0.0.1");
        s.port = proxy.port();
        s.responseTimeoutMs = 8000;
        ConnectionPtr c = archive::createConnection(s);
        QVERIFY(c && c->open(s, OpenMode::ReadWrite));

        ServerWaitBox box(QStringLiteral("/nonexistent/Strings.lng"));
        archive::setServerWait(&box);
        int ticks = 0;
        QTimer window;
        connect(&window, &QTimer::timeout, this, [&ticks] { ++ticks; });
        window.start(100);
        QString shown;
        QTimer::singleShot(1500, this, [&shown] {
            auto *dialog = qobject_cast<QProgressDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            if (auto *label = dialog->findChild<QLabel *>())
                shown = label->text();
            if (auto *button = dialog->findChild<QAbstractButton *>())
                button->click();
        });

        proxy.freeze();
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!c->execute(QStringLiteral("SELECT COUNT(*) FROM [tblEMail]")));
        const qint64 elapsed = clock.elapsed();
        QVERIFY2(elapsed >= 1400 && elapsed < 4000, qPrintable(QString::number(elapsed)));
        QVERIFY2(c->lastErrorText().contains(QStringLiteral("interrotta")), qPrintable(c->lastErrorText()));
        QVERIFY2(QRegularExpression(QStringLiteral("non risponde ancora: si attende al massimo altri [5-7] secondi")).match(shown).hasMatch(), qPrintable(shown));
        QVERIFY2(ticks >= 10, qPrintable(QString::number(ticks))); // the event loop ran through the wait
        QVERIFY(!QApplication::activeModalWidget());                // the box went with the wait
        proxy.thaw();
    }
};

QTEST_MAIN(TestServerWaitBox)
#include "tst_serverwaitbox.moc"
