// The pieces that every correction-program channel shares: writing the program
// file, reading the tool number and reading an offset designation. The base channel
// (CInteractive) and the dialect channels that write programs in their own language
// build the program text themselves and hand it to WriteCorrectionProgram.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>

#include "platform/com.h"

namespace kolvane::interactive {

// Creates or replaces file with the program text as narrow 8-bit text, every line
// ending in one CR LF (a lone "\n" becomes CR LF, "\r\n" stays one). The text is
// written in one go: S_OK when it was written whole; E_FAIL when the file cannot be
// opened or written, and a file that failed part-way is removed, so that no
// truncated program is left for the user to run. Missing directories are not made.
HRESULT WriteCorrectionProgram(std::u16string_view file, std::u16string_view text);

// The tool number of toolNumber read with "%d" (platform::ScanInt), when it lies in
// 1 to last; nullopt for no number or one outside that range.
std::optional<int32_t> ScanToolNumber(std::u16string_view toolNumber, int32_t last);

// The number of places after the point that a channel writes its corrections with
// goes with the one correction check of every channel: each correction must be a
// number that fits its field (platform::FitsNumberField with those places), or the
// call is refused (E_FAIL) before anything is written.
bool CorrectionsFit(std::initializer_list<double> corrections, int decimals);

// True when progname can be the first line of a FANUC-style correction program
// ("O<progname>"): it holds no line break (platform::IsLineBreak), which would add
// blocks of its own, and no "%", the tape's end-of-record mark, at which a control
// reading the program stops.
bool IsTapeProgramName(std::u16string_view progname);

// An offset designation such as "D12" or "h3": the letter of the offset table and
// the number after it.
struct OffsetDesignation {
  char16_t table = u'\0';  // 'D', 'H', or '\0' when the text holds neither letter
  int32_t number = 0;      // 0 when no number follows the letter
  bool operator==(const OffsetDesignation&) const = default;
};

// Reads gcode upper-cased: when it holds a "D", the table is D and the number is
// read with "%d" from the text after the first "D"; otherwise, when it holds an
// "H", the same after the first "H"; otherwise table '\0' and number 0. A letter
// without a number after it gives number 0. Never fails.
OffsetDesignation ParseOffsetDesignation(std::u16string_view gcode);

}  // namespace kolvane::interactive
