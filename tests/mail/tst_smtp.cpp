// The uuencoded attachment, the message text and the SMTP dialogue, against a real server (aiosmtpd)
// started by each test: delivery to several recipients with a binary attachment, STARTTLS and login,
// and the faults of a sending.

#include "mail/MailMessage.h"
#include "mail/SmtpSession.h"
#include "mail/UUEncode.h"
#include "mail/SmtpTestServer.h"

#include <QJsonArray>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QtTest>

using namespace mail;

namespace {

// The job the server tests start from: no login and no attachment are set here, and each test adds
// what it needs.
SmtpJob job(quint16 port, const QList<MailAddress> &to)
{
    SmtpJob j;
    j.host = QStringLiteral("127.0.0.1");
    j.port = port;
    // The accent in the name makes the From field need an encoded word. The part before the "@"
    // matters too: greetingAndStartTls() expects it as the name in HELO and EHLO.
    j.sender = {QStringLiteral("Studio Dentistico Città"), QStringLiteral("studio@example.it")};
    j.recipients = to;
    j.subject = QStringLiteral("Richiamo");
    j.body = QStringLiteral("Gentile paziente,\nla aspettiamo.");
    // Long enough for a slow machine; faults() lowers it, as there the timeout itself is under
    // test.
    j.timeoutMs = 15000;
    return j;
}

// Runs the dialogue to its end.
SmtpOutcome run(SmtpSession &session, const SmtpJob &j)
{
    // The spy must exist before start(): a finished() emitted inside start() would otherwise be
    // missed.
    QSignalSpy done(&session, &SmtpSession::finished);
    if (!session.start(j))
        return session.outcome();
    // With the signal already counted, wait() would sit until its limit for a second one. The
    // extra 10 seconds let the session report its own timeout first. The result of wait() is not
    // checked, so the caller's comparison of the outcome has to show a failure.
    if (done.isEmpty())
        done.wait(j.timeoutMs + 10000);
    return session.outcome();
}

// The first 256 bytes are 0 to 255 in order and the rest are random, so a size of at least 256 is
// needed to have every byte value in the file. Below that the file is just the ascending start.
QByteArray binaryFile(int size)
{
    QByteArray data(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        data[i] = char(i < 256 ? i : QRandomGenerator::global()->bounded(256));
    return data;
}

} // namespace

class tst_Smtp : public QObject
{
    Q_OBJECT

private slots:
    void uuencode_data();
    void uuencode();
    void headerFields_data();
    void headerFields();
    void messageToThreeWithAttachment_data();
    void messageToThreeWithAttachment();
    void greetingAndStartTls_data();
    void greetingAndStartTls();
    void startTlsAndLogin_data();
    void startTlsAndLogin();
    void faults_data();
    void faults();
    void hostileServers_data();
    void hostileServers();
};

void tst_Smtp::uuencode_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("expected");
    // A length that is a multiple of 45, zero included, gives two "`" lines: the empty remainder
    // line and the closing line of length zero.
    QTest::newRow("empty file") << QByteArray() << QStringLiteral("vuoto.txt") << QByteArray("begin 664 vuoto.txt\n`\n`\nend\n");
    // The length character is 32 + 3 = "#". The bytes 43 61 74 (hex) split into the six-bit values
    // 16, 54, 5 and 52; adding 32 gives "0V%T".
    QTest::newRow("three letters") << QByteArray("Cat") << QStringLiteral("cat.txt")
                                   << QByteArray("begin 664 cat.txt\n#0V%T\n`\nend\n");
    // "M" is 32 + 45, the longest line. Three letters "a" give 24, 22, 5 and 33, thus "86%A",
    // fifteen times for 45 bytes.
    QTest::newRow("45 bytes: a full line and an empty one")
        << QByteArray(45, 'a') << QStringLiteral("a.bin")
        << QByteArray("begin 664 a.bin\nM" + QByteArray("86%A").repeated(15) + "\n`\n`\nend\n");
    // The last group is padded with blanks; blanks are written as "`".
    QTest::newRow("one zero byte") << QByteArray(1, '\0') << QStringLiteral("z") << QByteArray("begin 664 z\n!`\"`@\n`\nend\n");
    // The break is dropped from the name, since it would end the "begin" line early and leave
    // "b.txt" to be read as data. "x" padded with two blanks gives 30, 2, 0 and 32, written as
    // ">", a double quote, "`" and "@".
    QTest::newRow("line break in the name") << QByteArray("x") << QStringLiteral("a\nb.txt")
                                            << QByteArray("begin 664 ab.txt\n!>\"`@\n`\nend\n");
}

void tst_Smtp::uuencode()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, name);
    QFETCH(QByteArray, expected);
    QCOMPARE(fnUUEncode(data, name), expected);
}

void tst_Smtp::headerFields_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("plain") << QStringLiteral("Richiamo annuale") << QByteArray("Richiamo annuale");
    // CR and LF are replaced one by one, hence two blanks. What follows stays part of the same
    // field's text and cannot start a field of its own.
    QTest::newRow("line breaks become blanks") << QStringLiteral("Ciao\r\nBcc: x@y.it") << QByteArray("Ciao  Bcc: x@y.it");
    // The whole text goes into the encoded word, plain letters too: "Città" is six bytes in UTF-8
    // and so eight base64 characters.
    QTest::newRow("accented") << QStringLiteral("Città") << QByteArray("=?UTF-8?B?Q2l0dMOg?=");
    // Long texts: encoded words of at most 75 characters, folded, no character cut in two.
    QTest::newRow("long accented") << QString(40, QChar(0xE8))
                                   << QByteArray("=?UTF-8?B?") + QString(22, QChar(0xE8)).toUtf8().toBase64() + "?=\r\n =?UTF-8?B?"
                                          + QString(18, QChar(0xE8)).toUtf8().toBase64() + "?=";
}

void tst_Smtp::headerFields()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, expected);
    const QByteArray encoded = fnEncodeHeaderText(text);
    QCOMPARE(encoded, expected);
    // 22 letters of two bytes are 44 bytes, 60 base64 characters and, with the 12 around them, 72;
    // a 23rd letter would make 76, one over the limit for an encoded word. The check allows 76
    // because splitting at LF leaves the CR on a folded line, and a continuation line starts with
    // a blank.
    for (const QByteArray &line : encoded.split('\n'))
        QVERIFY(line.size() <= 76);
}

void tst_Smtp::messageToThreeWithAttachment_data()
{
    QTest::addColumn<bool>("startTls"); // off: HELO, so the server's 8BITMIME is not known
    QTest::addColumn<QString>("extraLine");
    QTest::addColumn<QByteArray>("encoding");
    QTest::addColumn<QString>("mailFrom");
    // BODY=8BITMIME may be declared after the server has listed the extension in its reply to
    // EHLO.
    QTest::newRow("8-bit text where the server takes it") << true << "" << QByteArray("8bit")
                                                          << "MAIL FROM:<studio@example.it> BODY=8BITMIME";
    QTest::newRow("quoted-printable after HELO") << false << "" << QByteArray("quoted-printable") << "MAIL FROM:<studio@example.it>";
    // The line is longer than the 998 characters a mail line may have, so it must be broken by the
    // encoding although the server takes 8-bit text. The "=" is the escape character of
    // quoted-printable and must itself come back intact.
    QTest::newRow("a line over the limit: quoted-printable")
        << true << QString(1200, QLatin1Char('x')) + QStringLiteral(" = fine") << QByteArray("quoted-printable")
        << "MAIL FROM:<studio@example.it>";
}

// One message to three people with a binary attachment: taken once, to the three bare addresses, the
// attachment decoding byte for byte, a text line beginning with "." intact, the subject decoded as typed
// and no field injected through it, the text carried as the server can take it.
void tst_Smtp::messageToThreeWithAttachment()
{
    QFETCH(bool, startTls);
    QFETCH(QString, extraLine);
    QFETCH(QByteArray, encoding);
    QFETCH(QString, mailFrom);
    SmtpTestServer server;
    QVERIFY(server.ok());
    const QList<MailAddress> to{{QStringLiteral("Rossi Mario"), QStringLiteral("mario.rossi@example.it")},
                                {QStringLiteral("Bianchi Anna"), QStringLiteral("anna@example.it")},
                                {QStringLiteral("Verdi Luca"), QStringLiteral("luca.verdi@example.com")}};
    SmtpJob j = job(server.port(), to);
    // The CR LF followed by "Bcc:" would add a recipient field if it reached the header as typed.
    j.subject = QStringLiteral("Controllo è già fissato\r\nBcc: intruso@example.com");
    // In DATA a line with a single "." ends the message, so leading dots are doubled by the sender
    // and undone by the server. The "€" puts bytes above 127 in the text, which makes the transfer
    // encoding matter. The last line is extraLine, which may be empty.
    j.body = QStringLiteral(".Questa riga comincia con un punto\n..e questa con due\nPrezzo: 50 €\n.\nFine\n") + extraLine;
    j.startTls = startTls;
    const QByteArray file = binaryFile(4000); // every byte value, not a multiple of 45
    // The job takes the attachment already encoded; the file name is handed over here, for the
    // "begin" line.
    j.attachment = fnUUEncode(file, QStringLiteral("radiografia.bin"));

    SmtpSession session;
    QCOMPARE(run(session, j), SmtpOutcome::Sent);
    QCOMPARE(session.log().last(), QStringLiteral("Operazione effettuata con successo!"));
    // contains() on the list compares whole lines: the rows without BODY=8BITMIME fail if the
    // suffix is sent anyway.
    QVERIFY2(session.log().contains(mailFrom), qPrintable(session.log().join('\n')));
    QVERIFY(session.log().contains(QStringLiteral("RCPT TO:<anna@example.it>")));

    const auto messages = server.messages();
    // Three recipients share one transaction, so the server must hold a single message and not
    // three.
    QCOMPARE(messages.size(), 1);
    const auto &m = messages.first();
    QCOMPARE(m.info.value("from").toString(), QStringLiteral("studio@example.it"));
    QStringList rcpt;
    for (const auto &v : m.info.value("rcpt").toArray())
        rcpt << v.toString();
    QCOMPARE(rcpt, (QStringList{"mario.rossi@example.it", "anna@example.it", "luca.verdi@example.com"}));
    // The two blanks stand for the CR and the LF of the typed subject.
    QCOMPARE(m.info.value("subject").toString(), QStringLiteral("Controllo è già fissato  Bcc: intruso@example.com"));
    QVERIFY(!m.info.value("headers").toArray().contains(QStringLiteral("Bcc")));
    QCOMPARE(m.info.value("fromHeader").toString(), QStringLiteral("Studio Dentistico Città <studio@example.it>"));
    QCOMPARE(m.info.value("charset").toString(), QStringLiteral("utf-8"));
    // The recipients do not see each other's addresses.
    QVERIFY(!m.raw.contains("anna@example.it"));
    QVERIFY(m.raw.contains("\r\nContent-Transfer-Encoding: " + encoding + "\r\n"));
    // 998 characters are allowed before the CR LF; the split removes the LF and leaves the CR,
    // hence 999.
    for (const QByteArray &rawLine : m.raw.split('\n'))
        QVERIFY(rawLine.size() <= 999);
    const QStringList lines = m.body.split(QLatin1Char('\n'));
    // The sixth line is extraLine, empty in two of the rows. What may follow in the body is not
    // compared.
    QCOMPARE(lines.mid(0, 6), (QStringList{".Questa riga comincia con un punto", "..e questa con due", "Prezzo: 50 €", ".", "Fine", extraLine}));
    QVERIFY(m.hasAttachment);
    QCOMPARE(m.info.value("attachmentName").toString(), QStringLiteral("radiografia.bin"));
    QCOMPARE(m.attachment, file);
}

void tst_Smtp::greetingAndStartTls_data()
{
    QTest::addColumn<bool>("serverTls");
    QTest::addColumn<bool>("startTls"); // the setting "when offered"
    QTest::addColumn<QStringList>("commands"); // what the client sent, in order
    const QStringList dialogue{"MAIL FROM:<studio@example.it>", "RCPT TO:<mario.rossi@example.it>", "DATA", "QUIT"};
    QTest::newRow("STARTTLS off: HELO with the address's name") << true << false << QStringList{"HELO studio"} + dialogue;
    // The second EHLO is needed because what the server announced before encryption must be
    // forgotten once TLS is up.
    QTest::newRow("STARTTLS offered and on") << true << true << QStringList{"EHLO studio", "STARTTLS", "EHLO studio"} + dialogue;
    // EHLO is still sent, since its reply is what tells whether STARTTLS is offered. Without it
    // the dialogue goes on in the clear, as no login is at stake.
    QTest::newRow("STARTTLS on, not offered") << false << true << QStringList{"EHLO studio"} + dialogue;
}

// Without a login the message goes out whether or not the connection could be encrypted; with the
// setting on and the server offering it, everything after the greeting travels encrypted.
void tst_Smtp::greetingAndStartTls()
{
    QFETCH(bool, serverTls);
    QFETCH(bool, startTls);
    QFETCH(QStringList, commands);
    SmtpTestServer::Options options;
    options.tls = serverTls;
    SmtpTestServer server(options);
    QVERIFY(server.ok());
    SmtpJob j = job(server.port(), {{QStringLiteral("Rossi Mario"), QStringLiteral("mario.rossi@example.it")}});
    j.startTls = startTls;
    // The test server's certificate has to be named as trusted, or the handshake is refused, as a
    // row of startTlsAndLogin() shows.
    j.trustedCertificates = server.certificates();
    SmtpSession session;
    QCOMPARE(run(session, j), SmtpOutcome::Sent);
    // Greetings and STARTTLS are kept even when the row does not expect them, so a superfluous one
    // breaks the comparison. Replies and other lines of the log drop out.
    QStringList ordered; // the log's lines that are commands of the dialogue
    for (const QString &line : session.log())
        if (commands.contains(line) || line == QLatin1String("STARTTLS") || line.startsWith(QLatin1String("EHLO"))
            || line.startsWith(QLatin1String("HELO")))
            ordered << line;
    QCOMPARE(ordered, commands);
    QCOMPARE(session.log().contains(QStringLiteral("[ TLS ]-> connessione cifrata")), serverTls && startTls);
    QCOMPARE(server.messages().size(), 1);
}

void tst_Smtp::startTlsAndLogin_data()
{
    QTest::addColumn<QString>("mechanismExcluded");
    QTest::addColumn<bool>("trusted");
    QTest::addColumn<bool>("tls");
    QTest::addColumn<QString>("password");
    // The outcome travels as an int, which a QTest column takes without a metatype declaration for
    // the enum.
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("lastLine"); // the start of the log's last line
    const int sent = int(SmtpOutcome::Sent);
    const int refused = int(SmtpOutcome::Refused);
    QTest::newRow("STARTTLS, AUTH PLAIN") << QString() << true << true << "Segreta!9" << sent << "Operazione effettuata con successo!";
    // With PLAIN excluded by the server the client has to fall back to LOGIN.
    QTest::newRow("STARTTLS, AUTH LOGIN") << "PLAIN" << true << true << "Segreta!9" << sent << "Operazione effettuata con successo!";
    QTest::newRow("wrong password: the server's reply")
        << QString() << true << true << "sbagliata" << refused << "Operazione non riuscita!:535 5.7.8 Authentication credentials invalid";
    // Only the fixed start of the last line is compared; the reason that follows is left open.
    QTest::newRow("certificate of nobody trusted")
        << QString() << false << true << "Segreta!9" << int(SmtpOutcome::ConnectionError) << "Operazione non riuscita!:";
    // With a login set, a server without STARTTLS ends the sending, whereas greetingAndStartTls()
    // expects the same server to get a message that needs no login.
    QTest::newRow("no STARTTLS: no login in the clear")
        << QString() << true << false << "Segreta!9" << int(SmtpOutcome::Insecure) << "Operazione non riuscita!:il server non offre";
}

void tst_Smtp::startTlsAndLogin()
{
    QFETCH(QString, mechanismExcluded);
    QFETCH(bool, trusted);
    QFETCH(bool, tls);
    QFETCH(QString, password);
    QFETCH(int, outcome);
    QFETCH(QString, lastLine);
    SmtpTestServer::Options options;
    options.tls = tls;
    options.auth = QStringLiteral("studio:Segreta!9");
    options.excludeMechanism = mechanismExcluded;
    SmtpTestServer server(options);
    QVERIFY(server.ok());
    SmtpJob j = job(server.port(), {{QStringLiteral("Rossi Mario"), QStringLiteral("mario.rossi@example.it")}});
    // Setting a user is what asks for the login. startTls is not set in this test, yet STARTTLS is
    // expected in the log of the rows that succeed.
    j.user = QStringLiteral("studio");
    j.password = password;
    if (trusted && tls)
        j.trustedCertificates = server.certificates();

    SmtpSession session;
    QCOMPARE(int(run(session, j)), outcome);
    QVERIFY2(session.log().last().startsWith(lastLine), qPrintable(session.log().last()));
    QCOMPARE(server.messages().size(), outcome == int(SmtpOutcome::Sent) ? 1 : 0);
    // The password is never in the log, neither as typed nor inside the encoded credentials.
    const QString log = session.log().join(QLatin1Char('\n'));
    QVERIFY(!log.contains(password));
    // AUTH PLAIN sends NUL, user, NUL, password as one base64 text. The password starts after 8
    // bytes, not a multiple of 3, so its own base64 form does not show up in that text. That form,
    // which AUTH LOGIN sends, needs the separate check below.
    QVERIFY(!log.contains(QString::fromLatin1(QByteArray('\0' + QByteArray("studio") + '\0' + password.toUtf8()).toBase64())));
    QVERIFY(!log.contains(QString::fromLatin1(password.toUtf8().toBase64())));
    if (outcome == int(SmtpOutcome::Sent)) {
        QVERIFY(session.log().contains(QStringLiteral("STARTTLS")));
        QVERIFY(log.contains(mechanismExcluded.isEmpty() ? QStringLiteral("AUTH PLAIN ********") : QStringLiteral("AUTH LOGIN")));
    }
    if (!tls) // nothing of the login went out
        QVERIFY(!log.contains(QStringLiteral("AUTH")));
}

void tst_Smtp::faults_data()
{
    QTest::addColumn<QString>("mode"); // "none": nobody listens
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("lastLine");
    QTest::addColumn<QString>("logged"); // a line of the log that says what happened
    QTest::newRow("server not listening") << "none" << int(SmtpOutcome::ConnectionError)
                                          << "Operazione non riuscita!:" << "[! 0 ]-> ";
    // "354 " is the server's go-ahead for the text, so finding it in the log proves that the
    // connection broke after DATA was accepted and not earlier.
    QTest::newRow("connection closed during DATA") << "drop" << int(SmtpOutcome::ConnectionError)
                                                   << "Operazione non riuscita!:il server ha chiuso la connessione" << "354 ";
    // One refused recipient fails the whole sending: the message must not reach the other one
    // either, which the count of stored messages checks.
    QTest::newRow("550 to one recipient") << "reject" << int(SmtpOutcome::Refused)
                                          << "Operazione non riuscita!:550 5.1.1 <anna@example.it>" << "RCPT TO:<anna@example.it>";
    // The 1.5 seconds in the text are the timeoutMs set in faults(). The empty last column skips
    // the search in the log.
    QTest::newRow("server never answers") << "silent" << int(SmtpOutcome::Timeout)
                                          << "Operazione non riuscita!:il server non ha risposto entro 1.5 secondi" << "";
}

void tst_Smtp::faults()
{
    QFETCH(QString, mode);
    QFETCH(int, outcome);
    QFETCH(QString, lastLine);
    QFETCH(QString, logged);
    SmtpTestServer::Options options;
    // "none" and "reject" are words of this table and not modes of the server: the first starts no
    // server, the second is an ordinary storing server with one address to refuse.
    options.mode = mode == "none" || mode == "reject" ? QStringLiteral("store") : mode;
    if (mode == "reject")
        options.reject = QStringLiteral("anna@example.it");
    std::unique_ptr<SmtpTestServer> server;
    // This port is used as it is for "none"; otherwise the started server's own port replaces it.
    quint16 port = SmtpTestServer::unusedPort();
    if (mode != "none") {
        server = std::make_unique<SmtpTestServer>(options);
        QVERIFY(server->ok());
        port = server->port();
    }
    SmtpJob j = job(port, {{QStringLiteral("Rossi Mario"), QStringLiteral("mario.rossi@example.it")},
                           {QStringLiteral("Bianchi Anna"), QStringLiteral("anna@example.it")}});
    j.timeoutMs = 1500;
    SmtpSession session;
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(int(run(session, j)), outcome);
    QVERIFY2(session.log().last().startsWith(lastLine), qPrintable(session.log().last()));
    // The start of a line is enough, as the rest of a reply or an error text may vary.
    if (!logged.isEmpty())
        QVERIFY2(std::any_of(session.log().cbegin(), session.log().cend(), [&](const QString &l) { return l.startsWith(logged); }),
                 qPrintable(session.log().join('\n')));
    if (server)
        QCOMPARE(server->messages().size(), 0);
    QVERIFY(!session.isRunning());
    // The bound lies well above the timeout of 1.5 seconds and below the 11.5 seconds that run()
    // waits for a session that never finishes.
    QVERIFY(clock.elapsed() < 10000);
}

// The most memory the process has held so far (kB).
qint64 peakMemoryKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return 0;
}

void tst_Smtp::hostileServers_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("lastLine");
    QTest::addColumn<int>("minMs"); // the dialogue ends no sooner than this (a timer's leeway apart), and soon after
    QTest::newRow("a greeting that never ends") << "endless" << int(SmtpOutcome::Refused)
                                                << "Operazione non riuscita!:la risposta del server supera 300 righe o 64 KB" << 0;
    QTest::newRow("a greeting one byte every 1.5 s") << "trickle" << int(SmtpOutcome::Timeout)
                                                     << "Operazione non riuscita!:il server non ha risposto entro 3 secondi" << 3000;
}

// A server that streams its reply without end is stopped at the reply's limit with memory flat; one that
// trickles its reply a byte at a time does not keep the step's time limit alive.
void tst_Smtp::hostileServers()
{
    QFETCH(QString, mode);
    QFETCH(int, outcome);
    QFETCH(QString, lastLine);
    QFETCH(int, minMs);
    SmtpTestServer::Options options;
    options.mode = mode;
    SmtpTestServer server(options);
    QVERIFY(server.ok());
    SmtpJob j = job(server.port(), {{QStringLiteral("Rossi Mario"), QStringLiteral("mario.rossi@example.it")}});
    j.timeoutMs = 3000;
    SmtpSession session;
    int shown = 0;
    connect(&session, &SmtpSession::logged, this, [&shown] { ++shown; });
    const qint64 peakBefore = peakMemoryKb();
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(int(run(session, j)), outcome);
    const qint64 elapsed = clock.elapsed();
    QVERIFY2(session.log().last() == lastLine, qPrintable(session.log().last()));
    QVERIFY2(elapsed >= minMs * 9 / 10 && elapsed < minMs + 2500, qPrintable(QString::number(elapsed)));
    QVERIFY(session.log().size() <= SmtpSession::MaxLogLines);
    QVERIFY2(shown <= SmtpSession::MaxReplyLines + 10, qPrintable(QString::number(shown)));
    QVERIFY2(peakMemoryKb() - peakBefore < 32 * 1024, qPrintable(QString::number(peakMemoryKb() - peakBefore)));
    QVERIFY(!session.isRunning());
}

// No GUI is needed, but the sockets and QSignalSpy::wait() need the event loop of the application
// object made here. The moc output is included below because the class is declared in this source
// file.
QTEST_GUILESS_MAIN(tst_Smtp)
#include "tst_smtp.moc"
