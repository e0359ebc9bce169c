/*
 * Translates between the named settings of a machine record and text. The field table is built
 * once, from the library's setting keys, and each entry points at its key, whose kind says which
 * of three member pointers (text, integer or real) reaches the value in a record. Lookup by name
 * yields an entry, and the entry together with a record is what the reading and writing functions
 * take. Writing checks the value completely before it touches the record.
 */
#include "tools/kolvane/machine_fields.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include "machines/machine_store.h"
#include "platform/text.h"

namespace kolvane::tools {

namespace {

using machines::MachineDefinition;
using machines::SettingKind;

// Counted in UTF-16 units for a text value, and in the characters of the stored form for a real.
constexpr size_t kMaxText = 255;

std::vector<MachineField> BuildFields() {
  std::vector<MachineField> fields;
  for (const machines::MachineSettingKey& key : machines::MachineSettingKeys()) {
    std::string name = key.key;
    // The longer ending is tested first because "_%d" also ends with "%d": "MachineName_%d" would
    // otherwise become "MachineName_".
    if (name.ends_with("_%d"))
      name.resize(name.size() - 3);
    else if (name.ends_with("%d"))
      name.resize(name.size() - 2);
    // The entry holds the key's address, not a copy, so the library's key table must outlive this
    // list.
    fields.push_back({name, &key});
  }
  return fields;
}

// Built at the first call and not changed afterwards, so pointers into it from FindMachineField
// stay valid until the program ends.
const std::vector<MachineField>& Fields() {
  static const std::vector<MachineField> fields = BuildFields();
  return fields;
}

// The whole of text as a number: no blanks around it, nothing after it.
bool WholeNumber(const std::string& text, bool integer, long long& i, double& d) {
  // strtoll and strtod skip leading blanks themselves, so " 5" has to be refused here; a trailing
  // blank fails the end test below.
  if (text.empty() || std::isspace(static_cast<unsigned char>(text.front()))) return false;
  char* end = nullptr;
  // An overflowing integer still counts as whole here; the caller tells it by ERANGE, which means
  // something only if errno was cleared first.
  errno = 0;
  if (integer)
    i = std::strtoll(text.c_str(), &end, 10);
  else
    d = std::strtod(text.c_str(), &end);
  return end != text.c_str() && *end == '\0';
}

}  // namespace

std::span<const MachineField> MachineFields() { return Fields(); }

const MachineField* FindMachineField(std::string_view name) {
  for (const MachineField& f : Fields())
    if (f.name == name) return &f;
  return nullptr;
}

std::u16string FieldValueText(const MachineDefinition& record, const MachineField& field) {
  switch (field.key->kind) {
    case SettingKind::kText:
      return record.*(field.key->text);
    case SettingKind::kInteger:
      return platform::Widen(std::to_string(record.*(field.key->integer)));
    case SettingKind::kReal:
      break;
  }
  return machines::FormatStoredReal(record.*(field.key->real));
}

bool SetFieldFromText(MachineDefinition& record, const MachineField& field, std::u16string_view value,
                      std::string& problem) {
  const std::string text = platform::ToUtf8(value);
  long long i = 0;
  double d = 0;
  switch (field.key->kind) {
    case SettingKind::kText:
      if (value.size() > kMaxText) {
        problem = field.name + " takes at most 255 characters; the value has " + std::to_string(value.size());
        return false;
      }
      record.*(field.key->text) = value;
      return true;
    case SettingKind::kInteger:
      if (!WholeNumber(text, true, i, d)) {
        problem = field.name + " takes an integer; \"" + text + "\" is not one";
        return false;
      }
      // Both tests are needed: 3000000000 fits a long long without ERANGE but exceeds 2147483647,
      // while a number of thirty digits sets ERANGE.
      if (errno == ERANGE || i < std::numeric_limits<int32_t>::min() || i > std::numeric_limits<int32_t>::max()) {
        problem = field.name + " takes a 32-bit integer; " + text + " is out of range";
        return false;
      }
      record.*(field.key->integer) = static_cast<int32_t>(i);
      return true;
    case SettingKind::kReal:
      break;
  }
  // strtod accepts "inf" and "nan" and turns "1e999" into infinity; isfinite refuses all three.
  if (!WholeNumber(text, false, i, d) || !std::isfinite(d)) {
    problem = field.name + " takes a number; \"" + text + "\" is not one";
    return false;
  }
  // The settings file keeps a real as its "%lf" text, which must fit a text value.
  if (machines::FormatStoredReal(d).size() > kMaxText) {
    // 1e300 has 301 digits before the point in this form and is refused; 1e200 has 201 and passes.
    problem = field.name + " takes a number of at most 255 characters as the settings file stores it; " + text +
              " is too large";
    return false;
  }
  record.*(field.key->real) = d;
  return true;
}

}  // namespace kolvane::tools
