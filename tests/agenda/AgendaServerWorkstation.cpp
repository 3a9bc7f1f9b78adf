// A workstation of the agenda on an archive of a database server, a process of its own:
//
//     tst_agenda_server_workstation <host> <port> <database> <user> <collaborator> <patient> <yyyy-MM-dd>
//                                   <count> <go file>
//
// books times 08.00, 08.01, ... (<count> of them) through the agenda window, answering Yes to every
// question, once <go file> exists; prints READY, then one line per time:
// OK <time> | DUP <time> <title> | OTHER <time> <text> <title>. Its program folder is a temporary one.

#include "agenda/ui/frmAgendaAppuntamenti.h"
#include "archive/Archive.h"
#include "base/AppSettings.h"
#include "ui/Messages.h"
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

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() < 10)
        return 2;
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    QTemporaryDir folder;
    QDir(folder.path()).mkpath(QStringLiteral("Data"));
    QDir(folder.path()).mkpath(QStringLiteral("Language"));
    fnLoadPreferences(folder.path());
    archive::ConnectionSettings server;
    server.engine = QString::fromLatin1(archive::ConnectionSettings::PostgreSql);
    server.host = a[1];
    server.port = a[2].toInt();
    server.database = a[3];
    server.user = a[4];
    archive::configure(server, archive::ConnectionSettings::forFile(AppSettings.PrintDatabaseFile, QStringLiteral("stampa")));

    const int collaborator = a[5].toInt();
    const int patient = a[6].toInt();
    const QDate date = QDate::fromString(a[7], Qt::ISODate);
    QStringList times;
    for (int i = 0; i < a[8].toInt(); ++i)
        times << QStringLiteral("%1.%2").arg(8 + i / 60, 2, 10, QLatin1Char('0')).arg(i % 60, 2, 10, QLatin1Char('0'));
    const QString go = a[9];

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
    while (!QFile::exists(go))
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
    archive::closeAll();
    return 0;
}
