// The dry run of a large measuring program: 10,000 and 1,000,000 points on the top
// face of a block with a bore, each a protected move to above the point, a
// measurement with a direction and the print of its stored point, as Kolvane's
// FANUC-style programs have them. The whole run is timed: reading the program text,
// interpreting every block, the reference cycles' moves through the part model and
// the printing. A dry run grows linearly: the targets are 10,000 points in under a
// second and 1,000,000 in under ten; the peak memory of the process is reported as
// "peak_MB" (the program text, its blocks and the run's records; the travel kept for
// the picture is bounded).
//
//   ninja -C build dry_run_bench && build/bench/dry_run_bench
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "bench/dry_run_part.h"
#include "simulation/interpreter.h"
#include "simulation/program_library.h"
#include "simulation/reference_cycles.h"

namespace {

using namespace kolvane::simulation;

constexpr double kStylus = 0.0625;

std::string Program(int points) {
  std::string text = "O7001 (" + std::to_string(points) + " POINTS)\r\nPOPEN\r\nM06T1\r\nG65P9832\r\n";
  char block[256];
  for (int i = 0; i < points; ++i) {
    // A grid of 100 by 100 points on the top face, around the bore (repeated for more).
    const double x = -3.9 + 0.078 * (i % 100), y = 1.5 + 0.024 * ((i / 100) % 100);
    std::snprintf(block, sizeof block,
                  "G65P9810X%.6fY%.6fZ0.500000F100.00\r\n"
                  "G65P9821X%.6fY%.6fZ0.000000I0.00000J0.00000K-1.00000Q0.200000F10.00\r\n"
                  "DPRNT[10*2*1*1*%d*#124[54]*#125[54]*#126[54]*0.0*0.0]\r\n",
                  x, y, x, y, i + 1);
    text += block;
  }
  return text + "DPRNT[3*2]\r\nDPRNT[9*2]\r\nPCLOS\r\nG65P9833\r\nM30\r\n";
}

void BM_DryRun(benchmark::State& state) {
  const int points = static_cast<int>(state.range(0));
  const std::string text = Program(points);
  const PartModel part = kolvane::bench::DryRunPart();
  ControlSetup setup;
  setup.machine.stylusRadius = kStylus;
  setup.machine.start = {0, 0, 2};
  setup.variables = {{501, kStylus}};
  CycleSetup cycles;
  cycles.probeTool = 1;
  kolvane::bench::DryRunMeter meter(state, points);
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    ProgramLibrary library(text);
    ReferenceCycles reference(cycles);
    Interpreter interpreter(library, part, setup, &reference);
    if (!meter.Take(interpreter.Run(), start)) return;
  }
  meter.Report();
}
BENCHMARK(BM_DryRun)->Arg(10'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DryRun)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
