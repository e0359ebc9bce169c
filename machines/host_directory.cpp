#include "machines/host_directory.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>

#include "platform/file_io.h"
#include "platform/host_process.h"
#include "platform/text.h"

namespace kolvane::machines {

namespace {

std::string UpperAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

bool IsSeparator(char c) { return c == platform::PathSeparator()[0] || c == '/'; }

}  // namespace

HostDirectory HostDirectory::Search(const std::string& workingDirectory, ExecutableFinder finder) {
  HostDirectory d;
  d.remote_ = ReadRemoteDirectory(platform::JoinPath(workingDirectory, std::string(kRemoteDirectoryFile)));
  d.finder_ = finder ? std::move(finder) : ExecutableFinder(&platform::FindRunningExecutable);
  return d;
}

HostDirectory HostDirectory::Fixed(std::string directory) {
  HostDirectory d;
  d.remote_ = std::move(directory);
  return d;
}

std::string HostDirectory::Find() const {
  if (remote_) return *remote_;
  if (!finder_) return {};
  const std::string executable = finder_(kHostExecutableName);
  if (executable.empty()) return {};
  return DirectoryOfExecutable(executable, kHostExecutableName);
}

std::optional<std::string> ReadRemoteDirectory(const std::string& path) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "r"), &std::fclose);
  if (!file) return std::nullopt;
  char line[512];
  if (std::fgets(line, sizeof line, file.get()) == nullptr) return std::nullopt;
  // The first word, as "%s" reads it: leading white space skipped, up to the next.
  std::string_view text(line);
  auto isSpace = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  auto begin = std::find_if_not(text.begin(), text.end(), isSpace);
  auto end = std::find_if(begin, text.end(), isSpace);
  if (begin == end) return std::nullopt;
  return std::string(begin, end);
}

std::string DirectoryOfExecutable(std::string_view fullPath, std::string_view executableName) {
  // Upper-casing ASCII keeps every byte where it is, so the position found in the
  // upper-cased name cuts the original, whose case a case-sensitive file system needs.
  const size_t at = UpperAscii(fullPath).find(UpperAscii(executableName));
  if (at == std::string::npos) return {};
  std::string dir(fullPath.substr(0, at));
  while (!dir.empty() && platform::IsBlank(static_cast<unsigned char>(dir.back()))) dir.pop_back();
  while (!dir.empty() && IsSeparator(dir.back())) dir.pop_back();
  while (!dir.empty() && platform::IsBlank(static_cast<unsigned char>(dir.back()))) dir.pop_back();
  return dir;
}

}  // namespace kolvane::machines
