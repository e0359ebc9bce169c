// The dry run of a large Siemens 840D measuring program on the simulated 840D
// control: 1,000 and 100,000 points on the top face of a block with a bore, each a
// protected move to above the point, a measurement towards it and the ORVWRITE of
// its stored point, in the two macro families Kolvane's 840D programs are written
// for (4: R parameters and the fixed cycles L9810, L9821, results in RENC; 64: the
// procedures ORVMOVE, ORVPROBE and $AA_MW). The whole run is timed. A dry run grows
// linearly: a point of the 100,000-point run takes no longer than 1.5 times a point
// of the 1,000-point run (bench/run-all.sh compares the two "per_point_us").
//
//   ninja -C build siemens_dry_run_bench && build/bench/siemens_dry_run_bench
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "bench/dry_run_part.h"
#include "simulation/siemens_control.h"

namespace {

using namespace kolvane::simulation;

constexpr double kStylus = 0.0625;

std::string Program(int points, int family) {
  std::string text = "EXTERN ORVWRITE(INT,STRING[199])\nEXTERN ORVMOVE(REAL,REAL,REAL,REAL)\n"
                     "EXTERN ORVPROBE(REAL,REAL,REAL,REAL)\nDEF REAL ORVX,ORVY,ORVZ,ORVR\nT1M06\n";
  if (family == 4) text += "L9832\n";
  char block[320];
  for (int i = 0; i < points; ++i) {
    // A grid of 100 by 100 points on the top face, around the bore (repeated for more).
    const double x = -3.9 + 0.078 * (i % 100), y = 1.5 + 0.024 * ((i / 100) % 100);
    if (family == 4)
      std::snprintf(block, sizeof block,
                    "R24=%.4f R25=%.4f R26=0.5000\nL9810\nR3=1 R24=%.4f R25=%.4f R26=0.0000\nL9821\n"
                    "ORVWRITE(ORV_FILE,\"10 8 1 1 %d \"<<RENC[35]<<\" \"<<RENC[36]<<\" \"<<RENC[37]<<\" \"<<0.0 <<\" \"<<0.0)\n",
                    x, y, x, y, i + 1);
    else
      std::snprintf(block, sizeof block,
                    "ORVMOVE(%.4f, %.4f, 0.5000, 100.00)\nORVPROBE(%.4f, %.4f, 0.0000, 10.00)\n"
                    "ORVWRITE(ORV_FILE,\"10 9 1 1 %d \"<<$AA_MW[X]<<\" \"<<$AA_MW[Y]<<\" \"<<$AA_MW[Z]<<\" \"<<0.0 <<\" \"<<0.0)\n",
                    x, y, x, y, i + 1);
    text += block;
  }
  return text + "ORVWRITE(ORV_FILE,3<<\" \"<<9)\nORVWRITE(ORV_FILE,9<<\" \"<<9)\nM30\n";
}

void BM_SiemensDryRun(benchmark::State& state) {
  const int points = static_cast<int>(state.range(0)), family = static_cast<int>(state.range(1));
  const std::string text = Program(points, family);
  const PartModel part = kolvane::bench::DryRunPart();
  SiemensSetup setup;
  setup.family = family;
  setup.machine.stylusRadius = kStylus;
  setup.machine.start = {0, 0, 2};
  setup.cycles.probeTool = 1;
  setup.cycles.resultX = 35, setup.cycles.resultY = 36, setup.cycles.resultZ = 37, setup.cycles.probeRadius = 1;
  kolvane::bench::DryRunMeter meter(state, points);
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    SiemensControl control(text, part, setup);
    if (!meter.Take(control.Run(), start)) return;
  }
  meter.Report();
}
BENCHMARK(BM_SiemensDryRun)->Args({1'000, 4})->Args({1'000, 64})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SiemensDryRun)->Args({100'000, 4})->Args({100'000, 64})->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
