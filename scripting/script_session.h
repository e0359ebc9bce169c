// The Tcl side of a scripted controller: its interpreter, its two scripts and the
// procedure-call step through the header script's "tclx" procedure.
//
// Contract with the header script: it defines "tclx", which receives the procedure
// name and the argument words, runs that procedure, returns TCL_OK on success and
// leaves the answer text in the global variable "tclResult".
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/com.h"
#include "scripting/script_args.h"
#include "scripting/tcl_interpreter.h"

namespace kolvane::scripting {

// Caption of the messages that report Tcl failures to the user.
inline constexpr std::u16string_view kScriptMessageCaption = u"Kolvane";

class ScriptSession {
 public:
  // Longest command text, message text and answer; longer ones are cut.
  static constexpr size_t kMaxText = 511;

  // Loads Tcl with libraryDir as "tcl_library" and sources the header script and,
  // when that succeeded, the controller script. Returns S_OK, or E_FAIL when Tcl
  // cannot be had, Tcl_Init fails or a script fails (ResultText() then says why;
  // it is empty when there is no interpreter). The interpreter stays whenever one
  // was created, so a session whose setup failed still runs what it holds.
  HRESULT Open(std::u16string_view libraryDir, std::u16string headerPath, std::u16string controllerPath);

  // Calls procName with argText (both narrow, argText already quoted) as
  // "tclx <procName> <argText>". On success *out is the answer, which is also
  // kept in the result buffer, and the result is S_OK. On a Tcl error the user is
  // shown "TCL Command Failed: <command> Error: <result>", *out is
  // "Tcl Script Error", the result buffer keeps the previous answer and the result
  // is E_FAIL. A null out or no interpreter: E_FAIL, nothing else happens.
  // While the global "ScriptDebug" begins with "1", both scripts are sourced again
  // before the call, so edits take effect without rebuilding the controller.
  HRESULT CallScriptProc(std::string_view procName, std::string_view argText, BSTR* out);
  // The same call with the argument list; a plain list (numbers and letters) goes to
  // Tcl as its words, without Tcl parsing the command text again. The procedure
  // sees exactly the same words either way, and a failure is reported with the
  // same command text.
  HRESULT CallScriptProc(std::string_view procName, const ScriptArgs& args, BSTR* out);

  // The answer of the last successful call (narrow, zero-terminated).
  const char* ResultBuffer() const { return result_.data(); }
  const char* ResultText() const { return tcl_.Result(); }
  bool HasInterpreter() const { return tcl_.HasInterpreter(); }
  int LastReturnCode() const { return lastReturnCode_; }

  // The interpreter itself, for callers that measure or inspect it.
  TclInterpreter& Interpreter() { return tcl_; }

 private:
  void SourceScripts();
  // The command text "tclx <procName> <argText>", cut to kMaxText, in command_.
  const std::string& CommandText(std::string_view procName, std::string_view argText);
  // The outcome of a call that Tcl answered with code (see CallScriptProc).
  HRESULT Answer(int code, std::string_view procName, std::string_view argText, BSTR* out);

  TclInterpreter tcl_;
  bool debug_ = false;  // "ScriptDebug" begins with "1" (kept by a variable trace)
  int lastReturnCode_ = -1;
  std::u16string headerPath_;
  std::u16string controllerPath_;
  std::array<char, kMaxText + 1> result_{};
  std::string command_;  // the last command, its memory kept for the next call
};

}  // namespace kolvane::scripting
