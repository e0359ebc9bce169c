// Runs a program text on the simulated control without cycles, for the tests of
// the interpreter, and what it printed without the port's control codes.
#pragma once

#include <string>

#include "simulation/interpreter.h"
#include "simulation/program_library.h"

namespace kolvane::simulation {

inline RunResult RunProgram(const std::string& text, const ControlSetup& setup = {}, const PartModel& part = {}) {
  ProgramLibrary library(text);
  Interpreter interpreter(library, part, setup, nullptr);
  return interpreter.Run();
}

inline std::string Printed(const RunResult& r) {
  std::string out;
  for (char c : r.output)
    if (c != kPortOpenCode && c != kPortCloseCode) out += c;
  return out;
}

}  // namespace kolvane::simulation
