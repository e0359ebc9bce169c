// Process enumeration on Linux: every numeric entry of /proc is a process, and its
// "exe" link names the executable's full file name as the kernel resolved it (which
// is already the form found on disk: no short names, links followed).
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/host_process.h"

namespace kolvane::platform {

namespace {

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

// The target of /proc/<pid>/exe, or empty when it cannot be read.
std::string ExecutableOf(long pid) {
  std::string link = "/proc/" + std::to_string(pid) + "/exe";
  std::string target(4096, '\0');
  ssize_t n = ::readlink(link.c_str(), target.data(), target.size());
  if (n <= 0 || static_cast<size_t>(n) >= target.size()) return {};
  target.resize(static_cast<size_t>(n));
  return target;
}

}  // namespace

std::string FindRunningExecutable(std::string_view baseName) {
  std::vector<long> pids;
  std::error_code ec;
  for (std::filesystem::directory_iterator it("/proc", ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.empty() || !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; }))
      continue;
    pids.push_back(std::strtol(name.c_str(), nullptr, 10));
  }
  std::sort(pids.begin(), pids.end());
  for (long pid : pids) {
    std::string path = ExecutableOf(pid);
    if (path.empty()) continue;
    const size_t slash = path.find_last_of('/');
    std::string_view base = std::string_view(path).substr(slash == std::string::npos ? 0 : slash + 1);
    if (EqualsIgnoringAsciiCase(base, baseName)) return path;
  }
  return {};
}

}  // namespace kolvane::platform
