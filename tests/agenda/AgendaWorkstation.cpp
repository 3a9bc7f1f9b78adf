// Another workstation of the agenda tests, a process of its own on the test's program folder:
//
//     tst_agenda_workstation <folder> book <collaborator> <patient> <yyyy-MM-dd> <count> [<go file>]
//         books times 08.00, 08.01, ... (<count> of them) through the agenda window, answering Yes to
//         every question, once <go file> exists; prints READY, then one line per time:
//         OK <time> | DUP <time> <title> | OTHER <time> <text> <title>
//     tst_agenda_workstation <folder> at <collaborator> <patient> <yyyy-MM-dd> <time>
//         books one time the same way
//     tst_agenda_workstation <folder> move <key> <yyyy-MM-dd>
//     tst_agenda_workstation <folder> delete <key>

#include "agenda/ui/frmAgendaAppuntamenti.h"
#include "archive/Archive.h"
#include "base/AppSettings.h"
#include "ui/Messages.h"
#include "ui/testing/ScriptedMessageService.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QLocale>
#include <QThread>

#include <cstdio>

namespace {

void say(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

int book(const QStringList &a)
{
    const int collaborator = a[3].toInt();
    const int patient = a[4].toInt();
    const QDate date = QDate::fromString(a[5], Qt::ISODate);
    QStringList times;
    QString go;
    if (a[2] == QLatin1String("at")) {
        times << a[6];
    } else {
        for (int i = 0; i < a[6].toInt(); ++i)
            times << QStringLiteral("%1.%2").arg(8 + i / 60, 2, 10, QLatin1Char('0')).arg(i % 60, 2, 10, QLatin1Char('0'));
        go = a.value(7);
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

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() < 3)
        return 2;
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    fnLoadPreferences(a[1]);
    archive::configureFiles(AppSettings.DatabaseFile, AppSettings.PrintDatabaseFile, AppSettings.archivePassword());
    const QString mode = a[2];
    if ((mode == QLatin1String("book") && a.size() >= 7) || (mode == QLatin1String("at") && a.size() >= 7))
        return book(a);
    const archive::OpenResult db = archive::openArchive();
    if (!db.connection)
        return 1;
    if (mode == QLatin1String("move") && a.size() >= 5)
        return db.connection->execute(QStringLiteral("UPDATE [tblAppuntamenti] SET [dtData] = ? WHERE [IDAppuntamento] = ?"),
                                      {QDate::fromString(a[4], Qt::ISODate), a[3].toInt()})
                   ? 0
                   : 1;
    if (mode == QLatin1String("delete") && a.size() >= 4)
        return db.connection->execute(QStringLiteral("DELETE FROM [tblAppuntamenti] WHERE [IDAppuntamento] = ?"), {a[3].toInt()})
                   ? 0
                   : 1;
    return 2;
}
