// Running a controller family's probing-macro scripts: a header script and a
// template script, in a short-lived interpreter that the caller first fills with
// the variables of its macro contract. The template script writes the macro files.
#pragma once

#include <functional>
#include <string_view>

#include "platform/com.h"
#include "scripting/tcl_interpreter.h"

namespace kolvane::scripting {

// Loads Tcl with libraryDir as "tcl_library", calls setVariables, sources the
// header script and, when that succeeded, the template script; the interpreter and
// the library are released before it returns, whatever happened.
//
// Returns E_FAIL without a message when Tcl cannot be had (nothing of Tcl ran and
// setVariables is not called); E_FAIL after a message with the interpreter's
// result when Tcl_Init or the header script fails; S_OK once the header script has
// run, also when the template script then fails (that failure is shown as a
// message too).
HRESULT RunMacroScripts(std::u16string_view libraryDir, std::u16string_view headerPath,
                        std::u16string_view templatePath, const std::function<void(TclInterpreter&)>& setVariables);

// Sets ERRSTGPNF, ERRSTGPATHOBS, ERRSTGUNDEF and ERRPRBDISABLED to the host's texts
// (host_strings.h), each the empty text when the host registered none.
void SetHostErrorTexts(TclInterpreter& tcl);

}  // namespace kolvane::scripting
