// The process environment, read in one place. A variable that is not set and one
// set to the empty text are the same: not given.
#pragma once

#include <optional>
#include <string>

namespace kolvane::platform {

// The value of the environment variable name, in the narrow encoding (text.h);
// nothing when it is not set or empty.
std::optional<std::string> EnvironmentVariable(const char* name);

}  // namespace kolvane::platform
