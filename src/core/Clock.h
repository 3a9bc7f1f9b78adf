#pragma once

#include <QDate>
#include <QTime>

namespace core {

// Today's date and the current time as the program sees them. Code that needs "now" asks
// Clock::today() / Clock::now(); a test installs its own clock (see core/testing/FixedClock.h).
class Clock
{
public:
    virtual ~Clock();

    static QDate today();
    static QTime now();
    // Waits `milliseconds` with the window system's events running (user input held back); a test
    // clock moves on at once instead.
    static void sleep(int milliseconds);

    // Makes `clock` the program's clock; nullptr restores the system clock. The caller keeps ownership.
    static void setInstance(Clock *clock);
    static Clock *instance();

protected:
    virtual QDate currentDate() const;
    virtual QTime currentTime() const;
    virtual void pause(int milliseconds);
};

} // namespace core
