// Text conversions between the library's UTF-16 strings and the narrow text that
// Tcl, the FOCAS library, request files and the TCP link take.
//
// "Narrow" is the process locale's character encoding (the ANSI code page on
// Windows); a character that it cannot represent becomes "?". UTF-8 conversions
// are for the command-line tool and JSON, which are always UTF-8.
#pragma once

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

// Parses a leading decimal integer as C's atoi does: leading blanks skipped, an
// optional sign, digits up to the first other character; no digits gives 0.
// Values beyond 32 bits saturate instead of overflowing.
int32_t ParseLeadingInt(std::u16string_view text);

}  // namespace kolvane::platform
