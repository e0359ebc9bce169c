// The fields of a machine definition by the names of their settings keys (the key
// without the slot number: "MachineName" for "MachineName_%d", "AllowCircular" for
// "AllowCircular%d"), in the order in which the library writes a machine.
// `kolvane machines show` and `set` use these names.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "machines/machine_definition.h"
#include "machines/machine_setting_keys.h"

namespace kolvane::tools {

struct MachineField {
  std::string name;
  const machines::MachineSettingKey* key;
};

std::span<const MachineField> MachineFields();

// The field named name (exact, case-sensitive), or nullptr.
const MachineField* FindMachineField(std::string_view name);

// The field's value as text: texts as they are, integers in decimal, reals as the
// settings file stores them ("%lf").
std::u16string FieldValueText(const machines::MachineDefinition& record, const MachineField& field);

// Sets the field from text. An integer must be a whole decimal number of 32 bits, a
// real a finite decimal number whose stored "%lf" text fits 255 characters, a text
// at most 255 characters (the settings file's limit). On refusal returns false with the reason in problem, naming the field and
// the value; the record is unchanged then.
bool SetFieldFromText(machines::MachineDefinition& record, const MachineField& field, std::u16string_view value,
                      std::string& problem);

}  // namespace kolvane::tools
