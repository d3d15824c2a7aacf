// Airline (IATA) 2 of 5: digits coded in the bars only (five bars a digit, two of them
// wide, narrow spaces), start two narrow bars, stop a wide and a narrow bar; an optional
// last check digit (modulo 10, weights 3 and 1 from the right).
#pragma once

#include "platform/vexilon/barcodes/SymbologyScan.h"

namespace sv::vx {

// The mod-10 check digit of the digits (weights 3, 1, 3, ... from the right).
int Mod10CheckDigit(const std::string& digits);

// Airline 2 of 5 values on one row of runs, read in either direction.
void DecodeAirline25Row(const std::vector<Run>& runs, int y, std::vector<RowHit>& out);

}  // namespace sv::vx
