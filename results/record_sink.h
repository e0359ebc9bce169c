// Where the record reader puts what it reads, as it reads it: one call per record,
// per line that is not a record, per malformed record and per note, in the order
// the reader finishes them (a long record when its last piece comes). A sink that
// keeps only what it needs keeps the reading's memory bounded for any output size.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "results/measured_results.h"

namespace kolvane::results {

class RecordSink {
 public:
  virtual ~RecordSink() = default;

  virtual void Program(const ProgramNameRecord&) {}
  virtual void Point(const StoredPoint&) {}
  virtual void Evaluation(const ElementRecord&) {}
  virtual void Alignment(const ElementRecord&) {}
  virtual void Prompt(const PromptRecord&) {}
  virtual void Probe(const ProbeRecord&) {}
  virtual void WorkOffset(const WorkOffsetRecord&) {}
  virtual void Temperature(const TemperatureRecord&) {}
  virtual void Error(const ErrorRecord&) {}
  virtual void Event(const EventRecord&) {}
  virtual void Timestamp(const TimestampRecord&) {}
  virtual void Other(const OtherLine&) {}
  virtual void Malformed(const MalformedRecord&) {}
  virtual void Note(const ReadNote&) {}
};

// What a whole reading came to.
struct ReadCounts {
  size_t lines = 0;                // lines read
  size_t records = 0;              // records read (a long record counts once)
  size_t otherMachineRecords = 0;  // records of other machines, skipped
  size_t otherLines = 0;
  size_t malformed = 0;
  size_t notes = 0;
  bool operator==(const ReadCounts&) const = default;
};

// Keeps everything in MeasuredResults, for outputs small enough to hold (a dry run,
// the tests).
class ResultsCollector : public RecordSink {
 public:
  void Program(const ProgramNameRecord& r) override { results_.programs.push_back(r); }
  void Point(const StoredPoint& r) override { results_.points.push_back(r); }
  void Evaluation(const ElementRecord& r) override { results_.evaluations.push_back(r); }
  void Alignment(const ElementRecord& r) override { results_.alignments.push_back(r); }
  void Prompt(const PromptRecord& r) override { results_.prompts.push_back(r); }
  void Probe(const ProbeRecord& r) override { results_.probes.push_back(r); }
  void WorkOffset(const WorkOffsetRecord& r) override { results_.workOffsets.push_back(r); }
  void Temperature(const TemperatureRecord& r) override { results_.temperatures.push_back(r); }
  void Error(const ErrorRecord& r) override { results_.errors.push_back(r); }
  void Event(const EventRecord& r) override { results_.events.push_back(r); }
  void Timestamp(const TimestampRecord& r) override { results_.timestamps.push_back(r); }
  void Other(const OtherLine& r) override { results_.otherLines.push_back(r); }
  void Malformed(const MalformedRecord& r) override { results_.malformed.push_back(r); }
  void Note(const ReadNote& r) override { results_.notes.push_back(r); }

  // Everything collected, with the counts of the reading; the collector starts afresh.
  MeasuredResults Take(const ReadCounts& counts) {
    MeasuredResults done = std::move(results_);
    results_ = {};
    done.records = counts.records;
    done.otherMachineRecords = counts.otherMachineRecords;
    return done;
  }

 private:
  MeasuredResults results_;
};

// Hands every call on to each of several sinks, in order.
class SinkFanOut : public RecordSink {
 public:
  void Add(RecordSink& sink) { sinks_.push_back(&sink); }

  void Program(const ProgramNameRecord& r) override { Each(&RecordSink::Program, r); }
  void Point(const StoredPoint& r) override { Each(&RecordSink::Point, r); }
  void Evaluation(const ElementRecord& r) override { Each(&RecordSink::Evaluation, r); }
  void Alignment(const ElementRecord& r) override { Each(&RecordSink::Alignment, r); }
  void Prompt(const PromptRecord& r) override { Each(&RecordSink::Prompt, r); }
  void Probe(const ProbeRecord& r) override { Each(&RecordSink::Probe, r); }
  void WorkOffset(const WorkOffsetRecord& r) override { Each(&RecordSink::WorkOffset, r); }
  void Temperature(const TemperatureRecord& r) override { Each(&RecordSink::Temperature, r); }
  void Error(const ErrorRecord& r) override { Each(&RecordSink::Error, r); }
  void Event(const EventRecord& r) override { Each(&RecordSink::Event, r); }
  void Timestamp(const TimestampRecord& r) override { Each(&RecordSink::Timestamp, r); }
  void Other(const OtherLine& r) override { Each(&RecordSink::Other, r); }
  void Malformed(const MalformedRecord& r) override { Each(&RecordSink::Malformed, r); }
  void Note(const ReadNote& r) override { Each(&RecordSink::Note, r); }

 private:
  template <typename R>
  void Each(void (RecordSink::*call)(const R&), const R& record) {
    for (RecordSink* sink : sinks_) (sink->*call)(record);
  }
  std::vector<RecordSink*> sinks_;
};

}  // namespace kolvane::results
