// The process environment, read as the library's narrow text.
#pragma once

#include <optional>
#include <string>

namespace kolvane::platform {

// The value of the environment variable name (ASCII), as narrow text (the process
// locale's encoding; the ANSI code page on Windows, where it is read from the
// process's environment block itself, so that a value set through either the system
// or the C runtime is seen); nothing when it is not set. A set but empty variable is
// an empty text.
std::optional<std::string> EnvironmentVariable(const char* name);

}  // namespace kolvane::platform
