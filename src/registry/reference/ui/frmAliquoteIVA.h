#pragma once

#include "ui/forms/RecordForm.h"

// The VAT rates (tblAliquoteIVA): description, percentage (empty or a whole number of two digits), notes.
class frmAliquoteIVA : public RecordForm
{
    Q_OBJECT
public:
    explicit frmAliquoteIVA(QWidget *parent = nullptr) : RecordForm(spec(), parent) {}
    static FormSpec spec();

protected:
    bool hasPrint() const override { return true; }
    void fnPrint(bool designer) override;
};
