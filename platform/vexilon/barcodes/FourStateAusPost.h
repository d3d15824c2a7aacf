// Australia Post four-state customer barcodes of 37, 52 or 67 bars: start bars, the format
// control code and the sorting code in the N table, customer information in the N or C
// table, and four Reed-Solomon parity symbols over GF(64) before the stop bars.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sv::vx {

namespace auspost {

// Bar values as the definition writes them: '0' full, '1' ascender, '2' descender, '3' tracker.
// Digits in the N table take two bars; characters in the C table three.
const std::array<const char*, 10>& NTable();
const std::array<std::pair<char, const char*>, 64>& CTable();

// Bars of the customer information field (filler bars included) in a barcode of totalBars;
// 0 when no customer barcode has that many bars.
int CustomerFieldBars(int totalBars);

// The four parity symbols of the 6-bit data symbols (three bars each, first bar highest).
std::array<int, 4> Parity(const std::vector<int>& symbols);

}  // namespace auspost

// Format control code, sorting code and customer information (as digits when the field
// holds N table digits, else as C table characters) of a code read in printed order, its
// bars written 'F', 'A', 'D', 'T'; empty when the bars are no customer barcode or the
// parity does not match.
std::string DecodeAustraliaPost(std::string_view bars);

}  // namespace sv::vx
