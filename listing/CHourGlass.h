// Shows the busy pointer for as long as the object lives. The pointer itself belongs to the
// window layer, which installs a handler; without one (no display, tests) nothing is shown.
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
