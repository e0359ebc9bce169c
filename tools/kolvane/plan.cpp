#include "tools/kolvane/plan.h"

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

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

Plan ParsePlan(std::string_view text, std::string_view source) {
  const json document = ParseJsonObject(text, source);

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

  for (size_t i = 0; i < steps.size(); ++i) {
    std::string place = std::string(source) + ": step " + std::to_string(i + 1);
    const json& item = steps[i];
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
    plan.steps.push_back(ReadStep(r, op));
  }
  return plan;
}

Plan ReadPlanFile(const std::string& path) { return ParsePlan(ReadInputFile(path, "plan"), path); }

}  // namespace kolvane::tools
