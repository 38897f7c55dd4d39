#ifndef NUMBERRANGE_H
#define NUMBERRANGE_H

#include <algorithm>
#include <cmath>

// The range of every number row's editor, integer or not: one short of
// INT_MIN keeps it symmetric.
constexpr int numberRowMinimum = -2147483647;
constexpr int numberRowMaximum = 2147483647;
// The largest size of a value that every number row shows and writes back as
// it is. A row of single precision shows the float its object keeps, and the
// float nearest to the range's end, 2^31, lies past it; the one below is 2^31 - 128.
constexpr double numberRowLargestValue = 2147483520.0;
static_assert(double(float(numberRowLargestValue)) == numberRowLargestValue
                  && numberRowLargestValue <= numberRowMaximum && numberRowLargestValue + 128 > numberRowMaximum,
              "the largest float within the range");

// A value held within what a number row holds; one that is no number stays so.
inline double withinNumberRow(double value)
{
    return std::isnan(value) ? value : std::clamp(value, -numberRowLargestValue, numberRowLargestValue);
}

#endif // NUMBERRANGE_H
