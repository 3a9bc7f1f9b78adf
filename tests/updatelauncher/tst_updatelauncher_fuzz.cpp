// Garbage in, no crash out: random bytes, embedded quotes and backslashes, blanks and very long texts
// through both exports, with the service missing and present; the caller's product-code text is never
// written past its end, and anything written there is shorter or equal and zero-terminated.

#include "LuFixture.h"

#include <QRandomGenerator>
#include <QtTest>

namespace {

// Draws text that never holds a zero byte: the table index stops before the terminator of
// Interesting, char codes run from 1 to 255, and the last set is plain letters and digits.
// qstrlen() of the result therefore equals its size. One text in ten has 20000 to 69999 bytes, the
// others 0 to 39.
QByteArray randomText(QRandomGenerator &rng)
{
    static const char Interesting[] = "\"\\ \t;$()`|&'%*?<>\n\r";
    const quint32 kind = rng.bounded(10);
    qsizetype length = kind == 0 ? rng.bounded(20000, 70000) : rng.bounded(0, 40);
    QByteArray text;
    text.reserve(length);
    for (qsizetype i = 0; i < length; ++i) {
        const quint32 pick = rng.bounded(4);
        // Of the four picks, 0 takes a quoting or shell character, 1 a byte of any value but zero,
        // and 2 and 3 a character a product code could hold, so about half of each text looks
        // plausible.
        if (pick == 0)
            text.append(Interesting[rng.bounded(int(sizeof Interesting - 1))]);
        else if (pick == 1)
            text.append(char(rng.bounded(1, 256)));
        else
            text.append("QXTRFEDSFqx0123456789"[rng.bounded(21)]);
    }
    return text;
}

} // namespace

class tst_UpdateLauncherFuzz : public QObject {
    Q_OBJECT

    LuLibrary lu;

    void fuzz(const LuSandbox &box, int rounds, quint32 seed)
    {
        QRandomGenerator rng(seed);
        constexpr int Guard = 16;
        StderrCapture err;  // messages are on half of the time; keep them out of the test log
        for (int round = 0; round < rounds; ++round) {
            QByteArray code = rng.bounded(20) == 0 ? QByteArray("QX3540") : randomText(rng);
            if (rng.bounded(5) == 0)
                code = " " + code.toLower() + " ";
            const QByteArray title = randomText(rng);
            const QByteArray folder = randomText(rng);
            const qsizetype before = qstrlen(code.constData());
            QByteArray buffer = code.left(before) + '\0' + QByteArray(Guard, '\xA5');
            const bool nullTitle = rng.bounded(30) == 0;
            const bool nullFolder = rng.bounded(30) == 0;
            const int32_t result = rng.bounded(2) == 0
                ? lu.plain(buffer.data(), nullTitle ? nullptr : title.constData(),
                           nullFolder ? nullptr : folder.constData())
                : lu.ex(int32_t(rng.generate()), int32_t(rng.bounded(3)), buffer.data(),
                        nullTitle ? nullptr : title.constData(), nullFolder ? nullptr : folder.constData());
            QVERIFY2(result >= -4, qPrintable(QString::number(round)));
            QVERIFY2(buffer.right(Guard) == QByteArray(Guard, '\xA5'), qPrintable(QString::number(round)));
            QVERIFY(qsizetype(qstrlen(buffer.constData())) <= before);
        }
        err.finish();
        Q_UNUSED(box);
    }

private slots:
    void initTestCase() { QVERIFY2(lu.load(), qPrintable(lu.library.errorString())); }

    void serviceMissing()
    {
        LuSandbox box;
        fuzz(box, 3000, 20240501);
    }

    void servicePresent()
    {
        LuSandbox box;
        // The recorders have to be in place before the first round, since any round may start one
        // of these services.
        for (const char *name : {"VarnexLiveUpdate", "VarnexLiveUpdateEng", "VarnexLiveUpdateEsp",
                                 "VarnexLiveUpdateFra", "VarnexLiveUpdateDeu", "TrionfoLiveUpdate"})
            box.makeRecorder(box.serviceDir() + '/' + QLatin1String(name));
        fuzz(box, 150, 7);
    }

    void settingsFileOfGarbage()
    {
        LuSandbox box;
        QRandomGenerator rng(99);
        for (int round = 0; round < 200; ++round) {
            QByteArray ini = "[Applicazione]\n";
            for (int i = 0; i < 20; ++i)
                ini += randomText(rng) + (rng.bounded(3) == 0 ? "=" : "") + randomText(rng) + '\n';
            box.writeIni(QStringLiteral("VarnexLiveUpdate.ini"), ini);
            // A fresh array each round, because the export may write into the code it is given.
            char code[] = "QX4172";
            const int32_t result = lu.ex(0, 0, code, "Clinora 5", "");
            QVERIFY(result == -3 || result >= 0);
        }
    }
};

QTEST_GUILESS_MAIN(tst_UpdateLauncherFuzz)
#include "tst_updatelauncher_fuzz.moc"
