#pragma once

#include <QString>

#include <functional>
#include <optional>

class QEvent;
class QObject;
class RecordForm;

namespace registry {

// A field of a person that Salva refuses: the control and the label key whose text titles the message.
struct RefusedField
{
    QString control;
    QString labelKey;
};

// The format checks of a person's fields after the framework's own (trimmed, surname given), in order:
// country code empty or digits, postal code empty or five digits, birth date empty or a valid date, and
// with `mailNeedsAt` an e-mail empty or holding "@". `text` answers a control's text.
std::optional<RefusedField> checkPersonFields(const std::function<QString(const QString &control)> &text,
                                              bool mailNeedsAt);

// What the registry window and the quick entry do alike with a person's fields, on a record form that
// declares them under the registry's control names (txtCitta, txtLuogoDiNascita, chkNascitaEstero, ...).
class PersonFieldActions
{
public:
    explicit PersonFieldActions(RecordForm &form) : m_form(form) {}

    QString text(const QString &control) const;
    void setText(const QString &control, const QString &value);

    // checkPersonFields on the form: the first refused field shows "Formato Dati" titled with its label
    // and takes the focus; false then.
    bool checkFields(bool mailNeedsAt);
    // In the new state: the warning about a person already stored under the same surname and name.
    void warnNamesake();

    // The town: name, postal code, province, region and country from the municipality of that name
    // (the four emptied when there is none).
    void lookUpTown();
    // The birthplace as stored and the born-abroad flag (both emptied when there is none).
    void lookUpBirthplace();
    // The tax code from surname, name, birth date, sex and the birthplace's cadastral code.
    void computeTaxCode();

    // The fields in which Shift+Enter acts as the button beside them; the form watches them.
    static const QStringList &shiftEnterFields();
    // Shift+Enter in one of those fields: the birthplace, tax-code and birth-date buttons act in the new
    // and edit states, the e-mail and web-site ones when their field holds an address; true when the key
    // was taken.
    bool shiftEnter(QObject *watched, QEvent *event);

private:
    RecordForm &m_form;
};

} // namespace registry
