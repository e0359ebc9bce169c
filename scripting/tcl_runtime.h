// Where the binding finds the Tcl shared library, and how it keeps it.
#pragma once

#include <string>

#include "platform/dynamic_library.h"

namespace kolvane::scripting {

// The Tcl library to load, as narrow text: the environment variable
// KOLVANE_TCL_LIBRARY when it is set and not empty (a file name or a path), else
// the platform's library name ("tcl84.dll" on Windows, the system's Tcl
// 8.4-compatible library on POSIX).
std::string TclLibraryName();

// Loads the Tcl library into library (closed first). Returns false, leaving library
// closed, when it cannot be loaded.
//
// The first successful load also takes one process-wide reference that is never
// released, so Tcl stays mapped after every user has freed its handle. Tcl keeps
// process-wide state (its subsystems, thread data, the notifier) that cannot be torn
// down without Tcl_Finalize, which would end Tcl for every other interpreter of the
// process, and a reload after an unload would start that state again and lose the
// old one each time.
bool OpenTclLibrary(platform::DynamicLibrary& library);

}  // namespace kolvane::scripting
