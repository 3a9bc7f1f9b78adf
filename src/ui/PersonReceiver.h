#pragma once

#include <QString>
#include <QVariant>

// A window in which a person is chosen (a chart, a prescription, a document): the quick registry entry
// calls it after storing a new person so that the window lists and selects that person.
class PersonReceiver
{
public:
    virtual ~PersonReceiver() = default;
    // Selects the person whose registry field `field` equals `value` (`exact`, the default), or begins
    // with it (a prefix match); an empty value clears the choice, and so does a value that matches nobody.
    // The window re-reads its list of people first, so a person stored a moment ago is found.
    virtual void fnFindAnagrafica(const QString &field, const QVariant &value, bool exact = true) = 0;
};
