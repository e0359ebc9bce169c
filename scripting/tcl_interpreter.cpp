#include "scripting/tcl_interpreter.h"

#define USE_TCL_STUBS
#include <tcl.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/file_path.h"
#include "platform/text.h"
#include "scripting/tcl_runtime.h"

namespace kolvane::scripting {

namespace {

// Resolved by name: the stubs table is not bound yet when these run.
using CreateInterpFn = Tcl_Interp* (*)();
using DeleteInterpFn = void (*)(Tcl_Interp*);

}  // namespace

TclLoad TclInterpreter::Load(std::string_view libraryDir) {
  Release();
  if (!OpenTclLibrary(library_)) return TclLoad::kNoTcl;
  auto create = library_.Function<CreateInterpFn>("Tcl_CreateInterp");
  Tcl_Interp* interp = create != nullptr ? create() : nullptr;
  if (interp == nullptr) {
    library_.Close();
    return TclLoad::kNoTcl;
  }
  if (Tcl_InitStubs(interp, "8.4", 0) == nullptr) {
    // An interpreter without stubs support counts as no interpreter; it is still
    // deleted, through the library's own export.
    if (auto destroy = library_.Function<DeleteInterpFn>("Tcl_DeleteInterp")) destroy(interp);
    library_.Close();
    return TclLoad::kNoTcl;
  }
  interp_ = interp;
  // tcl.h maps the plain name to the exported function under stubs; the table entry
  // is the one meant here.
  tclStubsPtr->tcl_FindExecutable("RirAvazud");
  SetVar("tcl_library", libraryDir);
  if (Tcl_Init(interp_) == TCL_OK) return TclLoad::kReady;
  // A script folder that does not carry Tcl's own library scripts (as on a POSIX
  // system, where they live with the system's Tcl): use the installation's library
  // rather than fail every script for want of init.tcl.
  std::error_code ec;
  if (!std::filesystem::exists(platform::FsPath(libraryDir) / "init.tcl", ec)) {
    Tcl_UnsetVar(interp_, "tcl_library", TCL_GLOBAL_ONLY);
    if (Tcl_Init(interp_) == TCL_OK) return TclLoad::kReady;
  }
  return TclLoad::kInitFailed;
}

TclLoad TclInterpreter::Load(std::u16string_view libraryDir) {
  return Load(std::string_view(platform::ToNarrow(libraryDir)));
}

void TclInterpreter::SetVar(const char* name, std::string_view value) {
  if (interp_ == nullptr) return;
  const std::string text(value);
  Tcl_SetVar(interp_, name, text.c_str(), 0);
}

void TclInterpreter::SetVar(const char* name, std::u16string_view value) {
  SetVar(name, std::string_view(platform::ToNarrow(value)));
}

void TclInterpreter::SetVar(const char* name, int32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
  SetVar(name, std::string_view(text));
}

Tcl_Obj* TclInterpreter::NameObject(const char* name) const {
  for (CachedName& cached : names_) {
    if (cached.object == nullptr) {
      cached.name = name;
      cached.object = Tcl_NewStringObj(name, -1);
      Tcl_IncrRefCount(cached.object);
      return cached.object;
    }
    if (cached.name == name) return cached.object;
  }
  return nullptr;  // cache full: the caller reads by name
}

const char* TclInterpreter::GetVar(const char* name) const {
  if (interp_ == nullptr) return nullptr;
  // The same lookup as Tcl_GetVar(interp, name, TCL_GLOBAL_ONLY), with the name
  // object kept.
  if (Tcl_Obj* nameObject = NameObject(name)) {
    Tcl_Obj* value = Tcl_ObjGetVar2(interp_, nameObject, nullptr, TCL_GLOBAL_ONLY);
    return value != nullptr ? Tcl_GetString(value) : nullptr;
  }
  return Tcl_GetVar(interp_, name, TCL_GLOBAL_ONLY);
}

int TclInterpreter::EvalFile(std::string_view path) {
  if (interp_ == nullptr) return TCL_ERROR;
  const std::string text(path);
  return Tcl_EvalFile(interp_, text.c_str());
}

int TclInterpreter::EvalFile(std::u16string_view path) { return EvalFile(std::string_view(platform::ToNarrow(path))); }

int TclInterpreter::Eval(const char* script) {
  if (interp_ == nullptr) return TCL_ERROR;
  return Tcl_Eval(interp_, script);
}

const char* TclInterpreter::Result() const {
  if (interp_ == nullptr) return "";
  return Tcl_GetStringResult(interp_);
}

void TclInterpreter::Release() {
  for (CachedName& cached : names_) {
    if (cached.object != nullptr) Tcl_DecrRefCount(cached.object);
    cached = CachedName();
  }
  if (interp_ != nullptr) Tcl_DeleteInterp(interp_);
  interp_ = nullptr;
  library_.Close();
}

}  // namespace kolvane::scripting
