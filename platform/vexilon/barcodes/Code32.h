// PharmaCode 32 (Italian pharmaceutical code): a Code 39 symbol of six base-32 characters
// carrying a nine-digit number whose last digit checks the first eight.
#pragma once

#include <optional>
#include <string>

namespace sv::vx {

// The check digit of eight digits: odd positions count once, even positions doubled
// (digits of the product added), total modulo 10.
int Code32CheckDigit(const std::string& eightDigits);

// "A" and the nine digits for a Code 39 value that is a valid Code 32 symbol, else nothing.
std::optional<std::string> Code32FromCode39(const std::string& code39Text);

// The six Code 39 characters of a nine-digit Code 32 number (for making test pages).
std::string Code32ToCode39(const std::string& nineDigits);

}  // namespace sv::vx
