#pragma once

#include "archive/AuditRegister.h"
#include "ui/DialogForm.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QTableWidget;

// The activity register ("Registro Attività"), for the practice's administrators: the events of a period,
// narrowed to a user, a person (every event touching her card, charts, documents, ...), a table and an
// action, newest first; the fields of the chosen event from what to what below. Stampa prints the events
// shown with their fields (with Shift, Ctrl or Alt held: the designer on its template), and the preview
// saves the PDF.
class frmRegistroAttivita : public DialogForm
{
    Q_OBJECT
public:
    explicit frmRegistroAttivita(QWidget *parent = nullptr);

    void fnInit(const QVariant &argument = QVariant()) override;
    void fnApplyLanguage(const QString &languageFile) override;

    // The print's template in the program's REPORT folder.
    static constexpr auto ReportFile = "registro_attivita.lst";

    // Reads the events that pass the filters again; false when the archive refused.
    bool fnSearch();
    const QList<audit::RegisterEvent> &events() const { return m_events; }

protected:
    void onOk() override { fnSearch(); }

private:
    void fillLists();
    void showChanges();
    void print();

    QDateEdit *txtDal;
    QDateEdit *txtAl;
    QComboBox *cmbUtente;
    QComboBox *cmbPersona;
    QComboBox *cmbTabella;
    QComboBox *cmbAzione;
    QLabel *lblDal, *lblAl, *lblUtente, *lblPersona, *lblTabella, *lblAzione, *lblConteggio;
    QTableWidget *grdEventi;
    QTableWidget *grdCampi;
    QPushButton *cmdStampa;
    QList<audit::RegisterEvent> m_events;
};
