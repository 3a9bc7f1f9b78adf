#pragma once

#include <QDate>
#include <QObject>

// App-wide notices between windows that do not know each other.
class NotificationHub : public QObject
{
    Q_OBJECT
public:
    static NotificationHub &instance();

signals:
    // Appointments or people changed: the today panel reloads.
    void todayPanelRefreshRequested();
    // A cash movement was written: an open cash book shows the period that holds `date`.
    void cashBookMoveRequested(const QDate &date);
    // A table's rows changed (for look-up lists kept by other windows).
    void tableChanged(const QString &table);

public:
    void requestTodayPanelRefresh() { emit todayPanelRefreshRequested(); }
    void requestCashBookMove(const QDate &date) { emit cashBookMoveRequested(date); }
    void notifyTableChanged(const QString &table) { emit tableChanged(table); }
};
