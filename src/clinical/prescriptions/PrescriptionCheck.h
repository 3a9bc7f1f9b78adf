#pragma once

#include <QString>

#include <array>
#include <optional>

namespace clinical {

// What the checks of a prescription read: the chosen people and the date and time texts as typed
// (already trimmed).
struct PrescriptionEntry
{
    qint32 patient = 0;    // IDPaziente; 0 for none chosen
    qint32 technician = 0; // IDOdontotecnico
    QString date;
    QString impressionDate;
    QString impressionTime;
    std::array<QString, 5> trialDates;
    std::array<QString, 5> trialTimes;
    QString deliveryDate;
    QString deliveryTime;
};

// The labels the messages are titled with, as the window shows them.
struct PrescriptionLabels
{
    QString patient = QStringLiteral("Paziente");
    QString technician = QStringLiteral("Odontotecnico");
    QString date = QStringLiteral("Data");
    QString time = QStringLiteral("Ora");
    QString impressions = QStringLiteral("Impronte rilevate in");
    QString trials = QStringLiteral("Prove");
    QString delivery = QStringLiteral("Consegna");
};

// The first rule a prescription breaks: the message to show, its title, and the field to put the focus on.
struct PrescriptionRefusal
{
    enum class Field { Patient, Technician, Date, ImpressionDate, ImpressionTime, TrialDate, TrialTime, DeliveryDate, DeliveryTime };
    QString message; // "Campo Omesso" or "Formato Dati"
    QString title;
    Field field = Field::Patient;
    int trial = 0; // 1 to 5 for the trial fields

    bool operator==(const PrescriptionRefusal &) const = default;
};

// The checks of Salva, in their order: a patient and a technician chosen; then every date and time that
// is given must be one (the prescription date, the impressions date, each trial's date and time, the
// impressions time, the delivery date and time). Empty dates and times pass.
std::optional<PrescriptionRefusal> checkPrescription(const PrescriptionEntry &entry, const PrescriptionLabels &labels);

} // namespace clinical
