#include "tools/kolvane/session.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "machines/host_directory.h"
#include "machines/machine_store.h"
#include "machines/settings_database.h"
#include "contract/class_ids.h"
#include "module/module.h"
#include "platform/file_io.h"
#include "platform/file_path.h"
#include "tools/kolvane/machine_list.h"
#include "tools/kolvane/report.h"
#include "platform/environment.h"

namespace kolvane::tools {

SettingsHome ResolveSettingsHome(const std::string& cliHome, const Environment& environment,
                                 const std::function<std::string()>& hostSearch) {
  if (!cliHome.empty()) return {cliHome, "--home"};
  if (auto env = environment("KOLVANE_HOME")) return {*env, "KOLVANE_HOME"};
  if (std::string host = hostSearch(); !host.empty()) return {host, "host installation"};
  if (auto xdg = environment("XDG_DATA_HOME"); xdg && xdg->front() == '/')
    return {platform::JoinPath(*xdg, "kolvane"), "per-user data directory"};
  const std::optional<std::string> home = environment("HOME");
  if (!home) throw Failure(kExitFile, "cannot tell where the settings live: no --home, KOLVANE_HOME or HOME");
  return {platform::JoinPath(platform::JoinPath(platform::JoinPath(*home, ".local"), "share"), "kolvane"),
          "per-user data directory"};
}

std::string SettingsFilePath(const std::string& home) {
  return platform::JoinPath(platform::JoinPath(home, "CncMachineData"), "CncSettings.dat");
}

Session::Session(const CommonOptions& common) {
  home_ = ResolveSettingsHome(
      common.home, platform::EnvironmentVariable,
      [] { return machines::HostDirectory::Search().Find(); });
  std::error_code error;
  std::filesystem::create_directories(platform::FsPath(home_.directory), error);
  if (error)
    throw Failure(kExitFile, "cannot create the settings directory " + home_.directory + " (" + home_.source +
                                 "): " + error.message());
  machines::SettingsDatabase::SetHostDirectoryOverride(home_.directory);

  // The first read creates the default database when there is none, as the library
  // does on first use; a database of the session's own tells whether this run did.
  machines::SettingsDatabase database{machines::HostDirectory::Fixed(home_.directory)};
  machines::MachineStore store(database);
  int32_t count = 0;
  store.ReadNumber(u"NumberMachines", count, 0);
  if (!database.loaded()) {
    machines::SettingsDatabase::SetHostDirectoryOverride(std::nullopt);
    throw Failure(kExitFile, "cannot read or create the settings file " + settingsFile() + " (" + home_.source + ")");
  }
  if (database.created())
    std::fprintf(stderr, "kolvane: created %s with the test machine (id 1)\n", settingsFile().c_str());
}

Session::~Session() { machines::SettingsDatabase::SetHostDirectoryOverride(std::nullopt); }

platform::ComPtr<IDefaults> Session::Controller(int id) {
  platform::ComPtr<IMakeCtrlr> factory;
  Check(module::CreateInstance(CLSID_MakeCtrlr, nullptr, IID_IMakeCtrlr, factory.out_void()),
        "CreateInstance(MakeCtrlr)");
  platform::ComPtr<IDefaults> controller;
  HRESULT hr = factory->GetControllerById(id, controller.out());
  if (SUCCEEDED(hr) && controller) return controller;

  std::string operation = "GetControllerById(" + std::to_string(id) + ")";
  MachineList list(home_.directory);
  if (!list.Contains(id)) {
    throw Failure(kExitUnknownMachine,
                  CallFailureMessage(operation, hr,
                                     "no machine with id " + std::to_string(id) + " in " + settingsFile() +
                                         " (ids there: " + list.IdsText() + "); 'kolvane machines list' shows them"));
  }
  throw Failure(kExitOperationFailed,
                CallFailureMessage(operation, FAILED(hr) ? hr : E_FAIL,
                                   "machine " + std::to_string(id) + " is in " + settingsFile() +
                                       " but its controller could not be built: a setting may be missing or the "
                                       "controller's scripts may fail; 'kolvane machines show " +
                                       std::to_string(id) + "' shows its fields"));
}

}  // namespace kolvane::tools
