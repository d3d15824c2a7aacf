// Helpers of the XML tests: the SvError an action raises.
#pragma once

#include "foundation/SvError.h"

#include <gtest/gtest.h>

#include <functional>

namespace sv::testing {

// The SvError that the action raises; a test failure (and an empty error) when it raises none.
inline SvError CaughtError(const std::function<void()>& action) {
    try {
        action();
    } catch (const SvError& e) {
        return e;
    }
    ADD_FAILURE() << "no error raised";
    return SvError(0, "", "");
}

}  // namespace sv::testing
