#include "tools/kolvane/json_object_reader.h"

#include <filesystem>
#include <system_error>

#include "platform/file_io.h"
#include "platform/file_path.h"

namespace kolvane::tools {

nlohmann::json ParseJsonObject(std::string_view text, std::string_view source) {
  nlohmann::json document;
  try {
    document = nlohmann::json::parse(text);
  } catch (const nlohmann::json::exception& e) {
    // A syntax error or a number too large for a double. "[json.exception.parse_error.101]
    // parse error at line 3, column 5: ..." loses its library prefix; the position
    // and the reason stay.
    std::string what = e.what();
    auto pos = what.find("] ");
    throw Failure(kExitBadPlan, std::string(source) + ": not valid JSON: " +
                                    (pos == std::string::npos ? what : what.substr(pos + 2)));
  }
  if (!document.is_object()) throw Failure(kExitBadPlan, std::string(source) + ": expected a JSON object");
  return document;
}

std::string ReadInputFile(const std::string& path, std::string_view what) {
  std::error_code error;
  if (std::filesystem::is_directory(platform::FsPath(path), error))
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
