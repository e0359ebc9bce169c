#include "tests/support/host_home.h"

#include <fstream>

#include "machines/machine_store.h"
#include "machines/settings_database.h"
#include "tests/support/portable.h"

namespace kolvane::test_support {

namespace {

bool WriteSettings(const std::string& home, const std::vector<machines::MachineDefinition>& list) {
  machines::SettingsDatabase db(machines::HostDirectory::Fixed(home));
  machines::MachineStore store(db);
  if (store.CreateDefaultDatabase() != 0) return false;
  int32_t slot = 0;  // slot 0 holds the default database's test machine
  for (const machines::MachineDefinition& machine : list) {
    store.record() = machine;
    if (!store.SaveMachine(++slot)) return false;
  }
  const bool counted = store.WriteNumber(u"NumberMachines", slot + 1);
  db.Close();
  return counted;
}

}  // namespace

HostHome::HostHome(const char* prefix, const std::vector<machines::MachineDefinition>& list)
    : dir_(MakeTempDirectory(prefix)), previous_(std::filesystem::current_path()) {
  const std::filesystem::path home = dir_ / "merlox";
  std::filesystem::create_directories(home);
  ok_ = WriteSettings(home.string(), list);
  std::ofstream(dir_ / "CNC_REMOTE.TXT") << home.string() << "\n";
  std::filesystem::current_path(dir_);
}

HostHome::~HostHome() {
  std::error_code ec;
  std::filesystem::current_path(previous_, ec);
  std::filesystem::remove_all(dir_, ec);
}

}  // namespace kolvane::test_support
