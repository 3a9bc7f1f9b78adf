#pragma once

#include "ui/forms/RecordForm.h"

class QLineEdit;

// The practice window: the practice's own data and its login account (tblAzienda), a record form that
// only edits the row it shows. The password fields never show the stored value (a salted hash): they
// start empty, and left empty they keep it; a new password is stored hashed.
class frmAzienda : public RecordForm
{
    Q_OBJECT
public:
    explicit frmAzienda(QWidget *parent = nullptr);
    static FormSpec spec();

    void fnLockFields() override;
    bool fnValidate() override;

    // Copies the municipality named in the town field (postcode, province, region, nation).
    void fnLookupTown();

protected:
    void languageApplied(const core::LanguageSection &lang) override;
    void currentRowShown() override;
    void fnFieldButton(const QString &name) override;
    QWidget *firstField() const override { return nullptr; } // Modifica leaves the focus where it is

private:
    QLineEdit *line(const QString &control) const;

    QLineEdit *txtPassword;
    QLineEdit *txtConferma;
    QLabel *lblPassword;
    QLabel *lblConferma;
};
