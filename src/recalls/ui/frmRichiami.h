#pragma once

#include "recalls/RecallStore.h"
#include "ui/DialogForm.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace recalls {
class ReminderRun;
}

// Richiami: the patients whose recall falls due in a period (and, when asked, those overdue), by kind and
// collaborator, with their last visit, next appointment, phone and e-mail. Prenota (the default button)
// opens the agenda on a new appointment of the chosen patient for the recall's kind; Contattato records
// today's contact with the note typed; Stampa prints the list, Etichette the address labels (with Shift,
// Ctrl or Alt held: the designer on the template); Invia E-Mail sends the recall message to the ticked
// patients, one message each, and lists each one's outcome.
class frmRichiami : public DialogForm
{
    Q_OBJECT
public:
    explicit frmRichiami(QWidget *parent = nullptr);
    ~frmRichiami() override;

    void fnInit(const QVariant &argument = QVariant()) override;
    void fnApplyLanguage(const QString &languageFile) override;

    // Reads the list again with the period, kind and collaborator chosen.
    void fnRefresh();
    void fnMarkContacted();
    void fnPrint(bool labels, Qt::KeyboardModifiers modifiers);
    void fnSendEMail();

    const QList<recalls::DueRecall> &rows() const { return m_rows; }

    static constexpr auto ListReport = "richiami.lst";
    static constexpr auto LabelReport = "etichette_richiami.lst";

protected:
    void onOk() override; // Prenota

private:
    int currentRow() const;
    QList<int> tickedRows() const;
    void fillList();
    void setButtons();

    QDateEdit *txtDal;
    QDateEdit *txtAl;
    QCheckBox *chkScaduti;
    QComboBox *cmbTipoRichiamo;
    QComboBox *cmbUtente;
    QPushButton *cmdAggiorna;
    QTreeWidget *lvwMain;
    QLineEdit *txtNota;
    QPushButton *cmdContattato;
    QPushButton *cmdStampa;
    QPushButton *cmdEtichette;
    QPushButton *cmdInviaEMail;
    QList<recalls::DueRecall> m_rows;
    QHash<qint32, QString> m_results; // plan -> the e-mail's outcome shown
    std::unique_ptr<recalls::ReminderRun> m_run;
};
