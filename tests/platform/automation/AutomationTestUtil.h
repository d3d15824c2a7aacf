// Helpers of the automation tests: readable Variants in failure messages, and the VB
// error number that a call raises.
#pragma once

#include <functional>
#include <ostream>

#include <gtest/gtest.h>

#include "foundation/SvError.h"
#include "platform/automation/Variant.h"

namespace sv::automation {

inline void PrintTo(const Variant& v, std::ostream* os) {
    *os << v.TypeName();
    if (v.IsNull() || v.IsEmpty() || v.IsObject() || v.IsArray()) return;
    try {
        *os << "(" << CStr(v) << ")";
    } catch (...) {
        *os << "(?)";
    }
}

// The number of the SvError that f raises (0 when it raises none); the error must carry
// VB's description and an empty source.
inline std::int32_t ErrorNumberOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const SvError& e) {
        EXPECT_EQ(e.source(), "");
        EXPECT_EQ(e.description(), ErrorDescription(e.number()));
        return e.number();
    }
    return 0;
}

}  // namespace sv::automation
