#include "scripting/macro_scripts.h"

#include "platform/text.h"
#include "platform/user_message.h"
#include "scripting/host_strings.h"
#include "scripting/script_session.h"

namespace kolvane::scripting {

namespace {

void ShowScriptFailure(const TclInterpreter& tcl) {
  // The message would start with the module's string resource 167, which the
  // module does not define: the interpreter's result stands alone.
  platform::ShowUserMessage(platform::FromNarrow(tcl.Result()), kScriptMessageCaption);
}

}  // namespace

HRESULT RunMacroScripts(std::u16string_view libraryDir, std::u16string_view headerPath,
                        std::u16string_view templatePath, const std::function<void(TclInterpreter&)>& setVariables) {
  TclInterpreter tcl;  // released on every path by its destructor
  switch (tcl.Load(libraryDir)) {
    case TclLoad::kNoTcl:
      return E_FAIL;
    case TclLoad::kInitFailed:
      ShowScriptFailure(tcl);
      return E_FAIL;
    case TclLoad::kReady:
      break;
  }
  setVariables(tcl);
  if (tcl.EvalFile(headerPath) != 0) {
    ShowScriptFailure(tcl);
    return E_FAIL;
  }
  if (tcl.EvalFile(templatePath) != 0) ShowScriptFailure(tcl);
  return S_OK;
}

void SetHostErrorTexts(TclInterpreter& tcl) {
  tcl.SetVar("ERRSTGPNF", HostString(kHostStringPointNotFound));
  tcl.SetVar("ERRSTGPATHOBS", HostString(kHostStringPathObstructed));
  tcl.SetVar("ERRSTGUNDEF", HostString(kHostStringUndefinedError));
  tcl.SetVar("ERRPRBDISABLED", HostString(kHostStringProbeDisabled));
}

}  // namespace kolvane::scripting
