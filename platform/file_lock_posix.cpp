#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file_lock.h"

namespace kolvane::platform {

bool FileLock::Open(const std::string& path) {
  // Everyone who shares the settings may lock: the file is made readable and writable
  // for all (as far as the umask allows), and a lock needs no more than reading.
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd_ < 0 && (errno == EACCES || errno == EROFS)) fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  return fd_ >= 0;
}

FileLock::Result FileLock::TryLock() {
  for (;;) {
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return Result::kLocked;
    if (errno == EINTR) continue;
    return errno == EWOULDBLOCK ? Result::kBusy : Result::kFailed;
  }
}

void FileLock::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

}  // namespace kolvane::platform
