#pragma once

#include "clinical/prescriptions/PrescriptionCheck.h"
#include "ui/PersonReceiver.h"
#include "ui/forms/RecordForm.h"

#include <QList>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;

// The prescription to the dental technician (tblPrescrizioniMediche): for a patient and a technician
// (people of category 1 and 5 of the registry) what is requested, the references and attachments sent
// along, the tooth scheme with the face shape, five fitting trials and the delivery, in the four
// sections "Descrizione", "Allegati", "Schema" and "Prove". The patient may be registered on the spot
// through the quick registry entry, which answers through fnFindAnagrafica. Stampa prints the shown
// prescription on the technician's form with the patient's age and tax code (or VAT number).
class frmPrescrizioneMedica : public RecordForm, public PersonReceiver
{
    Q_OBJECT
public:
    explicit frmPrescrizioneMedica(QWidget *parent = nullptr);
    static FormSpec spec();

    enum Section { SectionDescrizione = 0, SectionAllegati, SectionSchema, SectionProve };
    enum Category { Patient = 1, Technician = 5 };

    void fnInit(const QVariant &argument = QVariant()) override;
    void fnSetButtons() override;
    void fnLockFields() override;
    bool fnValidate() override;

    // Selects the patient whose registry field `field` equals `value` (or begins with it); the patient
    // list is read again first. An empty value, an unknown field or nobody found clears the patient.
    void fnFindAnagrafica(const QString &field, const QVariant &value, bool exact = true) override;

    // The registry's record source behind the two lists (handed to the quick entry).

    QComboBox *patientList() const;
    QComboBox *technicianList() const;
    // The face-shape pictures (1 to 3) and the file each shows now.
    QLabel *faceShapePicture(int shape) const;
    QString faceShapeFile(int shape) const;
    // The step buttons of a time field ("TmImpronte", "TmProva_0" ... "TmProva_4", "TmConsegna").
    QToolButton *stepButton(const QString &name, bool up) const;

protected:
    bool hasPrint() const override { return true; }
    void fnPrint(bool designer) override;
    void languageApplied(const core::LanguageSection &lang) override;
    void currentRowShown() override;
    void fnFieldButton(const QString &name) override;
    QWidget *firstField() const override;

private:
    void buildDescription();
    void buildAttachments();
    void buildScheme();
    void buildTrials();
    void scrollSection(int section);
    void addStepButtons(QGridLayout *layout, int row, int column, const QString &timeControl, const QString &name);
    void showFaceShapes();
    void trimTexts();
    QLineEdit *line(const QString &control) const;
    clinical::PrescriptionLabels labels() const;

    struct Stepper
    {
        QString name;
        QString field;
        QToolButton *up = nullptr;
        QToolButton *down = nullptr;
    };
    QList<Stepper> m_steppers;
    QList<QLabel *> m_faceShapes;
    QList<QLabel *> m_headings;
};
