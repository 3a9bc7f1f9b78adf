#pragma once

#include "ui/forms/RecordForm.h"

// The texts of the messages the program writes for the practice (tblModelliMessaggio): the appointment
// reminder and the recall, each a subject and a body in which [Nome], [Data], [Ora], [Collaboratore],
// [Studio] and [Tipo] stand for the patient's name, the date, the time, the collaborator, the practice
// and the recall kind.
class frmModelliMessaggio : public RecordForm
{
    Q_OBJECT
public:
    explicit frmModelliMessaggio(QWidget *parent = nullptr) : RecordForm(spec(), parent) {}
    static FormSpec spec();
};
