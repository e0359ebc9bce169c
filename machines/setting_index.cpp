#include "machines/setting_index.h"

namespace kolvane::machines {

uint32_t SettingIndex::Hash(std::u16string_view name) {
  // FNV-1a over the code units.
  uint32_t h = 2166136261u;
  for (char16_t c : name) {
    h ^= static_cast<uint32_t>(c);
    h *= 16777619u;
  }
  return h;
}

void SettingIndex::Clear() {
  slots_.clear();
  used_ = 0;
}

void SettingIndex::Rebuild(const std::vector<tag_Setting>& settings) {
  Clear();
  Grow(settings.size());
  for (size_t i = 0; i < settings.size(); ++i) Insert(settings, i);
}

void SettingIndex::Grow(size_t atLeast) {
  size_t capacity = 16;
  while (capacity < atLeast * 2) capacity *= 2;  // at most half full
  if (capacity <= slots_.size()) return;
  std::vector<Slot> old = std::move(slots_);
  slots_.assign(capacity, Slot{});
  const size_t mask = capacity - 1;
  for (const Slot& s : old) {
    if (s.position == 0) continue;
    size_t i = s.hash & mask;
    while (slots_[i].position != 0) i = (i + 1) & mask;
    slots_[i] = s;
  }
}

bool SettingIndex::Insert(const std::vector<tag_Setting>& settings, size_t position) {
  const std::u16string_view name = NameOf(settings[position]);
  const uint32_t h = Hash(name);
  const size_t mask = slots_.size() - 1;
  size_t i = h & mask;
  while (slots_[i].position != 0) {
    if (slots_[i].hash == h && NameOf(settings[slots_[i].position - 1]) == name) return false;
    i = (i + 1) & mask;
  }
  slots_[i] = Slot{h, static_cast<uint32_t>(position + 1)};
  ++used_;
  return true;
}

void SettingIndex::Added(const std::vector<tag_Setting>& settings, size_t position) {
  Grow(used_ + 1);
  Insert(settings, position);
}

size_t SettingIndex::Find(const std::vector<tag_Setting>& settings, std::u16string_view name) const {
  if (slots_.empty()) return kNotFound;
  const uint32_t h = Hash(name);
  const size_t mask = slots_.size() - 1;
  for (size_t i = h & mask; slots_[i].position != 0; i = (i + 1) & mask) {
    if (slots_[i].hash == h && NameOf(settings[slots_[i].position - 1]) == name) return slots_[i].position - 1;
  }
  return kNotFound;
}

}  // namespace kolvane::machines
