// A host's installation as the library finds it, for the host-style tests: a
// temporary directory whose "merlox" folder holds a settings file (the default
// database's test machine in slot 0, then the given machines in slots 1, 2, ...),
// "CNC_REMOTE.TXT" naming that folder, and the process's current directory moved
// into the temporary directory. The destructor moves the process back and removes
// everything.
#pragma once

#include <filesystem>
#include <vector>

#include "machines/machine_definition.h"

namespace kolvane::test_support {

class HostHome {
 public:
  HostHome(const char* prefix, const std::vector<machines::MachineDefinition>& machines);
  ~HostHome();
  HostHome(const HostHome&) = delete;
  HostHome& operator=(const HostHome&) = delete;

  // False when the settings file could not be written (the test should stop).
  bool ok() const { return ok_; }
  // The temporary directory, the process's current directory while this lives.
  const std::filesystem::path& dir() const { return dir_; }

 private:
  std::filesystem::path dir_, previous_;
  bool ok_ = false;
};

}  // namespace kolvane::test_support
