#pragma once

#include "core/Clock.h"

#include <QDateTime>
#include <QList>

namespace core::testing {

// A clock that stands still at a chosen moment. It installs itself while it lives and restores the
// previous clock when destroyed.
class FixedClock : public Clock
{
public:
    explicit FixedClock(const QDateTime &moment = QDateTime(QDate(2024, 3, 15), QTime(9, 30)));
    ~FixedClock() override;

    void set(const QDateTime &moment) { m_moment = moment; }
    // Every Clock::sleep since the clock was made, in milliseconds; each moved the moment on.
    const QList<int> &sleeps() const { return m_sleeps; }

protected:
    QDate currentDate() const override { return m_moment.date(); }
    QTime currentTime() const override { return m_moment.time(); }
    void pause(int milliseconds) override
    {
        m_sleeps.append(milliseconds);
        m_moment = m_moment.addMSecs(milliseconds);
    }

private:
    QDateTime m_moment;
    QList<int> m_sleeps;
    Clock *m_previous;
};

} // namespace core::testing

namespace core {
using testing::FixedClock;
}
