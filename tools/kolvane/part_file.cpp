#include "tools/kolvane/part_file.h"

#include <algorithm>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "tools/kolvane/json_object_reader.h"
#include "tools/kolvane/report.h"

namespace kolvane::tools {

namespace {

using nlohmann::json;
using simulation::FeatureErrors;
using simulation::FeatureType;
using simulation::PartFeature;

simulation::Vec3 ToVec(const Vec3& v) { return {v.x, v.y, v.z}; }

constexpr const char* kTypeNames[] = {"plane", "box", "sphere", "boss", "bore"};

double Positive(ObjectReader& r, const char* field) {
  double v = r.Number(field);
  if (!(v > 0.0)) r.Fail(field, "expected a positive number");
  return v;
}

simulation::Vec3 Direction(ObjectReader& r, const char* field) {
  simulation::Vec3 v = ToVec(r.Point(field));
  if (simulation::Length(v) < 1e-12) r.Fail(field, "expected a direction, not the zero vector");
  return simulation::Normalised(v);
}

FeatureErrors ReadErrors(ObjectReader& r, FeatureType type) {
  const bool cylinder = type == FeatureType::kBoss || type == FeatureType::kBore;
  std::vector<const char*> fields = {"offset"};
  if (type == FeatureType::kSphere || cylinder) fields.push_back("diameter");
  if (cylinder) fields.push_back("axis");
  if (type == FeatureType::kPlane) fields.push_back("normal");
  if (cylinder || type == FeatureType::kPlane) fields.push_back("form");
  for (auto it = r.object().begin(); it != r.object().end(); ++it)
    if (std::none_of(fields.begin(), fields.end(), [&](const char* f) { return it.key() == f; })) {
      std::string list;
      for (const char* f : fields) list += (list.empty() ? "" : ", ") + std::string(f);
      r.Fail(it.key(), std::string("is not an error of a ") + kTypeNames[static_cast<int>(type)] + "; its errors are " + list);
    }
  FeatureErrors e;
  if (auto offset = r.PointIf("offset")) e.offset = ToVec(*offset);
  if (r.Find("diameter") != nullptr) e.diameter = Positive(r, "diameter");
  if (r.Find("axis") != nullptr) e.direction = Direction(r, "axis");
  if (r.Find("normal") != nullptr) e.direction = Direction(r, "normal");
  if (const json* form = r.Find("form")) {
    if (!form->is_object()) r.Fail("form", "expected an object");
    ObjectReader f(*form, r.place() + ", form");
    if (cylinder) {
      f.RejectUnknownFields({"amplitude", "lobes"}, "the form of a boss or bore");
      e.formAmplitude = f.Number("amplitude");
      e.lobes = f.Integer("lobes");
      if (e.lobes < 1) f.Fail("lobes", "expected a whole number of lobes from 1");
    } else {
      f.RejectUnknownFields({"amplitude", "wavelength"}, "the form of a plane");
      e.formAmplitude = f.Number("amplitude");
      e.wavelength = Positive(f, "wavelength");
    }
  }
  return e;
}

PartFeature ReadFeature(ObjectReader& r, size_t index, bool hasTable) {
  PartFeature f;
  const int type = r.Choice("type", {"plane", "box", "sphere", "boss", "bore"}, std::nullopt);
  simulation::Shape& s = f.nominal;
  s.type = static_cast<FeatureType>(type);
  switch (s.type) {
    case FeatureType::kPlane:
      r.RejectUnknownFields({"name", "type", "point", "normal", "on-table", "error", "tolerance"}, "a plane");
      s.point = ToVec(r.Point("point"));
      s.axis = Direction(r, "normal");
      break;
    case FeatureType::kBox: {
      r.RejectUnknownFields({"name", "type", "min", "max", "on-table", "error", "tolerance"}, "a box");
      s.point = ToVec(r.Point("min"));
      s.corner = ToVec(r.Point("max"));
      if (!(s.point.x < s.corner.x && s.point.y < s.corner.y && s.point.z < s.corner.z))
        r.Fail("max", "expected a corner above \"min\" in X, Y and Z");
      break;
    }
    case FeatureType::kSphere:
      r.RejectUnknownFields({"name", "type", "center", "diameter", "on-table", "error", "tolerance"}, "a sphere");
      s.point = ToVec(r.Point("center"));
      s.radius = Positive(r, "diameter") / 2.0;
      break;
    case FeatureType::kBoss:
    case FeatureType::kBore: {
      r.RejectUnknownFields({"name", "type", "from", "to", "diameter", "on-table", "error", "tolerance"},
                            s.type == FeatureType::kBoss ? "a boss" : "a bore");
      s.point = ToVec(r.Point("from"));
      const simulation::Vec3 to = ToVec(r.Point("to"));
      s.length = simulation::Distance(s.point, to);
      if (s.length < 1e-12) r.Fail("to", "expected an end of the axis other than \"from\"");
      s.axis = simulation::Normalised(to - s.point);
      s.radius = Positive(r, "diameter") / 2.0;
      break;
    }
  }
  f.name = platform::ToUtf8(r.Text("name", platform::FromUtf8(std::string(kTypeNames[type]) + " " + std::to_string(index + 1))));
  f.onTable = r.Boolean("on-table", false);
  if (f.onTable && !hasTable) r.Fail("on-table", "the part has no \"table\" for it to stand on");
  FeatureErrors errors;
  if (const json* e = r.Find("error")) {
    if (!e->is_object()) r.Fail("error", "expected an object");
    ObjectReader er(*e, r.place() + ", error");
    errors = ReadErrors(er, s.type);
  }
  f.ApplyErrors(errors);
  return f;
}

}  // namespace

simulation::Vec3 PartSetup::DefaultStart() const {
  return {0.0, 0.0, part.Top() + std::max(1.0, part.Size() / 2.0)};
}

PartSetup ParsePartFile(std::string_view text, std::string_view source) {
  const json document = ParseJsonObject(text, source);
  ObjectReader top(document, std::string(source));
  top.RejectUnknownFields({"format", "name", "units", "stylus-radius", "start", "table", "variables", "features"},
                          "a part file");
  if (top.Find("format") != nullptr && top.Text("format") != u"kolvane-part/1")
    top.Fail("format", "expected \"kolvane-part/1\"");
  PartSetup setup;
  setup.name = platform::ToUtf8(top.Text("name", u""));
  if (top.Find("units") != nullptr) setup.metric = top.Choice("units", {"inch", "mm"}, std::nullopt) == 1;
  setup.stylusRadius = top.Number("stylus-radius", 0.0);
  if (setup.stylusRadius < 0) top.Fail("stylus-radius", "expected a radius of 0 or more");
  if (auto start = top.PointIf("start")) setup.start = ToVec(*start);

  simulation::RotaryTable table;
  if (const json* t = top.Find("table")) {
    if (!t->is_object()) top.Fail("table", "expected an object");
    ObjectReader tr(*t, std::string(source) + ", table");
    tr.RejectUnknownFields({"axis", "through"}, "a table");
    table.letter = "ABC"[tr.Choice("axis", {"A", "B", "C"}, std::nullopt)];
    if (auto through = tr.PointIf("through")) table.through = ToVec(*through);
  }
  if (const json* v = top.Find("variables")) {
    if (!v->is_object()) top.Fail("variables", "expected an object of variable numbers and values");
    for (auto it = v->begin(); it != v->end(); ++it) {
      char* end = nullptr;
      long number = std::strtol(it.key().c_str(), &end, 10);
      if (it.key().empty() || *end != '\0' || number < 1 || number > 99999)
        top.Fail("variables", "\"" + it.key() + "\" is not a variable number");
      if (!it->is_number()) top.Fail("variables", "the value of #" + it.key() + " is not a number");
      setup.variables.push_back({static_cast<int>(number), it->get<double>()});
    }
  }
  const json& features = top.Require("features");
  if (!features.is_array() || features.empty()) top.Fail("features", "expected an array of one feature or more");
  std::vector<PartFeature> parsed;
  bool material = false;
  for (size_t i = 0; i < features.size(); ++i) {
    std::string place = std::string(source) + ": feature " + std::to_string(i + 1);
    if (!features[i].is_object()) throw Failure(kExitBadPlan, place + ": expected an object with a \"type\" field");
    if (auto name = features[i].find("name"); name != features[i].end() && name->is_string())
      place += " (\"" + name->get<std::string>() + "\")";
    ObjectReader r(features[i], place);
    parsed.push_back(ReadFeature(r, i, table.letter != 0));
    setup.tolerances.push_back(r.Find("tolerance") != nullptr ? std::optional<double>(Positive(r, "tolerance"))
                                                                : std::nullopt);
    material = material || !parsed.back().isHole();
  }
  if (!material)
    top.Fail("features", "a bore is a hole in the part's other features, and the part has none (add a box or a plane)");
  setup.part = simulation::PartModel(std::move(parsed), table);
  return setup;
}

PartSetup ReadPartFile(const std::string& path) { return ParsePartFile(ReadInputFile(path, "part file"), path); }

}  // namespace kolvane::tools
