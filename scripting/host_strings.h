// The host's string table: texts that the host module carries as string resources
// and that the library hands to the probing-macro scripts (the "ERRSTG" texts).
//
// The host registers its texts once (for example when it loads the library); an
// unregistered number reads as the empty text. Process-wide and locked.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kolvane::scripting {

// The numbers of the texts that the probing macros receive.
inline constexpr uint32_t kHostStringPointNotFound = 165;
inline constexpr uint32_t kHostStringPathObstructed = 166;
inline constexpr uint32_t kHostStringUndefinedError = 118;
inline constexpr uint32_t kHostStringProbeDisabled = 213;

// Not a resource of the host module but a setting handed over the same way: the
// network address of a Siemens 840D that its controller's DefaultInterfaceConnection
// proposes (dialects/siemens.h has the default that stands while the host hands
// none over). Resource numbers are 16-bit, so this one never names a host's text.
inline constexpr uint32_t kHostStringSiemensAddress = 0x10000;

// A string resource holds at most this many characters; longer texts are cut.
inline constexpr size_t kHostStringMaxLength = 511;

// Registers (or replaces) the text of number id.
void SetHostString(uint32_t id, std::u16string_view text);

// Forgets every registered text.
void ClearHostStrings();

// The registered text of id, or the empty text.
std::u16string HostString(uint32_t id);

}  // namespace kolvane::scripting
