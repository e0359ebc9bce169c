// The lock of the whole file's first byte range, exclusive, asked for without
// waiting (FileLock spaces the attempts). The file is opened for sharing in every
// way, so that the other holders can open it too.
#ifdef _WIN32
#include "platform/file_lock.h"
#include "platform/file_path.h"
#include "platform/windows_text.h"

namespace kolvane::platform {

namespace {

constexpr DWORD kWholeFile = 0xFFFFFFFF;

}  // namespace

bool FileLock::Open(const std::string& path) {
  const std::wstring name = FsPath(path).native();
  HANDLE file = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    file = CreateFileW(name.c_str(), GENERIC_READ,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
  }
  if (file == INVALID_HANDLE_VALUE) return false;
  handle_ = file;
  return true;
}

FileLock::Result FileLock::TryLock() {
  OVERLAPPED at{};
  if (LockFileEx(static_cast<HANDLE>(handle_), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, kWholeFile,
                 kWholeFile, &at))
    return Result::kLocked;
  return GetLastError() == ERROR_LOCK_VIOLATION ? Result::kBusy : Result::kFailed;
}

void FileLock::Close() {
  if (handle_ == nullptr) return;
  if (locked_) {
    OVERLAPPED at{};
    UnlockFileEx(static_cast<HANDLE>(handle_), 0, kWholeFile, kWholeFile, &at);
  }
  CloseHandle(static_cast<HANDLE>(handle_));
  handle_ = nullptr;
}

}  // namespace kolvane::platform
#endif
