// Helpers shared by the barcode reader tests: read a page with settings, and compare a
// found rectangle with the placed one.
#pragma once

#include "platform/vexilon/barcodes/ReaderSettings.h"
#include "tests/support/BarcodePages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace sv::vx::test {

inline ReaderSettings OneD(std::int32_t type, std::int32_t directions = dir::kBoth) {
    ReaderSettings s;
    s.type = type;
    s.directions = directions;
    return s;
}

// A 1-D reader as a user who enabled everything runs it: every symbology, any angle.
inline ReaderSettings Everything1D() {
    ReaderSettings s = OneD(sym::kZxLinear | sym::kPatch | sym::kAirline25 | sym::kPostnetFamily |
                                sym::kFourStateFamily,
                            dir::kAnyAngle);
    s.autoDetect1D = true;
    return s;
}

inline ReaderSettings Matrix(BarcodeReaderKind kind) {
    ReaderSettings s;
    s.kind = kind;
    s.encodings = enc::kAll;
    return s;
}

inline std::vector<std::string> Texts(const std::vector<BarcodeHit>& hits) {
    std::vector<std::string> t;
    for (const auto& h : hits) t.push_back(h.text);
    return t;
}

inline ::testing::AssertionResult RectNear(const BarcodeRect& got, const BarcodeRect& want, int tolerance) {
    if (std::abs(got.left - want.left) <= tolerance && std::abs(got.top - want.top) <= tolerance &&
        std::abs(got.right - want.right) <= tolerance && std::abs(got.bottom - want.bottom) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << got.left << "," << got.top << "," << got.right << ","
                                         << got.bottom << " want " << want.left << "," << want.top << ","
                                         << want.right << "," << want.bottom;
}

inline std::int32_t RotationFor(int degrees) { return ((degrees % 360 + 360) % 360) / 90; }

// The angle between two directions of lines (a half turn apart alike), 0 .. 90 degrees.
inline double AngleBetween(double a, double b) {
    const double d = std::fmod(std::abs(a - b), 180.0);
    return std::min(d, 180 - d);
}

}  // namespace sv::vx::test
