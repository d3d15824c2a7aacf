// Integers from numbers a file writes (a PDF's operands and keys, sizes worked out from them):
// such a number may be anything a double holds, infinite or not a number, and converting one
// outside the integer's range is undefined. These hold it within the range first.
#pragma once

#include <cmath>
#include <limits>
#include <type_traits>

namespace sv::vx {

// `v` toward zero (as static_cast does) held within T's range; `otherwise` when it is not a number.
template <class T>
constexpr T TruncatedTo(double v, T otherwise = 0) {
    static_assert(std::is_integral_v<T>);
    if (std::isnan(v)) return otherwise;
    // The bounds as doubles: the lowest is exact; the highest may round up past the range, so
    // anything at it or beyond is held at the highest.
    constexpr double lowest = static_cast<double>(std::numeric_limits<T>::lowest());
    constexpr double beyond = static_cast<double>(std::numeric_limits<T>::max()) + 1.0;
    if (v <= lowest) return std::numeric_limits<T>::lowest();
    if (v >= beyond) return std::numeric_limits<T>::max();
    const double t = std::trunc(v);
    return t <= lowest ? std::numeric_limits<T>::lowest() : static_cast<T>(t);
}

// `v` to the nearest integer (halves away from zero) held within T's range; `otherwise` when it
// is not a number.
template <class T>
constexpr T RoundedTo(double v, T otherwise = 0) {
    return std::isnan(v) ? otherwise : TruncatedTo<T>(std::round(v), otherwise);
}

}  // namespace sv::vx
