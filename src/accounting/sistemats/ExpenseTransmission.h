#pragma once

#include "accounting/sistemats/ExpenseYear.h"
#include "accounting/sistemats/TransmissionPlan.h"
#include "accounting/sistemats/TransmissionSettings.h"

#include <QMap>
#include <QStringList>

class Connection;

namespace sistemats {

// Problems of the settings that stop a generation.
enum class SettingsProblem {
    OwnerTaxCode, // the practitioner's tax code is missing or invalid
    VatNumber,    // the VAT number is missing or fails its check digit
    Device,       // the device is not 1 to 999
    Certificate,  // the certificate cannot be read
};
QString settingsProblemText(SettingsProblem problem);

// The yearly transmission of health expenses to the Sistema Tessera Sanitaria, without windows:
//   verify(year)   reads the settings, the year's documents and what was sent of them, and gives each its
//                  status (entries()) and the settings' problems;
//   generate(dir)  writes the zip of every entry to send (new "I", changed "V", deleted "C") and keeps
//                  that batch; nothing is written to the archive;
//   registerSent() records the batch as sent with the portal's protocol, in one transaction: the batch
//                  and each of its documents with its operation and the hash of the data sent. Until
//                  then a generated file changes nothing, and the next generation sends the same.
class ExpenseTransmission
{
public:
    enum class Result {
        Done,
        Nothing,      // generate: nothing to send
        Invalid,      // generate: the settings have problems; register: no batch or no protocol
        Changed,      // register: another workstation registered a batch of the year meanwhile
        Failed,       // a read, an encryption, the file or a statement failed (errorText)
    };

    explicit ExpenseTransmission(Connection &connection);

    bool verify(int year, const Progress &progress = {});

    int year() const { return m_year; }
    const TransmissionSettings &settings() const { return m_settings; }
    const QList<ExpenseEntry> &entries() const { return m_entries; }
    const QList<SettingsProblem> &settingsProblems() const { return m_settingsProblems; }
    // The entries refused by the program.
    QList<ExpenseEntry> refused() const;

    // The zip's name for the year: "SpeseSanitarie_<year>_<VAT number>_<yyyyMMdd_hhmmss>.zip".
    QString fileName(const QDateTime &when) const;
    // Writes `zipFile` (the XML inside it named as the zip, ".xml").
    Result generate(const QString &zipFile, const Progress &progress = {});
    // After generate(): the file written and the entries it holds.
    const QString &generatedFile() const { return m_file; }
    const QList<ExpenseEntry> &batch() const { return m_batch; }
    // The batch's totals per expense type (a withdrawal counts what it withdraws, on its own key "C").
    QMap<QString, Cents> batchTotals() const;

    Result registerSent(const QString &protocol, const QDate &sentOn);

    // The portal rejected what was last sent for the entry: its record is taken out of its batch (one
    // transaction), so the entry goes back to what was accepted before it and the next generation sends
    // it again ("I" when nothing of it was accepted, "V" when an earlier sending was). Invalid for an
    // entry with nothing sent; verify() again afterwards.
    Result markRejected(const ExpenseEntry &entry);

    const QString &errorText() const { return m_error; }

private:
    Result failed(const QString &why);

    Connection &m_connection;
    int m_year = 0;
    TransmissionSettings m_settings;
    QList<ExpenseEntry> m_entries;
    QList<SettingsProblem> m_settingsProblems;
    SentHistory m_history;
    QList<ExpenseEntry> m_batch;
    QString m_file;
    QString m_error;
};

} // namespace sistemats
