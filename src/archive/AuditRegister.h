#pragma once

#include "archive/AuditTrail.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QTime>

// Reading the activity register (archive/AuditTrail.h) for its window and its print: the events that
// pass a filter, newest first, and the values the filter's lists offer.
namespace audit {

// Empty or 0 members do not filter.
struct RegisterFilter
{
    QDate from, to; // the period, both days included
    QString user;   // sUtente
    qint32 person = 0; // the person the rows belong to (her card, charts, documents, ...)
    QString table;
    QString action; // actionName()
    int limit = 5000; // the most events read
};

struct RegisterEvent
{
    qint64 id = 0;
    QDate date;
    QTime time;
    qint32 userKey = 0;
    QString user, workstation, window, table;
    qint64 key = 0;
    qint32 person = 0;
    QString personName; // as the registry shows it now (empty when the person is gone)
    QString action;
    QList<FieldChange> changes;
};

// The events that pass `filter`, newest first. False when the archive refused (the connection's error).
bool readRegister(Connection &connection, const RegisterFilter &filter, QList<RegisterEvent> &events);

// The users, the tables and the persons that appear in the register (the persons with their names as
// the registry shows them, by name).
QStringList registerUsers(Connection &connection);
QStringList registerTables(Connection &connection);
QList<QPair<qint32, QString>> registerPersons(Connection &connection);

} // namespace audit
