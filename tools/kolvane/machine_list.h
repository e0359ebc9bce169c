// The machines of one settings file, for the commands that list and change them.
// It works on a settings database of its own over the given home, so that it can
// save explicitly and report a failed save (the library's save writes a temporary
// file, flushes it and renames it into place, keeping the old file as the backup).
// Without a settings file the library creates the default one with the test machine.
//
// A list that changes the file holds the settings file's lock from before the load
// to after the save, so that changes of other programs (another `kolvane`, a host)
// neither come between nor get lost. Only the machines the file holds are walked:
// the slots below "NumberMachines" that hold a setting of a machine.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "machines/machine_definition.h"

namespace kolvane::machines {
class SettingsDatabase;
class MachineStore;
}  // namespace kolvane::machines

namespace kolvane::tools {

class MachineList {
 public:
  enum class Access { kRead, kChange };
  // kChange takes the settings file's lock (waiting for another holder as long as
  // the library does); throws Failure(kExitFile) when it cannot be had.
  explicit MachineList(const std::string& home, Access access = Access::kRead);
  ~MachineList();  // closes the database without saving what Commit did not save
  MachineList(const MachineList&) = delete;
  MachineList& operator=(const MachineList&) = delete;

  // "NumberMachines"; 0 when it is missing.
  int32_t count();
  // The slots (0-based, ascending) that hold a machine.
  std::vector<int32_t> slots();
  // The slot a new machine takes: the one after the last held slot.
  int32_t NextSlot();
  // The slot (0-based) of the first machine whose "MachineID_%d" is id.
  std::optional<int32_t> SlotOf(int32_t id);
  bool Contains(int32_t id) { return SlotOf(id).has_value(); }
  // The slot's "MachineID_%d"; nothing when the slot has none.
  std::optional<int32_t> IdOf(int32_t slot);
  // The ids of every machine, in slot order ("1, 7"), or "none"; slots without an
  // id are named after them ("1, 7; slot 3 has no MachineID").
  std::string IdsText();

  struct Loaded {
    machines::MachineDefinition record;
    bool complete;  // every setting of the slot was there
  };
  Loaded Load(int32_t slot);

  // Writes record into slot; throws Failure(kExitFile) when a write fails.
  void Save(int32_t slot, const machines::MachineDefinition& record);
  void SetCount(int32_t count);
  // Saves the database to its file and lets the lock go; throws Failure(kExitFile)
  // when the save fails.
  void Commit();

  const std::string& settingsFile() const { return settingsFile_; }

 private:
  std::unique_ptr<machines::SettingsDatabase> database_;
  std::unique_ptr<machines::MachineStore> store_;
  std::string settingsFile_;
};

}  // namespace kolvane::tools
