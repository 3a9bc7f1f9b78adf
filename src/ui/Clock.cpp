#include "ui/Clock.h"

namespace ui {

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

} // namespace ui
