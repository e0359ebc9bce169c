// Whether a number can be printed into a number field of a control's text: a
// correction program, a request record, a table or a generated block.
//
// A double prints as any number of digits ("%.4f" of 1e300 is 301 of them), and a
// NaN or an infinity as a word ("nan", "-inf") that no control reads as a number.
// Such a value is refused before anything is written; this is the one check of it,
// used by the generation and by every live-update channel.
#pragma once

#include <initializer_list>

namespace kolvane::platform {

// The most digits before the point that a number field takes: the 15 decimal
// digits that a double always holds (DBL_DIG). A larger value would print digits
// that are not its own, into a field no controller variable or agent is made for.
inline constexpr int kNumberFieldDigits = 15;

// True when value can go into a number field written with decimals places after
// the point ("%.*f"): it is finite, and its text, rounded to those places, has at
// most kNumberFieldDigits digits before the point.
bool FitsNumberField(double value, int decimals);
// FitsNumberField of every value.
bool AllFitNumberFields(std::initializer_list<double> values, int decimals);

}  // namespace kolvane::platform
