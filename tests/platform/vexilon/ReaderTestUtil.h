// Helpers shared by the barcode reader tests: read a page with settings, and compare a
// found rectangle with the placed one.
#pragma once

#include "platform/vexilon/barcodes/ReaderSettings.h"
#include "platform/vexilon/barcodes/TwoOfFiveAirline.h"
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

// The eleven UPC-A digits (no check digit) that a UPC-E of number system `system` and six
// digits stands for.
inline std::string UpcEExpanded(char system, const std::string& six) {
    switch (six[5]) {
        case '0': case '1': case '2': return system + six.substr(0, 2) + six[5] + "0000" + six.substr(2, 3);
        case '3': return system + six.substr(0, 3) + "00000" + six.substr(3, 2);
        case '4': return system + six.substr(0, 4) + "00000" + six[4];
        default: return system + six.substr(0, 5) + "0000" + six[5];
    }
}

// An EAN-13 whose left half has the bars of a valid UPC-E of number system 1: its six left
// digits (`left`) are those of the UPC-E, its first digit the UPC-E's check digit, which
// gives the left half the UPC-E's parities. Both values; none where that check digit is 0.
struct UpcEInEan13 {
    std::string ean13, upcE;
};
inline UpcEInEan13 Ean13HoldingUpcE(const std::string& left, const std::string& right) {
    const int check = Mod10CheckDigit(UpcEExpanded('1', left));
    if (check == 0) return {};
    const std::string twelve = std::to_string(check) + left + right;
    return {twelve + std::to_string(Mod10CheckDigit(twelve)), "1" + left + std::to_string(check)};
}

}  // namespace sv::vx::test
