#pragma once

#include "ui/forms/RecordForm.h"

class QComboBox;

// The municipalities (tblComuni). The list is chosen by the initial letter of the name (cmbSelezione)
// and ordered by one of the nine fields (cmbOrdinamento); saving, deleting and cancelling keep both.
// There is no find-by-code button.
class frmComuni : public RecordForm
{
    Q_OBJECT
public:
    explicit frmComuni(QWidget *parent = nullptr);
    static FormSpec spec();

    void fnLockFields() override;

    // The statement that lists the municipalities for the chosen letter and order.
    QString recordSource() const override;
    // Rebuilds the list after a choice in either list.
    void fnApplySelection();

protected:
    bool hasPrint() const override { return true; }
    void fnPrint(bool designer) override;
    void languageApplied(const core::LanguageSection &lang) override;

private:
    QComboBox *cmbSelezione;
    QComboBox *cmbOrdinamento;
    QHash<QString, QString> m_orderFields; // ordering text -> field
};
