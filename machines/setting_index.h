// Index from a setting's name to the position of the first setting of that name in
// the database's list, so that a lookup costs the same at the end of a large file as
// at its start while keeping the first-match rule of the list.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "machines/settings_file.h"

namespace kolvane::machines {

class SettingIndex {
 public:
  static constexpr size_t kNotFound = static_cast<size_t>(-1);

  // Indexes settings from scratch (the first of equal names wins).
  void Rebuild(const SettingList& settings);
  void Clear();
  // Makes room for count settings without growing.
  void Reserve(size_t count);
  // Indexes settings[first] to settings[end - 1], which follow every setting indexed
  // so far (a load indexes each chunk as it is read).
  void AddRange(const SettingList& settings, size_t first, size_t end);

  // Position of the first setting named name, or kNotFound.
  size_t Find(const SettingList& settings, std::u16string_view name) const;

  // Records that settings[position] was appended; keeps an earlier setting of the
  // same name as the one found.
  void Added(const SettingList& settings, size_t position);

 private:
  struct Slot {
    uint32_t hash = 0;
    uint32_t position = 0;  // position + 1; 0 marks an empty slot
  };
  static uint32_t Hash(std::u16string_view name);
  // Hash(NameOf(setting)), and the name's length, in one pass over the name.
  static uint32_t HashOfName(const tag_Setting& setting, size_t* length);
  void Grow(size_t atLeast);
  // Inserts unless the name is there already; returns false when it was.
  bool Insert(const SettingList& settings, size_t position);
  // Insert with the name's hash and length already known.
  bool InsertHashed(const SettingList& settings, size_t position, uint32_t hash, size_t length);

  std::vector<Slot> slots_;
  size_t used_ = 0;
};

}  // namespace kolvane::machines
