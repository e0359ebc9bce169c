// The settings database file "CncSettings.dat": a three-byte header (schema version,
// then the record size as two little-endian bytes) followed by fixed-size records,
// one per setting, until the end of the file. There is no count.
//
// A record has the same layout in memory and in the file, so a file is read straight
// into the list of settings and written straight out of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kolvane::machines {

inline constexpr uint8_t kSettingsSchema = 3;
inline constexpr uint16_t kSettingRecordSize = 656;
inline constexpr size_t kSettingsHeaderSize = 3;
inline constexpr size_t kSettingNameUnits = 64;   // a name holds at most 63 characters
inline constexpr size_t kSettingTextUnits = 256;  // a text holds at most 255 characters

// Kinds of setting.
inline constexpr uint32_t kSettingSchemaRecord = 1;
inline constexpr uint32_t kSettingNumber = 2;
inline constexpr uint32_t kSettingReal = 3;
inline constexpr uint32_t kSettingText = 4;

// One setting. Strings are zero-terminated; everything after the terminator and the
// fields that the kind does not use are zero when the record is written.
struct tag_Setting {
  uint32_t kind;
  char16_t name[kSettingNameUnits];
  int32_t number;
  double real;
  char16_t text[kSettingTextUnits];
};
static_assert(sizeof(tag_Setting) == kSettingRecordSize);
static_assert(offsetof(tag_Setting, name) == 4);
static_assert(offsetof(tag_Setting, number) == 132);
static_assert(offsetof(tag_Setting, real) == 136);
static_assert(offsetof(tag_Setting, text) == 144);

// The allocator of the list of settings: a record that the list makes room for is
// left as it is (the reader fills it from the file), so that room for a whole
// file's records costs no pass over them before the read.
template <class T>
struct RecordAllocator : std::allocator<T> {
  using value_type = T;
  RecordAllocator() = default;
  template <class U>
  RecordAllocator(const RecordAllocator<U>&) noexcept {}
  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};

// The database's settings in file order.
using SettingList = std::vector<tag_Setting, RecordAllocator<tag_Setting>>;

// Length of a zero-terminated string inside a fixed array (the array size when there
// is no terminator).
template <size_t N>
size_t BoundedLength(const char16_t (&units)[N]) {
  size_t n = 0;
  while (n < N && units[n] != 0) ++n;
  return n;
}

// Of four UTF-16 units in one word, the first in the low bits: a set high bit for a
// lane that holds a zero unit, exact for the lowest such lane (a lane, less one,
// borrows only when it is zero, or from a zero below it); 0 when none is zero.
inline uint64_t ZeroUnits(uint64_t word) { return (word - 0x0001000100010001u) & ~word & 0x8000800080008000u; }

inline std::u16string_view NameOf(const tag_Setting& s) { return {s.name, BoundedLength(s.name)}; }
inline std::u16string_view TextOf(const tag_Setting& s) { return {s.text, BoundedLength(s.text)}; }

// A record of the given kind and name with every other field zero. The name and the
// text are cut to what the record can hold; callers check the limits first.
tag_Setting MakeSetting(uint32_t kind, std::u16string_view name);

// Where the reader takes its bytes from (a file, or memory in tests and fuzzing).
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Reads up to size bytes; fewer only at the end of the data (or on a read error).
  virtual size_t Read(void* buffer, size_t size) = 0;
  // The number of bytes expected in all (0 when unknown); only a hint for reserving
  // memory, never trusted as a bound.
  virtual size_t SizeHint() const { return 0; }
};

class MemoryByteSource : public ByteSource {
 public:
  explicit MemoryByteSource(std::span<const uint8_t> data) : data_(data) {}
  size_t Read(void* buffer, size_t size) override;
  size_t SizeHint() const override { return data_.size(); }

 private:
  std::span<const uint8_t> data_;
  size_t offset_ = 0;
};

enum class SettingsReadStatus {
  kOk,               // header accepted, records read
  kNoHeader,         // fewer than three bytes
  kWrongRecordSize,  // the header names a record size other than 656; nothing read
  kOutOfMemory,      // the records do not fit in memory; the list is left empty
};

struct SettingsReadResult {
  SettingsReadStatus status = SettingsReadStatus::kNoHeader;
  uint8_t schema = 0;
  uint16_t recordSize = 0;
  // The schema is not the current one (the records are read all the same).
  bool needsRecovery() const { return status == SettingsReadStatus::kOk && schema != kSettingsSchema; }
};

// Reads the header and every complete record from in, appending the records that
// are kept to settings in file order. Kept are the kinds 1 to 4 whose name ends in a
// zero within its 64 code units; other records are skipped, and an incomplete last
// record is ignored. A text without a terminator keeps its first 255 characters.
// Reads the data in bounded chunks, so a large file of skipped records costs no
// more memory than a small one. When given, kept(first, end) is called after each
// chunk with the positions of the records it added, while they are still in the
// cache (the database indexes them there).
using KeptRecords = std::function<void(size_t first, size_t end)>;
SettingsReadResult ReadSettingsRecords(ByteSource& in, SettingList& settings,
                                       const KeptRecords& kept = {});

// The header bytes of a file of the current schema.
std::string_view SettingsFileHeader();

// The records as they are written to the file: little-endian, zeros after each
// string's terminator and in the fields the kind does not use.
std::string EncodeSettingRecords(std::span<const tag_Setting> settings);

}  // namespace kolvane::machines
