#pragma once

#include "ui/forms/RecordForm.h"

// The personal titles of the people registry (tblTitoli): description and notes.
class frmTitoliAnagrafici : public RecordForm
{
    Q_OBJECT
public:
    explicit frmTitoliAnagrafici(QWidget *parent = nullptr) : RecordForm(spec(), parent) {}
    static FormSpec spec();

protected:
    bool hasPrint() const override { return true; }
    void fnPrint(bool designer) override;
};
