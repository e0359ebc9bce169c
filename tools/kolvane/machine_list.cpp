/*
 * Reads and changes the machines of one settings file through a database and a machine store that
 * works on it. A list opened for change takes the file lock in its constructor; Save and SetCount
 * then write to the database, and Commit alone brings the result to disk and releases the lock. If
 * an exception ends the work before Commit, the destructor drops the pending changes. Callers use
 * 0-based slots, while the setting names in the file count from 1.
 */
#include "tools/kolvane/machine_list.h"

#include "machines/machine_store.h"
#include "machines/settings_database.h"
#include "platform/file_lock.h"
#include "platform/format.h"
#include "tools/kolvane/report.h"
#include "tools/kolvane/session.h"

namespace kolvane::tools {

namespace {

// Slot 0 with "MachineID_%d" gives "MachineID_1".
std::u16string SlotName(const char16_t* format, int32_t slot) { return platform::Format(format, slot + 1); }

}  // namespace

MachineList::MachineList(const std::string& home, Access access)
    : database_(std::make_unique<machines::SettingsDatabase>(machines::HostDirectory::Fixed(home))),
      store_(std::make_unique<machines::MachineStore>(*database_)),
      settingsFile_(SettingsFilePath(home)) {
  if (access == Access::kRead) return;
  switch (database_->LockFile()) {
    case platform::FileLock::Result::kLocked: return;
    case platform::FileLock::Result::kBusy: {
      // Rounds the wait up to whole seconds: 1500 gives 2 and 1000 gives 1.
      const long long seconds = (database_->lockWait().count() + 999) / 1000;
      throw Failure(kExitFile, settingsFile_ + " is in use by another program, which has held its lock file " +
                                   database_->LockFilePath() + " for " + std::to_string(seconds) +
                                   (seconds == 1 ? " second" : " seconds") + "; nothing was changed");
    }
    case platform::FileLock::Result::kFailed: break;
  }
  throw Failure(kExitFile, "cannot create the lock file " + database_->LockFilePath() + " of " + settingsFile_ +
                               "; nothing was changed");
}

MachineList::~MachineList() {
  // The store was built on a reference to the database, so it has to go first.
  store_.reset();
  database_.reset();  // the database's destructor saves nothing, and lets the lock go
}

int32_t MachineList::count() {
  int32_t n = 0;
  store_->ReadNumber(u"NumberMachines", n, 0);
  // A negative count is treated as an empty list.
  return n < 0 ? 0 : n;
}

std::vector<int32_t> MachineList::slots() { return store_->HeldSlots(count()); }

// Gaps are not filled: with slots 0, 1 and 4 held the answer is 5.
int32_t MachineList::NextSlot() {
  const std::vector<int32_t> held = slots();
  return held.empty() ? 0 : held.back() + 1;
}

std::optional<int32_t> MachineList::SlotOf(int32_t id) {
  const int32_t n = count();
  // The library's own rule: the lowest slot whose id is a number equal to id.
  std::optional<int32_t> slot = database_->LowestSlotWithNumber(u"MachineID_", id, n);
  if (!slot) return std::nullopt;
  // The database answers with the number used in the setting name, which starts at 1.
  return *slot - 1;
}

std::optional<int32_t> MachineList::IdOf(int32_t slot) {
  int32_t value = -1;
  // The result of the read, not the value, tells a missing id from one that really is -1.
  if (!store_->ReadNumber(SlotName(u"MachineID_%d", slot), value, -1)) return std::nullopt;
  return value;
}

std::string MachineList::IdsText() {
  std::string ids, without;
  for (int32_t slot : slots()) {
    if (std::optional<int32_t> id = IdOf(slot)) {
      ids += (ids.empty() ? "" : ", ") + std::to_string(*id);
    } else {
      without += (without.empty() ? "" : ", ") + std::to_string(slot + 1);
    }
  }
  if (ids.empty()) ids = "none";
  if (without.empty()) return ids;
  return ids + "; " + (without.find(',') == std::string::npos ? "slot " : "slots ") + without +
         (without.find(',') == std::string::npos ? " has" : " have") + " no MachineID";
}

MachineList::Loaded MachineList::Load(int32_t slot) {
  // The store has one record for all loads; resetting it keeps values of the machine loaded before
  // from showing through where this slot lacks a setting.
  store_->record() = machines::MachineDefinition();
  bool complete = store_->LoadMachine(slot);
  return {store_->record(), complete};
}

void MachineList::Save(int32_t slot, const machines::MachineDefinition& record) {
  store_->record() = record;
  if (!store_->SaveMachine(slot))
    throw Failure(kExitFile, "cannot store machine slot " + std::to_string(slot + 1) + " in " + settingsFile_ +
                                 " (nothing was saved)");
}

void MachineList::SetCount(int32_t n) {
  if (!store_->WriteNumber(u"NumberMachines", n))
    throw Failure(kExitFile, "cannot store NumberMachines in " + settingsFile_ + " (nothing was saved)");
}

void MachineList::Commit() {
  // The lock must cover the write, so the save comes first; it is then released on failure too,
  // before the exception leaves.
  const bool saved = database_->Save() == 0;
  database_->UnlockFile();
  if (!saved) throw Failure(kExitFile, "cannot save " + settingsFile_ + "; the file on disk is unchanged");
}

}  // namespace kolvane::tools
