#include "core/Clock.h"

#include <QEventLoop>
#include <QTimer>

namespace core {

namespace {
Clock systemClock;
Clock *current = &systemClock;
} // namespace

Clock::~Clock() = default;

QDate Clock::today()
{
    return current->currentDate();
}

QTime Clock::now()
{
    return current->currentTime();
}

void Clock::sleep(int milliseconds)
{
    if (milliseconds > 0)
        current->pause(milliseconds);
}

void Clock::setInstance(Clock *clock)
{
    current = clock ? clock : &systemClock;
}

Clock *Clock::instance()
{
    return current;
}

QDate Clock::currentDate() const
{
    return QDate::currentDate();
}

QTime Clock::currentTime() const
{
    return QTime::currentTime();
}

void Clock::pause(int milliseconds)
{
    QEventLoop wait;
    QTimer::singleShot(milliseconds, &wait, &QEventLoop::quit);
    wait.exec(QEventLoop::ExcludeUserInputEvents);
}

} // namespace core
