// Fuzz target for the settings file reader: any bytes are read without reading past
// a buffer, every kept record is safe to use, and what is written back reads back
// as the same settings.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

#include "machines/setting_index.h"
#include "machines/settings_file.h"

namespace {

using namespace kolvane::machines;

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MemoryByteSource source(std::span<const uint8_t>(data, size));
  SettingList settings;
  const SettingsReadResult result = ReadSettingsRecords(source, settings);
  if (result.status != SettingsReadStatus::kOk) {
    Check(settings.empty());
    return 0;
  }
  Check(settings.size() <= (size - kSettingsHeaderSize) / kSettingRecordSize);

  SettingIndex index;
  index.Rebuild(settings);
  for (size_t i = 0; i < settings.size(); ++i) {
    const tag_Setting& s = settings[i];
    Check(s.kind >= kSettingSchemaRecord && s.kind <= kSettingText);
    Check(NameOf(s).size() < kSettingNameUnits);
    Check(TextOf(s).size() < kSettingTextUnits);
    const size_t first = index.Find(settings, NameOf(s));
    Check(first <= i && NameOf(settings[first]) == NameOf(s));
  }

  // Written out and read again: the same settings in the same order.
  std::string bytes(SettingsFileHeader());
  bytes += EncodeSettingRecords(settings);
  MemoryByteSource again(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
  SettingList reread;
  Check(ReadSettingsRecords(again, reread).status == SettingsReadStatus::kOk);
  Check(reread.size() == settings.size());
  for (size_t i = 0; i < settings.size(); ++i) {
    const tag_Setting& a = settings[i];
    const tag_Setting& b = reread[i];
    Check(a.kind == b.kind && NameOf(a) == NameOf(b));
    if (a.kind == kSettingNumber) Check(a.number == b.number);
    if (a.kind == kSettingText) Check(TextOf(a) == TextOf(b));
    if (a.kind == kSettingReal) Check(std::memcmp(&a.real, &b.real, sizeof a.real) == 0);
  }
  return 0;
}
