#include "scripting/tcl_runtime.h"

#include <mutex>

#include "platform/environment.h"

namespace kolvane::scripting {

namespace {
std::mutex gPinMutex;
// Deliberately never closed (see the header); a heap object, so that no static
// destructor unloads Tcl at exit while it may still be in use.
platform::DynamicLibrary* gPinned = nullptr;
}  // namespace

std::string TclLibraryName() {
  return platform::EnvironmentVariable("KOLVANE_TCL_LIBRARY").value_or(KOLVANE_TCL_RUNTIME_NAME);
}

bool OpenTclLibrary(platform::DynamicLibrary& library) {
  const std::string name = TclLibraryName();
  if (!library.Open(name)) return false;
  std::lock_guard lock(gPinMutex);
  if (gPinned == nullptr) {
    auto* pin = new platform::DynamicLibrary;
    if (pin->Open(name))
      gPinned = pin;
    else
      delete pin;
  }
  return true;
}

}  // namespace kolvane::scripting
