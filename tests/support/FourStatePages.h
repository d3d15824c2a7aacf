// Intelligent Mail and Australia Post four-state symbols for test pages: bar strings encoded
// from the published steps with the decoders' tables, and their shapes for a PageCanvas.
#pragma once

#include "tests/support/BarcodePages.h"

#include <string>

namespace sv::vx::test {

// Bars 'F', 'A', 'D', 'T' of an Intelligent Mail barcode. fcsFlip is XORed into the frame
// check sequence before it is applied, to make codes whose check fails.
std::string IntelligentMailBars(const std::string& tracking, const std::string& routing,
                                unsigned fcsFlip = 0);

// Bars of an Australia Post customer barcode: FCC 59 makes 52 bars, 62 makes 67, any other
// 37. customer is put in the N table (digits) or the C table; parityFlip is XORed into the
// first parity symbol.
std::string AustraliaPostBars(const std::string& fcc, const std::string& sorting,
                              const std::string& customer = {}, bool cTable = false, int parityFlip = 0);

// Sizes in inches: bar pitch, bar width, full height and tracker height.
struct FourStateSize {
    double pitch, width, full, tracker;
};
inline constexpr FourStateSize kIntelligentMailSize{1.0 / 22, 0.02, 0.145, 0.05};
inline constexpr FourStateSize kAustraliaPostSize{0.047, 0.02, 0.2, 0.05};

// The symbol of a bar string in pixels at dpi, bars upright.
SymbolShape FourStateSymbol(const std::string& bars, const FourStateSize& size, double dpi);

}  // namespace sv::vx::test
