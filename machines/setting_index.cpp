#include "machines/setting_index.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace kolvane::machines {

namespace {

// The hash mixes the name four code units (one 64-bit word) at a time, the last word
// padded with zero units, so a lookup costs a few multiplications whatever the name.
inline uint64_t MixWord(uint64_t h, uint64_t word) {
  h = (h ^ word) * 0x9E3779B97F4A7C15u;
  return h ^ (h >> 29);
}

inline uint32_t Finish(uint64_t h, size_t length) { return static_cast<uint32_t>(MixWord(h, length) >> 32); }

constexpr uint64_t kHashSeed = 0xCBF29CE484222325u;

// Four code units from units as one word, the first in the low bits: on a
// little-endian host that is the word as it lies in memory.
inline uint64_t WordOf(const char16_t* units) {
  uint64_t word = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&word, units, sizeof word);
  } else {
    for (size_t k = 0; k < 4; ++k) word |= uint64_t{units[k]} << (16 * k);
  }
  return word;
}

// True when the setting's name is name, for a name without zero units (a name
// holding one is the name of no setting, and lookups refuse it first): the
// setting's units up to the length, then its terminator, are compared, without
// measuring the setting's name first.
inline bool NameIs(const tag_Setting& setting, std::u16string_view name) {
  return name.size() < kSettingNameUnits && setting.name[name.size()] == 0 &&
         std::memcmp(setting.name, name.data(), name.size() * sizeof(char16_t)) == 0;
}

// True when name can be the name of a setting (see NameIs).
inline bool CanBeName(std::u16string_view name) {
  return name.find(u'\0') == std::u16string_view::npos;
}

}  // namespace

uint32_t SettingIndex::Hash(std::u16string_view name) {
  uint64_t h = kHashSeed;
  size_t i = 0;
  for (; i + 4 <= name.size(); i += 4) h = MixWord(h, WordOf(name.data() + i));
  if (i < name.size()) {
    uint64_t word = 0;
    for (size_t k = 0; i + k < name.size(); ++k) word |= uint64_t{name[i + k]} << (16 * k);
    h = MixWord(h, word);
  }
  return Finish(h, name.size());
}

uint32_t SettingIndex::HashOfName(const tag_Setting& setting, size_t* length) {
  // The same value as Hash(NameOf(setting)), found in the same pass as the name's
  // end. A name always ends within its 64 units (the reader keeps no other).
  uint64_t h = kHashSeed;
  const char16_t* name = setting.name;
  size_t i = 0;
  for (; i < kSettingNameUnits; i += 4) {
    const uint64_t word = WordOf(name + i);
    const uint64_t zeroUnits = ZeroUnits(word);
    if (zeroUnits != 0) {
      const size_t units = static_cast<size_t>(std::countr_zero(zeroUnits)) / 16;  // before the terminator
      if (units != 0) h = MixWord(h, word & ((uint64_t{1} << (16 * units)) - 1));
      *length = i + units;
      return Finish(h, i + units);
    }
    h = MixWord(h, word);
  }
  *length = kSettingNameUnits;
  return Finish(h, kSettingNameUnits);
}

void SettingIndex::Clear() {
  slots_.clear();
  used_ = 0;
}

void SettingIndex::Rebuild(const SettingList& settings) {
  Clear();
  AddRange(settings, 0, settings.size());
}

void SettingIndex::Reserve(size_t count) { Grow(count); }

void SettingIndex::AddRange(const SettingList& settings, size_t first, size_t end) {
  Grow(used_ + (end - first));
  // The slots of a large index are far apart in memory: the hashes of a batch are
  // found first and their slots fetched ahead, so that the inserts do not wait on
  // the memory one slot at a time.
  constexpr size_t kBatch = 16;
  const size_t mask = slots_.size() - 1;
  uint32_t hashes[kBatch];
  size_t lengths[kBatch];
  for (size_t start = first; start < end; start += kBatch) {
    const size_t count = std::min(kBatch, end - start);
    for (size_t k = 0; k < count; ++k) {
      hashes[k] = HashOfName(settings[start + k], &lengths[k]);
      __builtin_prefetch(&slots_[hashes[k] & mask]);
    }
    for (size_t k = 0; k < count; ++k) InsertHashed(settings, start + k, hashes[k], lengths[k]);
  }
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

bool SettingIndex::Insert(const SettingList& settings, size_t position) {
  size_t length = 0;
  const uint32_t h = HashOfName(settings[position], &length);
  return InsertHashed(settings, position, h, length);
}

bool SettingIndex::InsertHashed(const SettingList& settings, size_t position, uint32_t h,
                                size_t length) {
  const std::u16string_view name(settings[position].name, length);
  const size_t mask = slots_.size() - 1;
  size_t i = h & mask;
  while (slots_[i].position != 0) {
    if (slots_[i].hash == h && NameIs(settings[slots_[i].position - 1], name)) return false;
    i = (i + 1) & mask;
  }
  slots_[i] = Slot{h, static_cast<uint32_t>(position + 1)};
  ++used_;
  return true;
}

void SettingIndex::Added(const SettingList& settings, size_t position) {
  Grow(used_ + 1);
  Insert(settings, position);
}

size_t SettingIndex::Find(const SettingList& settings, std::u16string_view name) const {
  if (slots_.empty() || !CanBeName(name)) return kNotFound;
  const uint32_t h = Hash(name);
  const size_t mask = slots_.size() - 1;
  for (size_t i = h & mask; slots_[i].position != 0; i = (i + 1) & mask) {
    if (slots_[i].hash == h && NameIs(settings[slots_[i].position - 1], name)) return slots_[i].position - 1;
  }
  return kNotFound;
}

}  // namespace kolvane::machines
