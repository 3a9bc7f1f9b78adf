#pragma once

#include <QDate>
#include <QString>
#include <QVariant>
#include <QVariantHash>

#include <functional>

class Connection;

namespace clinical {

// What the prescription form prints of a person of the registry (the patient or the technician).
// Every value is empty when the person is missing.
struct PrescriptionPerson
{
    QString code;    // sCodiceInterno, or the key when it has none
    QString taxId;   // sPartitaIVA when given, else sCodiceFiscale
    QString sex;     // sSesso
    QString age;     // the age in whole years on the print's day (ageOn); empty without a birth date
    QString address; // sIndirizzo
    QString town;    // sCitta
    QString province;
    QString regMinSanita;
    QString vatRegister;
    QString rea;

    bool operator==(const PrescriptionPerson &) const = default;
};

// The age in whole years on `day` of a person born on `born`: the birthday of that year counts once it
// has come (born 23/07/1985: 41 on 04/01/2027, 42 from 23/07/2027; born on 29 February: a year older on
// 1 March when the year has no 29 February). 0 for a day before the birth or an invalid date.
int ageOn(const QDate &born, const QDate &day);

// The person `key` of tblAnagrafiche as the form prints it; `today` is the day of the age. A key
// of 0, a person not found or a failed read give empty values.
PrescriptionPerson readPrescriptionPerson(Connection &connection, qint32 key, const QDate &today);

// The texts the window shows for the prescription: the stored value of a field as its control shows it
// (dates dd/MM/yyyy, times hh.mm, flags true/false).
using PrescriptionValue = std::function<QVariant(const QString &field)>;

// The row of the print archive's prescription table for the shown prescription: its key, the date, the
// two people's list texts and their registry values, then every field of the form in the template's
// names; flags print as "X" when ticked and one blank when not, dates and times as the window shows them.
QVariantHash prescriptionPrintRow(const PrescriptionValue &value, const QString &patientText, const QString &technicianText,
                                  const PrescriptionPerson &patient, const PrescriptionPerson &technician);

} // namespace clinical
