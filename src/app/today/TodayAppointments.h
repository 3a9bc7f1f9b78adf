#pragma once

#include "archive/Connection.h"

#include <QDate>
#include <QString>
#include <QVector>

namespace app {

// What the today panel shows, read from the archive in two statements whatever the number of
// practitioners and appointments: the practitioners (registry category 4) in the order of their keys, each with the
// day's appointments in time order and the patient's name (empty when the patient no longer exists).
struct TodayAppointment
{
    qint32 key = 0;
    QString time;
    QString patient;
};

struct TodayPractitioner
{
    qint32 key = 0;
    QString name;
    QVector<TodayAppointment> appointments;
};

// False when the archive could not be read (`out` is then empty).
bool readTodayAppointments(Connection &connection, const QDate &date, QVector<TodayPractitioner> &out);

} // namespace app
