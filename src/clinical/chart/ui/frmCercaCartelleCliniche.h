#pragma once

#include "clinical/chart/ChartEntries.h"
#include "ui/DialogForm.h"

#include <QPointer>

class QComboBox;
class QTreeWidget;

// The chart search: the user chooses a patient (the blank entry for everyone), the patient's charts are
// listed with their internal code and date, and "Apri" (or a double click) makes the window that opened
// the dialog (SourceForm, a FormProtocol window) show the chosen chart through fnCallFindRecord. The list
// is empty and "Apri" disabled until a patient entry is chosen.
class frmCercaCartelleCliniche : public DialogForm
{
    Q_OBJECT
public:
    explicit frmCercaCartelleCliniche(QWidget *parent = nullptr);

    QPointer<QWidget> SourceForm;

    void fnInit(const QVariant &argument = QVariant()) override;
    void fnApplyLanguage(const QString &languageFile) override;

    // Lists the charts of `patient` (every chart for 0).
    void fnListCharts(qint32 patient);

    QComboBox *patientList() const { return cmbPaziente; }
    QTreeWidget *chartList() const { return lvwMain; }

protected:
    void onOk() override;

private:
    QComboBox *cmbPaziente;
    QTreeWidget *lvwMain;
};
