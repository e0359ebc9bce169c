// HexEncode: passes any text through print statements that accept only a few
// characters.
#pragma once

#include <string>
#include <string_view>

namespace kolvane::generation {

// Each UTF-16 code unit of text as four lower-case hexadecimal digits ("%04x"), in
// order; "AB" gives "00410042", an empty text an empty one.
std::u16string HexEncode(std::u16string_view text);

}  // namespace kolvane::generation
