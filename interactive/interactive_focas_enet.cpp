#include "interactive/interactive_focas_enet.h"

#include <algorithm>
#include <array>
#include <optional>

#include "contract/interfaces.h"
#include "focas/focas_classes.h"
#include "focas/focas_library.h"
#include "focas/macro_block.h"
#include "interactive/correction_program.h"
#include "machines/machine_codes.h"
#include "platform/bstr.h"
#include "platform/com_object.h"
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

}  // namespace

// One FOCAS connection for one operation: the object is created and connected by
// Open and released (which closes the connection) when the session ends, whichever
// way the operation returns.
class FocasSession {
 public:
  // E_FAIL when progId names no series class, the object cannot be made, or its
  // Connect does not answer S_OK (the object is released at once).
  HRESULT Open(std::u16string_view progId, std::u16string_view connection) {
    const focas::CreateFocasFn create = focas::FindSeriesClass(progId);
    if (create == nullptr || create(nullptr, IID_IFocas, focas_.out_void()) != S_OK || !focas_) return E_FAIL;
    platform::Bstr text(connection);
    if (focas_->Connect(text.get()) != S_OK) {
      focas_.Reset();
      return E_FAIL;
    }
    return S_OK;
  }

  // The numbers are checked IsMacroVariable by the caller.
  HRESULT Read(int64_t number, double* value) {
    return focas_->ReadMacroVariableDbl(static_cast<SHORT>(number), value);
  }
  HRESULT Write(int64_t number, double value) {
    return focas_->WriteMacroVariableDbl(static_cast<SHORT>(number), value);
  }

  // Lowers the counter in variable synch by one, not below 0: the write's result,
  // or S_OK when the counter cannot be read.
  HRESULT Synchronise(int64_t synch) {
    INT count = 0;
    if (focas_->ReadMacroVariable(static_cast<INT>(synch), &count) != S_OK) return S_OK;
    return focas_->WriteMacroVariable(static_cast<SHORT>(synch), std::max(count - 1, 0));
  }

 private:
  platform::ComPtr<IFocas> focas_;
};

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
  int64_t variable = 0;
  double correction = 0.0;
  bool read = false;   // its current value is read first
  bool write = false;  // it is written
  double value = 0.0;  // current value, then new value
};

}  // namespace

HRESULT CInteractiveFocasEnet::UpdateWorkOffset(std::u16string_view gcode, std::u16string_view /*progname*/,
                                                std::u16string_view /*file*/, double rz, double ry, double rx,
                                                double dz, double dy, double dx) {
  if (owner_ == nullptr) return E_FAIL;
  const bool markedX = UnmarkRotation(rx), markedY = UnmarkRotation(ry), markedZ = UnmarkRotation(rz);
  const bool marked = markedX || markedY || markedZ;
  if (record_ == nullptr || progId_.empty()) return E_FAIL;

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
      {machines::kAxisX, 0, dx, current, true},
      {machines::kAxisY, 0, dy, current, true},
      {machines::kAxisZ, 0, dz, current, true},
      {machines::kAxisA, 0, rx, current && useA, useA || marked},
      {machines::kAxisB, 0, ry, current && useB, useB || marked},
      {machines::kAxisC, 0, rz, current && useC, useC || marked},
  }};
  for (size_t n = 0; n < axes.size(); ++n) {
    OffsetAxis& a = axes[n];
    const int16_t position = owner_->AxisPosition(a.axis);
    if (position == 0) {  // the machine lacks the axis: nothing of it is touched
      a.read = a.write = false;
      continue;
    }
    a.variable = marked ? first + static_cast<int64_t>(n) : first + position;
    if (!IsMacroVariable(a.variable)) return E_FAIL;
  }
  const int64_t synch = int64_t{record_->VariablesBase} + focas::kMvSynch;
  if (!IsMacroVariable(synch)) return E_FAIL;

  FocasSession focas;
  if (focas.Open(progId_, record_->ConnectionText) != S_OK) return E_FAIL;
  for (OffsetAxis& a : axes)
    if (a.read && focas.Read(a.variable, &a.value) != S_OK) return E_FAIL;
  for (OffsetAxis& a : axes) a.value += a.correction;

  // X, Y, Z in turn up to the first failure, which still lowers the counter; then
  // each rotation, any failure of which ends the operation as it is.
  for (size_t n = 0; n < 3; ++n) {
    if (axes[n].write && focas.Write(axes[n].variable, axes[n].value) != S_OK) {
      focas.Synchronise(synch);
      return E_FAIL;
    }
  }
  HRESULT hr = S_OK;
  for (size_t n = 3; n < axes.size(); ++n)
    if (axes[n].write && focas.Write(axes[n].variable, axes[n].value) != S_OK) hr = E_FAIL;
  if (hr != S_OK) return hr;
  return focas.Synchronise(synch);
}

HRESULT CInteractiveFocasEnet::UpdateToolOffset(std::u16string_view toolNumber, std::u16string_view /*progname*/,
                                                std::u16string_view /*file*/, double dd, double dl) {
  const std::optional<int32_t> tool = ScanToolNumber(toolNumber, kLastTool);
  if (!tool || record_ == nullptr || progId_.empty()) return E_FAIL;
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
  for (const Correction& c : corrections) {
    if (!c.requested) continue;
    const int64_t variable = int64_t{c.table} + *tool;
    double value = 0.0;
    if (focas.Read(variable, &value) != S_OK || focas.Write(variable, value + c.amount) != S_OK) return E_FAIL;
  }
  return focas.Synchronise(synch);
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
