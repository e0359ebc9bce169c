// Work offsets: the index of a work offset designation and the controller variables
// of its values, and the normalisation of rotary-table angles.
#pragma once

#include <cstdint>
#include <string_view>

#include "machines/machine_definition.h"

namespace kolvane::generation {

// The work-offset index of a designation (case-insensitive): "G54" to "G59" give 0
// to 5; "G54.1 P<n>" or "G54.1P<n>" with n from 1 to 300 give n + 5; anything
// else gives 0.
int32_t WorkOffsetIndex(std::u16string_view text);

// The datum row of a work-offset text of the dialects that number work offsets by
// row: upper-cased, leading white space skipped, an "H" and then a number read
// with "%d" ("h3", "H 12"). The row when it lies in 0 to 16; 0 for any other number
// or text ("H17", "G54", "H").
int32_t DatumRowOf(std::u16string_view text);

// The first variable (X value) of work offset index: 5221 + 20 × index for 0 to 5,
// 6881 + 20 × index for 6 to 53, 13881 + 20 × index for 54 to 305, else 5221.
int32_t WorkOffsetFirstVariable(int32_t index);

// The base to which an axis position is added: 20 × (index + 261) for 0 to 5,
// 20 × (index + 344) for 6 to 53, 20 × (index + 694) for 54 to 305, else 0.
int32_t WorkOffsetBase(int32_t index);

// Brings angle into the limits of table 0 (MinWLimit/MaxWLimit) or any other table
// (MinVLimit/MaxVLimit); limits whose maximum is not above the minimum (or that
// are NaN) mean 0 to 360. An angle below the minimum goes up by whole turns to the
// first value from the minimum on, one above the maximum down to the last value up
// to the maximum, as adding or subtracting 360 would, but in constant time for any
// finite angle; limits may be as wide as they like, or infinite. Returns false when
// the angle cannot be brought into the limits (the range is narrower than its place
// in the cycle; angle is then below the minimum) and for a NaN or infinite angle.
bool NormaliseRotaryAngle(const machines::MachineDefinition& record, double& angle, int32_t table);

}  // namespace kolvane::generation
