// Reads a JSON object of an input file field by field and names the place of
// every error, so that the plan and the part file report their faults alike:
// "plan.json: step 3 ("measure"), field "at": expected an array of three numbers".
#pragma once

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/text.h"
#include "tools/kolvane/plan.h"
#include "tools/kolvane/report.h"

namespace kolvane::tools {

// Reads the fields of one JSON object and names the place of every error: the
// source, the step (when reading a step) and the field. Every field that is read is
// remembered, so that a misspelt field is reported instead of silently ignored.
class ObjectReader {
 public:
  using json = nlohmann::json;

  ObjectReader(const json& object, std::string place) : object_(object), place_(std::move(place)) {}

  [[noreturn]] void Fail(std::string_view field, std::string_view problem) const {
    std::string message = place_;
    if (!field.empty()) message += ", field \"" + std::string(field) + "\"";
    throw Failure(kExitBadPlan, message + ": " + std::string(problem));
  }

  const json& object() const { return object_; }
  const std::string& place() const { return place_; }

  const json* Find(const char* field) {
    auto it = object_.find(field);
    return it == object_.end() ? nullptr : &*it;
  }
  const json& Require(const char* field) {
    const json* value = Find(field);
    if (value == nullptr) Fail(field, "is missing");
    return *value;
  }

  double Number(const char* field, std::optional<double> fallback = std::nullopt) {
    const json* value = fallback ? Find(field) : &Require(field);
    if (value == nullptr) return *fallback;
    if (!value->is_number()) Fail(field, "expected a number");
    double d = value->get<double>();
    if (!std::isfinite(d)) Fail(field, "expected a finite number");
    return d;
  }

  int32_t Integer(const char* field, std::optional<int32_t> fallback = std::nullopt) {
    const json* value = fallback ? Find(field) : &Require(field);
    if (value == nullptr) return *fallback;
    if (value->is_number_integer()) {
      if (value->is_number_unsigned()) {
        if (value->get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
          return static_cast<int32_t>(value->get<uint64_t>());
      } else {
        int64_t v = value->get<int64_t>();
        if (v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max())
          return static_cast<int32_t>(v);
      }
      Fail(field, "is out of the range of a 32-bit integer");
    }
    Fail(field, "expected an integer");
  }

  bool Boolean(const char* field, bool fallback) {
    const json* value = Find(field);
    if (value == nullptr) return fallback;
    if (!value->is_boolean()) Fail(field, "expected true or false");
    return value->get<bool>();
  }

  std::u16string Text(const char* field, std::optional<std::u16string> fallback = std::nullopt) {
    const json* value = fallback ? Find(field) : &Require(field);
    if (value == nullptr) return *fallback;
    if (!value->is_string()) Fail(field, "expected a text");
    return platform::FromUtf8(value->get<std::string>());
  }

  // The point, or nothing when the field is missing.
  std::optional<Vec3> PointIf(const char* field) {
    if (Find(field) == nullptr) return std::nullopt;
    return Point(field);
  }

  Vec3 Point(const char* field) {
    const json& value = Require(field);
    if (!value.is_array() || value.size() != 3 || !value[0].is_number() || !value[1].is_number() ||
        !value[2].is_number())
      Fail(field, "expected an array of three numbers");
    Vec3 v{value[0].get<double>(), value[1].get<double>(), value[2].get<double>()};
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) Fail(field, "expected finite numbers");
    return v;
  }

  // One of the given names; returns its index.
  int Choice(const char* field, std::initializer_list<const char*> names, std::optional<int> fallback) {
    const json* value = fallback ? Find(field) : &Require(field);
    if (value == nullptr) return *fallback;
    std::string list;
    int index = 0;
    for (const char* name : names) {
      if (value->is_string() && value->get<std::string>() == name) return index;
      list += (index == 0 ? "\"" : ", \"") + std::string(name) + "\"";
      ++index;
    }
    Fail(field, "expected one of " + list);
  }

  // Fails on the first field that is not in fields (checked before any field is
  // read, so that a misspelt name is reported as such, not as a missing field).
  void RejectUnknownFields(std::initializer_list<const char*> fields, std::string_view kind) const {
    for (auto it = object_.begin(); it != object_.end(); ++it) {
      bool known = false;
      for (const char* f : fields) known = known || it.key() == f;
      if (known) continue;
      std::string list;
      for (const char* f : fields) list += (list.empty() ? "" : ", ") + std::string(f);
      Fail(it.key(), "is not a field of " + std::string(kind) + "; its fields are " + list);
    }
  }

 private:
  const json& object_;
  std::string place_;
};

// The JSON object of an input file's text. Text that is not JSON (or holds a number
// too large for a double), and JSON that is not an object, throw
// Failure(kExitBadPlan) naming source: "p.json: not valid JSON: parse error at line
// 3, column 5: ...".
nlohmann::json ParseJsonObject(std::string_view text, std::string_view source);

// The whole text of an input file (a plan, a part file); what names it in messages
// ("plan", "part file"). A directory or a file that cannot be read throws
// Failure(kExitFile).
std::string ReadInputFile(const std::string& path, std::string_view what);

}  // namespace kolvane::tools
