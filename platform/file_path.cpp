#include "platform/file_path.h"

#include "platform/text.h"

#ifdef _WIN32
#include "platform/windows_text.h"
#endif

namespace kolvane::platform {

namespace fs = std::filesystem;

#ifdef _WIN32
// The system's own form, UTF-16, made with the library's conversions of narrow text.
fs::path FsPath(std::string_view narrow) { return fs::path(Wide(FromNarrow(narrow))); }

// A lone surrogate becomes U+FFFD on Windows as well, so that a host's text names the
// same file on every platform.
fs::path FsPath(std::u16string_view text) { return fs::path(Wide(FromUtf8(ToUtf8(text)))); }

std::string NarrowPath(const fs::path& path) { return ToNarrow(FromWide(path.native())); }
#else
// The bytes themselves: POSIX file names are bytes, in the locale's encoding.
fs::path FsPath(std::string_view narrow) { return fs::path(std::string(narrow)); }

fs::path FsPath(std::u16string_view text) { return fs::path(ToUtf8(text)); }

std::string NarrowPath(const fs::path& path) { return path.native(); }
#endif

}  // namespace kolvane::platform
