// The process environment, read in one place, as the library's narrow text. A
// variable that is not set and one set to the empty text are the same: not given.
#pragma once

#include <optional>
#include <string>

namespace kolvane::platform {

// The value of the environment variable name (ASCII), as narrow text (the process
// locale's encoding; the ANSI code page on Windows, where it is read from the
// process's environment block itself, so that a value set through either the system
// or the C runtime is seen); nothing when it is not set or empty.
std::optional<std::string> EnvironmentVariable(const char* name);

}  // namespace kolvane::platform
