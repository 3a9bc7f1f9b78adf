#pragma once

#include "recalls/ReminderStore.h"
#include "ui/DialogForm.h"

#include <memory>

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QProgressBar;
class QTreeWidget;

namespace recalls {
class ReminderRun;
}

// Promemoria: the e-mail reminders of a day's appointments (the next working day unless another is
// chosen), from the practice's template, to the patients who agreed to them, each as its own message
// with the appointment as a calendar entry. The list shows every appointment of the day and why one gets
// nothing (no consent, no address, already reminded); Invia (the default button) sends the others one by
// one, with the progress and each outcome in the list, recorded on the appointment. "Invia di nuovo"
// sends also to those already reminded. The automatic sending at the first start after a set hour is
// set here too (section PROMEMORIA of the settings file).
class frmPromemoria : public DialogForm
{
    Q_OBJECT
public:
    explicit frmPromemoria(QWidget *parent = nullptr);
    ~frmPromemoria() override;

    void fnInit(const QVariant &argument = QVariant()) override;
    void fnApplyLanguage(const QString &languageFile) override;

    void fnLoadDay();
    void fnSend();
    bool isSending() const;

protected:
    void onOk() override; // Invia
    void reject() override;

private:
    void saveAutomatic();

    QDateEdit *txtGiorno;
    QCheckBox *chkReinvia;
    QTreeWidget *lvwMain;
    QProgressBar *prgInvio;
    QLabel *lblEsito;
    QCheckBox *chkAutomatico;
    QLineEdit *txtOraAutomatico;
    QList<recalls::ReminderAppointment> m_day;
    std::unique_ptr<recalls::ReminderRun> m_run;
};

namespace recalls {

// The automatic sending (section "PROMEMORIA" of the settings file): on ("Automatico" 1), the hour after
// which the first start of the day sends the reminders of the next working day ("Ora", "18.00"), and the
// day it last did ("Ultimo Invio"). True when it is due at `now`.
struct AutomaticReminders
{
    bool on = false;
    QTime after{18, 0};
    QDate lastRun;

    static AutomaticReminders read(const QString &iniFile);
    void write(const QString &iniFile) const;
    bool isDue(const QDateTime &now) const { return on && now.time() >= after && lastRun != now.date(); }
};

// At start: when the automatic sending is due, the reminders of the next working day go out in the
// background (nothing is asked; the outcome is recorded on each appointment). Returns the run, or null.
ReminderRun *startAutomaticReminders(QObject *parent);

} // namespace recalls
