// Reading results back is the host's side of every measured program: a long run
// prints thousands of stored points, and a capture of a shift's work holds many
// runs. These benchmarks read a capture of 100,000 records in the printed forms the
// controls use (the FANUC DPRNT form with blank-padded numbers, the Okuma form with
// commas, the Siemens form with its quotes and exponents), whole and fed in 4 KiB
// pieces as a serial pipe delivers it. The target: 1,000,000 records per second or
// faster ("items_per_second").
//
//   ninja -C build results_reader_bench && build/bench/results_reader_bench
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "results/record_reader.h"

namespace {

using namespace kolvane::results;

constexpr int kRecords = 100000;

// A capture in which every program prints its name, 48 stored points, an
// evaluation and the two end records; the numbers vary from point to point.
std::string Capture(const char* pointFormat, const char* nameLine) {
  std::string text;
  char line[256];
  int records = 0;
  for (int run = 0; records < kRecords; ++run) {
    text += nameLine;
    ++records;
    for (int i = 1; i <= 48 && records < kRecords; ++i, ++records) {
      std::snprintf(line, sizeof line, pointFormat, run, i, 12.5 + i * 0.0125, -3.25 - run * 0.5, 0.0004 * i,
                    i * 7.5);
      text += line;
    }
    std::snprintf(line, sizeof line, "4 3 %d 9\r\n3 3\r\n9 3\r\n", run);
    text += line;
    records += 3;
  }
  return text;
}

const std::string& FanucCapture() {
  static const std::string text =
      Capture("10 3 %d 9 %d %11.4f %11.4f %11.4f %11.4f 0.0\r\n", "1 3 M 0050004c0041004e0045\r\n");
  return text;
}

void Read(benchmark::State& state, const std::string& capture, const RecordForm& form, size_t piece) {
  size_t records = 0;
  for (auto _ : state) {
    ResultsCollector collector;
    RecordReader reader(form, collector);
    for (size_t at = 0; at < capture.size(); at += piece) reader.Feed(std::string_view(capture).substr(at, piece));
    MeasuredResults r = collector.Take(reader.Finish());
    if (!r.malformed.empty() || !r.otherLines.empty()) state.SkipWithError("the capture did not read cleanly");
    records = r.records;
    benchmark::DoNotOptimize(r);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * records));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * capture.size()));
}

void BM_ReadFanucCapture(benchmark::State& state) { Read(state, FanucCapture(), FanucForm(), FanucCapture().size()); }
BENCHMARK(BM_ReadFanucCapture)->Unit(benchmark::kMillisecond);

void BM_ReadFanucCaptureInPieces(benchmark::State& state) { Read(state, FanucCapture(), FanucForm(), 4096); }
BENCHMARK(BM_ReadFanucCaptureInPieces)->Unit(benchmark::kMillisecond);

void BM_ReadOkumaCapture(benchmark::State& state) {
  static const std::string capture =
      Capture("10 3 %d 9 %d %10.4f,%10.4f,%10.4f,%10.4f,0.0\r\n", "97 3 1 3 M \r\n97 3 0050004c\r\n98 3 0041004e0045\r\n");
  Read(state, capture, *FindDialect("okuma")->form, capture.size());
}
BENCHMARK(BM_ReadOkumaCapture)->Unit(benchmark::kMillisecond);

void BM_ReadSiemensCapture(benchmark::State& state) {
  static const std::string capture =
      Capture("10 3 %d 9 %d %g %g %.6E %g 0.0\r\n", "1 3  M   0050004c0041004e0045 \r\n");
  Read(state, capture, *FindDialect("siemens")->form, capture.size());
}
BENCHMARK(BM_ReadSiemensCapture)->Unit(benchmark::kMillisecond);

}  // namespace
