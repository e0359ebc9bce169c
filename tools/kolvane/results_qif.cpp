#include "tools/kolvane/results_qif.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

#include "tools/kolvane/qif_writer.h"

namespace kolvane::tools {

namespace {

using namespace results;

// How many points a group keeps for its point set, and how many elements may have
// points waiting for their evaluation at once (the oldest is let go beyond that).
constexpr size_t kGroupPoints = 4096;
constexpr size_t kOpenElements = 256;

struct OpenElement {
  int32_t high = 0, low = 0;
  size_t points = 0;  // read since the last evaluation, also beyond those kept
  std::vector<double> coordinates;  // x y z of the first kGroupPoints
};

std::string ElementName(int32_t high, int32_t low) { return std::to_string(high) + "." + std::to_string(low); }

class ResultsQif : public ResultsOutput {
 public:
  // The document's file is opened first, so that a path that cannot be written
  // fails before the reading.
  ResultsQif(const std::string& path, std::string source, std::string form)
      : out_(path, "QIF document"), source_(std::move(source)), form_(std::move(form)) {}

  void Program(const ProgramNameRecord& p) override {
    if (program_) return;
    program_ = p.name;
    machine_ = p.origin.machine;
    metric_ = p.units == 'M';
  }

  void Timestamp(const TimestampRecord& t) override {
    if (!start_.empty()) return;
    char text[96];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    start_ = text;
  }

  void Point(const StoredPoint& p) override {
    qif_.StartItem(QifList::kMeasuredFeatures, "PointFeatureMeasurement", qif_.NewId());
    qif_.Text("FeatureName", "point " + ElementName(p.high, p.low) + "." + std::to_string(p.index));
    qif_.Point("Location", p.x, p.y, p.z);
    qif_.EndItem();
    OpenElement& element = Open(p.high, p.low);
    if (++element.points <= kGroupPoints) element.coordinates.insert(element.coordinates.end(), {p.x, p.y, p.z});
  }

  void Evaluation(const ElementRecord& e) override {
    OpenElement element = Open(e.high, e.low);
    open_.erase(std::find_if(open_.begin(), open_.end(),
                             [&](const OpenElement& o) { return o.high == e.high && o.low == e.low; }));
    std::string name = "element " + ElementName(e.high, e.low);
    std::optional<int> pointSet;
    if (!element.coordinates.empty()) {
      pointSet = qif_.NewId();
      qif_.StartItem(QifList::kMeasuredPointSets, "MeasuredPointSet", *pointSet);
      qif_.Attribute("count", std::to_string(element.coordinates.size() / 3));
      std::string points;
      for (double v : element.coordinates) points += (points.empty() ? "" : " ") + QifWriter::Number(v);
      qif_.Text("Points", points);
      qif_.Text("Compensated", "true");  // the probing cycles report the surface, the stylus radius allowed for
      qif_.EndItem();
      if (element.points > kGroupPoints)
        name += " (the first " + std::to_string(kGroupPoints) + " of its " + std::to_string(element.points) +
                " points)";
    }
    qif_.StartItem(QifList::kMeasuredFeatures, "GroupFeatureMeasurement", qif_.NewId());
    qif_.Text("FeatureName", name);
    if (pointSet) {
      qif_.Start("PointList");
      qif_.Attribute("n", "1");
      qif_.Text("WholePointSetId", std::to_string(*pointSet));
      qif_.End();
    }
    qif_.EndItem();
  }

  void Finish(const ReadCounts&) override {
    QifHeader header;
    if (program_)
      header.description = "program \"" + *program_ + "\" on machine " + std::to_string(machine_);
    header.metric = metric_;
    header.inspectionStart = start_;
    header.source = source_;
    header.sourceForm = form_;
    qif_.Finish(header, out_);
    out_.Commit();
  }

 private:
  OpenElement& Open(int32_t high, int32_t low) {
    auto it = std::find_if(open_.begin(), open_.end(), [&](const OpenElement& o) { return o.high == high && o.low == low; });
    if (it != open_.end()) return *it;
    if (open_.size() == kOpenElements) open_.erase(open_.begin());
    open_.push_back({high, low, 0, {}});
    return open_.back();
  }

  OutputFile out_;
  std::string source_, form_;
  QifWriter qif_;
  std::optional<std::string> program_;
  int32_t machine_ = 0;
  std::optional<bool> metric_;
  std::string start_;
  std::vector<OpenElement> open_;
};

}  // namespace

std::unique_ptr<ResultsOutput> MakeResultsQif(std::string path, std::string source, std::string form) {
  return std::make_unique<ResultsQif>(path, std::move(source), std::move(form));
}

}  // namespace kolvane::tools
