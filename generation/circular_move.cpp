/*
 * Turns an arc into one plane code and motion block: the size of plndir picks a row of the plane
 * table, its sign picks the format, and the end point, centre words and speed fill it in.
 */
#include "generation/circular_move.h"

#include "platform/format.h"

namespace kolvane::generation {

namespace {

struct Plane {
  const char* code;
  const char* clockwise;
  const char* counterClockwise;
  int first, second;  // array indices of the plane's two axes
};

// Rows are ordered by |plndir|. Within a row the axis indices must follow the letters of the
// format: G19 writes Z before Y, hence 2, 1.
constexpr Plane kPlanes[] = {
    {"G19", "G02Z%.5fY%.5fK%.5fJ%.5fF%.1f", "G03Z%.5fY%.5fK%.5fJ%.5fF%.1f", 2, 1},
    {"G18", "G02X%.5fZ%.5fI%.5fK%.5fF%.1f", "G03X%.5fZ%.5fI%.5fK%.5fF%.1f", 0, 2},
    {"G17", "G02X%.5fY%.5fI%.5fJ%.5fF%.1f", "G03X%.5fY%.5fI%.5fJ%.5fF%.1f", 0, 1},
};

}  // namespace

std::u16string CircularMoveText(const double* start, const double* center, const double* end, int64_t plndir,
                                double speed, CentreWords centre, std::u16string_view lineEnd) {
  if (!IsCircularPlane(plndir)) return {};
  // For example, plndir -2 gives index 1, the G18 row, and later its G02 format. The check above
  // keeps the index within 0 to 2.
  const Plane& p = kPlanes[(plndir < 0 ? -plndir : plndir) - 1];
  double first = center[p.first], second = center[p.second];
  if (centre == CentreWords::kRelativeToStart) {
    first -= start[p.first];
    second -= start[p.second];
  }
  std::u16string out = platform::Format("%s", p.code);
  platform::AppendFormat(out, plndir < 0 ? p.clockwise : p.counterClockwise, end[p.first], end[p.second], first,
                         second, speed);
  out += lineEnd;
  return out;
}

}  // namespace kolvane::generation
