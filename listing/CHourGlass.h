// Shows the busy pointer for as long as the object lives. The pointer itself belongs to the
// window layer, which installs a handler at start-up; without one (no display, tests) nothing
// is shown. The handler is the one process-wide piece here: installing and calling it are
// guarded, so busy objects may live on any thread (the handler then runs on that thread).
#pragma once

#include <functional>

namespace sv {

// Called with true to show the busy pointer and with false to restore the earlier one.
using HourGlassHandler = std::function<void(bool busy)>;
// Installs the handler; returns the previous one.
HourGlassHandler SetHourGlassHandler(HourGlassHandler handler);

class CHourGlass {
public:
    CHourGlass();
    ~CHourGlass();
    CHourGlass(const CHourGlass&) = delete;
    CHourGlass& operator=(const CHourGlass&) = delete;

    void DoStart() {}
};

}  // namespace sv
