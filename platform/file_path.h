// The one conversion between the library's paths and std::filesystem::path.
//
// The library keeps file-system paths as narrow text (the process locale's
// encoding, the ANSI code page on Windows): the form in which it joins them, opens
// files with the C library and hands them to Tcl. The host's paths arrive as UTF-16.
// std::filesystem takes neither form reliably on Windows: a path made from narrow
// text is decoded by the C library's current locale (in a host process that never
// called setlocale, not the ANSI code page), and path::string() answers UTF-8. So
// every path that goes to std::filesystem or comes back from it passes here.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace kolvane::platform {

// A narrow path of the library as a file-system path.
std::filesystem::path FsPath(std::string_view narrow);

// A path given by the host (UTF-16) as a file-system path (UTF-8 on POSIX). Never
// throws: a lone surrogate, which a host string may hold, becomes U+FFFD.
std::filesystem::path FsPath(std::u16string_view text);

// A file-system path as the library's narrow path; a character that the narrow
// encoding cannot represent becomes "?".
std::string NarrowPath(const std::filesystem::path& path);

}  // namespace kolvane::platform
