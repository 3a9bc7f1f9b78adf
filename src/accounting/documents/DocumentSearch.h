#pragma once

#include <QDate>
#include <QList>
#include <QString>

class Connection;

namespace accounting {

// What the document search asks for; 0 leaves a condition out.
struct DocumentQuery
{
    qint32 type = 0;
    qint32 number = 0;
    int year = 0;
    qint32 holder = 0;
};

struct FoundDocument
{
    qint32 key = 0;
    qint32 type = 0;
    qint32 number = 0;
    QDate date;
    qint32 holder = 0;
};

// The documents that meet every condition given (none: every document), in stored order. A year is
// the days from 1 January to 31 December, so the date index answers it. Empty when the archive cannot
// be read (`ok` false).
QList<FoundDocument> findDocuments(Connection &connection, const DocumentQuery &query, bool *ok = nullptr);

} // namespace accounting
