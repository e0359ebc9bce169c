// Template expansion: number formats, the MoveTo and Measure token sets, and the
// operations MoveTo, Measure, MeasureEdgeSurface, MeasureEdge, UpdateLineTerminator
// and DefaultPrecision.
#include "generation/template_expansion.h"

#include <cmath>
#include <cstdio>
#include <span>

#include "generation/controller.h"
#include "platform/bstr.h"
#include "platform/format.h"

namespace kolvane::generation {

namespace {

constexpr int32_t kTestChannel = 8;
constexpr int32_t kMacroFamilyRetractRadius = 16;  // this family takes the retract as radius
constexpr double kPi = 3.141592;                   // the constant the angle is computed with

// Appends value formatted with a number format of this file ("%.4f", "%d" ...).
// This is the hot path of program generation, so the C library formats the number
// directly into a stack buffer (the format is the printf format itself); platform::Format would parse the
// format and assemble a new one for each number. Numbers are ASCII, so widening is
// a plain copy; a number too long for the buffer goes through platform::Format.
void AppendNumber(std::u16string& out, const char* format, double value) {
  char buffer[64];
  const int n = std::snprintf(buffer, sizeof buffer, format, value);
  if (n < 0 || static_cast<size_t>(n) >= sizeof buffer) {
    const platform::FormatArg arg(value);
    platform::FormatInto(out, format, std::span<const platform::FormatArg>(&arg, 1));
    return;
  }
  const size_t at = out.size();
  out.resize(at + static_cast<size_t>(n));
  for (int k = 0; k < n; ++k) out[at + static_cast<size_t>(k)] = static_cast<unsigned char>(buffer[k]);
}

// The speed truncated toward zero as "%d" (saturating, as the formatter does).
void AppendTruncated(std::u16string& out, double value) {
  const platform::FormatArg arg(value);
  platform::FormatInto(out, "%d", std::span<const platform::FormatArg>(&arg, 1));
}

// Copies templ to out, calling token(out, letter, at) at each "%"; token returns the
// number of template characters after the "%" that it consumed (0 when the "%" does
// not start a token, in which case the "%" is copied as it stands).
template <class Token>
void Expand(std::u16string& out, std::u16string_view templ, Token token) {
  out.reserve(out.size() + templ.size() + 48);
  size_t at = 0;
  const size_t size = templ.size();
  while (at < size) {
    size_t percent = templ.find(u'%', at);
    if (percent == std::u16string_view::npos) percent = size;
    out.append(templ.data() + at, percent - at);
    if (percent >= size) break;
    size_t used = percent + 1 < size ? token(out, templ, percent + 1) : 0;
    if (used == 0) out.push_back(u'%');
    at = percent + 1 + used;
  }
}

}  // namespace

NumberFormats NumberFormatsFor(const machines::MachineDefinition& record) {
  if (record.InterfaceType == kTestChannel) return {"%.6f", "%.2f"};
  if (record.Units == 0) return {"%.4f", "%.2f"};
  return {"%.3f", "%.1f"};
}

void AppendExpandedMove(std::u16string& out, std::u16string_view templ, const NumberFormats& formats,
                        const MoveValues& values) {
  Expand(out, templ, [&](std::u16string& text, std::u16string_view t, size_t at) -> size_t {
    switch (t[at]) {
      case u'x': case u'X': AppendNumber(text, formats.coordinate, values.x); return 1;
      case u'y': case u'Y': AppendNumber(text, formats.coordinate, values.y); return 1;
      case u'z': case u'Z': AppendNumber(text, formats.coordinate, values.z); return 1;
      case u'v': case u'V':
      case u'f': case u'F': AppendNumber(text, formats.feed, values.speed); return 1;
      case u'0':
        if (at + 1 < t.size() && (t[at + 1] == u'f' || t[at + 1] == u'F')) {
          AppendTruncated(text, values.speed);
          return 2;
        }
        return 0;
      default: return 0;
    }
  });
}

std::u16string ExpandMove(std::u16string_view templ, const NumberFormats& formats, const MoveValues& values) {
  std::u16string out;
  AppendExpandedMove(out, templ, formats, values);
  return out;
}

void AppendExpandedMeasure(std::u16string& out, std::u16string_view templ, const NumberFormats& formats,
                           const MeasureValues& values) {
  Expand(out, templ, [&](std::u16string& text, std::u16string_view t, size_t at) -> size_t {
    switch (t[at]) {
      case u'x': case u'X': AppendNumber(text, formats.coordinate, values.x); return 1;
      case u'y': case u'Y': AppendNumber(text, formats.coordinate, values.y); return 1;
      case u'z': case u'Z': AppendNumber(text, formats.coordinate, values.z); return 1;
      case u'v': case u'V':
      case u'f': case u'F': AppendNumber(text, formats.feed, values.speed); return 1;
      case u'i': case u'I': AppendNumber(text, kDirectionFormat, values.i); return 1;
      case u'j': case u'J': AppendNumber(text, kDirectionFormat, values.j); return 1;
      case u'k': case u'K': AppendNumber(text, kDirectionFormat, values.k); return 1;
      case u'r': case u'R': AppendNumber(text, formats.coordinate, values.radius); return 1;
      case u'a': case u'A': AppendNumber(text, kAngleFormat, values.angle); return 1;
      case u'p': case u'P': AppendNumber(text, formats.coordinate, values.prehit); return 1;
      default: return 0;
    }
  });
}

std::u16string ExpandMeasure(std::u16string_view templ, const NumberFormats& formats,
                             const MeasureValues& values) {
  std::u16string out;
  AppendExpandedMeasure(out, templ, formats, values);
  return out;
}

void ReplaceToken(std::u16string& text, std::u16string_view token, std::u16string_view value) {
  if (token.empty()) return;
  size_t at = text.find(token);
  while (at != std::u16string::npos) {
    text.replace(at, token.size(), value);
    at = text.find(token, at + value.size());
  }
}

std::u16string ConvertLineTerminator(std::u16string_view line, int32_t lineTerminater) {
  if (lineTerminater == 1) return std::u16string(line);
  std::u16string out;
  out.reserve(line.size());
  if (lineTerminater == 2) {
    // CR LF loses its LF; the CR then pairs with a following LF again.
    for (char16_t c : line) {
      if (c == u'\n' && !out.empty() && out.back() == u'\r') continue;
      out.push_back(c);
    }
  } else {
    // CR LF loses its CR; a CR before that one then pairs with the LF again.
    for (char16_t c : line) {
      if (c == u'\n')
        while (!out.empty() && out.back() == u'\r') out.pop_back();
      out.push_back(c);
    }
  }
  return out;
}

int32_t ParseDecimalPrefix(std::u16string_view text) {
  size_t at = 0;
  while (at < text.size() && (text[at] == u' ' || text[at] == u'\t' || text[at] == u'\n' || text[at] == u'\v' ||
                              text[at] == u'\f' || text[at] == u'\r'))
    ++at;
  int64_t value = 0;
  for (; at < text.size() && text[at] >= u'0' && text[at] <= u'9'; ++at) {
    value = value * 10 + (text[at] - u'0');
    if (value > INT32_MAX) value = INT32_MAX;
  }
  return static_cast<int32_t>(value);
}

std::u16string EdgeMeasureTemplate(int32_t macroBase, int32_t offset) {
  std::u16string out = platform::Format("G65P%4d", static_cast<int64_t>(macroBase) + offset);
  out += u"X%xY%yZ%zI%iJ%jK%k";
  return out;
}

// ---- Operations ----

HRESULT CController::MoveTo(double x, double y, double z, double speed, LONG isProtected, BSTR* pResult) {
  if (pResult == nullptr || record_ == nullptr) return E_POINTER;
  const std::u16string& templ = isProtected != 0 ? record_->MoveString : record_->MoveUnprotectedString;
  return platform::ReturnBstr(pResult, ExpandMove(templ, Formats(), {x, y, z, speed}));
}

CController::PreparedMeasure CController::PrepareMeasure(double x, double y, double z, double dx, double dy,
                                                        double dz, double speed, double prehit, double retract,
                                                        INT measType) const {
  PreparedMeasure m;
  m.mode = measType % 4;
  m.axis = measType / 4;
  m.values = {x, y, z, speed, dx, dy, dz, 0.0, 0.0, prehit};
  const double lengthSquared = dx * dx + dy * dy + dz * dz;
  if (lengthSquared > 1e-6 && edgeMode_ == 0) {
    const double length = std::sqrt(lengthSquared);
    m.values.i = dx / length;
    m.values.j = dy / length;
    m.values.k = dz / length;
  }

  m.templ = &record_->ReqMeasString;
  if (m.mode == 1) {
    m.templ = &record_->ReqMeasStringZ;
    m.values.z = m.axis == 0 ? x : m.axis == 1 ? y : z;
  } else if (m.mode == 2) {
    m.templ = &record_->ReqMeasStringXY;
    m.values.radius = std::sqrt(dx * dx + dy * dy);
    m.values.angle = std::atan2(dy, dx) * 180.0 / kPi;
  } else if (edgeMode_ == 1) {
    m.templ = &edgeSurfaceTemplate_;
  } else if (edgeMode_ == 2) {
    m.templ = &edgeTemplate_;
  }
  if (record_->MacroType == kMacroFamilyRetractRadius) m.values.radius = retract;
  return m;
}

HRESULT CController::Measure(double x, double y, double z, double dx, double dy, double dz, double speed,
                             double prehit, double retract, INT measType, BSTR* pResult) {
  if (pResult == nullptr || record_ == nullptr) return E_POINTER;
  const PreparedMeasure m = PrepareMeasure(x, y, z, dx, dy, dz, speed, prehit, retract, measType);
  return platform::ReturnBstr(pResult, ExpandMeasure(*m.templ, Formats(), m.values));
}

HRESULT CController::MeasureEdgeSurface(double x, double y, double z, double dx, double dy, double dz, double speed,
                                        double prehit, double retract, INT measType, BSTR* pResult) {
  if (pResult == nullptr || record_ == nullptr) return E_POINTER;
  edgeMode_ = 1;
  edgeSurfaceTemplate_ = EdgeMeasureTemplate(ParseDecimalPrefix(record_->MacroBase), 40);
  return Measure(x, y, z, dx, dy, dz, speed, prehit, retract, measType, pResult);
}

HRESULT CController::MeasureEdge(double x, double y, double z, double dx, double dy, double dz, double speed,
                                 double prehit, double retract, INT measType, BSTR* pResult) {
  if (pResult == nullptr || record_ == nullptr) return E_POINTER;
  edgeMode_ = 2;
  edgeTemplate_ = EdgeMeasureTemplate(ParseDecimalPrefix(record_->MacroBase), 41);
  return Measure(x, y, z, dx, dy, dz, speed, prehit, retract, measType, pResult);
}

HRESULT CController::UpdateLineTerminator(std::u16string_view line, BSTR* pResult) {
  if (pResult == nullptr || record_ == nullptr) return E_POINTER;
  return platform::ReturnBstr(pResult, ConvertLineTerminator(line, record_->LineTerminater));
}

HRESULT CController::DefaultPrecision(UINT* pLeftPrecision, UINT* pRightPrecision) {
  if (pLeftPrecision == nullptr || pRightPrecision == nullptr) return E_FAIL;
  if (record_ == nullptr) return E_POINTER;
  const uint64_t left = *pLeftPrecision;
  const uint64_t right = *pRightPrecision;
  // Summed in 64 bits: two huge counts must not wrap round into the accepted range.
  const uint64_t sum = left + right;
  if (left >= 3 && right >= 3 && sum >= 6 && sum <= 9) return S_OK;
  *pLeftPrecision = record_->Units != 0 ? 4u : 5u;
  *pRightPrecision = 4;
  return S_OK;
}

}  // namespace kolvane::generation
