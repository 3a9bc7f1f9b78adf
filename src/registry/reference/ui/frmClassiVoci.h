#pragma once

#include "ui/forms/RecordForm.h"

// The classes of price-list items (tblClassi). A class marked bLocked (no window sets the mark) can be
// viewed but neither changed nor deleted.
class frmClassiVoci : public RecordForm
{
    Q_OBJECT
public:
    explicit frmClassiVoci(QWidget *parent = nullptr) : RecordForm(spec(), parent) {}
    static FormSpec spec();

    void fnSetButtons() override;

    // The current class carries the lock.
    bool isLocked() const;

protected:
    bool hasPrint() const override { return true; }
    void fnPrint(bool designer) override;
};
