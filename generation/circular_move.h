// The circular move block of the FANUC-style dialects: plane code, then a G02
// (clockwise, plndir negative) or G03 block in that plane.
#pragma once

#include <cstdint>
#include <string>

namespace kolvane::generation {

// What the centre words (I, J or K) carry.
enum class CentreWords {
  kRelativeToStart,  // centre minus start, the base dialect
  kAbsolute,         // the centre's own coordinates, as some dialects write them
};

// The block for |plndir| 1 (G19, Z and Y), 2 (G18, X and Z) or 3 (G17, X and Y):
// "G17G03X%.5fY%.5fI%.5fJ%.5fF%.1f\r\n" with the end point, the centre words and
// the speed, the letters following the plane. start, center and end hold X, Y, Z
// (three doubles each, not null). Any other plndir gives an empty text.
std::u16string CircularMoveText(const double* start, const double* center, const double* end, int64_t plndir,
                                double speed, CentreWords centre);

}  // namespace kolvane::generation
