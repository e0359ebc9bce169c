#include "tools/kolvane/spool.h"

#include <filesystem>
#include <random>
#include <string>
#include <system_error>

#include "tools/kolvane/report.h"

namespace kolvane::tools {

namespace {

// A temporary file that vanishes when it is closed. The C library's tmpfile() does
// that on POSIX; on Windows it would make its file in the root of the drive, which
// a user may not write, so the file goes to the user's temporary folder, opened to
// be deleted when it is closed.
std::FILE* OpenTemporaryFile() {
#ifdef _WIN32
  std::error_code error;
  const std::filesystem::path folder = std::filesystem::temp_directory_path(error);
  if (error) return nullptr;
  std::random_device random;
  for (int attempt = 0; attempt < 8; ++attempt) {
    const std::filesystem::path path = folder / ("kolvane-" + std::to_string(random()) + ".tmp");
    if (std::FILE* file = _wfopen(path.c_str(), L"w+bTD")) return file;
  }
  return nullptr;
#else
  return std::tmpfile();
#endif
}

}  // namespace

Spool::Spool() : file_(OpenTemporaryFile()) {
  if (file_ == nullptr) throw Failure(kExitFile, "cannot create a temporary file to put the output's sections aside");
  std::setvbuf(file_, nullptr, _IOFBF, 1 << 16);
}

Spool::~Spool() { std::fclose(file_); }

void Spool::Write(std::string_view bytes) {
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size())
    throw Failure(kExitFile, "cannot write to the temporary file that holds the output's sections");
  size_ += bytes.size();
}

void Spool::Replay(const std::function<void(std::string_view)>& consume) {
  if (std::fflush(file_) != 0 || std::fseek(file_, 0, SEEK_SET) != 0)
    throw Failure(kExitFile, "cannot read back the temporary file that holds the output's sections");
  std::string buffer(1 << 16, '\0');
  for (size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), file_)) > 0;) consume({buffer.data(), n});
  if (std::ferror(file_)) throw Failure(kExitFile, "cannot read back the temporary file that holds the output's sections");
  std::fseek(file_, 0, SEEK_END);
}

}  // namespace kolvane::tools
