// Finding a running program by the name of its executable (process enumeration).
#pragma once

#include <string>
#include <string_view>

namespace kolvane::platform {

// Returns the full file name, in its long form as found on disk, of the executable of
// the first running process (in process id order) whose executable base name equals
// baseName ignoring ASCII case. Processes that cannot be queried (access denied,
// exited meanwhile) are passed over. Empty when there is no such process.
std::string FindRunningExecutable(std::string_view baseName);

}  // namespace kolvane::platform
