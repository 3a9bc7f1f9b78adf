#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <thread>

namespace ui::system::detail {

// Runs `work` on a thread of its own and waits at most `timeoutMs` for its result, letting the window
// system's events (not user input) run meanwhile. When the time runs out `fallback` is returned and the
// thread is left to finish on its own: it owns everything it uses, so nothing it touches goes away
// beneath it. For platform calls (a device that does not answer, a driver that probes the network) that
// must never freeze the program.
template <typename T>
T runWithTimeout(std::function<T()> work, int timeoutMs, T fallback)
{
    auto task = std::make_shared<std::packaged_task<T()>>(std::move(work));
    std::future<T> result = task->get_future();
    std::thread([task] { (*task)(); }).detach();
    QDeadlineTimer deadline(timeoutMs);
    while (result.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
        if (deadline.hasExpired())
            return fallback;
        if (QCoreApplication::instance())
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
    }
    return result.get();
}

} // namespace ui::system::detail
