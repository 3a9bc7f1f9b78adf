#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QtGlobal>

class Connection;

namespace sistemats {

// The practice's settings of the health-expense transmission, kept in the archive (tblImpostazioniTS,
// one row per setting) so that every workstation sends with the same ones.
struct TransmissionSettings
{
    QString ownerTaxCode;     // cfProprietario: the practitioner's tax code
    QString vatNumber;        // pIva: the practice's VAT number, 11 digits
    int device = 1;           // dispositivo of the documents' numbers
    QString certificateFile;  // the Sistema TS public certificate (SanitelCF.cer) downloaded by the practice
    // Stored choices by key; a key without one takes the default of expenseType(), vatNature(), traceable().
    QHash<qint32, QString> classExpenseTypes; // price-list class -> tipoSpesa
    QHash<qint32, QString> vatNatures;        // VAT rate -> naturaIVA of a 0 % rate ("" none)
    QHash<qint32, bool> traceablePayments;    // payment type -> traced payment

    // The expense type of a price-list class: "SR" for class 1 (the dentist's services), "AD" (medical
    // devices) for the others, unless chosen.
    QString expenseType(qint32 classKey) const;
    // The nature of a 0 % VAT rate: N4 for rate 5 and N1 for rate 6 (the exempt and the excluded rate a
    // new archive comes with), none for the others, unless chosen.
    QString vatNature(qint32 vatKey) const;
    // Traced payment: every payment type but 1 (cash, as a new archive comes with), unless chosen.
    bool traceable(qint32 paymentKey) const;

    // Reads the settings; the missing ones keep their defaults. False on a read error.
    static bool load(Connection &c, TransmissionSettings &out);
    // Writes all of them in one transaction (a savepoint inside the caller's). False on error, and then
    // nothing changed.
    bool save(Connection &c) const;

    bool operator==(const TransmissionSettings &) const = default;
};

// What the settings choose a code for, each row by key with its description: the price-list classes,
// the 0 % VAT rates and the payment types. A list that cannot be read is empty.
struct SettingsSubject
{
    qint32 key = 0;
    QString description;
};
struct SettingsSubjects
{
    QList<SettingsSubject> classes;
    QList<SettingsSubject> zeroVatRates;
    QList<SettingsSubject> paymentTypes;
};
SettingsSubjects readSettingsSubjects(Connection &c);

// True for an Italian VAT number: 11 digits whose last one is the check digit of the first ten.
bool isValidVatNumber(const QString &vatNumber);

// The expense types (tipoSpesa) the format knows, a dentist's first.
const QStringList &expenseTypeCodes();
// The natures of a 0 % VAT rate the format knows.
const QStringList &vatNatureCodes();

} // namespace sistemats
