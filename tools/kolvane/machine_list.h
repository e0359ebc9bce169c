// The machines of one settings file, for the commands that list and change them.
// It works on a settings database of its own over the given home, so that it can
// save explicitly and report a failed save (the library's save writes a temporary
// file, flushes it and renames it into place, keeping the old file as the backup).
// Without a settings file the library creates the default one with the test machine.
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
  explicit MachineList(const std::string& home);
  ~MachineList();  // closes the database without saving what Commit did not save
  MachineList(const MachineList&) = delete;
  MachineList& operator=(const MachineList&) = delete;

  // "NumberMachines"; 0 when it is missing.
  int32_t count();
  // The slot (0-based) of the first machine whose "MachineID_%d" is id.
  std::optional<int32_t> SlotOf(int32_t id);
  bool Contains(int32_t id) { return SlotOf(id).has_value(); }
  // The ids of every slot, in slot order ("1, 7"), or "none".
  std::string IdsText();

  struct Loaded {
    machines::MachineDefinition record;
    bool complete;  // every setting of the slot was there
  };
  Loaded Load(int32_t slot);

  // Writes record into slot; throws Failure(kExitFile) when a write fails.
  void Save(int32_t slot, const machines::MachineDefinition& record);
  void SetCount(int32_t count);
  // Saves the database to its file; throws Failure(kExitFile) when that fails.
  void Commit();

  const std::string& settingsFile() const { return settingsFile_; }

 private:
  std::unique_ptr<machines::SettingsDatabase> database_;
  std::unique_ptr<machines::MachineStore> store_;
  std::string settingsFile_;
};

}  // namespace kolvane::tools
