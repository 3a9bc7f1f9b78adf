#include "clinical/prescriptions/PrescriptionCheck.h"

#include "base/Values.h"
#include "core/ValueHelpers.h"

namespace clinical {

namespace {

constexpr auto CampoOmesso = "Campo Omesso";
constexpr auto FormatoDati = "Formato Dati";

bool badDate(const QString &text)
{
    if (text.isEmpty())
        return false;
    bool ok = false;
    const QDate date = values::parseDate(text, &ok);
    // Both the ok flag and the date's own validity must hold; either one failing refuses the text.
    return !ok || !date.isValid();
}

// A time is given as fnIsTime reads it ("hh.mm" or "hh:mm").
bool badTime(const QString &text)
{
    return !text.isEmpty() && !fnIsTime(text);
}

} // namespace

std::optional<PrescriptionRefusal> checkPrescription(const PrescriptionEntry &e, const PrescriptionLabels &l)
{
    using Field = PrescriptionRefusal::Field;
    const QString dash = QStringLiteral(" - ");
    auto refuse = [](const char *message, const QString &title, Field field, int trial = 0) {
        return std::optional<PrescriptionRefusal>(PrescriptionRefusal{QString::fromLatin1(message), title, field, trial});
    };
    if (e.patient <= 0)
        return refuse(CampoOmesso, l.patient, Field::Patient);
    if (e.technician <= 0)
        return refuse(CampoOmesso, l.technician, Field::Technician);
    if (badDate(e.date))
        return refuse(FormatoDati, l.date, Field::Date);
    if (badDate(e.impressionDate))
        return refuse(FormatoDati, l.impressions + dash + l.date, Field::ImpressionDate);
    // Within a trial the date goes before the time, and the trials go before the impressions time.
    // A bad time in trial 3 is titled "Prove - Ora : 3" with the default labels.
    for (int n = 1; n <= 5; ++n) {
        const QString number = QStringLiteral(" : ") + QString::number(n);
        if (badDate(e.trialDates[n - 1]))
            return refuse(FormatoDati, l.trials + dash + l.date + number, Field::TrialDate, n);
        if (badTime(e.trialTimes[n - 1]))
            return refuse(FormatoDati, l.trials + dash + l.time + number, Field::TrialTime, n);
    }
    if (badTime(e.impressionTime))
        return refuse(FormatoDati, l.impressions + dash + l.time, Field::ImpressionTime);
    if (badDate(e.deliveryDate))
        return refuse(FormatoDati, l.delivery + dash + l.date, Field::DeliveryDate);
    if (badTime(e.deliveryTime))
        return refuse(FormatoDati, l.delivery + dash + l.time, Field::DeliveryTime);
    return std::nullopt;
}

} // namespace clinical
