// "settings_user HOME": loads machine 1 as a host does, through the process-wide
// settings database over HOME (creating the default database when there is none),
// and exits 0 when the test machine was loaded. The sharing tests start several at
// once; the library's messages go to standard error.
#include <cstdio>

#include "machines/machine_store.h"
#include "machines/settings_database.h"

int main(int argc, char** argv) {
  using namespace kolvane::machines;
  if (argc != 2) {
    std::fprintf(stderr, "usage: settings_user HOME\n");
    return 2;
  }
  SettingsDatabase::SetHostDirectoryOverride(argv[1]);
  MachineDefinition record;
  const bool loaded = LoadMachineDefinitionById(1, record);
  return loaded && record.MachineName == u"Test" ? 0 : 1;
}
