#include "tools/kolvane/plan.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <limits>

#include <nlohmann/json.hpp>

#include "platform/file_path.h"
#include "platform/text.h"
#include "tools/kolvane/json_object_reader.h"
#include "tools/kolvane/report.h"

namespace kolvane::tools {

namespace {

using nlohmann::json;

// The "kind" names of a measurement, in the order of MeasureKind.
constexpr std::initializer_list<const char*> kKindNames = {"point", "axis", "xy", "surface", "edge-surface", "edge"};

Step ReadStep(ObjectReader& r, int op) {
  switch (op) {
    case 0: {  // move
      MoveStep s;
      s.to = r.Point("to");
      s.feed = r.Number("feed");
      s.isProtected = r.Boolean("protected", true);
      return s;
    }
    case 1: {  // measure
      MeasureStep s;
      s.kind = static_cast<MeasureKind>(r.Choice("kind", kKindNames, 0));
      s.at = r.Point("at");
      s.direction = r.Point("direction");
      s.feed = r.Number("feed");
      s.prehit = r.Number("prehit", 0.0);
      s.retract = r.Number("retract", 0.0);
      if (s.kind == MeasureKind::kAxis)
        s.axis = r.Choice("axis", {"x", "y", "z"}, std::nullopt);
      else if (r.Find("axis") != nullptr)
        r.Fail("axis", "is only read with the kind \"axis\"; this step measures with the kind \"" +
                           std::string(kKindNames.begin()[static_cast<int>(s.kind)]) + "\"");
      return s;
    }
    case 2: {  // arc
      ArcStep s;
      s.start = r.Point("start");
      s.center = r.Point("center");
      s.end = r.Point("end");
      s.plane = 3 - r.Choice("plane", {"xy", "xz", "yz"}, 0);
      s.clockwise = r.Choice("direction", {"cw", "ccw"}, std::nullopt) == 0;
      s.feed = r.Number("feed");
      return s;
    }
    case 3: {  // table
      TableStep s;
      s.angle = r.Number("angle");
      s.feed = r.Number("feed");
      s.table = r.Integer("table", 1);
      if (s.table != 1 && s.table != 2) r.Fail("table", "expected 1 or 2");
      return s;
    }
    case 4: {  // wrist
      WristStep s;
      s.a = r.Number("a");
      s.b = r.Number("b", 0.0);
      return s;
    }
    case 5: {  // store-point
      StorePointStep s;
      s.high = r.Integer("high");
      s.low = r.Integer("low");
      s.index = r.Integer("index");
      return s;
    }
    case 6:
      return EvaluateStep{r.Integer("high"), r.Integer("low")};
    case 7:
      return AlignStep{r.Integer("high"), r.Integer("low")};
    case 8: {
      PromptStep s;
      s.text = r.Text("text");
      s.high = r.Integer("high");
      s.low = r.Integer("low");
      return s;
    }
    case 9: {
      SetVariableStep s;
      s.variable = r.Integer("variable");
      s.value = r.Number("value");
      return s;
    }
    case 10:
      return IncrementVariableStep{r.Integer("variable")};
    case 11:
      return WaitVariableZeroStep{r.Integer("variable")};
    case 12:
      return CommentStep{r.Text("text")};
    default: {
      ProbeRadiusStep s;
      s.probe = r.Text("probe");
      s.tip = r.Text("tip");
      return s;
    }
  }
}

// The op names in the order of the Step alternatives, with the fields of each.
struct OpFields {
  const char* op;
  std::initializer_list<const char*> fields;
};
const OpFields kOps[] = {
    {"move", {"op", "to", "feed", "protected"}},
    {"measure", {"op", "kind", "at", "direction", "feed", "prehit", "retract", "axis"}},
    {"arc", {"op", "start", "center", "end", "plane", "direction", "feed"}},
    {"table", {"op", "angle", "feed", "table"}},
    {"wrist", {"op", "a", "b"}},
    {"store-point", {"op", "high", "low", "index"}},
    {"evaluate", {"op", "high", "low"}},
    {"align", {"op", "high", "low"}},
    {"prompt", {"op", "text", "high", "low"}},
    {"set-variable", {"op", "variable", "value"}},
    {"increment-variable", {"op", "variable"}},
    {"wait-variable-zero", {"op", "variable"}},
    {"comment", {"op", "text"}},
    {"probe-radius", {"op", "probe", "tip"}},
};
static_assert(std::size(kOps) == std::variant_size_v<Step>);

}  // namespace

int32_t MeasureStep::MeasType() const {
  switch (kind) {
    case MeasureKind::kAxis:
      return 1 + 4 * axis;
    case MeasureKind::kPlaneXY:
      return 2;
    case MeasureKind::kSurface:
      return 3;
    default:
      return 0;
  }
}

std::string_view StepOpName(const Step& step) { return kOps[step.index()].op; }

std::string_view MeasureKindName(MeasureKind kind) { return kKindNames.begin()[static_cast<int>(kind)]; }

namespace {

// The plan without its steps; the steps must be an array.
Plan ReadPlanHead(const json& document, std::string_view source) {
  Plan plan;
  ObjectReader top(document, std::string(source));
  top.RejectUnknownFields({"format", "machine", "program", "tolerance", "steps"}, "a plan");
  if (const json* format = top.Find("format");
      format != nullptr && !(format->is_string() && format->get<std::string>() == "kolvane-plan/1"))
    top.Fail("format", "expected \"kolvane-plan/1\"");
  if (top.Find("machine") != nullptr) plan.machine = top.Integer("machine");
  if (top.Find("tolerance") != nullptr) {
    plan.tolerance = top.Number("tolerance");
    if (!(*plan.tolerance > 0)) top.Fail("tolerance", "expected a positive number");
  }
  const json& program = top.Require("program");
  if (!program.is_object()) top.Fail("program", "expected an object");
  {
    ObjectReader p(program, std::string(source) + ", program");
    p.RejectUnknownFields({"number", "name", "comment"}, "a program");
    plan.number = p.Text("number");
    plan.name = p.Text("name");
    plan.comment = p.Text("comment", plan.name);
  }
  const json& steps = top.Require("steps");
  if (!steps.is_array()) top.Fail("steps", "expected an array of steps");
  return plan;
}

Step ReadPlanStep(const json& item, size_t number, std::string_view source) {
  std::string place = std::string(source) + ": step " + std::to_string(number);
  if (!item.is_object()) throw Failure(kExitBadPlan, place + ": expected an object with an \"op\" field");
  auto opIt = item.find("op");
  if (opIt == item.end()) throw Failure(kExitBadPlan, place + ", field \"op\": is missing");
  int op = -1;
  if (opIt->is_string())
    for (size_t k = 0; k < std::size(kOps); ++k)
      if (opIt->get<std::string>() == kOps[k].op) op = static_cast<int>(k);
  if (op < 0) {
    std::string list;
    for (const OpFields& o : kOps) list += (list.empty() ? "" : ", ") + std::string(o.op);
    throw Failure(kExitBadPlan, place + ", field \"op\": " + opIt->dump() + " is not a step; the steps are " + list);
  }
  ObjectReader r(item, place + " (\"" + kOps[op].op + "\")");
  r.RejectUnknownFields(kOps[op].fields, "a \"" + std::string(kOps[op].op) + "\" step");
  return ReadStep(r, op);
}

// Builds the JSON values of a plan from the parser's events, all but the elements
// of its "steps": each is built alone and handed to step (or dropped, without a
// step), so that only one step is ever held.
class PlanEvents : public nlohmann::json_sax<json> {
 public:
  PlanEvents(std::string_view source, const std::function<void(json&&)>* step) : source_(source), step_(step) {}

  json& document() { return document_; }

  bool null() override { return Value(nullptr); }
  bool boolean(bool v) override { return Value(v); }
  bool number_integer(number_integer_t v) override { return Value(v); }
  bool number_unsigned(number_unsigned_t v) override { return Value(v); }
  bool number_float(number_float_t v, const string_t&) override { return Value(v); }
  bool string(string_t& v) override { return Value(std::move(v)); }
  bool binary(binary_t& v) override { return Value(json::binary(std::move(v))); }
  bool start_object(std::size_t) override { return Open(json::object()); }
  bool start_array(std::size_t) override {
    const bool steps = open_.size() == 1 && open_.back()->is_object() && key_ == "steps";
    if (!Open(json::array())) return false;
    if (steps) steps_ = open_.back();
    return true;
  }
  bool key(string_t& k) override {
    key_ = std::move(k);
    return true;
  }
  bool end_object() override { return Close(); }
  bool end_array() override { return Close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
    // "[json.exception.parse_error.101] parse error at line 3, column 5: ..." loses its
    // library prefix; the position and the reason stay.
    std::string what = e.what();
    auto pos = what.find("] ");
    throw Failure(kExitBadPlan, std::string(source_) + ": not valid JSON: " +
                                    (pos == std::string::npos ? what : what.substr(pos + 2)));
  }

 private:
  // Puts v where the parser is: the document, a member, an element, or a step.
  json* Place(json&& v) {
    if (open_.empty()) {
      document_ = std::move(v);
      return &document_;
    }
    json& parent = *open_.back();
    if (&parent == steps_) {
      step_value_ = std::move(v);
      return &step_value_;
    }
    if (parent.is_array()) {
      parent.push_back(std::move(v));
      return &parent.back();
    }
    return &(parent[key_] = std::move(v));
  }
  bool Value(json&& v) {
    json* placed = Place(std::move(v));
    if (placed == &step_value_) HandOn();
    return true;
  }
  bool Open(json&& v) {
    open_.push_back(Place(std::move(v)));
    return true;
  }
  bool Close() {
    json* closed = open_.back();
    open_.pop_back();
    if (closed == &step_value_) HandOn();
    return true;
  }
  void HandOn() {
    if (step_ != nullptr) (*step_)(std::move(step_value_));
    step_value_ = nullptr;
  }

  std::string_view source_;
  const std::function<void(json&&)>* step_;
  json document_;
  std::vector<json*> open_;  // the values being built, outermost first
  json* steps_ = nullptr;    // the plan's "steps", which stays empty
  json step_value_;          // the step being built
  std::string key_;
};

// Runs the parser over the file with events.
void ParseFile(const std::string& path, PlanEvents& events) {
  std::error_code error;
  if (std::filesystem::is_directory(platform::FsPath(path), error))
    throw Failure(kExitFile, "cannot read the plan " + path + ": it is a directory");
  std::ifstream in(platform::FsPath(path), std::ios::binary);
  if (!in) throw Failure(kExitFile, "cannot read the plan " + path);
  json::sax_parse(in, &events);
  if (in.bad()) throw Failure(kExitFile, "cannot read the plan " + path);
}

}  // namespace

void StreamPlanFile(const std::string& path, const std::function<void(const Plan& head)>& start,
                    const std::function<void(const Step& step, size_t number)>& step) {
  PlanEvents head(path, nullptr);
  ParseFile(path, head);
  if (!head.document().is_object()) throw Failure(kExitBadPlan, path + ": expected a JSON object");
  start(ReadPlanHead(head.document(), path));
  size_t number = 0;
  const std::function<void(json&&)> each = [&](json&& item) {
    ++number;
    step(ReadPlanStep(item, number, path), number);
  };
  PlanEvents steps(path, &each);
  ParseFile(path, steps);
}

Plan ParsePlan(std::string_view text, std::string_view source) {
  const json document = ParseJsonObject(text, source);
  Plan plan = ReadPlanHead(document, source);
  const json& steps = document["steps"];
  for (size_t i = 0; i < steps.size(); ++i) plan.steps.push_back(ReadPlanStep(steps[i], i + 1, source));
  return plan;
}

Plan ReadPlanFile(const std::string& path) { return ParsePlan(ReadInputFile(path, "plan"), path); }

}  // namespace kolvane::tools
