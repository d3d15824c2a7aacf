/*
 * Serves pending Qt events on the calling thread, once or until a deadline; without an application
 * object the wait is a plain sleep.
 */
#include "foundation/DoEvents.h"

#include <QCoreApplication>
#include <chrono>
#include <thread>

namespace sv {

void DoEvents() {
    if (QCoreApplication::instance() != nullptr) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

void SleepWithEvents(int milliseconds) {
    using clock = std::chrono::steady_clock;
    const auto end = clock::now() + std::chrono::milliseconds(milliseconds);
    if (QCoreApplication::instance() == nullptr) {
        std::this_thread::sleep_until(end);
        return;
    }
    for (auto now = clock::now(); now < end; now = clock::now()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - now).count();
        QCoreApplication::processEvents(QEventLoop::AllEvents, static_cast<int>(left));
        // Naps of at most 10 ms keep new events from waiting long; below one millisecond left is 0
        // and the loop just polls.
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min<long long>(left, 10)));
    }
}

}  // namespace sv
