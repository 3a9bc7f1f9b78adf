#pragma once

#include "ui/forms/RecordForm.h"

// The units of measure (tblUnitaDiMisura): description, the abbreviation printed on documents, notes.
class frmUnitaDiMisura : public RecordForm
{
    Q_OBJECT
public:
    explicit frmUnitaDiMisura(QWidget *parent = nullptr) : RecordForm(spec(), parent) {}
    static FormSpec spec();

protected:
    bool hasPrint() const override { return true; }
    void fnPrint(bool designer) override;
};
