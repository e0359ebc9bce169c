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

// Why the Tcl library cannot be loaded here, or nothing when it can. The tests that
// run scripts need it on every platform: on POSIX it is one of the build's packages;
// on Windows it is "tcl84.dll" on the search path or the DLL that KOLVANE_TCL_LIBRARY
// names (the Windows run builds a Tcl and names it there). What the library does on
// a Windows machine without Tcl is tested in tests/windows.
inline std::string TclLoadFailure() {
  platform::DynamicLibrary library;
  if (OpenTclLibrary(library)) return {};
  return library.error().empty() ? "cannot load " + TclLibraryName() : library.error();
}

// A path as Tcl gives it back once it has taken it in (the "tcl_library" that
// Tcl_Init leaves, the file names in its messages): Tcl for Windows writes every
// separator as "/".
inline std::string TclShownPath(std::string path) {
  if (test_support::kWindows)
    for (char& c : path)
      if (c == '\\') c = '/';
  return path;
}

}  // namespace kolvane::scripting::testing

// Fails the test at once, saying why, when the Tcl library cannot be loaded.
#define KOLVANE_NEEDS_TCL()                                                         \
  do {                                                                              \
    const std::string tclFailure = ::kolvane::scripting::testing::TclLoadFailure(); \
    if (!tclFailure.empty())                                                        \
      FAIL() << "needs a Tcl interpreter: " << tclFailure                           \
             << " (install Tcl, or name its library in KOLVANE_TCL_LIBRARY)";       \
  } while (false)
