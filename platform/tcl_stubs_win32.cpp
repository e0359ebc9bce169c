// The Tcl stubs binding for the Windows build, where no Tcl stub library comes
// with the system's packages: Tcl_InitStubs and the stubs table pointers that
// the Tcl headers declare when USE_TCL_STUBS is set (scripting/ calls through
// them). It does what an extension's stub library does: it takes the stubs table
// from the interpreter, checks its magic number, asks the interpreter for the Tcl
// package of the wanted version and keeps the tables that the package hands out.
//
// Only the head of the interpreter record is read: the result text, its free
// procedure, the error line and the stubs table, in that order since Tcl 8.1.
#ifdef _WIN32
#define USE_TCL_STUBS
#include <tcl.h>

#include <cstring>

extern "C" {
const TclStubs* tclStubsPtr = nullptr;
const TclPlatStubs* tclPlatStubsPtr = nullptr;
const struct TclIntStubs* tclIntStubsPtr = nullptr;
const struct TclIntPlatStubs* tclIntPlatStubsPtr = nullptr;
}

namespace {

struct InterpHead {
  char* result;
  void (*freeProc)(char*);
  int errorLine;
  const TclStubs* stubTable;
};

// True when the actual version begins with the wanted one as whole components
// ("8.4" matches "8.4" and "8.4.19", not "8.40").
bool SameVersion(const char* wanted, const char* actual) {
  size_t n = std::strlen(wanted);
  return std::strncmp(wanted, actual, n) == 0 && (actual[n] == '\0' || actual[n] == '.');
}

}  // namespace

extern "C" const char* Tcl_InitStubs(Tcl_Interp* interp, const char* version, int exact) {
  if (interp == nullptr) return nullptr;
  auto* head = reinterpret_cast<InterpHead*>(interp);
  const TclStubs* stubs = head->stubTable;
  if (stubs == nullptr || stubs->magic != TCL_STUB_MAGIC) {
    static char reason[] = "interpreter uses an incompatible stubs mechanism";
    head->result = reason;
    head->freeProc = nullptr;  // a static result
    return nullptr;
  }
  void* data = nullptr;
  const char* actual = stubs->tcl_PkgRequireEx(interp, "Tcl", version, 0, &data);
  if (actual == nullptr || data == nullptr) return nullptr;
  if (exact && !SameVersion(version, actual)) {
    // Let the interpreter state why in its result.
    stubs->tcl_PkgRequireEx(interp, "Tcl", version, 1, nullptr);
    return nullptr;
  }
  tclStubsPtr = static_cast<const TclStubs*>(data);
  const TclStubHooks* hooks = tclStubsPtr->hooks;
  tclPlatStubsPtr = hooks ? hooks->tclPlatStubs : nullptr;
  tclIntStubsPtr = hooks ? hooks->tclIntStubs : nullptr;
  tclIntPlatStubsPtr = hooks ? hooks->tclIntPlatStubs : nullptr;
  return actual;
}
#endif
