// Writing files so that they survive a crash: data flushed to the disk before a
// name points at them, and renames flushed with their directory.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace kolvane::platform {

// Creates path (failing when it already exists), writes the pieces one after the
// other, and flushes the data to the disk before closing. On any failure the file
// is removed and false is returned.
bool WriteNewFileDurably(const std::string& path, std::span<const std::string_view> pieces);

// Flushes the data of an existing file to the disk; false when it cannot.
bool SyncFile(const std::string& path);

// Flushes a directory's entries (names created or renamed in it) to the disk. True
// where the platform needs no such step.
bool SyncDirectory(const std::string& directory);

}  // namespace kolvane::platform
