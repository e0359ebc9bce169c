#include "scripting/script_session.h"

#include <algorithm>
#include <cstring>

#include "platform/bstr.h"
#include "platform/text.h"
#include "platform/user_message.h"

namespace kolvane::scripting {

namespace {

void CutTo(std::string& text, size_t limit) {
  if (text.size() > limit) text.resize(limit);
}

// The answer as a new BSTR; ASCII (the usual program text) is widened in place.
HRESULT ReturnAnswer(std::string_view answer, BSTR* out) {
  for (char c : answer)
    if (static_cast<unsigned char>(c) >= 0x80) return platform::ReturnBstr(out, platform::FromNarrow(answer));
  *out = SysAllocStringLen(nullptr, static_cast<UINT>(answer.size()));
  if (*out == nullptr) return E_OUTOFMEMORY;
  for (size_t i = 0; i < answer.size(); ++i) (*out)[i] = static_cast<OLECHAR>(answer[i]);
  return S_OK;
}

}  // namespace

void ScriptSession::SourceScripts() {
  lastReturnCode_ = tcl_.EvalFile(std::u16string_view(headerPath_));
  if (lastReturnCode_ == 0) lastReturnCode_ = tcl_.EvalFile(std::u16string_view(controllerPath_));
}

HRESULT ScriptSession::Open(std::u16string_view libraryDir, std::u16string headerPath, std::u16string controllerPath) {
  headerPath_ = std::move(headerPath);
  controllerPath_ = std::move(controllerPath);
  lastReturnCode_ = -1;
  const TclLoad load = tcl_.Load(libraryDir);
  if (load != TclLoad::kReady) return E_FAIL;
  SourceScripts();
  return lastReturnCode_ == 0 ? S_OK : E_FAIL;
}

HRESULT ScriptSession::CallScriptProc(std::string_view procName, std::string_view argText, BSTR* out) {
  if (out == nullptr || !tcl_.HasInterpreter()) return E_FAIL;

  const char* debug = tcl_.GetVar("ScriptDebug");
  if (debug != nullptr && debug[0] == '1') SourceScripts();

  std::string& command = command_;
  command.clear();
  command += "tclx ";
  command += procName;
  command += ' ';
  command += argText;
  // Cutting never lets quoted text run: a cut inside a braced word leaves it
  // unclosed (a parse error), a cut inside an escaped word keeps every escape
  // before it.
  CutTo(command, kMaxText);

  if (tcl_.Eval(command.c_str()) == 0) {
    const char* answer = tcl_.GetVar("tclResult");
    const size_t length = answer != nullptr ? std::min(std::strlen(answer), kMaxText) : 0;
    if (length != 0) std::memcpy(result_.data(), answer, length);
    result_[length] = '\0';
    return ReturnAnswer(std::string_view(result_.data(), length), out);
  }

  std::string message = "TCL Command Failed: ";
  message += command;
  message += " Error: ";
  message += tcl_.Result();
  CutTo(message, kMaxText);
  platform::ShowUserMessage(platform::FromNarrow(message), kScriptMessageCaption);
  platform::ReturnBstr(out, u"Tcl Script Error");
  return E_FAIL;
}

}  // namespace kolvane::scripting
