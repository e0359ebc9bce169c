// The controller operations that fill the record's templates and convert finished
// blocks: MoveTo, Measure and its edge forms, UpdateLineTerminator, and the
// precision check DefaultPrecision.
#include <cmath>

#include "generation/controller.h"
#include "generation/template_expansion.h"
#include "machines/variable_number.h"
#include "platform/bstr.h"

namespace kolvane::generation {

namespace {

constexpr double kPi = 3.141592;                   // the constant the angle is computed with

// The macros of the edge measurements, counted from MacroBase.
constexpr int32_t kEdgeSurfaceMacro = 40;
constexpr int32_t kEdgeMacro = 41;

}  // namespace

HRESULT CController::MoveTo(double x, double y, double z, double speed, LONG isProtected, BSTR* pResult) {
  if (pResult == nullptr || record_ == nullptr) return E_POINTER;
  const std::u16string& templ = isProtected != 0 ? record_->MoveString : record_->MoveUnprotectedString;
  return ReturnExpandedMove(pResult, templ, Formats(), {x, y, z, speed});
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
  if (RecordMacroFamily() == kMacroFamilyRetractRadius) m.values.radius = retract;
  return m;
}

HRESULT CController::Measure(double x, double y, double z, double dx, double dy, double dz, double speed,
                             double prehit, double retract, INT measType, BSTR* pResult) {
  if (pResult == nullptr || record_ == nullptr) return E_POINTER;
  const PreparedMeasure m = PrepareMeasure(x, y, z, dx, dy, dz, speed, prehit, retract, measType);
  return ReturnExpandedMeasure(pResult, *m.templ, Formats(), m.values);
}

HRESULT CController::MeasureEdgeSurface(double x, double y, double z, double dx, double dy, double dz, double speed,
                                        double prehit, double retract, INT measType, BSTR* pResult) {
  if (pResult == nullptr || record_ == nullptr) return E_POINTER;
  if (!machines::VariableNumber(machines::MacroBaseOf(*record_), kEdgeSurfaceMacro)) return E_FAIL;
  edgeMode_ = 1;
  edgeSurfaceTemplate_ = EdgeMeasureTemplate(machines::MacroBaseOf(*record_), kEdgeSurfaceMacro);
  return Measure(x, y, z, dx, dy, dz, speed, prehit, retract, measType, pResult);
}

HRESULT CController::MeasureEdge(double x, double y, double z, double dx, double dy, double dz, double speed,
                                 double prehit, double retract, INT measType, BSTR* pResult) {
  if (pResult == nullptr || record_ == nullptr) return E_POINTER;
  if (!machines::VariableNumber(machines::MacroBaseOf(*record_), kEdgeMacro)) return E_FAIL;
  edgeMode_ = 2;
  edgeTemplate_ = EdgeMeasureTemplate(machines::MacroBaseOf(*record_), kEdgeMacro);
  return Measure(x, y, z, dx, dy, dz, speed, prehit, retract, measType, pResult);
}

HRESULT CController::UpdateLineTerminator(std::u16string_view line, BSTR* pResult) {
  if (pResult == nullptr || record_ == nullptr) return E_POINTER;
  return ReturnConvertedLine(pResult, line, record_->LineTerminater);
}

HRESULT CController::DefaultPrecision(UINT* pLeftPrecision, UINT* pRightPrecision) {
  return DefaultPrecisionWith(kBasePrecisionRule, pLeftPrecision, pRightPrecision);
}

HRESULT CController::DefaultPrecisionWith(const PrecisionRule& rule, UINT* pLeftPrecision, UINT* pRightPrecision) {
  if (pLeftPrecision == nullptr || pRightPrecision == nullptr) return E_FAIL;
  if (record_ == nullptr) return E_POINTER;
  ApplyPrecisionRule(rule, record_->Units, *pLeftPrecision, *pRightPrecision);
  return S_OK;
}

}  // namespace kolvane::generation
