// Another workstation of the agenda tests, a process of its own, on the test's program folder or on
// an archive of a database server (then with a temporary program folder of its own):
//
//     tst_agenda_workstation <where> book <collaborator> <patient> <yyyy-MM-dd> <count> [<go file>]
//         books times 08.00, 08.01, ... (<count> of them) through the agenda window, answering Yes to
//         every question, once <go file> exists; prints READY, then one line per time:
//         OK <time> | DUP <time> <title> | OTHER <time> <text> <title>
//     tst_agenda_workstation <where> at <collaborator> <patient> <yyyy-MM-dd> <time>
//         books one time the same way
//     tst_agenda_workstation <where> move <key> <yyyy-MM-dd>
//     tst_agenda_workstation <where> delete <key>
//
// <where> is a program folder, or --server <host> <port> <database> <user>.

#include "agenda/ui/frmAgendaAppuntamenti.h"
#include "archive/Archive.h"
#include "base/AppSettings.h"
#include "core/Messages.h"
#include "ui/testing/ScriptedMessageService.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QLocale>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>

namespace {

void say(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

// `a`: the command and its arguments.
int book(const QStringList &a)
{
    const int collaborator = a[1].toInt();
    const int patient = a[2].toInt();
    const QDate date = QDate::fromString(a[3], Qt::ISODate);
    QStringList times;
    QString go;
    if (a[0] == QLatin1String("at")) {
        times << a[4];
    } else {
        for (int i = 0; i < a[4].toInt(); ++i)
            times << QStringLiteral("%1.%2").arg(8 + i / 60, 2, 10, QLatin1Char('0')).arg(i % 60, 2, 10, QLatin1Char('0'));
        go = a.value(5);
    }

    ui::ScriptedMessageService boxes;
    boxes.setResponder([](const ui::MessageRequest &r) {
        return r.buttons == ui::MessageButtons::YesNo ? int(ui::AnswerYes) : int(ui::AnswerOk);
    });
    frmAgendaAppuntamenti form;
    form.fnInit();
    auto *utente = form.findChild<QComboBox *>("cmbUtente");
    auto *paziente = form.findChild<QComboBox *>("cmbPaziente");
    auto *ora = form.findChild<QLineEdit *>("txtOra");
    form.findChild<QCalendarWidget *>("calAgenda")->setSelectedDate(date);
    const int index = utente->findData(collaborator);
    utente->setCurrentIndex(index);
    emit utente->activated(index);
    say(QStringLiteral("READY"));
    while (!go.isEmpty() && !QFile::exists(go))
        QThread::usleep(200);

    const QString duplicate = fnMessageText(QString::fromLatin1(msg::RecordDuplicato));
    for (const QString &time : std::as_const(times)) {
        QCoreApplication::processEvents();
        boxes.clear();
        form.fnNuovoAppuntamento();
        paziente->setCurrentIndex(paziente->findData(patient));
        ora->setText(time);
        form.fnSalvaAppuntamento();
        if (form.Operation() == 0) {
            say(QStringLiteral("OK ") + time);
            continue;
        }
        ui::MessageRequest refusal;
        for (const ui::MessageRequest &r : boxes.requests())
            if (r.buttons != ui::MessageButtons::YesNo)
                refusal = r;
        if (refusal.text == duplicate)
            say(QStringLiteral("DUP ") + time + QLatin1Char(' ') + refusal.title);
        else
            say(QStringLiteral("OTHER ") + time + QLatin1Char(' ') + refusal.text + QLatin1Char(' ') + refusal.title);
        form.fnCancelUpdate();
    }
    return 0;
}

int run(const QStringList &a)
{
    const QString mode = a.value(0);
    if ((mode == QLatin1String("book") || mode == QLatin1String("at")) && a.size() >= 5)
        return book(a);
    const archive::OpenResult db = archive::openArchive();
    if (!db.connection)
        return 1;
    if (mode == QLatin1String("move") && a.size() >= 3)
        return db.connection->execute(QStringLiteral("UPDATE [tblAppuntamenti] SET [dtData] = ? WHERE [IDAppuntamento] = ?"),
                                      {QDate::fromString(a[2], Qt::ISODate), a[1].toInt()})
                   ? 0
                   : 1;
    if (mode == QLatin1String("delete") && a.size() >= 2)
        return db.connection->execute(QStringLiteral("DELETE FROM [tblAppuntamenti] WHERE [IDAppuntamento] = ?"), {a[1].toInt()})
                   ? 0
                   : 1;
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QStringList a = app.arguments();
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    QTemporaryDir folder;
    if (a.value(1) == QLatin1String("--server")) {
        if (a.size() < 7)
            return 2;
        QDir(folder.path()).mkpath(QStringLiteral("Data"));
        QDir(folder.path()).mkpath(QStringLiteral("Language"));
        fnLoadPreferences(folder.path());
        archive::ConnectionSettings server;
        server.engine = QString::fromLatin1(archive::ConnectionSettings::PostgreSql);
        server.host = a[2];
        server.port = a[3].toInt();
        server.database = a[4];
        server.user = a[5];
        archive::configure(server, archive::ConnectionSettings::forFile(AppSettings.PrintDatabaseFile, QStringLiteral("stampa")));
        a = a.mid(6);
    } else {
        if (a.size() < 3)
            return 2;
        fnLoadPreferences(a[1]);
        archive::configureFiles(AppSettings.DatabaseFile, AppSettings.PrintDatabaseFile, AppSettings.archivePassword());
        a = a.mid(2);
    }
    const int result = run(a);
    archive::closeAll();
    return result;
}
