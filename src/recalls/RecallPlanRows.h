#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class Connection;

// A patient's recalls as the registry and the chart list them: kind, date last done, next date due and
// the last contact.
namespace recalls {

// The headings, from section "Richiami" of the language file.
QStringList planListHeadings(const QString &languageFile);

// One row of texts per plan of `patient` (none for 0 or when the archive cannot be read).
QList<QStringList> planListRows(Connection *connection, qint32 patient);

} // namespace recalls
