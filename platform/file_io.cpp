#include "platform/file_io.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

#include "platform/durable_file.h"
#include "platform/file_path.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace kolvane::platform {

namespace fs = std::filesystem;

const char* PathSeparator() {
#ifdef _WIN32
  return "\\";
#else
  return "/";
#endif
}

std::string JoinPath(const std::string& directory, const std::string& name) {
  if (directory.empty()) return name;
  char last = directory.back();
  if (last == '/' || (PathSeparator()[0] == '\\' && last == '\\')) return directory + name;
  return directory + PathSeparator() + name;
}

bool ReadWholeFile(const std::string& path, std::string& contents) {
  std::error_code ec;
  if (fs::is_directory(FsPath(path), ec)) return false;
  try {
    std::ifstream in(FsPath(path), std::ios::binary);
    if (!in) return false;
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return false;
    contents = std::move(data);
    return true;
  } catch (const std::exception&) {  // a read error of the stream library, or no memory
    return false;
  }
}

bool ReadStandardInput(const std::function<void(std::string_view)>& consume) {
#ifdef _WIN32
  _setmode(_fileno(stdin), _O_BINARY);
#endif
  char buffer[1 << 16];
  for (;;) {
    const size_t n = std::fread(buffer, 1, sizeof buffer, stdin);
    if (n > 0) consume(std::string_view(buffer, n));
    if (n < sizeof buffer) return !std::ferror(stdin);
  }
}

bool WriteFileAtomically(const std::string& path, std::string_view contents, MissingDirectories directories) {
  std::error_code ec;
  const fs::path target = FsPath(path);
  if (target.has_parent_path() && directories == MissingDirectories::kCreate)
    fs::create_directories(target.parent_path(), ec);
  std::random_device rd;
  std::string temp = path + ".tmp" + std::to_string(rd() & 0xFFFFFF);
#ifdef _WIN32
  // Written and flushed to the disk before the rename, as on POSIX.
  const std::string_view pieces[] = {contents};
  if (!WriteNewFileDurably(temp, pieces)) return false;
#else
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  size_t done = 0;
  while (done < contents.size()) {
    ssize_t n = ::write(fd, contents.data() + done, contents.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ::close(fd);
      ::unlink(temp.c_str());
      return false;
    }
    done += static_cast<size_t>(n);
  }
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    ::unlink(temp.c_str());
    return false;
  }
#endif
  fs::rename(FsPath(temp), target, ec);
  if (ec) {
    fs::remove(FsPath(temp), ec);
    return false;
  }
  return true;
}

}  // namespace kolvane::platform
