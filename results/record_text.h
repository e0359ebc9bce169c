// The texts of printed records as UTF-8: hexadecimal names decoded, and printed
// bytes taken as UTF-8 when they are, else as Latin-1 (a control prints the text it
// was given in the code page of the host).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kolvane::results {

// Text written as four hexadecimal digits per UTF-16 code unit, upper or lower
// case; blanks and tabs between the digits (where pieces were joined) are ignored.
// nullopt when a character is not a hexadecimal digit or the digits do not come in
// fours. A lone surrogate becomes U+FFFD.
std::optional<std::string> DecodeHexText(std::string_view hex);

// Whether bytes are valid UTF-8 (no overlong forms, no surrogates).
bool IsUtf8(std::string_view bytes);

// At most the first limit bytes of the printed bytes as UTF-8 (PrintedText), for a
// message; a longer text is cut and says how long it was: "10 1 2 1 1 0.5... (5000 bytes)".
std::string Excerpt(std::string_view bytes, size_t limit);

// The printed bytes as UTF-8: unchanged when they are valid UTF-8, else each byte
// read as a Latin-1 character.
std::string PrintedText(std::string_view bytes);

}  // namespace kolvane::results
