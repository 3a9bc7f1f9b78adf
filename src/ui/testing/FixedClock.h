#pragma once

#include "ui/Clock.h"

#include <QDateTime>

namespace ui::testing {

// A clock that stands still at a chosen moment. It installs itself while it lives and restores the
// previous clock when destroyed.
class FixedClock : public Clock
{
public:
    explicit FixedClock(const QDateTime &moment = QDateTime(QDate(2024, 3, 15), QTime(9, 30)));
    ~FixedClock() override;

    void set(const QDateTime &moment) { m_moment = moment; }

protected:
    QDate currentDate() const override { return m_moment.date(); }
    QTime currentTime() const override { return m_moment.time(); }

private:
    QDateTime m_moment;
    Clock *m_previous;
};

} // namespace ui::testing

namespace ui {
using testing::FixedClock;
}
