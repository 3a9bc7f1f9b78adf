#pragma once

#include "archive/DataSource.h"
#include "ui/DialogForm.h"

class QLabel;
class QPushButton;
class QTableView;

// The under-stock list: every item that keeps stock whose total over the three warehouses is below its
// minimum, with the shortfall. Seleziona (the default button, enabled while the list has rows) closes the
// list and shows the chosen item in the price-list window, opening it when needed; Stampa prints the
// list (with Shift, Ctrl or Alt held: the designer on its template); Chiudi closes.
class frmSottoscorta : public DialogForm
{
    Q_OBJECT
public:
    explicit frmSottoscorta(QWidget *parent = nullptr);

    void fnInit(const QVariant &argument = QVariant()) override;
    void fnApplyLanguage(const QString &languageFile) override;

    DataSource dcMain;

    // The print's template in the program's REPORT folder.
    static constexpr auto ReportFile = "sottoscorta.lst";

protected:
    void onOk() override;

private:
    void print();

    QTableView *grdMain;
    DataSourceModel *m_model;
    QPushButton *cmdStampa;
};
