// What every command of the tool does first: decide where the settings live, tell
// the library, and get a controller for a machine through the class table.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "contract/interfaces.h"
#include "platform/com_object.h"
#include "tools/kolvane/commands.h"

namespace kolvane::tools {

struct SettingsHome {
  std::string directory;  // the host installation directory; CncMachineData/ lies below it
  std::string source;     // "--home", "KOLVANE_HOME", "host installation" or "per-user data directory"
};

// The settings home by the tool's rule: --home, else $KOLVANE_HOME, else the
// library's own search for the host installation (CNC_REMOTE.TXT in the current
// directory, else the running host), else $XDG_DATA_HOME/kolvane, else
// ~/.local/share/kolvane. The environment is a parameter so that the rule can be
// tested: it answers as platform::EnvironmentVariable does (nothing for an unset or
// empty variable).
using Environment = std::function<std::optional<std::string>(const char*)>;
SettingsHome ResolveSettingsHome(const std::string& cliHome, const Environment& environment,
                                 const std::function<std::string()>& hostSearch);

// The settings file below a home.
std::string SettingsFilePath(const std::string& home);

class Session {
 public:
  // Resolves the home, creates the directory when it is missing, makes the
  // library's settings database use it, and has the settings file read, or created
  // with the test machine when there is none (saying so on standard error when this
  // run created it: of several first runs at once, one creates it and the others
  // find it). Throws Failure(kExitFile) when there is no settings file and none can
  // be created.
  explicit Session(const CommonOptions& common);
  ~Session();

  const SettingsHome& home() const { return home_; }
  std::string settingsFile() const { return SettingsFilePath(home_.directory); }

  // The controller of machine id, from MakeCtrlr::GetControllerById. An unknown id
  // throws Failure(kExitUnknownMachine) naming the ids there are; any other failure
  // throws Failure(kExitOperationFailed).
  platform::ComPtr<IDefaults> Controller(int id);

 private:
  SettingsHome home_;
};

}  // namespace kolvane::tools
