#pragma once

#include "archive/DataSource.h"
#include "ui/DialogForm.h"

#include <QPointer>

class QComboBox;
class QLabel;
class QListWidget;

// The window that asks frmInserisci for several rows receives each chosen key through fnAddItem.
class InsertReceiver
{
public:
    virtual ~InsertReceiver() = default;
    virtual void fnAddItem(int key) = 0;
};

// Multiple choice of rows of table A, filtered by a row of table B: the checkable, sorted list `lstMain`
// shows table A ("FieldA FieldB [key]"), the filter box `cmbSelezione` the rows of table B (empty entry:
// no filter), and the link label `lblSelezione` checks every item. The rows already in the caller's list
// `prCmbLst` (a QComboBox or QListWidget whose item data are keys) come checked. OK empties `prCmbLst` and
// hands every checked key, in list order, to `prForm`'s fnAddItem (when `prForm` is no InsertReceiver,
// the items are added to `prCmbLst` directly); Annulla leaves the caller untouched.
class frmInserisci : public DialogForm
{
    Q_OBJECT
public:
    explicit frmInserisci(QWidget *parent = nullptr);

    // Set by the caller before fnInit.
    QPointer<QWidget> prForm;
    QPointer<QWidget> prCmbLst;
    QString prTblAName;
    QString prTblAIndex;
    QString prTblAFieldA;
    QString prTblAFieldB;
    QString prTblBName;
    QString prTblBIndex; // also the filtering field of table A
    QString prTblBFieldA;
    QString prTblBFieldB;

    void fnInit(const QVariant &argument = QVariant()) override;
    void fnApplyLanguage(const QString &languageFile) override;

    // Fills the list from table A with the chosen filter and checks the rows the caller already has.
    void fnApplyFilter();
    // Checks every item of the list.
    void fnSelectAll();
    // The keys of the checked items, in list order.
    QList<int> checkedKeys() const;

    DataSource dcMain;      // table A
    DataSource dcSelezione; // table B

protected:
    void onOk() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QListWidget *lstMain;
    QComboBox *cmbSelezione;
    QLabel *lblSelezione;
};
