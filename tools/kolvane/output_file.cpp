#include "tools/kolvane/output_file.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/file_io.h"
#include "platform/file_path.h"
#include "tools/kolvane/report.h"

namespace kolvane::tools {

void WriteOutput(const std::string& path, std::string_view contents, const char* what) {
  if (path.empty() || path == "-") {
    if (std::fwrite(contents.data(), 1, contents.size(), stdout) != contents.size() || std::fflush(stdout) != 0)
      throw Failure(kExitFile, std::string("cannot write the ") + what + " to standard output");
    return;
  }
  // A directory that is not there is a mistyped path, not one to make.
  const std::filesystem::path directory = platform::FsPath(path).parent_path();
  std::error_code error;
  if (!directory.empty() && !std::filesystem::is_directory(directory, error))
    throw Failure(kExitFile, std::string("cannot write the ") + what + " to " + path + ": the directory " +
                                 platform::NarrowPath(directory) + " does not exist");
  if (!platform::WriteFileAtomically(path, contents, platform::MissingDirectories::kFail))
    throw Failure(kExitFile, std::string("cannot write the ") + what + " to " + path);
}

}  // namespace kolvane::tools
