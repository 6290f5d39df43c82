#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

namespace tavrino::model {

// Every fractional-to-integer conversion of the program rounds to nearest with
// halves to the even neighbour (2.5 -> 2, 3.5 -> 4). nearbyint follows the
// current rounding mode, which the program never changes from to-nearest.
inline double RoundHalfEven(double v)
{
    return std::nearbyint(v);
}

// Rounded and clamped into the range of T, so that a wide value saturates
// instead of wrapping (NaN gives 0).
template <typename T> T RoundTo(double v)
{
    if (std::isnan(v))
        return T(0);
    const double r = std::nearbyint(v);
    if (r <= double(std::numeric_limits<T>::min()))
        return std::numeric_limits<T>::min();
    if (r >= double(std::numeric_limits<T>::max()))
        return std::numeric_limits<T>::max();
    return T(r);
}

// Clamps an integer into T's range.
template <typename T, typename I> T Saturate(I v)
{
    if (v < I(std::numeric_limits<T>::min()))
        return std::numeric_limits<T>::min();
    if (std::cmp_greater(v, std::numeric_limits<T>::max()))
        return std::numeric_limits<T>::max();
    return T(v);
}

} // namespace tavrino::model
