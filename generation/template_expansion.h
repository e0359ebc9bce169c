// Template expansion: the number formats of a machine, the filling of move and
// measurement templates with numbers, and the small text functions that the base
// dialect and the others share (line-ending conversion, the edge template). The
// controller operations built on them are in controller_moves.cpp.
//
// A template holds tokens such as %x or %v; each is replaced, wherever it occurs, by
// its value in the machine's format. Text that is not a token (other "%" sequences,
// line ends) is copied unchanged and no line end is added. Inserted numbers never
// contain "%", so replacing token after token and replacing in one left-to-right
// pass give the same text; the functions here do the latter.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "machines/machine_definition.h"
#include "platform/com.h"

namespace kolvane::generation {

// printf formats for coordinates and feeds, chosen by InterfaceType then Units.
// Each is a NUL-terminated printf format with exactly one double conversion (a
// dialect may build its own from literals such as "%+.3f").
struct NumberFormats {
  const char* coordinate;  // "%.6f" test channel, "%.4f" inch, "%.3f" millimetre
  const char* feed;        // "%.2f", "%.2f", "%.1f"
};
NumberFormats NumberFormatsFor(const machines::MachineDefinition& record);

// The format of direction components (%i %j %k) and of the angle (%a).
inline constexpr const char* kDirectionFormat = "%.5f";
inline constexpr const char* kAngleFormat = "%.3f";

// Values of the MoveTo tokens: %x %y %z (coordinate format), %v and %f (feed
// format), %0f (speed truncated toward zero, "%d"); upper-case forms alike.
struct MoveValues {
  double x = 0, y = 0, z = 0, speed = 0;
};
void AppendExpandedMove(std::u16string& out, std::u16string_view templ, const NumberFormats& formats,
                        const MoveValues& values);
std::u16string ExpandMove(std::u16string_view templ, const NumberFormats& formats, const MoveValues& values);
// The expansion as a new BSTR in *out (the only allocation): S_OK, E_POINTER for a
// null out, E_OUTOFMEMORY.
HRESULT ReturnExpandedMove(BSTR* out, std::u16string_view templ, const NumberFormats& formats,
                           const MoveValues& values);

// Values of the Measure tokens: %x %y %z %r %p (coordinate format), %v %f (feed),
// %i %j %k (direction format), %a (angle format); upper-case forms alike. %0f is
// not a measurement token.
struct MeasureValues {
  double x = 0, y = 0, z = 0, speed = 0;
  double i = 0, j = 0, k = 0;
  double radius = 0, angle = 0, prehit = 0;
};
void AppendExpandedMeasure(std::u16string& out, std::u16string_view templ, const NumberFormats& formats,
                           const MeasureValues& values);
std::u16string ExpandMeasure(std::u16string_view templ, const NumberFormats& formats,
                             const MeasureValues& values);
HRESULT ReturnExpandedMeasure(BSTR* out, std::u16string_view templ, const NumberFormats& formats,
                              const MeasureValues& values);

// Replaces every occurrence of token in text by value (left to right, the inserted
// text is not searched again). For dialects with tokens of their own.
void ReplaceToken(std::u16string& text, std::u16string_view token, std::u16string_view value);

// Converts the CR LF pairs of line to the line end that LineTerminater names: 1 CR
// LF (unchanged), 2 CR, any other value LF. Lone CR and LF stay as they are; a pair
// that a deletion forms ("\r\r\n") is converted too.
std::u16string ConvertLineTerminator(std::u16string_view line, int32_t lineTerminater);
// The converted line as a new BSTR in *out, the only allocation: S_OK, E_POINTER for
// a null out, E_OUTOFMEMORY.
HRESULT ReturnConvertedLine(BSTR* out, std::u16string_view line, int32_t lineTerminater);

// The template that MeasureEdgeSurface (offset 40) and MeasureEdge (offset 41) store:
// "G65P%4d" with macroBase (machines::MacroBaseOf) + offset, then
// "X%xY%yZ%zI%iJ%jK%k".
std::u16string EdgeMeasureTemplate(int32_t macroBase, int32_t offset);

}  // namespace kolvane::generation
