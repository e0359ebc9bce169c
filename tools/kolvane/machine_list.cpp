#include "tools/kolvane/machine_list.h"

#include "machines/machine_store.h"
#include "machines/settings_database.h"
#include "platform/format.h"
#include "tools/kolvane/report.h"
#include "tools/kolvane/session.h"

namespace kolvane::tools {

namespace {

std::u16string SlotName(const char16_t* format, int32_t slot) { return platform::Format(format, slot + 1); }

}  // namespace

MachineList::MachineList(const std::string& home)
    : database_(std::make_unique<machines::SettingsDatabase>(machines::HostDirectory::Fixed(home))),
      store_(std::make_unique<machines::MachineStore>(*database_)),
      settingsFile_(SettingsFilePath(home)) {}

MachineList::~MachineList() {
  store_.reset();
  database_.reset();  // the database's destructor saves nothing
}

int32_t MachineList::count() {
  int32_t n = 0;
  store_->ReadNumber(u"NumberMachines", n, 0);
  return n < 0 ? 0 : n;
}

std::optional<int32_t> MachineList::SlotOf(int32_t id) {
  const int32_t n = count();
  for (int32_t slot = 0; slot < n; ++slot) {
    int32_t value = -1;
    if (store_->ReadNumber(SlotName(u"MachineID_%d", slot), value, -1) && value == id) return slot;
  }
  return std::nullopt;
}

std::string MachineList::IdsText() {
  std::string ids;
  const int32_t n = count();
  for (int32_t slot = 0; slot < n; ++slot) {
    int32_t value = -1;
    store_->ReadNumber(SlotName(u"MachineID_%d", slot), value, -1);
    ids += (ids.empty() ? "" : ", ") + std::to_string(value);
  }
  return ids.empty() ? "none" : ids;
}

MachineList::Loaded MachineList::Load(int32_t slot) {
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
  if (database_->Save() != 0)
    throw Failure(kExitFile, "cannot save " + settingsFile_ + "; the file on disk is unchanged");
}

}  // namespace kolvane::tools
