// Crash-safe writes on Windows: the data are flushed with FlushFileBuffers before
// the handle is closed. Directory entries need no flush of their own (the file
// system journals them), so SyncDirectory has nothing to do. Paths are narrow
// text (the ANSI code page), as the callers' other file operations take them.
#ifdef _WIN32
#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/durable_file.h"
#include "platform/file_path.h"
#include "platform/windows_text.h"

namespace kolvane::platform {

namespace {

bool WriteAll(HANDLE file, std::string_view data) {
  while (!data.empty()) {
    DWORD chunk = static_cast<DWORD>(std::min<size_t>(data.size(), 1u << 30));
    DWORD written = 0;
    if (!WriteFile(file, data.data(), chunk, &written, nullptr) || written == 0) return false;
    data.remove_prefix(written);
  }
  return true;
}

}  // namespace

bool WriteNewFileDurably(const std::string& path, std::span<const std::string_view> pieces) {
  const std::wstring name = FsPath(path).native();
  HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  bool ok = true;
  for (std::string_view piece : pieces) {
    if (!WriteAll(file, piece)) {
      ok = false;
      break;
    }
  }
  ok = ok && FlushFileBuffers(file);
  ok = CloseHandle(file) && ok;
  if (!ok) DeleteFileW(name.c_str());
  return ok;
}

bool SyncFile(const std::string& path) {
  // FlushFileBuffers needs write access; the file is neither changed nor truncated.
  HANDLE file = CreateFileW(FsPath(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  bool ok = FlushFileBuffers(file);
  return CloseHandle(file) && ok;
}

bool SyncDirectory(const std::string&) { return true; }

void RenameOver(const std::string& from, const std::string& to, std::error_code& ec) {
  namespace fs = std::filesystem;
  constexpr int kAttempts = 100;
  const fs::path fromPath = FsPath(from), toPath = FsPath(to);
  fs::rename(fromPath, toPath, ec);
  for (int attempt = 1; ec && attempt < kAttempts && fs::exists(fromPath); ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    fs::rename(fromPath, toPath, ec);
  }
}

}  // namespace kolvane::platform
#endif
