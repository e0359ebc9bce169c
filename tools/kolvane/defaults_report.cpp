#include "tools/kolvane/defaults_report.h"

#include <algorithm>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "machines/machine_definition.h"
#include "platform/bstr.h"
#include "platform/com_object.h"
#include "platform/text.h"
#include "tools/kolvane/report.h"

namespace kolvane::tools {

namespace {

using platform::Bstr;

constexpr char16_t kSampleProgramId[] = u"O7001";
constexpr char16_t kSampleTemperature[] = u"20.0 C";

DefaultsRow Text(const char* op, std::string args, HRESULT hr, const Bstr& text, const char* name = "pResult") {
  DefaultsRow row{op, std::move(args), hr, {}};
  if (SUCCEEDED(hr)) row.values.push_back({name, text.str()});
  return row;
}

std::string Join(std::initializer_list<std::string> parts) {
  std::string out;
  for (const std::string& p : parts) out += (out.empty() ? "" : ", ") + p;
  return out;
}

std::string Quoted(std::u16string_view text) { return "\"" + CLiteral(text) + "\""; }

std::string FormatValue(const DefaultsValue& v) {
  if (const auto* s = std::get_if<std::u16string>(&v.value)) return Quoted(*s);
  if (const auto* i = std::get_if<int64_t>(&v.value)) return std::to_string(*i);
  char text[32];
  std::snprintf(text, sizeof text, "%g", std::get<double>(v.value));
  return text;
}

}  // namespace

std::string CLiteral(std::u16string_view text) {
  std::string out;
  for (char16_t c : text) {
    switch (c) {
      case u'\r': out += "\\r"; break;
      case u'\n': out += "\\n"; break;
      case u'\t': out += "\\t"; break;
      case u'\\': out += "\\\\"; break;
      case u'"': out += "\\\""; break;
      default:
        if (c < 0x20 || c == 0x7f) {
          char hex[8];
          std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned>(c));
          out += hex;
        } else if (c >= 0x80 && c < 0xA0) {  // C1 controls, which terminals act on
          char hex[8];
          std::snprintf(hex, sizeof hex, "\\u%04X", static_cast<unsigned>(c));
          out += hex;
        } else {
          out += platform::ToUtf8(std::u16string_view(&c, 1));
        }
    }
  }
  return out;
}

std::vector<DefaultsRow> CollectDefaults(IDefaults* d) {
  platform::ComPtr<IController> controller;
  Check(d->QueryInterface(IID_IController, controller.out_void()), "QueryInterface(IController)");
  LONG* address = nullptr;
  Check(controller->GetMachineDef(&address), "GetMachineDef");
  if (address == nullptr) throw Failure(kExitOperationFailed, "GetMachineDef gave no machine definition");
  const machines::MachineDefinition& m = *machines::RecordFrom(address);

  std::vector<DefaultsRow> rows;
  Bstr text;
  auto n = [](int64_t v) { return std::to_string(v); };

  {
    INT value = 0;
    HRESULT hr = d->DefaultProbeRadiusAddress(&value);
    rows.push_back({"DefaultProbeRadiusAddress", "", hr, {}});
    if (SUCCEEDED(hr)) rows.back().values.push_back({"pVal", int64_t{value}});
  }
  rows.push_back(Text("DefaultProtectedBCMoveXYZ", "", d->DefaultProtectedBCMoveXYZ(text.out()), text, "pMove"));
  rows.push_back(Text("DefaultWorkOffsetString", "", d->DefaultWorkOffsetString(text.out()), text));
  rows.push_back(Text("DefaultInchMMTest", "", d->DefaultInchMMTest(text.out()), text));
  rows.push_back(Text("DefaultEnableProbe", "", d->DefaultEnableProbe(text.out()), text));
  rows.push_back(Text("DefaultDisableProbe", "", d->DefaultDisableProbe(text.out()), text));
  rows.push_back(Text("DefaultToolOffset",
                      Join({n(m.ToolLocation), n(m.ToolOffsetType), n(m.WearLength), n(m.GeomLength)}),
                      d->DefaultToolOffset(m.ToolLocation, m.ToolOffsetType, m.WearLength, m.GeomLength, text.out()),
                      text));
  rows.push_back(Text("DefaultLoadProbe", n(m.ToolLocation), d->DefaultLoadProbe(m.ToolLocation, text.out()), text));
  rows.push_back(Text("DefaultProgramSetup", "", d->DefaultProgramSetup(text.out()), text));
  {
    Bstr id(kSampleProgramId);
    rows.push_back(Text("DefaultProgId", Quoted(kSampleProgramId), d->DefaultProgId(id.get(), text.out()), text));
  }
  rows.push_back(Text("DefaultMoveRotary", n(m.TableAxis), d->DefaultMoveRotary(m.TableAxis, text.out()), text));
  rows.push_back(Text("DefaultMeasurePointBCTP", "", d->DefaultMeasurePointBCTP(text.out()), text));
  {
    UINT x = 0, y = 0, z = 0;
    HRESULT hr = d->DefaultMeasurementAddress(&x, &y, &z);
    rows.push_back({"DefaultMeasurementAddress", "", hr, {}});
    if (SUCCEEDED(hr)) rows.back().values = {{"px", int64_t{x}}, {"py", int64_t{y}}, {"pz", int64_t{z}}};
  }
  rows.push_back(Text("DefaultEndProgram", "", d->DefaultEndProgram(text.out()), text));
  rows.push_back(Text("DefaultExecuteEnd", "", d->DefaultExecuteEnd(text.out()), text));
  rows.push_back(Text("DefaultWorkOffset", "", d->DefaultWorkOffset(text.out()), text));
  rows.push_back(Text("DefaultUnprotectedBCMoveXYZ", "", d->DefaultUnprotectedBCMoveXYZ(text.out()), text, "pMove"));
  rows.push_back(Text("DefaultCWCircularBCMoveXYZ", "", d->DefaultCWCircularBCMoveXYZ(text.out()), text, "pMove"));
  rows.push_back(Text("DefaultCCWCircularBCMoveXYZ", "", d->DefaultCCWCircularBCMoveXYZ(text.out()), text, "pMove"));
  rows.push_back(Text("DefaultPlaneXY", "", d->DefaultPlaneXY(text.out()), text, "setting"));
  rows.push_back(Text("DefaultPlaneXZ", "", d->DefaultPlaneXZ(text.out()), text, "setting"));
  rows.push_back(Text("DefaultPlaneYZ", "", d->DefaultPlaneYZ(text.out()), text, "setting"));
  {
    Bstr wofn(m.WorkOffsetLocation);
    rows.push_back(Text("DefaultWorkOffsetName", Quoted(m.WorkOffsetLocation),
                        d->DefaultWorkOffsetName(wofn.get(), text.out()), text));
  }
  {
    UINT macro = 0, address2 = 0;
    double expected = 0;
    HRESULT hr = d->DefaultUnits(m.Units, &macro, &expected, &address2);
    rows.push_back({"DefaultUnits", n(m.Units), hr, {}});
    if (SUCCEEDED(hr))
      rows.back().values = {
          {"pUnitsMacro", int64_t{macro}}, {"pUnitsExpected", expected}, {"pUnitsAddress", int64_t{address2}}};
  }
  rows.push_back(Text("DefaultMeasurePointBCTPXY", "", d->DefaultMeasurePointBCTPXY(text.out()), text));
  rows.push_back(Text("DefaultMeasurePointBCTPZ", "", d->DefaultMeasurePointBCTPZ(text.out()), text));
  {
    LONG low = 0, high = 0;
    HRESULT hr = d->DefaultVariablesAddressRange(&low, &high);
    rows.push_back({"DefaultVariablesAddressRange", "", hr, {}});
    if (SUCCEEDED(hr)) rows.back().values = {{"pLow", int64_t{low}}, {"pHigh", int64_t{high}}};
  }
  rows.push_back(Text("DefaultInterfaceConnection", "", d->DefaultInterfaceConnection(text.out()), text, "pConnect"));
  {
    UINT lw = 0, lg = 0, rw = 0, rg = 0;
    HRESULT hr = d->DefaultToolCompensationAddress(m.ToolOffsetType, &lw, &lg, &rw, &rg);
    rows.push_back({"DefaultToolCompensationAddress", n(m.ToolOffsetType), hr, {}});
    if (SUCCEEDED(hr))
      rows.back().values = {{"pLenWear", int64_t{lw}}, {"pLenGeo", int64_t{lg}}, {"pRadWear", int64_t{rw}},
                            {"pRadGeo", int64_t{rg}}};
  }
  {
    UINT left = static_cast<UINT>(m.LeftPrecison), right = static_cast<UINT>(m.RightPrecision);
    HRESULT hr = d->DefaultPrecision(&left, &right);
    rows.push_back({"DefaultPrecision", Join({n(m.LeftPrecison), n(m.RightPrecision)}), hr, {}});
    if (SUCCEEDED(hr)) rows.back().values = {{"pLeftPrecision", int64_t{left}}, {"pRightPrecision", int64_t{right}}};
  }
  rows.push_back(Text("DefaultProgramFinish", "", d->DefaultProgramFinish(text.out()), text));
  {
    Bstr temper(kSampleTemperature);
    rows.push_back(
        Text("DefaultTempComp", Quoted(kSampleTemperature), d->DefaultTempComp(temper.get(), text.out()), text));
  }
  return rows;
}

std::string FormatDefaultsTable(const std::vector<DefaultsRow>& rows) {
  std::vector<std::string> calls;
  size_t width = 0;
  for (const DefaultsRow& row : rows) {
    calls.push_back(row.operation + "(" + row.arguments + ")");
    width = std::max(width, calls.back().size());
  }
  std::string out;
  for (size_t i = 0; i < rows.size(); ++i) {
    const DefaultsRow& row = rows[i];
    std::string line = calls[i] + std::string(width - calls[i].size() + 2, ' ');
    if (FAILED(row.result)) {
      line += "-> " + HresultName(row.result);
    } else if (row.values.size() == 1 && std::holds_alternative<std::u16string>(row.values[0].value)) {
      line += FormatValue(row.values[0]);
    } else {
      std::string list;
      for (const DefaultsValue& v : row.values) list += (list.empty() ? "" : ", ") + v.name + " " + FormatValue(v);
      line += list;
    }
    out += line + "\n";
  }
  return out;
}

std::string FormatDefaultsJson(const std::vector<DefaultsRow>& rows) {
  nlohmann::ordered_json array = nlohmann::ordered_json::array();
  for (const DefaultsRow& row : rows) {
    nlohmann::ordered_json item;
    item["operation"] = row.operation;
    item["arguments"] = row.arguments;
    item["result"] = HresultName(row.result);
    nlohmann::ordered_json values = nlohmann::ordered_json::object();
    for (const DefaultsValue& v : row.values) {
      if (const auto* s = std::get_if<std::u16string>(&v.value))
        values[v.name] = platform::ToUtf8(*s);
      else if (const auto* i = std::get_if<int64_t>(&v.value))
        values[v.name] = *i;
      else
        values[v.name] = std::get<double>(v.value);
    }
    item["values"] = values;
    array.push_back(item);
  }
  return array.dump(2) + "\n";
}

}  // namespace kolvane::tools
