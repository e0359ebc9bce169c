#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "platform/durable_file.h"

namespace kolvane::platform {

namespace {

bool WriteAll(int fd, std::string_view data) {
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

bool SyncPath(const std::string& path, int flags) {
  int fd = ::open(path.c_str(), flags | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = ::fsync(fd) == 0;
  return (::close(fd) == 0) && ok;
}

}  // namespace

bool WriteNewFileDurably(const std::string& path, std::span<const std::string_view> pieces) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = true;
  for (std::string_view piece : pieces) {
    if (!WriteAll(fd, piece)) {
      ok = false;
      break;
    }
  }
  ok = ok && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  if (!ok) ::unlink(path.c_str());
  return ok;
}

bool SyncFile(const std::string& path) { return SyncPath(path, O_RDONLY); }

bool SyncDirectory(const std::string& directory) {
  return SyncPath(directory.empty() ? std::string(".") : directory, O_RDONLY | O_DIRECTORY);
}

void RenameOver(const std::string& from, const std::string& to, std::error_code& ec) {
  std::filesystem::rename(from, to, ec);
}

}  // namespace kolvane::platform
