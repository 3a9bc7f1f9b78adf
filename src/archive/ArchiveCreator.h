#pragma once

#include "archive/Connection.h"

#include <QString>

// Making a fresh archive: the schema of every table, the rows that come with it, the practice row with
// its login, and the Italian municipalities.
namespace archive {

struct NewArchive
{
    QString file;
    QString archivePassword;
    QString userName;          // the login of the practice row
    QString userPassword;      // stored as a salted hash
    QString municipalitiesFile; // a JSON list of municipalities (the foreign states come with it); empty for none
};

// Creates the archive; refuses to overwrite an existing file. The archive is built as `file` + ".partial"
// and renamed to `file` only when complete: on failure, or when the process is stopped at any moment,
// there is no file at `file` (a partial file left by a killed process is cleared by the next attempt).
bool createArchive(const NewArchive &spec, QString *errorText = nullptr);

// Removes what an interrupted creation of `file` left beside it (the `.partial` file, its journal and its
// lock), unless a creation of `file` is running now. The program's start calls it for its archive.
void clearInterruptedCreation(const QString &file);

// Makes a fresh archive in an empty database of a server (the settings name it; spec.file and
// spec.archivePassword are not used): the tables, rows and practice row of a new archive file, in one
// transaction. A database that holds any table is refused and left as it is.
bool createServerArchive(const ConnectionSettings &server, const NewArchive &spec, QString *errorText = nullptr);

// Creates the tables and indexes of `tables` that `connection` lacks.
bool createSchema(Connection &connection, const QList<TableDef> &tables);

// Adds the municipalities of the JSON file to tblComuni (name, province code, region code, cadastral
// code, ISTAT code); returns the number added or -1.
int importMunicipalities(Connection &connection, const QString &jsonFile, QString *errorText = nullptr);

} // namespace archive
