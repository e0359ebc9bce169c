// The settings of one machine slot: for every stored field of MachineDefinition its
// key (with "%d" for the 1-based slot number), its kind, and the value a load puts
// in when the setting is missing. Listed in the order in which a machine is written,
// which is also the order in which new settings are appended to the database file.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "machines/machine_definition.h"

namespace kolvane::machines {

enum class SettingKind {
  kText,     // a text value
  kInteger,  // a 32-bit number value
  kReal,     // a text value holding the number formatted with "%lf"
};

// Exceptions to a plain "missing" value.
enum class MissingRule {
  kFixed,            // the value in `missing`
  kPositionAddress,  // 5004 plus the record's TableAxis as it was before the load
  kUnitsScale,       // 1.0 when the Units just read is non-zero, else 0.03937
  kFlag,             // EnableInterface: a stored value becomes 1 or 0
};

struct MachineSettingKey {
  const char* key;
  SettingKind kind;
  std::u16string MachineDefinition::*text;
  int32_t MachineDefinition::*integer;
  double MachineDefinition::*real;
  double missing;
  MissingRule rule;
};

// Every stored field exactly once, in writing order.
std::span<const MachineSettingKey> MachineSettingKeys();

}  // namespace kolvane::machines
