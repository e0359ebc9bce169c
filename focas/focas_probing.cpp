// CFocas, IInterfac: online probing through the command block of the probing
// macro program, the status word, the probe signal and the machine position.
#include <array>

#include "focas/focas.h"
#include "focas/macro_block.h"
#include "platform/bstr.h"
#include "platform/text.h"

namespace kolvane::focas {

namespace {

// The outputs of GetPosition and GetLastHitPosition run X, Y, Z, A, B, C, U, V, W.
constexpr std::array<int, 9> kPositionOrder = {kAxisX, kAxisY, kAxisZ, kAxisA, kAxisB,
                                               kAxisC, kAxisU, kAxisV, kAxisW};

bool AnyNull(std::initializer_list<const void*> pointers) {
  for (const void* p : pointers)
    if (p == nullptr) return true;
  return false;
}

bool IsAxisNumber(INT axis) { return axis >= 0 && axis < kAxisCount; }

}  // namespace

std::optional<SHORT> CFocas::FocasVariable(int64_t base, int64_t offset) {
  const std::optional<int32_t> number = machines::VariableNumber(base, offset, kFocasVariables);
  if (!number) return std::nullopt;
  return static_cast<SHORT>(*number);
}

bool CFocas::AllMacroVariables(std::span<const Argument> arguments) const {
  for (const Argument& argument : arguments)
    if (!MacroVariable(argument.offset)) return false;
  return true;
}

HRESULT CFocas::SetBaseAddresses(BSTR Program, BSTR Macro, BSTR PersistedMacro) {
  program_base_ = platform::ParseLeadingInt(platform::BstrView(Program));
  macro_base_ = platform::ParseLeadingInt(platform::BstrView(Macro));
  persisted_base_ = platform::ParseLeadingInt(platform::BstrView(PersistedMacro));
  return S_OK;
}

HRESULT CFocas::SetAxesMap(SHORT cAxes, SHORT* pAxes) {
  if (pAxes == nullptr) return E_POINTER;
  if (cAxes < 3 || cAxes > kAxisCount) return S_FALSE;
  for (int i = 0; i < kAxisCount; ++i) axes_map_[i] = i < cAxes ? pAxes[i] : 0;
  return S_OK;
}

HRESULT CFocas::GetStatus(BSTR ProbeBitString, INT* pVal) {
  if (pVal == nullptr) return E_POINTER;
  if (handle_ == 0) return E_FAIL;
  StatusRecord record{};
  if (Library().cnc_statinfo(handle_, &record) != kFocasOk) return E_FAIL;
  int16_t aut, run, motion, emergency, alarm;
  if (status_layout_ == StatusLayout::kSeries15) {
    const StatusSeries15& s = record.series15;
    aut = s.aut, run = s.run, motion = s.motion, emergency = s.emergency, alarm = s.alarm;
  } else {
    const StatusSeries16& s = record.series16;
    aut = s.aut, run = s.run, motion = s.motion, emergency = s.emergency, alarm = s.alarm;
  }

  int low = motion == 1 && run == 3 ? kStatusMoving : kStatusIdle;
  if (aut == 4 || aut == 5) low += kStatusManual;
  if (aut == 1 && run == 3) low += kStatusRunning;
  if (alarm != 0) low += kStatusAlarm;
  LONG seated = 0;
  HRESULT result = CheckProbeSeated(ProbeBitString, &seated);
  if (result == S_OK && seated == 0) low += kStatusProbeFree;

  int high = 0;
  if (alarm == 1) {
    AlarmRecord alarm_record{};
    if (Library().cnc_alarm(handle_, &alarm_record) != kFocasOk) {
      result = S_FALSE;
    } else if (alarm_record.data == 4) {
      high = 8;
    } else if (alarm_record.data == 6) {
      high = 7;
    } else if (alarm_record.data == 7) {
      high = 14;
    }
  }
  if (run == 2) high += 0x01;
  if (emergency == 1) high += 0x04;
  if (result == S_OK) *pVal = high * 256 + low;
  return result;
}

HRESULT CFocas::CheckProbeSeated(BSTR ProbeBitString, LONG* pSeated) {
  if (pSeated == nullptr) return E_POINTER;
  const std::u16string_view text = platform::BstrView(ProbeBitString);
  if (text.size() < 7) return S_OK;
  std::unique_lock lock(lock_, std::defer_lock);
  if (lock_probe_check_) lock.lock();
  const std::optional<ProbeBit> bit = ParseProbeBitString(text);
  if (!bit) return S_OK;
  PmcRecord record{};
  if (Library().pmc_rdpmcrng(handle_, bit->area, kPmcByte, bit->address, bit->address, kPmcHeaderLength + 1,
                             &record) != kFocasOk)
    return E_FAIL;
  const bool set = (record.data.bytes[0] >> bit->bit) & 1;
  *pSeated = bit->seated_when_clear ? !set : set;
  return S_OK;
}

HRESULT CFocas::ResetCnc() {
  if (handle_ == 0) return E_FAIL;
  return Library().cnc_reset(handle_) == kFocasOk ? S_OK : E_FAIL;
}

HRESULT CFocas::StopProbe() { return ResetCnc(); }

HRESULT CFocas::SetMoveSpeed(double speed) {
  const std::optional<SHORT> probing = PersistedVariable(kSvProbingSpd), feed = MacroVariable(kMvFeedrate);
  if (!probing || !feed) return E_FAIL;
  const HRESULT hr = WriteMacroVariableDbl(*probing, speed);
  if (hr != S_OK) return hr;
  return WriteMacroVariableDbl(*feed, speed);
}

HRESULT CFocas::SetTouchSpeed(double TouchSpeed) {
  const std::optional<SHORT> number = PersistedVariable(kSvSlowProbingSpd);
  if (!number) return E_FAIL;
  return WriteMacroVariableDbl(*number, TouchSpeed);
}

HRESULT CFocas::CheckReady() {
  const std::optional<SHORT> number = MacroVariable(kMvOpcodei);
  if (!number) return E_FAIL;
  INT opcode = 0;
  const HRESULT hr = ReadMacroVariable(*number, &opcode);
  if (hr != S_OK) return hr;
  return opcode != 0 ? kMacroBusy : S_OK;
}

// Every variable of the command is numbered before MV_OPCODEI is read, so that a
// base that puts one of them out of reach sends nothing.
HRESULT CFocas::SendCommand(int opcode, std::span<const Argument> arguments) {
  if (!AllMacroVariables(arguments)) return E_FAIL;
  HRESULT hr = CheckReady();
  if (hr != S_OK) return hr;
  for (const Argument& argument : arguments) {
    hr = WriteMacroVariableDbl(*MacroVariable(argument.offset), argument.value);
    if (hr != S_OK) return hr;
  }
  return WriteMacroVariable(*MacroVariable(kMvOpcodei), opcode);
}

HRESULT CFocas::Move(double x, double y, double z) {
  const Argument arguments[] = {{kMvVariablesI, x}, {kMvVariablesI + 1, y}, {kMvVariablesI + 2, z}};
  return SendCommand(kOpMove, arguments);
}

HRESULT CFocas::Measure(double x, double y, double z) {
  const Argument arguments[] = {{kMvVariablesI, x}, {kMvVariablesI + 1, y}, {kMvVariablesI + 2, z}};
  return SendCommand(kOpMeasure, arguments);
}

HRESULT CFocas::MoveRotaryTable(INT axisID, double angle1, INT /*direction: not used*/) {
  const Argument arguments[] = {{kMvAxisTemp + kAxisA, axisID == kAxisA ? angle1 : kNoMove},
                                {kMvAxisTemp + kAxisB, axisID == kAxisB ? angle1 : kNoMove},
                                {kMvAxisTemp + kAxisC, axisID == kAxisC ? angle1 : kNoMove}};
  return SendCommand(kOpMoveRotaryTable, arguments);
}

// Axis numbers outside 0 to 8 would aim the angles at variables outside the axis
// targets; they are refused before anything is read or written.
HRESULT CFocas::MoveWrist(INT Axisid1, double angle1, INT axisid2, double Angle2) {
  if (!IsAxisNumber(Axisid1) || !IsAxisNumber(axisid2)) return E_FAIL;
  const Argument arguments[] = {{kMvAxisTemp + kAxisA, kNoMove},
                                {kMvAxisTemp + kAxisB, kNoMove},
                                {kMvAxisTemp + kAxisC, kNoMove},
                                {kMvAxisTemp + Axisid1, angle1},
                                {kMvAxisTemp + axisid2, Angle2}};
  return SendCommand(kOpMoveWrist, arguments);
}

HRESULT CFocas::ReqPosition() { return SendCommand(kOpReqPosition, {}); }

HRESULT CFocas::SetRotarySpeed(double AngularSpeed) {
  const std::optional<SHORT> number = MacroVariable(kMvRotaryFdr);
  if (!number) return E_FAIL;
  const HRESULT hr = CheckReady();
  if (hr != S_OK) return hr;
  return WriteMacroVariableDbl(*number, AngularSpeed);
}

HRESULT CFocas::ExitMonitor() {
  const std::optional<SHORT> status_number = MacroVariable(kMvCmdStatus);
  if (!status_number) return E_FAIL;
  HRESULT hr = CheckReady();
  if (hr != S_OK) return hr;
  INT status = 0;
  hr = ReadMacroVariable(*status_number, &status);
  if (hr != S_OK) return hr;
  if (status == 0) return S_OK;
  return WriteMacroVariable(*MacroVariable(kMvOpcodei), kOpExitMonitor);
}

HRESULT CFocas::GetRotaryTablePosition(SHORT axisID, double* Angle) {
  if (Angle == nullptr) return E_POINTER;
  const std::optional<SHORT> number = MacroVariable(int64_t{kMvAxisOut} + axisID);
  if (!number) return E_FAIL;
  return ReadMacroVariableDbl(*number, Angle);
}

HRESULT CFocas::GetLastHitPosition(double* x, double* y, double* z, double* a, double* b, double* C, double* U,
                                   double* V, double* W) {
  if (AnyNull({x, y, z, a, b, C, U, V, W})) return E_POINTER;
  if (!MacroVariable(kMvAxisOut) || !MacroVariable(kMvAxisOut + kAxisCount - 1)) return E_FAIL;
  double* const outputs[] = {x, y, z, a, b, C, U, V, W};
  for (size_t i = 0; i < kPositionOrder.size(); ++i) {
    const HRESULT hr = ReadMacroVariableDbl(*MacroVariable(kMvAxisOut + kPositionOrder[i]), outputs[i]);
    if (hr != S_OK) return hr;
  }
  return S_OK;
}

HRESULT CFocas::ResetHitFlag() { return S_OK; }

HRESULT CFocas::GetLastProbingVector(double* I, double* J, double* K) {
  if (AnyNull({I, J, K})) return E_POINTER;
  if (!MacroVariable(kMvIOut) || !MacroVariable(kMvIOut + 2)) return E_FAIL;
  double* const outputs[] = {I, J, K};
  for (int i = 0; i < 3; ++i) {
    const HRESULT hr = ReadMacroVariableDbl(*MacroVariable(kMvIOut + i), outputs[i]);
    if (hr != S_OK) return hr;
  }
  return S_OK;
}

HRESULT CFocas::GetPosition(double* px, double* py, double* pz, double* pA, double* pB, double* pC, double* pU,
                            double* pV, double* pW) {
  if (AnyNull({px, py, pz, pA, pB, pC, pU, pV, pW})) return E_POINTER;
  double* const outputs[] = {px, py, pz, pA, pB, pC, pU, pV, pW};
  for (double* output : outputs) *output = 0.0;
  // An entry that numbers no variable fails the whole reading before the first read.
  for (const int16_t entry : axes_map_)
    if (!FocasVariable(kMachinePositionVariable, entry)) return E_FAIL;
  for (size_t i = 0; i < kPositionOrder.size(); ++i) {
    const int entry = axes_map_[kPositionOrder[i]];
    if (entry == 0) continue;
    const HRESULT hr = ReadMacroVariableDbl(*FocasVariable(kMachinePositionVariable, entry), outputs[i]);
    if (hr != S_OK) return hr;
  }
  return S_OK;
}

// Axis e of the record scaled by its input figures; entries beyond the system's
// axes or the record's ten values read 0.0.
HRESULT CFocas::GetMachinePosition(double* px, double* py, double* pz, double* pA, double* pB, double* pC,
                                   double* pU, double* pV, double* pW) {
  if (AnyNull({px, py, pz, pA, pB, pC, pU, pV, pW})) return E_POINTER;
  AxisRecord record{};
  if (Library().cnc_machine(handle_, kAllAxes, kAxisRecordLength, &record) != kFocasOk) return E_FAIL;
  double* const outputs[] = {px, py, pz, pA, pB, pC, pU, pV, pW};
  for (size_t i = 0; i < kPositionOrder.size(); ++i) {
    const int entry = axes_map_[kPositionOrder[i]];
    if (entry == 0) continue;
    *outputs[i] = 0.0;
    if (entry < 1 || entry > system_info_.axes || entry > kMachineRecordAxes) continue;
    *outputs[i] = record.data[entry - 1] / PowerOfTen(input_figures_[entry - 1]);
  }
  return S_OK;
}

// Variable numbers beyond the 16-bit range would wrap onto other variables.
HRESULT CFocas::InitializeData(LONG start, LONG end) {
  if (start < end && (!FocasVariable(start, 0) || !FocasVariable(end, -1))) return E_FAIL;
  for (LONG number = start; number < end; ++number) {
    const HRESULT hr = WriteMacroVariable(static_cast<SHORT>(number), 0);
    if (hr != S_OK) return hr;
  }
  return S_OK;
}

HRESULT CFocas::get_Opcodei(LONG* pVal) {
  if (pVal == nullptr) return E_POINTER;
  const std::optional<SHORT> number = MacroVariable(kMvOpcodei);
  if (!number) return E_FAIL;
  INT value = 0;
  const HRESULT hr = ReadMacroVariable(*number, &value);
  if (hr == S_OK) *pVal = value;
  return hr;
}

HRESULT CFocas::put_Opcodei(LONG value) {
  const std::optional<SHORT> number = MacroVariable(kMvOpcodei);
  if (!number) return E_FAIL;
  return WriteMacroVariable(*number, value);
}

HRESULT CFocas::get_LastOp(LONG* pVal) {
  if (pVal == nullptr) return E_POINTER;
  const std::optional<SHORT> number = MacroVariable(kMvLastOp);
  if (!number) return E_FAIL;
  INT value = 0;
  const HRESULT hr = ReadMacroVariable(*number, &value);
  if (hr == S_OK) *pVal = value;
  return hr;
}

HRESULT CFocas::put_LastOp(LONG value) {
  const std::optional<SHORT> number = MacroVariable(kMvLastOp);
  if (!number) return E_FAIL;
  return WriteMacroVariable(*number, value);
}

HRESULT CFocas::get_CmdStatus(LONG* pVal) {
  if (pVal == nullptr) return E_POINTER;
  const std::optional<SHORT> number = MacroVariable(kMvCmdStatus);
  if (!number) return E_FAIL;
  INT value = 0;
  const HRESULT hr = ReadMacroVariable(*number, &value);
  if (hr == S_OK) *pVal = value;
  return hr;
}

HRESULT CFocas::put_CmdStatus(LONG value) {
  const std::optional<SHORT> number = MacroVariable(kMvCmdStatus);
  if (!number) return E_FAIL;
  return WriteMacroVariable(*number, value);
}

}  // namespace kolvane::focas
