// The mailer's attachment and sending: uuencoding a 20 MB attachment beside copying its bytes (the
// floor, same run), and sending a message with it to a local SMTP server (aiosmtpd, started here on a
// free port of 127.0.0.1) from the press of Invia to the server's acceptance: reading and encoding the
// file, the dialogue, the transfer and the server's 250.
//
//     bench_mail [--runs R] [--sends S] [--megabytes M]

#include "mail/MailMessage.h"
#include "mail/SmtpSession.h"
#include "mail/SmtpTestServer.h"
#include "mail/UUEncode.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include "BenchSupport.h"

namespace {

// The median of `runs` runs of `work`, in milliseconds.
double measure(int runs, const std::function<void()> &work)
{
    return bench::medianMs(runs, work);
}

int argument(const QStringList &args, const QString &name, int fallback)
{
    const qsizetype i = args.indexOf(name);
    return i >= 0 && i + 1 < args.size() ? args.at(i + 1).toInt() : fallback;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int runs = argument(args, QStringLiteral("--runs"), 11);
    const int sends = argument(args, QStringLiteral("--sends"), 5);
    const int megabytes = argument(args, QStringLiteral("--megabytes"), 20);

    QByteArray data(qsizetype(megabytes) * 1024 * 1024, Qt::Uninitialized);
    QRandomGenerator generator(42);
    generator.fillRange(reinterpret_cast<quint32 *>(data.data()), data.size() / 4);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("panoramica.bin"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size())
            return 1;
    }

    volatile qsizetype sink = 0;
    const double copy = measure(runs, [&] {
        QByteArray bytes(data.size(), Qt::Uninitialized);
        std::memcpy(bytes.data(), data.constData(), size_t(data.size()));
        sink = sink + bytes.size();
    });
    const double encode = measure(runs, [&] { sink = sink + mail::fnUUEncode(data, QStringLiteral("panoramica.bin")).size(); });
    const double encodeFile = measure(runs, [&] { sink = sink + mail::fnUUEncodeFile(path).size(); });
    std::printf("uuencode %d MB: median %.1f ms (from the file %.1f ms); copying the bytes %.1f ms; ratio %.1f\n",
                megabytes, encode, encodeFile, copy, encode / copy);
    // The client's own share of a sending: the message text made from the encoded attachment (line ends,
    // doubled dots, the log's lines), 7bit and quoted-printable.
    const QByteArray encoded = mail::fnUUEncode(data, QStringLiteral("panoramica.bin"));
    const mail::MailAddress from{QStringLiteral("Studio"), QStringLiteral("studio@example.it")};
    const double compose = measure(runs, [&] {
        sink = sink + mail::fnComposeMessage(from, QStringLiteral("Panoramica"), QStringLiteral("In allegato."), encoded, true).data.size();
    });
    const double composeQuoted = measure(qMax(1, runs / 3), [&] {
        sink = sink + mail::fnComposeMessage(from, QStringLiteral("Panoramica"), QStringLiteral("Città"), encoded, false).data.size();
    });
    std::printf("message text with the attachment: median %.1f ms (quoted-printable %.1f ms)\n", compose, composeQuoted);

    SmtpTestServer::Options options;
    options.rawOnly = true;
    SmtpTestServer server(options);
    if (!server.ok()) {
        std::printf("no SMTP server (python3-aiosmtpd)\n");
        return 1;
    }
    std::vector<double> times;
    for (int i = 0; i < sends; ++i) {
        mail::SmtpSession session;
        QSignalSpy done(&session, &mail::SmtpSession::finished);
        QElapsedTimer t;
        t.start();
        mail::SmtpJob job;
        job.host = QStringLiteral("127.0.0.1");
        job.port = server.port();
        job.sender = {QStringLiteral("Studio"), QStringLiteral("studio@example.it")};
        job.recipients = {{QStringLiteral("Rossi Mario"), QStringLiteral("mario.rossi@example.it")},
                          {QStringLiteral("Bianchi Anna"), QStringLiteral("anna@example.it")}};
        job.subject = QStringLiteral("Panoramica");
        job.body = QStringLiteral("In allegato la panoramica.");
        job.attachment = mail::fnUUEncodeFile(path);
        if (!session.start(job) || (done.isEmpty() && !done.wait(60000)) || session.outcome() != mail::SmtpOutcome::Sent) {
            std::printf("sending failed: %s\n", qPrintable(session.log().isEmpty() ? QString() : session.log().last()));
            return 1;
        }
        times.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::printf("sending %d MB to aiosmtpd on 127.0.0.1 (%d runs): median %.0f ms, best %.0f ms\n", megabytes, sends,
                bench::median(times), *std::min_element(times.begin(), times.end()));
    return 0;
}
