// Text conversions between the library's UTF-16 strings and the narrow text that
// Tcl, the FOCAS library, request files and the TCP link take.
//
// "Narrow" is the process locale's character encoding (the ANSI code page on
// Windows); a character that it cannot represent becomes "?". UTF-8 conversions
// are for the command-line tool and JSON, which are always UTF-8.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kolvane::platform {

std::string ToNarrow(std::u16string_view text);
std::u16string FromNarrow(std::string_view text);

// UTF-8 <-> UTF-16. Invalid input sequences become U+FFFD.
std::string ToUtf8(std::u16string_view text);
std::u16string FromUtf8(std::string_view text);

// ASCII widening for literals and number text (each byte becomes one code unit).
std::u16string Widen(std::string_view ascii);

// ---- Reading numbers and words out of host text ----
//
// The host's texts (work offsets, tool numbers, MacroBase, program names) are read
// the way the C library reads them; these are the only readers, so "%d", "blank"
// and "upper case" mean one thing everywhere.

// The C "blank" characters: space and tab. This is the one meaning of "blank" in
// host text: every operation that removes blanks, splits a text at a blank or
// replaces blanks goes by it (wire formats of a peer keep their own).
bool IsBlank(char16_t c);
// C white space: space, tab, LF, VT, FF, CR.
bool IsWhiteSpace(char16_t c);

// A line break: CR, LF, vertical tab, form feed, U+0085 (next line), U+2028 (line
// separator) or U+2029 (paragraph separator): each ends a line somewhere on the way
// to a control. This is the one set of line breaks: the generated programs refuse
// or replace them in host text, and every live-update channel refuses them in the
// texts it writes into a program, a request record or a link's command.
bool IsLineBreak(char16_t c);
// True when text holds a line break (IsLineBreak).
bool HasLineBreak(std::u16string_view text);

// text without its blanks (space, tab) at both ends: a view into text, empty when
// text holds nothing else. Other white space (line ends) is kept.
std::u16string_view TrimBlanks(std::u16string_view text);
// text without its white space (IsWhiteSpace, line ends included) at both ends.
std::u16string_view TrimWhiteSpace(std::u16string_view text);

// text with every code unit outside the surrogate range upper-cased as towupper
// does (in the C locale only "a" to "z" change). The length never changes, so a
// position found in the result is the same position in text.
std::u16string ToUpper(std::u16string_view text);

// Reads an integer at the start of text as scanf's "%d" does: white space skipped,
// an optional sign, then decimal digits up to the first other character. Returns
// nullopt when no digit follows (scanf's "no conversion"; rest, when given, is then
// set to text). A value beyond 32 bits saturates at INT32_MIN or INT32_MAX instead
// of overflowing. When rest is given it receives the text after the last digit.
std::optional<int32_t> ScanInt(std::u16string_view text, std::u16string_view* rest = nullptr);

// Reads a number at the start of text as scanf's "%lf" does, in the C notation
// whatever the process locale: white space skipped, an optional sign, then a
// decimal number ("12", "-1.5", ".5", "2e3") or inf/nan. Returns nullopt when no
// number follows, or when it lies beyond the range of a double (rest, when given, is
// then set to text); otherwise rest receives the text after the number.
std::optional<double> ScanDouble(std::u16string_view text, std::u16string_view* rest = nullptr);

// The leading integer as C's atoi reads it: ScanInt's number, 0 when none is read.
inline int32_t ParseLeadingInt(std::u16string_view text) { return ScanInt(text).value_or(0); }

}  // namespace kolvane::platform
