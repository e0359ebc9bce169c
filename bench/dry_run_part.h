// What the dry-run benchmarks share: the block with a bore that their points lie
// on, the peak memory of the process, and the timing and counting of their runs.
#pragma once

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstddef>
#include <cstdint>

#include "simulation/interpreter.h"
#include "simulation/part_model.h"

namespace kolvane::bench {

// An 8 by 8 block, its top face at Z0, with a bore of diameter 2 in its middle.
inline simulation::PartModel DryRunPart() {
  using namespace kolvane::simulation;
  PartFeature block, bore;
  block.name = "block";
  block.nominal.type = FeatureType::kBox;
  block.nominal.point = {-4, -4, -2};
  block.nominal.corner = {4, 4, 0};
  block.ApplyErrors({});
  bore.name = "bore";
  bore.nominal.type = FeatureType::kBore;
  bore.nominal.point = {0, 0, -1.5};
  bore.nominal.length = 1.5;
  bore.nominal.radius = 1.0;
  bore.ApplyErrors({});
  return PartModel({block, bore}, {});
}

// The peak resident memory of the process so far, in megabytes.
inline double PeakMegabytes() {
  struct rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Times a dry-run benchmark's runs of `points` points and reports its counters.
class DryRunMeter {
 public:
  DryRunMeter(benchmark::State& state, int points) : state_(state), points_(points) {}

  // Takes the result of one run that began at start. False when the run stopped:
  // the benchmark then carries the stop as its error and ends.
  bool Take(const simulation::RunResult& run, std::chrono::steady_clock::time_point start) {
    if (run.stop) {
      state_.SkipWithError(run.stop->Describe().c_str());
      return false;
    }
    measured_ = run.trace.measurements.size();
    benchmark::DoNotOptimize(run.output.data());
    seconds_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return true;
  }

  // The points measured, the peak memory and the wall time a point takes, after
  // the last run.
  void Report() {
    if (measured_ != static_cast<size_t>(points_)) state_.SkipWithError("not every point was measured");
    state_.counters["points"] = static_cast<double>(measured_);
    state_.counters["peak_MB"] = PeakMegabytes();
    // The wall time a point takes: the same at few points and at many when the dry
    // run grows linearly (bench/run-all.sh compares the two).
    state_.counters["per_point_us"] = seconds_ * 1e6 / static_cast<double>(state_.iterations() * points_);
    state_.SetItemsProcessed(static_cast<int64_t>(state_.iterations()) * points_);
  }

 private:
  benchmark::State& state_;
  int points_;
  size_t measured_ = 0;
  double seconds_ = 0.0;
};

}  // namespace kolvane::bench
