// Machine definitions kept as settings: the count "NumberMachines" and, for machine
// slot n (1-based), one setting per field ("MachineName_1", "MachineID_1", ...), all
// under the key "RIRAvazud" of the settings database.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "machines/machine_definition.h"

namespace kolvane::machines {

class SettingsDatabase;

class MachineStore {
 public:
  // A record with its initial values and a reference to the process-wide settings
  // database (created on first use).
  MachineStore();
  // The same over a database the caller owns and keeps alive (tests, tools).
  explicit MachineStore(SettingsDatabase& database);
  // Releases the reference; the last release saves and unloads the database.
  ~MachineStore();
  MachineStore(const MachineStore&) = delete;
  MachineStore& operator=(const MachineStore&) = delete;

  MachineDefinition& record() { return record_; }
  const MachineDefinition& record() const { return record_; }

  // Finds the slot whose "MachineID_%d" is id and loads it into the record. False
  // when there are no machines, no slot has the id, or the slot's load fails.
  bool LoadMachineById(int32_t id);
  // Loads every field of slot (0-based; the keys carry slot + 1). Missing or
  // unreadable settings leave the field at its missing-value and make the result
  // false; every field is read all the same.
  bool LoadMachine(int32_t slot);
  // Writes every field of the record into slot; false when any write failed (the
  // others are written all the same).
  bool SaveMachine(int32_t slot);
  // The slots (0-based, ascending) below count that hold at least one setting of a
  // machine field. One pass over the database's settings, so that a damaged count
  // ("NumberMachines" 2147483647 over a file of one machine) costs nothing.
  std::vector<int32_t> HeldSlots(int32_t count);

  // Sets the record up as the test machine "Test" (id 1, test channel), creates a new
  // database with it as its only machine and saves it at once (under the file lock,
  // so that of the programs that find no database one creates it and the others
  // find it); 0 on success, else non-zero. A database that another program made
  // meanwhile is used instead and left as it is.
  int CreateDefaultDatabase();

  // Single values under the key "RIRAvazud". Each read sets value to the default (the
  // empty text) first and reports whether a stored value of the right kind replaced
  // it. A number read that finds no database creates the default one.
  bool ReadNumber(std::u16string_view name, int32_t& value, int32_t defaultValue);
  bool ReadText(std::u16string_view name, std::u16string& value);
  bool ReadReal(std::u16string_view name, double& value, double defaultValue);
  bool WriteNumber(std::u16string_view name, int32_t value);
  bool WriteText(std::u16string_view name, std::u16string_view value);
  bool WriteReal(std::u16string_view name, double value);

 private:
  MachineDefinition record_;
  SettingsDatabase* database_;
  bool shared_;
  std::u16string realText_;  // the text of the last real read, kept for its room
};

// Loads the definition of the machine whose MachineID is id from the process-wide
// settings database into record (creating the default database when there is no
// file). False when no machine has that id or its settings are incomplete.
bool LoadMachineDefinitionById(int32_t id, MachineDefinition& record);

// A real as it is stored ("%lf"), and parsed back as "%lf" reads it: leading white
// space, then the longest number; false when there is none.
std::u16string FormatStoredReal(double value);
bool ParseStoredReal(std::u16string_view text, double& value);

}  // namespace kolvane::machines
