#include "interactive/channel_file.h"

#include <atomic>
#include <cstdint>
#include <fstream>
#include <random>
#include <string>
#include <system_error>

#include "platform/file_path.h"
#include "platform/text.h"

namespace kolvane::interactive {

std::string ToChannelText(std::u16string_view text) {
  std::u16string lines;
  lines.reserve(text.size() + text.size() / 16);
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'\n' && (i == 0 || text[i - 1] != u'\r')) lines.push_back(u'\r');
    lines.push_back(text[i]);
  }
  return platform::ToNarrow(lines);
}

std::filesystem::path ChannelPath(std::u16string_view text) { return platform::FsPath(text); }

std::filesystem::path NarrowChannelPath(std::u16string_view text) { return platform::FsPath(platform::ToNarrow(text)); }

namespace {

// Writes bytes into the file at path (created or truncated); false when it cannot
// be opened or written.
bool WriteInPlace(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.flush();
  const bool written = static_cast<bool>(out);
  out.close();
  return written && !out.fail();
}

}  // namespace

bool WriteChannelFile(const std::filesystem::path& path, std::string_view bytes) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // A device or a pipe (a serial line to the control, say) takes the bytes as they
  // come: there is nothing to rename over it.
  const fs::file_status status = fs::status(path, ec);
  if (!ec && fs::exists(status) && !fs::is_regular_file(status)) return WriteInPlace(path, bytes);
  // Beside the file, so that the rename stays within one file system and replaces
  // the old file in one step.
  static std::atomic<uint32_t> counter{0};
  fs::path temporary = path;
  temporary += ".tmp" + std::to_string(std::random_device{}() & 0xFFFFFFu) + "-" + std::to_string(counter++);
  if (WriteInPlace(temporary, bytes)) {
    fs::rename(temporary, path, ec);
    if (!ec) return true;
  }
  fs::remove(temporary, ec);
  return false;
}

}  // namespace kolvane::interactive
