#pragma once

#include "archive/ArchiveFixture.h"

#include "agenda/ui/frmAgendaAppuntamenti.h"
#include "core/Messages.h"
#include "core/testing/FixedClock.h"
#include "ui/testing/ScriptedMessageService.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QTreeWidget>

#include <memory>

// A program folder with a fresh archive, the Italian locale, the build's pictures, scripted message boxes
// and a clock standing at Friday 15/03/2024 09:30; two collaborators (1 Rossi Mario, 2 Bianchi) and three
// patients (11 Verdi Anna, 12 Neri Luca, 13 Gialli).
class AgendaFixture : public ArchiveFixture
{
public:
    static QDate today() { return QDate(2024, 3, 15); }

    AgendaFixture()
    {
        // The default locale is process-wide and is set before a window exists, as the day and
        // month names shown are Italian.
        QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
        const QString images = QStringLiteral(CLINORA_PROGRAM_DIR "/Images/");
        AppSettings.ImagesPath = images;
        AppSettings.IconsPath = images + QLatin1String("Icons/");
        AppSettings.ThemesPath = images + QLatin1String("Themes/");
        AppSettings.ThemeFolder = AppSettings.ThemesPath + QLatin1String("Default/");
        QDir(folder()).mkpath(QStringLiteral("Language"));
        // Category 4 makes a collaborator and 1 a patient; the chain stops at the first insert
        // that fails, which ready() then reports.
        m_people = addPerson(1, 4, "Rossi", "Mario") && addPerson(2, 4, "Bianchi") && addPerson(11, 1, "Verdi", "Anna")
                   && addPerson(12, 1, "Neri", "Luca") && addPerson(13, 1, "Gialli");
    }

    bool ready() const { return ok() && m_people; }

    ui::ScriptedMessageService boxes;
    core::FixedClock clock{QDateTime(today(), QTime(9, 30))};

    bool addPerson(int id, int category, const QString &surname, const QString &name = QString())
    {
        return db().execute(QStringLiteral("INSERT INTO [tblAnagrafiche] ([IDAnagrafica], [IDCategoria], [sCognomeRS], "
                                           "[sNome]) VALUES (?, ?, ?, ?)"),
                            {id, category, surname, name});
    }
    // Writes straight to the table, past the window's checks: the time must already be in its
    // stored form, and the patient may be one that doesn't exist.
    bool addAppointment(int id, int collaborator, int patient, const QDate &date, const QString &time,
                        const QString &notes = QString())
    {
        return db().execute(QStringLiteral("INSERT INTO [tblAppuntamenti] ([IDAppuntamento], [IDUtente], [IDPaziente], "
                                           "[dtData], [sOra], [sNote]) VALUES (?, ?, ?, ?, ?, ?)"),
                            {id, collaborator, patient, date, time, notes});
    }
    // Every appointment as "key collaborator patient yyyy-MM-dd time notes", in key order.
    QStringList appointments()
    {
        // Read from the archive, not from the window. The texts go in by one arg() call, so a
        // percent sign in a note is not taken for a place marker; trimming drops the blank left by
        // an empty note.
        ResultSet rs;
        db().query(QStringLiteral("SELECT * FROM [tblAppuntamenti] ORDER BY [IDAppuntamento]"), rs);
        QStringList lines;
        for (int r = 0; r < rs.rows.size(); ++r)
            lines << QStringLiteral("%1 %2 %3 %4 %5 %6")
                         .arg(rs.value(r, "IDAppuntamento").toInt())
                         .arg(rs.value(r, "IDUtente").toInt())
                         .arg(rs.value(r, "IDPaziente").toInt())
                         .arg(rs.value(r, "dtData").toDate().toString(Qt::ISODate), rs.value(r, "sOra").toString(),
                              rs.value(r, "sNote").toString())
                         .trimmed();
        return lines;
    }

    // The agenda, opened as the menu opens it.
    std::unique_ptr<frmAgendaAppuntamenti> openAgenda()
    {
        auto form = std::make_unique<frmAgendaAppuntamenti>();
        form->resize(1000, 720);
        form->fnInit();
        return form;
    }

    // Answers Yes to every question and OK to every other box.
    void answerYes()
    {
        // Stays in force until another responder is set.
        boxes.setResponder([](const ui::MessageRequest &r) {
            return r.buttons == ui::MessageButtons::YesNo ? int(ui::AnswerYes) : int(ui::AnswerOk);
        });
    }

private:
    bool m_people = false;
};

// The controls of the agenda.
struct AgendaControls
{
    // The pointers belong to the window and are valid only while it lives.
    explicit AgendaControls(frmAgendaAppuntamenti &f)
        : utente(f.findChild<QComboBox *>("cmbUtente"))
        , paziente(f.findChild<QComboBox *>("cmbPaziente"))
        , ora(f.findChild<QLineEdit *>("txtOra"))
        , note(f.findChild<QPlainTextEdit *>("txtNote"))
        , list(f.findChild<QTreeWidget *>("lvwMain"))
    {
    }
    QComboBox *utente;
    QComboBox *paziente;
    QLineEdit *ora;
    QPlainTextEdit *note;
    QTreeWidget *list;

    void chooseCollaborator(int key)
    {
        // setCurrentIndex() doesn't emit activated(), which Qt keeps for the user's choice, so it
        // is emitted by hand.
        const int i = utente->findData(key);
        utente->setCurrentIndex(i);
        emit utente->activated(i);
    }
    void choosePatient(int key) { paziente->setCurrentIndex(paziente->findData(key)); }
    // The day list as "time patient" lines.
    QStringList day() const
    {
        // A row without a patient name gives the time alone, "10.00".
        QStringList lines;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            lines << (list->topLevelItem(i)->text(1) + QLatin1Char(' ') + list->topLevelItem(i)->text(2)).trimmed();
        return lines;
    }
};
