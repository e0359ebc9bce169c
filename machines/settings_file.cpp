#include "machines/settings_file.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <stdexcept>

namespace kolvane::machines {

namespace {

// Records read per chunk: large enough for few calls, small enough that a chunk
// stays in the processor's cache while it is checked and indexed, and that a file
// of skipped records costs little memory.
constexpr size_t kChunkRecords = 512;
// Records reserved up front from the size hint when the whole file's are not to be
// had (the list grows beyond).
constexpr size_t kMaxReservedRecords = size_t{1} << 20;

template <class T>
T SwapBytes(T value) {
  uint8_t bytes[sizeof(T)];
  std::memcpy(bytes, &value, sizeof(T));
  std::reverse(bytes, bytes + sizeof(T));
  std::memcpy(&value, bytes, sizeof(T));
  return value;
}

// The file is little-endian; on a big-endian host every number is turned around.
void ToFileByteOrder(tag_Setting& s) {
  if constexpr (std::endian::native == std::endian::big) {
    s.kind = SwapBytes(s.kind);
    for (char16_t& c : s.name) c = SwapBytes(c);
    s.number = SwapBytes(s.number);
    s.real = SwapBytes(s.real);
    for (char16_t& c : s.text) c = SwapBytes(c);
  }
}

// True when the name ends in a zero within its 64 units: four units (one word) at
// a time.
bool NameEnds(const tag_Setting& s) {
  for (size_t i = 0; i < kSettingNameUnits; i += 4) {
    uint64_t word;
    std::memcpy(&word, s.name + i, sizeof word);
    if (ZeroUnits(word) != 0) return true;
  }
  return false;
}

// Decides whether a record read from the file is kept, and makes its strings safe to
// read: false for unknown kinds and unterminated names.
bool AcceptRecord(tag_Setting& s) {
  ToFileByteOrder(s);  // file order to host order: the same swap
  if (s.kind < kSettingSchemaRecord || s.kind > kSettingText) return false;
  if (!NameEnds(s)) return false;
  s.text[kSettingTextUnits - 1] = 0;
  return true;
}

}  // namespace

tag_Setting MakeSetting(uint32_t kind, std::u16string_view name) {
  tag_Setting s{};
  s.kind = kind;
  const size_t n = std::min(name.size(), kSettingNameUnits - 1);
  std::copy_n(name.data(), n, s.name);
  return s;
}

size_t MemoryByteSource::Read(void* buffer, size_t size) {
  const size_t n = std::min(size, data_.size() - offset_);
  if (n != 0) std::memcpy(buffer, data_.data() + offset_, n);
  offset_ += n;
  return n;
}

SettingsReadResult ReadSettingsRecords(ByteSource& in, SettingList& settings,
                                       const KeptRecords& keptRecords) {
  SettingsReadResult result;
  uint8_t header[kSettingsHeaderSize];
  if (in.Read(header, sizeof header) != sizeof header) return result;
  result.schema = header[0];
  result.recordSize = static_cast<uint16_t>(header[1] | (header[2] << 8));
  if (result.recordSize != kSettingRecordSize) {
    result.status = SettingsReadStatus::kWrongRecordSize;
    return result;
  }
  const size_t first = settings.size();
  try {
    const size_t expected = in.SizeHint() / sizeof(tag_Setting);
    // A small file is read in one chunk of its own size (one more record shows the end).
    const size_t chunk = in.SizeHint() != 0 ? std::min(kChunkRecords, expected + 1) : kChunkRecords;
    // Room for every record of the file, so that the list is never copied as it
    // grows; when that much memory is not to be had (a huge file, perhaps mostly of
    // skipped records), a bounded reserve, beyond which the list grows.
    try {
      settings.reserve(first + expected + chunk);
    } catch (const std::bad_alloc&) {
      settings.reserve(first + std::min(expected, kMaxReservedRecords) + chunk);
    } catch (const std::length_error&) {
      settings.reserve(first + std::min(expected, kMaxReservedRecords) + chunk);
    }
    // Each chunk is read straight into the room at the end of the list (left as
    // it is until the read fills it); a skipped record is closed over by the
    // records after it, and what the chunk did not fill is given back.
    for (;;) {
      const size_t start = settings.size();
      settings.resize(start + chunk);
      const size_t bytes = in.Read(settings.data() + start, chunk * sizeof(tag_Setting));
      const size_t complete = bytes / sizeof(tag_Setting);
      size_t kept = start;
      for (size_t i = start; i < start + complete; ++i) {
        if (!AcceptRecord(settings[i])) continue;
        if (kept != i) std::memcpy(&settings[kept], &settings[i], sizeof(tag_Setting));
        ++kept;
      }
      settings.resize(kept);
      if (keptRecords && kept != start) keptRecords(start, kept);
      if (bytes < chunk * sizeof(tag_Setting)) break;
    }
    // A file of mostly skipped records leaves no large reserve behind.
    if (settings.capacity() > 2 * settings.size() + 2 * chunk) settings.shrink_to_fit();
  } catch (const std::bad_alloc&) {
    settings.resize(first);
    settings.shrink_to_fit();
    result.status = SettingsReadStatus::kOutOfMemory;
    return result;
  }
  result.status = SettingsReadStatus::kOk;
  return result;
}

std::string_view SettingsFileHeader() {
  static constexpr char header[kSettingsHeaderSize] = {
      static_cast<char>(kSettingsSchema), static_cast<char>(kSettingRecordSize & 0xFF),
      static_cast<char>(kSettingRecordSize >> 8)};
  return {header, sizeof header};
}

std::string EncodeSettingRecords(std::span<const tag_Setting> settings) {
  std::string out(settings.size() * sizeof(tag_Setting), '\0');
  char* at = out.data();
  for (const tag_Setting& s : settings) {
    tag_Setting r{};
    r.kind = s.kind;
    std::copy_n(s.name, BoundedLength(s.name), r.name);
    switch (s.kind) {
      case kSettingNumber: r.number = s.number; break;
      case kSettingReal: r.real = s.real; break;
      case kSettingText: std::copy_n(s.text, BoundedLength(s.text), r.text); break;
      default: break;
    }
    ToFileByteOrder(r);
    std::memcpy(at, &r, sizeof r);
    at += sizeof r;
  }
  return out;
}

}  // namespace kolvane::machines
