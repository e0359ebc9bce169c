// GUID text: "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper-case hexadecimal.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/com.h"

namespace kolvane::platform {

// Formats a GUID as registry text, braces included, upper-case digits.
std::u16string FormatGuid(REFGUID guid);
std::string FormatGuidNarrow(REFGUID guid);

// Parses "{8-4-4-4-12}" text (the braces may be absent; digits of either case).
// Returns nothing for any other shape.
std::optional<GUID> ParseGuid(std::u16string_view text);
std::optional<GUID> ParseGuid(std::string_view text);

}  // namespace kolvane::platform
