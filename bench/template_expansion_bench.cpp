// Template expansion is the hot path of program generation: every positioning move
// and every measured point of a program is one MoveTo or Measure. These benchmarks
// time both operations (template expansion, number formatting and the returned
// string) next to their floors, the least that any expansion of the same text costs:
//
// - BM_*FloorBstr: the very same text built by hand (each literal piece copied, each
//   number written into a reused buffer by the fastest exact route there is here,
//   platform::FixedPointDigits: printf's digits from one product and integers),
//   widened to UTF-16 into one newly allocated BSTR and freed, as the operation must
//   hand it out. Target: the expansion within 1.2x of it.
// - BM_MeasureFloorBstrNormalised: the Measure BSTR floor that also normalises the
//   direction as the operation must (the square root of the squared length and the
//   three divisions), a second row that shows what that step costs on its own.
// - BM_*FloorNarrow: the same narrow text without the BSTR.
// - BM_*ToCharsBstr: the BSTR floor with each number written by std::to_chars, an
//   older and looser floor.
// - BM_*BareSnprintf: the numbers alone through snprintf, an older and looser floor
//   (slower than the library, since snprintf parses its format and consults the
//   locale each time).
//
//   ninja -C build template_expansion_bench && build/bench/template_expansion_bench
#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "generation/controller.h"
#include "generation/template_expansion.h"
#include "machines/machine_definition.h"
#include "platform/bstr.h"
#include "platform/format.h"

namespace {

using kolvane::generation::CController;

constexpr double kX = 12.3456, kY = -7.25, kZ = 101.5, kSpeed = 500.0;
constexpr double kDx = 0.0, kDy = 0.6, kDz = -0.8, kPrehit = 0.2, kRetract = 0.1;

struct Machine {
  Machine() {
    record.InterfaceType = 1;  // a live machine: the inch formats
    record.Units = 0;
    record.MoveString = u"G65P9810X%xY%yZ%zF%vC1.";
    record.ReqMeasString = u"G65P9811X%xY%yZ%zI%iJ%jK%kF%fR%rA%aP%p";
    controller.SetMachineDef(kolvane::machines::AddressOf(&record));
  }
  std::u16string Move() {
    kolvane::platform::Bstr out;
    controller.MoveTo(kX, kY, kZ, kSpeed, 1, out.out());
    return out.str();
  }
  std::u16string Measurement() {
    kolvane::platform::Bstr out;
    controller.Measure(kX, kY, kZ, kDx, kDy, kDz, kSpeed, kPrehit, kRetract, 0, out.out());
    return out.str();
  }
  kolvane::machines::MachineDefinition record;
  CController controller;
};

void BM_MoveTo(benchmark::State& state) {
  Machine m;
  if (m.Move() != u"G65P9810X12.3456Y-7.2500Z101.5000F500.00C1.") state.SkipWithError("unexpected move text");
  for (auto _ : state) {
    BSTR out = nullptr;
    m.controller.MoveTo(kX, kY, kZ, kSpeed, 1, &out);
    benchmark::DoNotOptimize(out);
    SysFreeString(out);
  }
}
BENCHMARK(BM_MoveTo);

// The four numbers of the move template, formatted as the inch machine formats them.
// The numbers are read from memory that the compiler must assume changed, so that
// no call is folded (and each result is checked once, so that the figure is that of
// real formatting).
void BM_MoveToBareSnprintf(benchmark::State& state) {
  char buffer[4][64];
  double v[4] = {kX, kY, kZ, kSpeed};
  for (auto _ : state) {
    benchmark::DoNotOptimize(v);
    std::snprintf(buffer[0], sizeof buffer[0], "%.4f", v[0]);
    std::snprintf(buffer[1], sizeof buffer[1], "%.4f", v[1]);
    std::snprintf(buffer[2], sizeof buffer[2], "%.4f", v[2]);
    std::snprintf(buffer[3], sizeof buffer[3], "%.2f", v[3]);
    benchmark::ClobberMemory();
  }
  if (std::string(buffer[0]) + buffer[1] + buffer[2] + buffer[3] != "12.3456-7.2500101.5000500.00")
    state.SkipWithError("the bare calls formatted other numbers");
}
BENCHMARK(BM_MoveToBareSnprintf);

// One piece of a hand-built text: a literal, then (with decimals >= 0) a number.
struct Piece {
  std::string_view literal;
  int decimals;
};

// How a floor writes a number: the fixed-point digits the library writes, or
// std::to_chars.
enum class Digits { kFixedPoint, kToChars };

// The text of pieces and their numbers in buffer, each literal copied and each
// number written by the given route; its length.
template <Digits route, size_t N>
size_t BuildByHand(char* buffer, const Piece (&pieces)[N], const double* values) {
  char* at = buffer;
  size_t next = 0;
  for (const Piece& p : pieces) {
    std::memcpy(at, p.literal.data(), p.literal.size());
    at += p.literal.size();
    if (p.decimals < 0) continue;
    if constexpr (route == Digits::kFixedPoint)
      at = kolvane::platform::FixedPointDigits(at, values[next++], p.decimals);
    else
      at = std::to_chars(at, buffer + 256, values[next++], std::chars_format::fixed, p.decimals).ptr;
  }
  return static_cast<size_t>(at - buffer);
}

// BuildByHand, widened into one new BSTR, as an operation returns it.
template <Digits route, size_t N>
BSTR BuildBstrByHand(const Piece (&pieces)[N], const double* values) {
  char narrow[256 + kolvane::platform::kFixedPointDigits];
  const size_t n = BuildByHand<route>(narrow, pieces, values);
  BSTR out = SysAllocStringLen(nullptr, static_cast<UINT>(n));
  for (size_t i = 0; i < n; ++i) out[i] = static_cast<unsigned char>(narrow[i]);
  return out;
}

// A BSTR floor: the text checked once against the operation's, then built in turn.
template <Digits route, size_t N>
void TimeBstrFloor(benchmark::State& state, const Piece (&pieces)[N], double* v, std::u16string_view expected) {
  BSTR check = BuildBstrByHand<route>(pieces, v);
  if (kolvane::platform::BstrView(check) != expected) state.SkipWithError("the floor built another text");
  SysFreeString(check);
  for (auto _ : state) {
    benchmark::DoNotOptimize(v);
    BSTR out = BuildBstrByHand<route>(pieces, v);
    benchmark::DoNotOptimize(out);
    SysFreeString(out);
  }
}

constexpr Piece kMovePieces[] = {{"G65P9810X", 4}, {"Y", 4}, {"Z", 4}, {"F", 2}, {"C1.", -1}};

void BM_MoveToFloorNarrow(benchmark::State& state) {
  char buffer[256 + kolvane::platform::kFixedPointDigits];
  double v[4] = {kX, kY, kZ, kSpeed};
  size_t n = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(v);
    n = BuildByHand<Digits::kFixedPoint>(buffer, kMovePieces, v);
    benchmark::DoNotOptimize(buffer);
    benchmark::ClobberMemory();
  }
  if (std::string_view(buffer, n) != "G65P9810X12.3456Y-7.2500Z101.5000F500.00C1.")
    state.SkipWithError("the floor built another text");
}
BENCHMARK(BM_MoveToFloorNarrow);

void BM_MoveToFloorBstr(benchmark::State& state) {
  double v[4] = {kX, kY, kZ, kSpeed};
  TimeBstrFloor<Digits::kFixedPoint>(state, kMovePieces, v, Machine().Move());
}
BENCHMARK(BM_MoveToFloorBstr);

void BM_MoveToToCharsBstr(benchmark::State& state) {
  double v[4] = {kX, kY, kZ, kSpeed};
  TimeBstrFloor<Digits::kToChars>(state, kMovePieces, v, Machine().Move());
}
BENCHMARK(BM_MoveToToCharsBstr);

void BM_Measure(benchmark::State& state) {
  Machine m;
  if (m.Measurement() != u"G65P9811X12.3456Y-7.2500Z101.5000I0.00000J0.60000K-0.80000F500.00R0.0000A0.000P0.2000")
    state.SkipWithError("unexpected measurement text");
  for (auto _ : state) {
    BSTR out = nullptr;
    m.controller.Measure(kX, kY, kZ, kDx, kDy, kDz, kSpeed, kPrehit, kRetract, 0, &out);
    benchmark::DoNotOptimize(out);
    SysFreeString(out);
  }
}
BENCHMARK(BM_Measure);

// The ten numbers of the measurement template: x, y, z, the three direction
// components, feed, radius, angle and prehit.
void BM_MeasureBareSnprintf(benchmark::State& state) {
  char buffer[10][64];
  double v[10] = {kX, kY, kZ, kDx, kDy, kDz, kSpeed, 0.0, 0.0, kPrehit};
  for (auto _ : state) {
    benchmark::DoNotOptimize(v);
    std::snprintf(buffer[0], sizeof buffer[0], "%.4f", v[0]);
    std::snprintf(buffer[1], sizeof buffer[1], "%.4f", v[1]);
    std::snprintf(buffer[2], sizeof buffer[2], "%.4f", v[2]);
    std::snprintf(buffer[3], sizeof buffer[3], "%.5f", v[3]);
    std::snprintf(buffer[4], sizeof buffer[4], "%.5f", v[4]);
    std::snprintf(buffer[5], sizeof buffer[5], "%.5f", v[5]);
    std::snprintf(buffer[6], sizeof buffer[6], "%.2f", v[6]);
    std::snprintf(buffer[7], sizeof buffer[7], "%.4f", v[7]);
    std::snprintf(buffer[8], sizeof buffer[8], "%.3f", v[8]);
    std::snprintf(buffer[9], sizeof buffer[9], "%.4f", v[9]);
    benchmark::ClobberMemory();
  }
  std::string all;
  for (const char* b : buffer) all += b;
  if (all != "12.3456-7.2500101.50000.000000.60000-0.80000500.000.00000.0000.2000")
    state.SkipWithError("the bare calls formatted other numbers");
}
BENCHMARK(BM_MeasureBareSnprintf);

constexpr Piece kMeasurePieces[] = {{"G65P9811X", 4}, {"Y", 4}, {"Z", 4}, {"I", 5}, {"J", 5}, {"K", 5},
                                    {"F", 2},         {"R", 4}, {"A", 3}, {"P", 4}};

void BM_MeasureFloorNarrow(benchmark::State& state) {
  char buffer[256 + kolvane::platform::kFixedPointDigits];
  double v[10] = {kX, kY, kZ, kDx, kDy, kDz, kSpeed, 0.0, 0.0, kPrehit};
  size_t n = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(v);
    n = BuildByHand<Digits::kFixedPoint>(buffer, kMeasurePieces, v);
    benchmark::DoNotOptimize(buffer);
    benchmark::ClobberMemory();
  }
  if (std::string_view(buffer, n) != "G65P9811X12.3456Y-7.2500Z101.5000I0.00000J0.60000K-0.80000F500.00R0.0000A0.000P0.2000")
    state.SkipWithError("the floor built another text");
}
BENCHMARK(BM_MeasureFloorNarrow);

void BM_MeasureFloorBstr(benchmark::State& state) {
  double v[10] = {kX, kY, kZ, kDx, kDy, kDz, kSpeed, 0.0, 0.0, kPrehit};
  TimeBstrFloor<Digits::kFixedPoint>(state, kMeasurePieces, v, Machine().Measurement());
}
BENCHMARK(BM_MeasureFloorBstr);

// The BSTR floor with the direction normalised each time from its raw components.
void BM_MeasureFloorBstrNormalised(benchmark::State& state) {
  double v[10] = {kX, kY, kZ, kDx, kDy, kDz, kSpeed, 0.0, 0.0, kPrehit};
  double raw[3] = {kDx, kDy, kDz};
  auto build = [&] {
    const double lengthSquared = raw[0] * raw[0] + raw[1] * raw[1] + raw[2] * raw[2];
    if (lengthSquared > 1e-6) {
      const double length = std::sqrt(lengthSquared);
      v[3] = raw[0] / length, v[4] = raw[1] / length, v[5] = raw[2] / length;
    }
    return BuildBstrByHand<Digits::kFixedPoint>(kMeasurePieces, v);
  };
  BSTR check = build();
  if (kolvane::platform::BstrView(check) != Machine().Measurement()) state.SkipWithError("the floor built another text");
  SysFreeString(check);
  for (auto _ : state) {
    benchmark::DoNotOptimize(raw);
    BSTR out = build();
    benchmark::DoNotOptimize(out);
    SysFreeString(out);
  }
}
BENCHMARK(BM_MeasureFloorBstrNormalised);

void BM_MeasureToCharsBstr(benchmark::State& state) {
  double v[10] = {kX, kY, kZ, kDx, kDy, kDz, kSpeed, 0.0, 0.0, kPrehit};
  TimeBstrFloor<Digits::kToChars>(state, kMeasurePieces, v, Machine().Measurement());
}
BENCHMARK(BM_MeasureToCharsBstr);

}  // namespace
