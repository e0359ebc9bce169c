#include "tools/kolvane/spool.h"

#include <string>

#include "tools/kolvane/report.h"

namespace kolvane::tools {

Spool::Spool() : file_(std::tmpfile()) {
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
