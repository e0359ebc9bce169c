#include "interactive/interactive_focas_enet.h"

#include <array>
#include <cmath>
#include <optional>
#include <vector>

#include "focas/focas_library.h"
#include "focas/macro_block.h"
#include "interactive/correction_program.h"
#include "interactive/focas_session.h"
#include "machines/machine_codes.h"
#include "platform/text.h"

namespace kolvane::interactive {

namespace {

using focas::IsMacroVariable;
using machines::Axis;

// The rotation variables of G54 to G59 that marked rotations go to: X, Y, Z, A, B, C
// of G54 at 26010 to 26015, each further offset 10 on.
constexpr int64_t kRotationOffsetVariable = 26010;
constexpr int64_t kRotationOffsetStride = 10;
constexpr int32_t kFirstRotationOffset = 54;  // G54 ...
constexpr int32_t kLastRotationOffset = 59;   // ... to G59

// The radius wear is corrected by half the diameter correction.
constexpr double kRadiusPerDiameter = 0.5;
// The most places after the point a FANUC macro variable keeps.
constexpr int kFocasDecimals = 8;

}  // namespace

namespace {

// The rotation offset of a marked correction: 54 to 59 for exactly "G54" to "G59"
// (either case, blanks around), 54 for an empty designation, nullopt for anything
// else ("G54.1 P3", "G53", "G055"), which must not land on G54.
std::optional<int32_t> RotationOffset(std::u16string_view gcode) {
  const std::u16string text = platform::ToUpper(platform::TrimBlanks(gcode));
  if (text.empty()) return kFirstRotationOffset;
  if (text.size() != 3 || text[0] != u'G' || text[1] < u'0' || text[1] > u'9' || text[2] < u'0' || text[2] > u'9')
    return std::nullopt;
  const int32_t n = (text[1] - u'0') * 10 + (text[2] - u'0');
  if (n < kFirstRotationOffset || n > kLastRotationOffset) return std::nullopt;
  return n;
}

// One axis of a work-offset correction.
struct OffsetAxis {
  Axis axis;
  double correction = 0.0;
  bool added = false;  // the correction is added to the current value (else it is the value)
  bool write = false;  // it is written
  int64_t variable = 0;
};

}  // namespace

HRESULT CInteractiveFocasEnet::UpdateWorkOffset(std::u16string_view gcode, std::u16string_view /*progname*/,
                                                std::u16string_view /*file*/, double rz, double ry, double rx,
                                                double dz, double dy, double dx) {
  if (owner_ == nullptr) return E_FAIL;
  const bool markedX = UnmarkRotation(rx), markedY = UnmarkRotation(ry), markedZ = UnmarkRotation(rz);
  const bool marked = markedX || markedY || markedZ;
  if (record_ == nullptr || progId_.empty()) return E_FAIL;
  if (!CorrectionsFit({dx, dy, dz, rx, ry, rz}, kFocasDecimals)) return E_FAIL;

  int64_t first = 0;  // the variable of position 1 (marked) or of position 0 (not marked)
  if (marked) {
    const std::optional<int32_t> n = RotationOffset(gcode);
    if (!n) return E_FAIL;
    first = kRotationOffsetVariable + kRotationOffsetStride * (*n - kFirstRotationOffset);
  } else {
    first = int64_t{owner_->FirstOffsetVariable(gcode)} - 1;
  }
  const bool current = owner_->RunningInterface() == 0;
  const bool useA = record_->WorkOffsetA != 0, useB = record_->WorkOffsetB != 0, useC = record_->WorkOffsetC != 0;
  std::array<OffsetAxis, machines::kOffsetAxes.size()> axes = {{
      {machines::kAxisX, dx, current, true},
      {machines::kAxisY, dy, current, true},
      {machines::kAxisZ, dz, current, true},
      {machines::kAxisA, rx, current && useA, useA || marked},
      {machines::kAxisB, ry, current && useB, useB || marked},
      {machines::kAxisC, rz, current && useC, useC || marked},
  }};
  for (size_t n = 0; n < axes.size(); ++n) {
    OffsetAxis& a = axes[n];
    if (marked) {  // the rotation variables hold all six axes, whatever the axes map
      a.variable = first + static_cast<int64_t>(n);
    } else {
      const int16_t position = owner_->AxisPosition(a.axis);
      if (position == 0) {  // the machine lacks the axis: nothing of it is touched
        a.write = false;
        continue;
      }
      a.variable = first + position;
    }
    if (a.write && !IsMacroVariable(a.variable)) return E_FAIL;
  }
  const int64_t synch = int64_t{record_->VariablesBase} + focas::kMvSynch;
  if (!IsMacroVariable(synch)) return E_FAIL;

  FocasSession focas;
  if (focas.Open(progId_, record_->ConnectionText) != S_OK) return E_FAIL;
  // Every variable is read first, also where the correction is the new value, so
  // that a failure later can put it back.
  std::vector<VariableChange> changes;
  for (const OffsetAxis& a : axes) {
    if (!a.write) continue;
    VariableChange change{a.variable};
    if (focas.Read(a.variable, &change.before) != S_OK) return E_FAIL;
    change.after = (a.added ? change.before : 0.0) + a.correction;
    if (!std::isfinite(change.after)) return E_FAIL;
    changes.push_back(change);
  }
  return focas.ApplyCorrection(changes, synch, u"UpdateWorkOffset");
}

HRESULT CInteractiveFocasEnet::UpdateToolOffset(std::u16string_view toolNumber, std::u16string_view /*progname*/,
                                                std::u16string_view /*file*/, double dd, double dl) {
  const std::optional<int32_t> tool = ScanToolNumber(toolNumber, kLastTool);
  if (!tool || record_ == nullptr || progId_.empty()) return E_FAIL;
  if (!CorrectionsFit({dd * kRadiusPerDiameter, dl}, kFocasDecimals)) return E_FAIL;
  struct Correction {
    bool requested;
    int32_t table;  // first variable of the wear table
    double amount;
  };
  const Correction corrections[] = {
      {dd != 0.0, record_->WearDiameter, dd * kRadiusPerDiameter},
      {dl != 0.0, record_->WearLength, dl},
  };
  if (!corrections[0].requested && !corrections[1].requested) return E_FAIL;
  for (const Correction& c : corrections)
    if (c.requested && (c.table < 1 || !IsMacroVariable(int64_t{c.table} + *tool))) return E_FAIL;
  const int64_t synch = int64_t{record_->VariablesBase} + focas::kMvSynch;
  if (!IsMacroVariable(synch)) return E_FAIL;

  FocasSession focas;
  if (focas.Open(progId_, record_->ConnectionText) != S_OK) return E_FAIL;
  std::vector<VariableChange> changes;
  for (const Correction& c : corrections) {
    if (!c.requested) continue;
    VariableChange change{int64_t{c.table} + *tool};
    if (focas.Read(change.variable, &change.before) != S_OK) return E_FAIL;
    change.after = change.before + c.amount;
    if (!std::isfinite(change.after)) return E_FAIL;
    changes.push_back(change);
  }
  return focas.ApplyCorrection(changes, synch, u"UpdateToolOffset");
}

HRESULT CInteractiveFocasEnet::ReadCncVar(int32_t index, double* value) {
  if (value == nullptr) return E_POINTER;
  return OnVariable(index, [value](FocasSession& focas, int64_t variable) {
    double read = 0.0;
    const HRESULT hr = focas.Read(variable, &read);
    if (hr == S_OK) *value = read;
    return hr;
  });
}

HRESULT CInteractiveFocasEnet::WriteCncVar(int32_t index, double value) {
  return OnVariable(index, [value](FocasSession& focas, int64_t variable) { return focas.Write(variable, value); });
}

template <class Access>
HRESULT CInteractiveFocasEnet::OnVariable(int32_t index, Access access) {
  if (record_ == nullptr || progId_.empty()) return E_FAIL;
  const int64_t variable = int64_t{record_->VariablesBase} + index;
  const int64_t synch = int64_t{record_->VariablesBase} + focas::kMvSynch;
  if (!IsMacroVariable(variable) || !IsMacroVariable(synch)) return E_FAIL;
  FocasSession focas;
  if (focas.Open(progId_, record_->ConnectionText) != S_OK) return E_FAIL;
  const HRESULT accessed = access(focas, variable);
  const HRESULT synchronised = focas.Synchronise(synch);
  return accessed == S_OK ? synchronised : E_FAIL;
}

}  // namespace kolvane::interactive
