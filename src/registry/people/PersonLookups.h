#pragma once

#include <QString>
#include <QVariant>

#include <optional>

class Connection;

namespace registry {

// The registry's categories a window lists apart.
enum PersonCategory : qint32 { Patients = 1, Collaborators = 4, Technicians = 5 };

// The record sources (archive SQL) of the registry lists the windows and pickers show.
// Every column of every person, or of the people of `category`, by surname and name.
QString peopleSource();
QString peopleSource(qint32 category);
// Key, surname and name of every person, or of the people of `category`, by surname, name and key: the
// name lists of the combos.
QString personNamesSource();
QString personNamesSource(qint32 category);
// Every column of the people whose surname begins with a letter of `range` ("A", "H-K", "0-9"), by
// surname. A range even for one letter: ranges compare base letters, so "Èrcole" is under E. A range
// with anything but letters, digits and "-" lists nobody.
QString peopleWithSurnameSource(const QString &range);
// The categories and the titles, by description.
QString categoriesSource();
QString titlesSource();

// A person already in the registry under the same surname and name.
struct Namesake
{
    QString internalCode;
    QString surname;
    QString name;
    QString address;
    QString postalCode;
    QString town;

    // The lines shown under the warning: "[code]" (left out when the code is empty), surname and name,
    // address, postal code and town.
    QString detail() const;
};

// The first person (by key) whose surname and name equal the given ones; none when there is none or the
// registry cannot be read.
std::optional<Namesake> findNamesake(Connection &connection, const QString &surname, const QString &name);

// A municipality or foreign state of tblComuni; a value the row lacks is null.
struct Municipality
{
    QVariant name;
    QVariant postalCode;
    QVariant province;
    QVariant region;
    QVariant country;
    QVariant cadastralCode;

    bool isForeign() const { return region.toString() == QLatin1String("EE"); }
};

// The row whose name equals `name` (as the archive compares names); none when there is none or the table
// cannot be read.
std::optional<Municipality> findMunicipality(Connection &connection, const QString &name);

// The first person (by key) whose registry field `field` equals `value` (`exact`) or begins with it, in
// `category` when it is not 0; 0 when there is none, when `value` is empty, or when `field` is not a
// field of the registry (only a declared field name is written into the statement; the value is bound or
// quoted).
qint32 findPersonKey(Connection &connection, const QString &field, const QVariant &value, bool exact, qint32 category = 0);

} // namespace registry
