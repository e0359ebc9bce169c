// One Tcl interpreter on the run-time loaded Tcl library.
//
// Load() follows the fixed loading sequence: load the library, create the
// interpreter through its exported Tcl_CreateInterp, bind the stubs table with
// Tcl_InitStubs(interp, "8.4", 0), Tcl_FindExecutable("RirAvazud"), set
// "tcl_library" to the caller's directory, Tcl_Init. Every Tcl call after the
// stubs are bound goes through the stubs table (one process-wide pointer that each
// Tcl_InitStubs stores again; all interpreters come from the same library).
//
// Once "tcl_library" is set, Tcl_Init looks for Tcl's library scripts (init.tcl)
// in that directory only, so the installation places them there (next to the
// scripts of the scripted controller and of each macro family).
//
// Text crosses as narrow text of the process locale (the ANSI code page on
// Windows); the u16 overloads convert. An interpreter is used only by the thread
// that created it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/dynamic_library.h"

struct Tcl_Interp;
struct Tcl_Obj;

namespace kolvane::scripting {

enum class TclLoad {
  kReady,       // interpreter created and Tcl_Init succeeded
  kNoTcl,       // library, its export, the interpreter or the stubs missing: nothing of Tcl ran
  kInitFailed,  // interpreter alive, Tcl_Init failed; Result() says why
};

class TclInterpreter {
 public:
  TclInterpreter();
  ~TclInterpreter();
  TclInterpreter(const TclInterpreter&) = delete;
  TclInterpreter& operator=(const TclInterpreter&) = delete;

  // Releases what is held, then runs the loading sequence with libraryDir as
  // "tcl_library". On kNoTcl the object holds nothing.
  TclLoad Load(std::string_view libraryDir);
  TclLoad Load(std::u16string_view libraryDir);

  bool HasInterpreter() const { return interp_ != nullptr; }
  // The interpreter itself (null until loaded), for callers that measure Tcl beside
  // the binding; the stubs table is bound once one exists.
  Tcl_Interp* handle() const { return interp_; }

  // Tcl_SetVar(interp, name, value, 0). Ignored without an interpreter.
  void SetVar(const char* name, std::string_view value);
  void SetVar(const char* name, std::u16string_view value);
  void SetVar(const char* name, const char16_t* value) { SetVar(name, std::u16string_view(value ? value : u"")); }
  void SetVar(const char* name, const char* value) { SetVar(name, std::string_view(value ? value : "")); }
  void SetVar(const char* name, int32_t value);  // "%d"

  // Tcl_GetVar(interp, name, TCL_GLOBAL_ONLY); nullptr when unset or without an
  // interpreter. The text stays valid until the variable changes.
  const char* GetVar(const char* name) const;
  // The same value with its length, std::nullopt when unset.
  std::optional<std::string_view> GetGlobal(std::string_view name) const;

  // Tcl_EvalFile and Tcl_Eval; their Tcl return code (0 is TCL_OK). Without an
  // interpreter they answer 1 (TCL_ERROR).
  int EvalFile(std::string_view path);
  int EvalFile(std::u16string_view path);
  int Eval(const char* script);

  // Tcl_EvalObjv of words as one command, at the level Tcl_Eval runs at: it receives
  // exactly these words, as it would from Tcl_Eval of their quoted text. The objects
  // of the first `kept` words (a command and a procedure name, used call after call)
  // are kept, so that Tcl finds the command without looking its name up again; the
  // others go into argument objects that the interpreter keeps from call to call
  // while nothing else holds them (see ArgumentObject). The Tcl return code; 1
  // (TCL_ERROR) without an interpreter.
  int EvalWords(std::span<const std::string_view> words, size_t kept);

  // Calls changed with the value of the global variable name (nullptr while it is
  // unset or not a scalar) now and after every change, through a variable trace that
  // sets itself again when the variable is unset, so a script may unset and set it
  // as often as it likes. Lasts as long as the interpreter. The trace keeps the name
  // known to Tcl while it is unset, so an unqualified "set" of it inside a
  // "namespace eval" sets the global, as it would once the global exists.
  void WatchVariable(const char* name, std::function<void(const char* value)> changed);

  // Tcl_GetStringResult, "" without an interpreter.
  const char* Result() const;

  // Tcl_DeleteInterp, then frees the library (either may be absent).
  void Release();

 private:
  // Objects of the names used on the procedure-call path (variables read, the
  // command and procedure names called), kept so that a call does not build them
  // again each time.
  struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view name) const { return std::hash<std::string_view>()(name); }
  };
  // The kept object of name, or nullptr once kMaxKeptNames names are kept (a
  // caller then makes its own).
  Tcl_Obj* NameObject(std::string_view name) const;
  static constexpr size_t kMaxKeptNames = 256;
  // The few names of the last calls, found by their text's address before the map
  // is asked (the names are mostly the same literals, call after call).
  struct RecentName {
    const char* data = nullptr;
    size_t size = 0;
    Tcl_Obj* object = nullptr;  // owned by names_
  };

  // The object for argument word slot of EvalWords, holding text. The objects of
  // the first kMaxKeptArguments slots stay from call to call: one that nothing
  // else holds once its call is over is given the next call's text instead of a
  // new object being made (and the old one freed).
  Tcl_Obj* ArgumentObject(size_t slot, std::string_view text);
  static constexpr size_t kMaxKeptArguments = 16;

  struct Watch;

  platform::DynamicLibrary library_;
  Tcl_Interp* interp_ = nullptr;
  mutable std::unordered_map<std::string, Tcl_Obj*, NameHash, std::equal_to<>> names_;
  mutable std::array<RecentName, 8> recent_{};
  mutable size_t nextRecent_ = 0;
  std::array<Tcl_Obj*, kMaxKeptArguments> arguments_{};
  std::vector<std::unique_ptr<Watch>> watches_;
};

}  // namespace kolvane::scripting
