#pragma once

#include "ui/forms/RecordForm.h"

// The kinds of recall the practice keeps (tblTipiRichiamo): the months between two visits of the kind
// (0: no date is proposed) and the price-list class whose treatments count as a visit of the kind.
class frmTipiRichiamo : public RecordForm
{
    Q_OBJECT
public:
    explicit frmTipiRichiamo(QWidget *parent = nullptr) : RecordForm(spec(), parent) {}
    static FormSpec spec();
};
