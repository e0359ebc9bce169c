#include "scripting/script_session.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "platform/bstr.h"
#include "platform/text.h"
#include "platform/user_message.h"

namespace kolvane::scripting {

namespace {

// The header script's procedure through which every call goes.
constexpr std::string_view kCommand = "tclx";

void CutTo(std::string& text, size_t limit) {
  if (text.size() > limit) text.resize(limit);
}

// The global variable in which tclx leaves its answer.
constexpr std::string_view kResultVariable = "tclResult";

// True when text is ASCII alone; read eight bytes at a time.
bool IsAscii(std::string_view text) {
  uint64_t any = 0;
  size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    uint64_t chunk;
    std::memcpy(&chunk, text.data() + i, 8);
    any |= chunk;
  }
  for (; i < text.size(); ++i) any |= static_cast<unsigned char>(text[i]);
  return (any & 0x8080808080808080u) == 0;
}

// The answer as a new BSTR; ASCII (the usual program text) is widened straight
// into it, other text converted from the code page.
HRESULT ReturnAnswer(std::string_view answer, BSTR* out) {
  if (!IsAscii(answer)) return platform::ReturnBstr(out, platform::FromNarrow(answer));
  return platform::ReturnAsciiBstr(out, answer);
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
  debug_ = false;
  const TclLoad load = tcl_.Load(libraryDir);
  if (load == TclLoad::kNoTcl) return E_FAIL;
  // The flag follows every change of the variable, so a call need not read it.
  tcl_.WatchVariable("ScriptDebug", [this](const char* value) { debug_ = value != nullptr && value[0] == '1'; });
  if (load != TclLoad::kReady) return E_FAIL;
  SourceScripts();
  return lastReturnCode_ == 0 ? S_OK : E_FAIL;
}

const std::string& ScriptSession::CommandText(std::string_view procName, std::string_view argText) {
  std::string& command = command_;
  command.clear();
  command += kCommand;
  command += ' ';
  command += procName;
  command += ' ';
  command += argText;
  // Cutting never lets quoted text run: a cut inside a braced word leaves it
  // unclosed (a parse error), a cut inside an escaped word keeps every escape
  // before it.
  CutTo(command, kMaxText);
  return command;
}

HRESULT ScriptSession::CallScriptProc(std::string_view procName, std::string_view argText, BSTR* out) {
  if (out == nullptr || !tcl_.HasInterpreter()) return E_FAIL;
  if (debug_) SourceScripts();
  return Answer(tcl_.Eval(CommandText(procName, argText).c_str()), procName, argText, out);
}

HRESULT ScriptSession::CallScriptProc(std::string_view procName, const ScriptArgs& args, BSTR* out) {
  // A command too long for the command text is cut as the text form cuts it.
  if (!args.plain() || kCommand.size() + procName.size() + 2 + args.str().size() > kMaxText)
    return CallScriptProc(procName, std::string_view(args.str()), out);
  if (out == nullptr || !tcl_.HasInterpreter()) return E_FAIL;
  if (debug_) SourceScripts();
  std::array<std::string_view, 2 + ScriptArgs::kMaxPlainWords> words;
  words[0] = kCommand;
  words[1] = procName;
  for (size_t i = 0; i < args.wordCount(); ++i) words[2 + i] = args.word(i);
  const int code = tcl_.EvalWords(std::span(words.data(), 2 + args.wordCount()), 2);
  return Answer(code, procName, args.str(), out);
}

HRESULT ScriptSession::Answer(int code, std::string_view procName, std::string_view argText, BSTR* out) {
  if (code == 0) {
    // An unset variable is the empty answer.
    const std::string_view answer = tcl_.GetGlobal(kResultVariable).value_or(std::string_view()).substr(0, kMaxText);
    if (!answer.empty()) std::memcpy(result_.data(), answer.data(), answer.size());
    result_[answer.size()] = '\0';
    return ReturnAnswer(answer, out);
  }

  std::string message = "TCL Command Failed: ";
  message += CommandText(procName, argText);
  message += " Error: ";
  message += tcl_.Result();
  CutTo(message, kMaxText);
  platform::ShowUserMessage(platform::FromNarrow(message), kScriptMessageCaption);
  platform::ReturnBstr(out, u"Tcl Script Error");
  return E_FAIL;
}

}  // namespace kolvane::scripting
