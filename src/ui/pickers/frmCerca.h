#pragma once

#include "archive/DataSource.h"
#include "ui/DialogForm.h"

#include <QPointer>

class QLabel;
class QLineEdit;

// The key search: one text field `txtCerca` (label `lblCerca`). OK looks the typed value up in
// `SearchField` of `SearchTable` (ValType 3: equal to the number typed; 8: text beginning with the typed
// text, every character taken literally), hands `MainField` of the first row found to
// `SourceForm->fnCallFindRecord` and closes. An empty (or zero) value shows "Campo Omesso"; no row shows
// "Non Trovato" and the dialog stays open.
//
//     frmCerca dlg(this);
//     dlg.SourceForm = this;
//     dlg.SearchTable = "tblAliquoteIVA";
//     dlg.SearchField = dlg.MainField = "IDAliquotaIVA";
//     dlg.ValType = frmCerca::Numeric;
//     dlg.fnInit();
//     dlg.exec();
class frmCerca : public DialogForm
{
    Q_OBJECT
public:
    enum : int { Numeric = 3, Text = 8 };

    explicit frmCerca(QWidget *parent = nullptr);

    // Set by the caller before fnInit.
    QPointer<QWidget> SourceForm; // a window that implements FormProtocol
    QPointer<QWidget> &prForm = SourceForm;
    QString SearchTable;
    QString SearchField;
    QString MainField;
    int ValType = Numeric;

    void fnInit(const QVariant &argument = QVariant()) override;
    void fnApplyLanguage(const QString &languageFile) override;

    // The statement OK runs for `typed`; empty when the value is refused (empty, zero, or not a number
    // in a numeric search) or the names are not plain field names.
    QString searchStatement(const QString &typed) const;

    DataSource dcMain;

protected:
    void onOk() override;

private:
    QLabel *lblCerca;
    QLineEdit *txtCerca;
};
