/*
 * Reports the start and end of a busy stretch to one shared handler.
 */
#include "listing/CHourGlass.h"

#include <mutex>
#include <utility>

namespace sv {

namespace {

struct Installed {
    std::mutex mutex;
    HourGlassHandler handler;
};

Installed& TheHandler() {
    static Installed installed;
    return installed;
}

void Call(bool busy) {
    HourGlassHandler handler;
    {
        const std::lock_guard lock(TheHandler().mutex);
        // The handler is copied under the lock and called after its release, so one that calls
        // SetHourGlassHandler or creates a CHourGlass does not deadlock.
        handler = TheHandler().handler;
    }
    if (handler) handler(busy);
}

}  // namespace

HourGlassHandler SetHourGlassHandler(HourGlassHandler handler) {
    const std::lock_guard lock(TheHandler().mutex);
    return std::exchange(TheHandler().handler, std::move(handler));
}

CHourGlass::CHourGlass() { Call(true); }

CHourGlass::~CHourGlass() { Call(false); }

}  // namespace sv
