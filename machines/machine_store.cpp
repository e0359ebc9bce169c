#include "machines/machine_store.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "machines/machine_setting_keys.h"
#include "machines/settings_database.h"
#include "platform/format.h"
#include "platform/text.h"

namespace kolvane::machines {

namespace {

// The value name of key ("MachineName_%d") for slot: a key with one "%d" and no other
// "%" (every key of the record) is written around the slot number directly, on the
// stack, any other through the format.
class SlotName {
 public:
  SlotName(const char* key, int32_t slot) {
    const std::string_view k(key);
    const size_t percent = k.find('%');
    if (percent == std::string_view::npos || percent + 1 >= k.size() || k[percent + 1] != 'd' ||
        k.find('%', percent + 2) != std::string_view::npos || k.size() + 16 > sizeof narrow_) {
      formatted_ = platform::Format(key, slot + 1);
      return;
    }
    std::copy_n(k.data(), percent, narrow_);
    char* at = std::to_chars(narrow_ + percent, narrow_ + percent + 16, int64_t{slot} + 1).ptr;
    at = std::copy(k.begin() + static_cast<std::ptrdiff_t>(percent) + 2, k.end(), at);
    size_ = static_cast<size_t>(at - narrow_);
    for (size_t i = 0; i < size_; ++i) wide_[i] = static_cast<unsigned char>(narrow_[i]);
  }
  SlotName(const SlotName&) = delete;
  SlotName& operator=(const SlotName&) = delete;
  std::u16string_view view() const { return size_ != 0 ? std::u16string_view(wide_, size_) : formatted_; }
  operator std::u16string_view() const { return view(); }

 private:
  char narrow_[96];
  char16_t wide_[sizeof narrow_];
  size_t size_ = 0;
  std::u16string formatted_;
};

}  // namespace

std::u16string FormatStoredReal(double value) { return platform::Format("%lf", value); }

bool ParseStoredReal(std::u16string_view text, double& value) {
  size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || (text[i] >= u'\t' && text[i] <= u'\r'))) ++i;
  // A stored text (at most 255 characters) is narrowed on the stack.
  char small[kSettingTextUnits];
  std::string large;
  char* narrow = small;
  if (text.size() - i > sizeof small) {
    large.resize(text.size() - i);
    narrow = large.data();
  }
  size_t n = 0;
  for (; i < text.size() && text[i] < 0x80; ++i) narrow[n++] = static_cast<char>(text[i]);
  const char* begin = narrow;
  const char* end = narrow + n;
  bool negative = false;
  if (begin != end && (*begin == '+' || *begin == '-')) {
    negative = *begin == '-';
    ++begin;
    if (begin != end && (*begin == '+' || *begin == '-')) return false;
  }
  // "%lf" also reads hexadecimal ("0x1.8p1"); "0x" without digits reads nothing.
  const bool hex = end - begin >= 2 && begin[0] == '0' && (begin[1] == 'x' || begin[1] == 'X');
  if (hex) begin += 2;
  double parsed = 0.0;
  const auto [ptr, ec] =
      std::from_chars(begin, end, parsed, hex ? std::chars_format::hex : std::chars_format::general);
  if (ptr == begin) return false;
  if (ec == std::errc::result_out_of_range) {
    // As "%lf" does: an overflow gives infinity; an underflow a value near zero.
    bool huge = true;
    for (const char* p = begin; p != ptr; ++p) {
      if (hex ? (*p == 'p' || *p == 'P') : (*p == 'e' || *p == 'E')) {
        huge = p + 1 != ptr && p[1] != '-';
        break;
      }
    }
    parsed = huge ? std::numeric_limits<double>::infinity() : 0.0;
  }
  value = negative ? -parsed : parsed;
  return true;
}

MachineStore::MachineStore() : database_(SettingsDatabase::Acquire()), shared_(true) {}

MachineStore::MachineStore(SettingsDatabase& database) : database_(&database), shared_(false) {}

MachineStore::~MachineStore() {
  if (shared_) database_->Release();
}

bool MachineStore::ReadNumber(std::u16string_view name, int32_t& value, int32_t defaultValue) {
  value = defaultValue;
  if (database_->OpenKey(kSettingsKey) != 0) {
    if (CreateDefaultDatabase() != 0) return false;
  }
  bool found = false;
  if (database_->OpenKey(kSettingsKey) == 0) found = database_->QueryNumber(name, value) == 0;
  database_->CloseKey();
  return found;
}

bool MachineStore::ReadText(std::u16string_view name, std::u16string& value) {
  value.clear();
  bool found = false;
  if (database_->OpenKey(kSettingsKey) == 0) found = database_->QueryText(name, value) == 0;
  database_->CloseKey();
  return found;
}

bool MachineStore::ReadReal(std::u16string_view name, double& value, double defaultValue) {
  value = defaultValue;
  if (!ReadText(name, realText_)) return false;
  return ParseStoredReal(realText_, value);
}

bool MachineStore::WriteNumber(std::u16string_view name, int32_t value) {
  if (database_->CreateKey(kSettingsKey) != 0) return false;
  const bool ok = database_->SetNumber(name, value) == 0;
  database_->CloseKey();
  return ok;
}

bool MachineStore::WriteText(std::u16string_view name, std::u16string_view value) {
  if (database_->CreateKey(kSettingsKey) != 0) return false;
  const bool ok = database_->SetText(name, value) == 0;
  database_->CloseKey();
  return ok;
}

bool MachineStore::WriteReal(std::u16string_view name, double value) {
  return WriteText(name, FormatStoredReal(value));
}

bool MachineStore::LoadMachine(int32_t slot) {
  // The position addresses' missing value counts from TableAxis as the record held
  // it before this load, since TableAxis itself is read after them.
  const int32_t tableAxisBefore = record_.TableAxis;
  bool all = true;
  for (const MachineSettingKey& key : MachineSettingKeys()) {
    const SlotName name(key.key, slot);
    switch (key.kind) {
      case SettingKind::kText:
        all = ReadText(name, record_.*key.text) && all;
        break;
      case SettingKind::kInteger: {
        int32_t missing = static_cast<int32_t>(key.missing);
        if (key.rule == MissingRule::kPositionAddress) missing = 5004 + tableAxisBefore;
        int32_t& field = record_.*key.integer;
        all = ReadNumber(name, field, missing) && all;
        if (key.rule == MissingRule::kFlag) field = field != 0 ? 1 : 0;
        break;
      }
      case SettingKind::kReal: {
        double missing = key.missing;
        if (key.rule == MissingRule::kUnitsScale) missing = record_.Units != 0 ? 1.0 : 0.03937;
        all = ReadReal(name, record_.*key.real, missing) && all;
        break;
      }
    }
  }
  return all;
}

bool MachineStore::LoadMachineById(int32_t id) {
  int32_t count = 0;
  if (!ReadNumber(u"NumberMachines", count, 0) || count < 1) return false;
  int32_t found = -1;
  if (static_cast<size_t>(count) <= database_->settings().size()) {
    for (int32_t slot = 0; slot < count; ++slot) {
      int32_t machineId = -1;
      if (ReadNumber(SlotName("MachineID_%d", slot), machineId, -1) && machineId == id) {
        found = slot;
        break;
      }
    }
  } else if (auto slot = database_->LowestSlotWithNumber(u"MachineID_", id, count)) {
    // A count larger than the whole database (a damaged file) is answered in one
    // pass over the settings instead of a lookup per slot; the result is the same.
    found = *slot - 1;
  }
  return found >= 0 && LoadMachine(found);
}

std::vector<int32_t> MachineStore::HeldSlots(int32_t count) {
  // The value names of a slot's settings are a key's text before "%d" followed by
  // the slot number as "%d" writes it (no sign, no leading zero).
  static const std::vector<std::u16string> prefixes = [] {
    std::vector<std::u16string> out;
    for (const MachineSettingKey& key : MachineSettingKeys()) {
      std::string_view text = key.key;
      out.push_back(platform::FromNarrow(text.substr(0, text.find("%d"))));
    }
    std::sort(out.begin(), out.end());
    return out;
  }();
  std::vector<int32_t> slots;
  if (database_->OpenKey(kSettingsKey) != 0) return slots;
  const std::u16string key = std::u16string(kSettingsKey) + u'.';
  for (const tag_Setting& s : database_->settings()) {
    std::u16string_view name = NameOf(s);
    if (!name.starts_with(key)) continue;
    name.remove_prefix(key.size());
    size_t digits = name.size();
    while (digits > 0 && name[digits - 1] >= u'0' && name[digits - 1] <= u'9') --digits;
    // A key may end in a digit itself ("Reverse1%d"): every split inside the digits.
    for (size_t at = digits; at < name.size(); ++at) {
      if (name[at] == u'0' || name.size() - at > 10) continue;
      if (!std::binary_search(prefixes.begin(), prefixes.end(), name.substr(0, at))) continue;
      int64_t number = 0;
      for (char16_t c : name.substr(at)) number = number * 10 + (c - u'0');
      if (number >= 1 && number <= count) slots.push_back(static_cast<int32_t>(number - 1));
    }
  }
  std::sort(slots.begin(), slots.end());
  slots.erase(std::unique(slots.begin(), slots.end()), slots.end());
  return slots;
}

bool MachineStore::SaveMachine(int32_t slot) {
  bool all = true;
  for (const MachineSettingKey& key : MachineSettingKeys()) {
    const SlotName name(key.key, slot);
    switch (key.kind) {
      case SettingKind::kText:
        all = WriteText(name, record_.*key.text) && all;
        break;
      case SettingKind::kInteger: {
        int32_t value = record_.*key.integer;
        if (key.rule == MissingRule::kFlag) value = value == 1 ? 1 : 0;
        all = WriteNumber(name, value) && all;
        break;
      }
      case SettingKind::kReal:
        all = WriteReal(name, record_.*key.real) && all;
        break;
    }
  }
  return all;
}

int MachineStore::CreateDefaultDatabase() {
  record_.MachineID = 1;
  record_.MachineName = u"Test";
  record_.InterfaceType = 8;
  record_.ChannelNumber = u"1";
  record_.LoadProbeString = u"M06T1\r\n";
  record_.EnableProbeString = u"G65P9832\r\n";
  record_.DisableProbeString = u"G65P9833\r\n";
  record_.MoveString = u"G65P9810\r\n";
  record_.ReqMeasString = u"G65P9821 X%x Y%y Z%z \r\n";
  record_.ReqMeasStringXY = u"G65P9821 X%x Y%y \r\n";
  record_.ReqMeasStringZ = u"G65P9811 Z%z \r\n";
  // The test machine is written into the new database and saved with it at once;
  // when another program made the database meanwhile, that one is used as it is.
  return database_->CreateDatabase(record_.MachineName, [this] {
    if (!WriteNumber(u"NumberMachines", 1)) return -1;
    return SaveMachine(0) ? 0 : -1;
  });
}

bool LoadMachineDefinitionById(int32_t id, MachineDefinition& record) {
  MachineStore store;
  const bool ok = store.LoadMachineById(id);
  record = store.record();
  return ok;
}

}  // namespace kolvane::machines
