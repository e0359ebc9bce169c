// Where the host application is installed: the directory below which the settings
// database and the machines' data directories live.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kolvane::machines {

// Name of the host's executable, compared ignoring case.
inline constexpr std::string_view kHostExecutableName = "MERLOX.EXE";
// File in the process's current directory that names the installation directory
// of a host running elsewhere.
inline constexpr std::string_view kRemoteDirectoryFile = "CNC_REMOTE.TXT";

class HostDirectory {
 public:
  // Full file name of the host's running executable, or empty (process enumeration).
  using ExecutableFinder = std::function<std::string(std::string_view baseName)>;

  // The default search: "CNC_REMOTE.TXT" in workingDirectory, read once now; without
  // it, each Find() looks for the running host process through finder.
  static HostDirectory Search(const std::string& workingDirectory = ".", ExecutableFinder finder = {});
  // A directory given explicitly (tests, the command-line tool): no file is read and
  // no process is enumerated.
  static HostDirectory Fixed(std::string directory);

  // The installation directory; empty when the host cannot be found.
  std::string Find() const;

  bool isRemote() const { return remote_.has_value(); }

 private:
  std::optional<std::string> remote_;
  ExecutableFinder finder_;
};

// First word (as C's "%s" reads it) of the first line, up to 511 characters, of the
// file at path; nothing when the file does not open or has no word.
std::optional<std::string> ReadRemoteDirectory(const std::string& path);

// The installation directory from the executable's full file name: the name cut at
// the first occurrence of the executable's name (compared ignoring ASCII case, the
// path's own case kept), then trailing blanks, path separators and blanks removed.
// Empty when the name does not occur.
std::string DirectoryOfExecutable(std::string_view fullPath, std::string_view executableName);

}  // namespace kolvane::machines
