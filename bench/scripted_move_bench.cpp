// A scripted MoveTo against its floors in the same interpreter, the difference being
// the library's own work on the call path (argument formatting, the "ScriptDebug"
// check, reading "tclResult" into the result buffer and the returned string):
//
// - BM_BareTclEvalObjv: a bare Tcl_EvalObjv of the same words, the objects of
//   "tclx" and "MoveTo" kept, those of the numbers made for each call (as the
//   numbers of each call differ). Target: the scripted call within 1.3x of it.
// - BM_BareTclEvalObjvAnswer: the same bare call, then the answer as the library
//   must give it: the global "tclResult" read (its name object kept) and widened
//   into a new BSTR. A second row that shows how much of the scripted call's time
//   is the answer every call owes the host rather than the library's own steps.
// - BM_BareTclEval: a bare Tcl_Eval of the same command text, an older and looser
//   floor (Tcl parses the text and looks the command up each time).
#include <benchmark/benchmark.h>
#include <unistd.h>

#define USE_TCL_STUBS
#include <tcl.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "machines/machine_definition.h"
#include "platform/bstr.h"
#include "dialects/scripted.h"

namespace {

using kolvane::machines::AddressOf;
using kolvane::machines::MachineDefinition;
using kolvane::dialects::CScripted;

void Write(const std::filesystem::path& path, const char* text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::trunc) << text;
}

// One scripted controller on scripts in a temporary directory, shared by both
// benchmarks.
struct Fixture {
  Fixture() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kolvane-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return;
    dir = pattern;
    const std::filesystem::path nc = dir / "NcControllers";
    Write(nc / "init.tcl", "");
    Write(nc / "Scripted" / "ScriptedHeader.tcl",
          "proc tclx {name args} {\n  global tclResult\n  set tclResult [eval [linsert $args 0 $name]]\n}\n");
    Write(nc / "Scripted" / "Scripted_Bench.tcl",
          "proc MoveTo {x y z f p} {\n"
          "  if {$p} { return \"G65P9810X${x}Y${y}Z${z}F${f}\" }\n"
          "  return \"G01X${x}Y${y}Z${z}F${f}\"\n"
          "}\n");
    record.MachineName = u"Bench";
    record.ProgramDir = dir.u16string();
    scripted = std::make_unique<CScripted>(&record);
    ready = scripted->SetMachineDef(AddressOf(&record)) == S_OK;
  }
  ~Fixture() {
    scripted.reset();
    std::error_code ec;
    if (!dir.empty()) std::filesystem::remove_all(dir, ec);
  }
  std::filesystem::path dir;
  MachineDefinition record;
  std::unique_ptr<CScripted> scripted;
  bool ready = false;
};

Fixture& Shared() {
  static Fixture fixture;
  return fixture;
}

void BM_ScriptedMoveTo(benchmark::State& state) {
  Fixture& f = Shared();
  if (!f.ready) return state.SkipWithError("Tcl or the scripts could not be loaded");
  for (auto _ : state) {
    BSTR out = nullptr;
    benchmark::DoNotOptimize(f.scripted->MoveTo(1, 2, 3, 500, 1, &out));
    SysFreeString(out);
  }
}
BENCHMARK(BM_ScriptedMoveTo);

void BM_BareTclEval(benchmark::State& state) {
  Fixture& f = Shared();
  if (!f.ready) return state.SkipWithError("Tcl or the scripts could not be loaded");
  auto& tcl = f.scripted->Session().Interpreter();
  const char* command = "tclx MoveTo 1.000000 2.000000 3.000000 500.000000 1";
  for (auto _ : state) benchmark::DoNotOptimize(tcl.Eval(command));
}
BENCHMARK(BM_BareTclEval);

// A bare Tcl_EvalObjv of the call's words; with answer, the global "tclResult" read
// after each call and handed out as one new BSTR, as the binding must.
void TimeBareEvalObjv(benchmark::State& state, bool answer) {
  Fixture& f = Shared();
  if (!f.ready) return state.SkipWithError("Tcl or the scripts could not be loaded");
  Tcl_Interp* interp = f.scripted->Session().Interpreter().handle();
  Tcl_Obj* command = Tcl_NewStringObj("tclx", -1);
  Tcl_Obj* proc = Tcl_NewStringObj("MoveTo", -1);
  Tcl_Obj* result = Tcl_NewStringObj("tclResult", -1);
  Tcl_IncrRefCount(command);
  Tcl_IncrRefCount(proc);
  Tcl_IncrRefCount(result);
  const char* numbers[] = {"1.000000", "2.000000", "3.000000", "500.000000", "1"};
  for (auto _ : state) {
    Tcl_Obj* objv[7] = {command, proc};
    for (int i = 0; i < 5; ++i) {
      objv[2 + i] = Tcl_NewStringObj(numbers[i], -1);
      Tcl_IncrRefCount(objv[2 + i]);
    }
    benchmark::DoNotOptimize(Tcl_EvalObjv(interp, 7, objv, 0));
    for (int i = 2; i < 7; ++i) Tcl_DecrRefCount(objv[i]);
    if (!answer) continue;
    Tcl_Obj* value = Tcl_ObjGetVar2(interp, result, nullptr, TCL_GLOBAL_ONLY);
    int length = 0;
    const char* text = value != nullptr ? Tcl_GetStringFromObj(value, &length) : "";
    BSTR out = SysAllocStringLen(nullptr, static_cast<UINT>(length));
    for (int i = 0; i < length; ++i) out[i] = static_cast<unsigned char>(text[i]);
    benchmark::DoNotOptimize(out);
    SysFreeString(out);
  }
  if (std::string(f.scripted->Session().Interpreter().GetVar("tclResult")) != "G65P9810X1.000000Y2.000000Z3.000000F500.000000")
    state.SkipWithError("the bare call answered something else");
  Tcl_DecrRefCount(command);
  Tcl_DecrRefCount(proc);
  Tcl_DecrRefCount(result);
}

void BM_BareTclEvalObjv(benchmark::State& state) { TimeBareEvalObjv(state, false); }
BENCHMARK(BM_BareTclEvalObjv);

void BM_BareTclEvalObjvAnswer(benchmark::State& state) { TimeBareEvalObjv(state, true); }
BENCHMARK(BM_BareTclEvalObjvAnswer);

}  // namespace
