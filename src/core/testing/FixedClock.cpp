#include "core/testing/FixedClock.h"

namespace core::testing {

FixedClock::FixedClock(const QDateTime &moment)
    : m_moment(moment), m_previous(Clock::instance())
{
    Clock::setInstance(this);
}

FixedClock::~FixedClock()
{
    Clock::setInstance(m_previous);
}

} // namespace core::testing
