// The circular move block of the FANUC-style dialects: plane code, then a G02
// (clockwise, plndir negative) or G03 block in that plane.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kolvane::generation {

// What the centre words (I, J or K) carry.
enum class CentreWords {
  kRelativeToStart,  // centre minus start, the base dialect
  kAbsolute,         // the centre's own coordinates, as some dialects write them
};

// True when |plndir| is 1, 2 or 3, a plane that CircularMoveText writes.
constexpr bool IsCircularPlane(int64_t plndir) {
  return (plndir >= 1 && plndir <= 3) || (plndir >= -3 && plndir <= -1);
}

// The block for |plndir| 1 (G19, Z and Y), 2 (G18, X and Z) or 3 (G17, X and Y):
// "G17G03X%.5fY%.5fI%.5fJ%.5fF%.1f" with the end point, the centre words and the
// speed, the letters following the plane, then lineEnd (the base dialect's is CR
// LF). start, center and end hold X, Y, Z (three doubles each; start is not read,
// and may be null, for absolute centre words). Any other plndir gives an empty
// text.
std::u16string CircularMoveText(const double* start, const double* center, const double* end, int64_t plndir,
                                double speed, CentreWords centre, std::u16string_view lineEnd = u"\r\n");

}  // namespace kolvane::generation
