#include "tools/kolvane/json_object_reader.h"

#include <filesystem>
#include <system_error>

#include "platform/file_io.h"

namespace kolvane::tools {

std::string ReadInputFile(const std::string& path, std::string_view what) {
  std::error_code error;
  if (std::filesystem::is_directory(path, error))
    throw Failure(kExitFile, "cannot read the " + std::string(what) + " " + path + ": it is a directory");
  std::string text;
  bool read = false;
  try {
    read = platform::ReadWholeFile(path, text);
  } catch (const std::exception&) {
    read = false;  // the stream library reports some read errors by throwing
  }
  if (!read) throw Failure(kExitFile, "cannot read the " + std::string(what) + " " + path);
  return text;
}

}  // namespace kolvane::tools
