// Writing the small narrow-text files of the live-update channels: correction
// programs and request records.
//
// The channels build a file's whole text first and write it in one go, under a
// temporary name renamed into place: a truncated correction program must never be
// left for the user to run, and a failed call must not lose the earlier one.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace kolvane::interactive {

// The text as the files hold it: narrow 8-bit text in the locale encoding (the
// ANSI code page on Windows), every line ending in one CR LF. A lone "\n" becomes
// CR LF; a "\r\n" stays one CR LF.
std::string ToChannelText(std::u16string_view text);

// A path given by the host (UTF-16) as a file-system path. Never throws: a lone
// surrogate becomes U+FFFD.
std::filesystem::path ChannelPath(std::u16string_view text);

// A name as the channel files spell it (ToNarrow, the bytes a request record holds)
// as a file-system path, so that the file is found under the name the record gives.
std::filesystem::path NarrowChannelPath(std::u16string_view text);

// Creates or replaces the file at path with bytes: they are written under a
// temporary name beside it and renamed over it, so that the file holds either its
// earlier bytes or the new ones, never a part. Returns false when the temporary
// file cannot be written or renamed (it is removed then, and the earlier file is as
// it was). A path that is a device or a pipe is written directly. Missing
// directories are not created.
bool WriteChannelFile(const std::filesystem::path& path, std::string_view bytes);

}  // namespace kolvane::interactive
