#include "scripting/tcl_interpreter.h"

#define USE_TCL_STUBS
#include <tcl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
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

Tcl_Obj* TclInterpreter::NameObject(std::string_view name) const {
  for (const RecentName& recent : recent_)
    if (recent.data == name.data() && recent.size == name.size() &&
        std::memcmp(recent.data, name.data(), name.size()) == 0)
      return recent.object;
  auto found = names_.find(name);
  if (found == names_.end()) {
    if (names_.size() >= kMaxKeptNames) return nullptr;
    Tcl_Obj* object = Tcl_NewStringObj(name.data(), static_cast<int>(name.size()));
    Tcl_IncrRefCount(object);
    found = names_.emplace(std::string(name), object).first;
  }
  recent_[nextRecent_] = {name.data(), name.size(), found->second};
  nextRecent_ = (nextRecent_ + 1) % recent_.size();
  return found->second;
}

const char* TclInterpreter::GetVar(const char* name) const {
  if (interp_ == nullptr) return nullptr;
  // The same lookup as Tcl_GetVar(interp, name, TCL_GLOBAL_ONLY), with the name
  // object kept.
  Tcl_Obj* nameObject = NameObject(name);
  if (nameObject == nullptr) return Tcl_GetVar(interp_, name, TCL_GLOBAL_ONLY);
  Tcl_Obj* value = Tcl_ObjGetVar2(interp_, nameObject, nullptr, TCL_GLOBAL_ONLY);
  return value != nullptr ? Tcl_GetString(value) : nullptr;
}

std::optional<std::string_view> TclInterpreter::GetGlobal(std::string_view name) const {
  if (interp_ == nullptr) return std::nullopt;
  Tcl_Obj* nameObject = NameObject(name);
  Tcl_Obj* value = nullptr;
  if (nameObject != nullptr) {
    value = Tcl_ObjGetVar2(interp_, nameObject, nullptr, TCL_GLOBAL_ONLY);
  } else {
    nameObject = Tcl_NewStringObj(name.data(), static_cast<int>(name.size()));
    Tcl_IncrRefCount(nameObject);
    value = Tcl_ObjGetVar2(interp_, nameObject, nullptr, TCL_GLOBAL_ONLY);
    Tcl_DecrRefCount(nameObject);
  }
  if (value == nullptr) return std::nullopt;
  // The variable holds the object, so its text lives until the variable changes.
  int length = 0;
  const char* text = Tcl_GetStringFromObj(value, &length);
  return std::string_view(text, static_cast<size_t>(length));
}

int TclInterpreter::EvalWords(std::span<const std::string_view> words, size_t kept) {
  if (interp_ == nullptr) return TCL_ERROR;
  constexpr size_t kUsualWords = 20;
  Tcl_Obj* usual[kUsualWords];
  std::vector<Tcl_Obj*> many;
  Tcl_Obj** objv = usual;
  if (words.size() > kUsualWords) {
    many.resize(words.size());
    objv = many.data();
  }
  for (size_t i = 0; i < words.size(); ++i) {
    objv[i] = i < kept ? NameObject(words[i]) : nullptr;
    if (objv[i] == nullptr) objv[i] = ArgumentObject(i - std::min(i, kept), words[i]);
    Tcl_IncrRefCount(objv[i]);
  }
  const int code = Tcl_EvalObjv(interp_, static_cast<int>(words.size()), objv, 0);
  for (size_t i = 0; i < words.size(); ++i) Tcl_DecrRefCount(objv[i]);
  return code;
}

Tcl_Obj* TclInterpreter::ArgumentObject(size_t slot, std::string_view text) {
  const int length = static_cast<int>(text.size());
  if (slot >= arguments_.size()) return Tcl_NewStringObj(text.data(), length);
  Tcl_Obj*& object = arguments_[slot];
  // Only this slot holds it: nothing the script keeps can see it change.
  if (object != nullptr && !Tcl_IsShared(object)) {
    if (object->typePtr == nullptr && object->bytes != nullptr && length > 0 && object->length == length) {
      // A plain string (no other value cached beside it) of the same length, in its
      // own memory: the new text goes over the old one.
      std::memcpy(object->bytes, text.data(), text.size());
    } else {
      Tcl_SetStringObj(object, text.data(), length);
    }
    return object;
  }
  if (object != nullptr) Tcl_DecrRefCount(object);
  object = Tcl_NewStringObj(text.data(), length);
  Tcl_IncrRefCount(object);
  return object;
}

struct TclInterpreter::Watch {
  std::string name;
  std::function<void(const char*)> changed;

  static constexpr int kFlags = TCL_GLOBAL_ONLY | TCL_TRACE_WRITES | TCL_TRACE_UNSETS;

  static char* Trace(ClientData data, Tcl_Interp* interp, const char*, const char*, int flags) {
    if ((flags & TCL_INTERP_DESTROYED) != 0) return nullptr;
    auto* watch = static_cast<Watch*>(data);
    if ((flags & TCL_TRACE_UNSETS) != 0) {
      watch->changed(nullptr);
      // Unsetting the variable removed the trace with it: set it again, so that the
      // next value is seen too.
      if ((flags & TCL_TRACE_DESTROYED) != 0) Tcl_TraceVar(interp, watch->name.c_str(), kFlags, &Trace, data);
      return nullptr;
    }
    watch->changed(Tcl_GetVar(interp, watch->name.c_str(), TCL_GLOBAL_ONLY));
    return nullptr;
  }
};

void TclInterpreter::WatchVariable(const char* name, std::function<void(const char*)> changed) {
  if (interp_ == nullptr) return;
  watches_.push_back(std::make_unique<Watch>(Watch{name, std::move(changed)}));
  Watch* watch = watches_.back().get();
  Tcl_TraceVar(interp_, name, Watch::kFlags, &Watch::Trace, watch);
  watch->changed(Tcl_GetVar(interp_, name, TCL_GLOBAL_ONLY));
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

TclInterpreter::TclInterpreter() = default;
TclInterpreter::~TclInterpreter() { Release(); }

void TclInterpreter::Release() {
  recent_ = {};
  for (Tcl_Obj*& object : arguments_) {
    if (object != nullptr) Tcl_DecrRefCount(object);
    object = nullptr;
  }
  for (auto& [name, object] : names_) Tcl_DecrRefCount(object);
  names_.clear();
  // Deleting the interpreter calls the traces once more (marked as its
  // destruction), so their watches go only afterwards.
  if (interp_ != nullptr) Tcl_DeleteInterp(interp_);
  interp_ = nullptr;
  watches_.clear();
  library_.Close();
}

}  // namespace kolvane::scripting
