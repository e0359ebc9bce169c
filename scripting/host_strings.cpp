#include "scripting/host_strings.h"

#include <map>
#include <mutex>

namespace kolvane::scripting {

namespace {
std::mutex gMutex;
std::map<uint32_t, std::u16string>& Table() {
  static auto* table = new std::map<uint32_t, std::u16string>;  // outlives every static user
  return *table;
}
}  // namespace

void SetHostString(uint32_t id, std::u16string_view text) {
  std::lock_guard lock(gMutex);
  Table()[id] = std::u16string(text.substr(0, kHostStringMaxLength));
}

void ClearHostStrings() {
  std::lock_guard lock(gMutex);
  Table().clear();
}

std::u16string HostString(uint32_t id) {
  std::lock_guard lock(gMutex);
  auto it = Table().find(id);
  return it != Table().end() ? it->second : std::u16string();
}

}  // namespace kolvane::scripting
