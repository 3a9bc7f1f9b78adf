#pragma once

#include "ui/forms/RecordForm.h"

#include <QDate>
#include <QHash>

class QCalendarWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace archive {
class ChangeWatcher;
}

// The appointment agenda: one collaborator's appointments on one calendar day, in time order. A new or
// edited appointment takes its day from the calendar (a click on another day while editing moves it
// there), its collaborator from cmbUtente, and its time in the stored form "hh.mm". Two appointments of a
// collaborator may not share day and time: the time is checked before the question and again inside the
// save's transaction, so two workstations booking one time at once cannot both succeed.
//
// The window follows what other workstations book, move or delete: the archive's change notices reload
// the day (after the edit, when one is pending).
class frmAgendaAppuntamenti : public RecordForm
{
    Q_OBJECT
public:
    explicit frmAgendaAppuntamenti(QWidget *parent = nullptr);
    ~frmAgendaAppuntamenti() override;
    static FormSpec spec();

    void fnInit(const QVariant &argument = QVariant()) override;
    // Shows the appointment `key` (0: the one shown): its collaborator is chosen, and the calendar's day of
    // that collaborator loaded; an appointment of another day is not among the rows and the window stays
    // where it was.
    void fnCallFindRecord(const QVariant &key) override;
    void fnCancelUpdate() override;
    void fnSetButtons() override;
    void fnLockFields() override;
    bool fnValidate() override;

    // Nuovo (a collaborator must be chosen first) and Salva of this window, as the toolbar and the
    // Ctrl+Shift shortcuts run them.
    void fnNuovoAppuntamento();
    void fnSalvaAppuntamento();
    // Reads the chosen collaborator's appointments of the calendar's day into the list; the first is shown.
    void fnLoadDay();
    // Starts a new appointment of `patient` for a visit of recall kind `kind` (0: none), with collaborator
    // `collaborator` chosen when given (else the one chosen stays); the user picks day and time and saves.
    // fnInit does it when opened with a map of "IDPaziente", "IDTipoRichiamo" and "IDUtente".
    Q_INVOKABLE void fnBook(qint32 patient, qint32 kind, qint32 collaborator);

    QDate shownDate() const { return m_date; }
    qint32 collaboratorKey() const { return m_collaborator; }
    // The key of the appointment shown (0: none).
    qint32 shownKey() const;

protected:
    QString recordSource() const override;
    QWidget *firstField() const override;
    bool hasPrint() const override { return true; }
    void fnPrint(bool designer) override;
    void languageApplied(const core::LanguageSection &lang) override;
    void currentRowShown() override;
    bool prepareNew() override;
    void newStarted() override;
    bool confirmSave(forms::RecordSave &save) override;
    // Inside the save's transaction: the collaborator and the day into the row, and the time still free.
    forms::SaveOutcome checkBeforeWrite(forms::RecordSave &save, Connection &connection, qint32 key) override;
    // In the same transaction: the recall plans of the patient (and of the one it was moved from) follow.
    bool writeDetails(forms::RecordSave &save, Connection &connection, qint32 key) override;
    bool deleteDetails(Connection &connection, qint32 key) override;
    RefusalMessage messageForOutcome(const forms::RecordSave &save, forms::SaveOutcome outcome) const override;
    void refusalShown(forms::RecordSave &save, forms::SaveOutcome outcome) override;
    // The saved appointment's day is read again (it may have moved to the calendar's day).
    bool relistAfterSave(bool added) const override;
    void rowSaved(forms::RecordSave &save, qint32 key) override;

private:
    void buildAgenda();
    void onDayChanged();
    void onCollaboratorChosen();
    void selectCollaborator(qint32 key);
    void showDayLabels();
    void fillDayList();
    void fillCollaborators();
    void rememberPatientNames();
    void onArchiveChanged();
    void reloadAfterChange();
    void onListItemChosen(QTreeWidgetItem *item);
    void timeStep(bool up);
    // The title of the duplicate-time message, naming the patient of appointment `holder`.
    QString duplicateTitle(const QString &time, qint32 holder) const;
    // The days of the shown month with an appointment of the collaborator, in bold on a tint.
    void markBookedDays();
    // Whether the edit keeps the appointment's collaborator, day and time as they were read.
    bool keepsItsTime(const QString &time) const;

    QComboBox *cmbUtente = nullptr;
    QComboBox *cmbPaziente = nullptr;
    QLabel *lblUtente = nullptr;
    QLabel *lblDay = nullptr;
    QLabel *lblMonth = nullptr;
    QLabel *lblWeekDay = nullptr;
    QLineEdit *txtOra = nullptr;
    QLineEdit *txtData = nullptr;
    QLineEdit *txtIDUtente = nullptr;
    QToolButton *imgADDOra = nullptr;
    QToolButton *imgSUBOra = nullptr;
    QCalendarWidget *calAgenda = nullptr;
    QTreeWidget *lvwMain = nullptr;

    archive::ChangeWatcher *m_watcher = nullptr;
    QHash<int, QString> m_patientNames;
    QDate m_date;
    qint32 m_collaborator = 0;
    bool m_pendingReload = false; // another workstation changed the archive during an edit
    bool m_syncingList = false;
    bool m_initialised = false;
};
