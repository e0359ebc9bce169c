// Scripts in a temporary directory for the Tcl tests: a ProgramDir laid out as the
// scripted controller expects it, removed again at the end.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "scripting/tcl_runtime.h"
#include "tests/support/portable.h"

namespace kolvane::scripting::testing {

inline void WriteText(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << text;
  ASSERT_TRUE(file.good()) << path;
}

inline std::string ReadText(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// A fresh directory under the system's temporary directory.
class TempDir : public test_support::TempDir {
 public:
  TempDir() : test_support::TempDir("kolvane-tcl-") {}
};

// Tcl_Init sources init.tcl from "tcl_library", which the installation provides
// next to the scripts; an empty one is enough for the built-in commands.
inline void WriteTclLibrary(const std::filesystem::path& dir) { WriteText(dir / "init.tcl", "# Tcl library stand-in\n"); }

// The tclx contract: run the named procedure with the argument words and leave its
// answer in tclResult. Written as an 8.4 script would be.
inline const char* kTclxHeader =
    "proc tclx {name args} {\n"
    "  global tclResult\n"
    "  set tclResult [eval [linsert $args 0 $name]]\n"
    "  return\n"
    "}\n";

using test_support::ScopedEnv;

// Whether the Tcl library can be loaded. On POSIX it is part of the build's
// dependencies and always there; a Windows machine may have no "tcl84.dll", and the
// tests that need a real interpreter are skipped there (KOLVANE_SKIP_WITHOUT_TCL).
inline bool TclLoadable() {
  platform::DynamicLibrary library;
  return OpenTclLibrary(library);
}

}  // namespace kolvane::scripting::testing

#define KOLVANE_SKIP_WITHOUT_TCL()                                                                            \
  do {                                                                                                        \
    if (::kolvane::test_support::kWindows && !::kolvane::scripting::testing::TclLoadable())                   \
      GTEST_SKIP() << "needs a Tcl interpreter, and " << ::kolvane::scripting::TclLibraryName()               \
                   << " cannot be loaded here (the failure paths without Tcl are tested in tests/windows)"; \
  } while (false)

