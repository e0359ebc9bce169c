/*
 * Plays both ends of the probing protocol over one in-memory macro table. A command method checks
 * readiness, writes arguments and an opcode, and may load a countdown; Step, which polls and many
 * other calls run, counts it down, stores positions and results, then sets MV_LASTOP. Access by
 * offset goes through MacroVariable to a variable number and ends in the bounds check of Entry.
 * Methods that return positions, hits or angles fetch them before stepping, so the caller sees the
 * state that its own step then changes.
 */
#include "focas/focas_double.h"

#include "focas/macro_block.h"
#include "platform/bstr.h"

namespace kolvane::focas {

namespace {
// Steps a command takes until the simulated macro program reports it done.
constexpr int kCommandSteps = 2;
}  // namespace

CFocasTest::CFocasTest() = default;

// table_ is reached only through here, so this range test covers reads and writes alike. The sign
// is tested before the cast, since -1 as size_t would be huge.
double* CFocasTest::Entry(int number) {
  if (number < 0 || number >= kVariables) return nullptr;
  return &table_[static_cast<size_t>(number)];
}

// Gives the slot itself, so Step can look at MV_LASTOP without going through ReadMacroVariable,
// which would call Step again.
double* CFocasTest::MacroEntry(int offset) {
  const std::optional<SHORT> number = MacroVariable(offset);
  return number ? Entry(*number) : nullptr;
}

HRESULT CFocasTest::ReadMacroOffset(int offset, INT* pVal) {
  const std::optional<SHORT> number = MacroVariable(offset);
  return number ? ReadMacroVariable(*number, pVal) : E_FAIL;
}

HRESULT CFocasTest::ReadMacroOffsetDbl(int offset, double* pVal) {
  const std::optional<SHORT> number = MacroVariable(offset);
  return number ? ReadMacroVariableDbl(*number, pVal) : E_FAIL;
}

HRESULT CFocasTest::WriteMacroOffset(int offset, INT val) {
  const std::optional<SHORT> number = MacroVariable(offset);
  return number ? WriteMacroVariable(*number, val) : E_FAIL;
}

HRESULT CFocasTest::WriteMacroOffsetDbl(int offset, double dval) {
  const std::optional<SHORT> number = MacroVariable(offset);
  return number ? WriteMacroVariableDbl(*number, dval) : E_FAIL;
}

HRESULT CFocasTest::Connect(BSTR) { return S_OK; }
HRESULT CFocasTest::Disconnect() { return S_OK; }
HRESULT CFocasTest::GetStatInfo(BSTR*) { return S_OK; }

HRESULT CFocasTest::ReadMacroString(SHORT*, BSTR* pbstr) {
  const HRESULT hr = platform::ReturnBstr(pbstr, u"Hello");
  return hr == S_OK ? E_FAIL : hr;
}

HRESULT CFocasTest::ReadMacroVariable(INT varnum, INT* pVar) {
  if (pVar == nullptr) return E_POINTER;
  double value = 0.0;
  HRESULT hr = ReadMacroVariableDbl(static_cast<SHORT>(varnum), &value);
  if (hr == S_OK) {
    const std::optional<int32_t> rounded = RoundToInt(value);
    if (rounded)
      *pVar = *rounded;
    else
      hr = E_FAIL;
  }
  // The step comes after the value is fetched. With MV_LASTOP at 0 and a countdown of 2, the first
  // read returns 0 and leaves 1, the second returns 0 and completes the command, and the third
  // returns the opcode. The sum is taken in 64 bits so that a large macro base cannot overflow it.
  if (int64_t{varnum} == int64_t{macro_base()} + kMvLastOp) Step(nullptr);
  return hr;
}

HRESULT CFocasTest::FanucToDouble(LONG, SHORT, double*) { return S_OK; }
HRESULT CFocasTest::StringToFanuc(BSTR, LONG*, SHORT*) { return S_OK; }
HRESULT CFocasTest::DoubleToFanuc(double, LONG*, SHORT*) { return S_OK; }

HRESULT CFocasTest::ReadMacroVariableDbl(SHORT macNumber, double* pVal) {
  if (pVal == nullptr) return E_POINTER;
  const double* entry = Entry(macNumber);
  if (entry == nullptr) return E_FAIL;
  *pVal = *entry;
  return S_OK;
}

HRESULT CFocasTest::WriteMacroVariableDbl(SHORT macNumber, double dval) {
  double* entry = Entry(macNumber);
  if (entry == nullptr) return E_FAIL;
  *entry = dval;
  return S_OK;
}

HRESULT CFocasTest::WriteMacroVariable(SHORT macNumber, INT val) {
  return WriteMacroVariableDbl(macNumber, static_cast<double>(val));
}

HRESULT CFocasTest::StartDownload(SHORT*) { return S_OK; }
HRESULT CFocasTest::WriteDownloadLine(BSTR, INT*) { return S_OK; }

HRESULT CFocasTest::EndDownload(SHORT* pStatus) {
  if (pStatus == nullptr) return E_POINTER;
  *pStatus = 0;
  return S_OK;
}

HRESULT CFocasTest::get_ConnectStatus(LONG* pVal) {
  if (pVal == nullptr) return E_POINTER;
  *pVal = 1;
  return S_OK;
}

// The macro program's side: while MV_LASTOP is 0 a pending command counts down and
// then completes (targets become the position, a measurement leaves its hit and
// vector), MV_OPCODEI is cleared and MV_LASTOP names the command. The simulated
// axes creep on every step.
HRESULT CFocasTest::Step(INT* pVal) {
  // The opcode is kept in a local because completion clears MV_OPCODEI before the value goes to
  // MV_LASTOP.
  INT opcode = 0;
  HRESULT r = ReadMacroOffset(kMvOpcodei, &opcode);
  const double* last = MacroEntry(kMvLastOp);
  // A nonzero MV_LASTOP holds the program still: no countdown runs and no opcode is taken until it
  // is set back to 0.
  if (last != nullptr && *last == 0.0) {
    if (countdown_ != 0) {
      status_ |= kStatusMoving;
      if (--countdown_ == 0) {
        for (int i = 0; i < 3 && r == S_OK; ++i)
          r = ReadMacroOffsetDbl(kMvVariablesI + i, &positions_[static_cast<size_t>(i)]);
        if (measuring_) {
          // The hit takes the exact targets because the creep below has not run yet; the vector is
          // fixed at 0, 0, 1. Offsets share a double array with the values and are cast back to
          // int.
          const double results[][2] = {{kMvAxisOut, positions_[0]}, {kMvAxisOut + 1, positions_[1]},
                                       {kMvAxisOut + 2, positions_[2]}, {kMvIOut, 0.0},
                                       {kMvIOut + 1, 0.0},              {kMvIOut + 2, 1.0}};
          for (const auto& [offset, value] : results) {
            if (r != S_OK) break;
            r = WriteMacroOffsetDbl(static_cast<int>(offset), value);
          }
          measuring_ = false;
        }
        if (r == S_OK) r = WriteMacroOffset(kMvOpcodei, 0);
        // MV_LASTOP is written last because it signals completion; a failed earlier write leaves
        // it at 0.
        if (r == S_OK) r = WriteMacroOffset(kMvLastOp, opcode);
        status_ &= ~kStatusMoving;
      }
    } else if (opcode != 0 && r == S_OK) {
      r = WriteMacroOffset(kMvOpcodei, 0);
      if (r == S_OK) r = WriteMacroOffset(kMvLastOp, opcode);
    }
  }
  // The start value is saved because the first pass overwrites positions_[0]. From 10, entries 0
  // to 2 and 6 to 8 both become 10.1, 10.01 and 10.001.
  const double p = positions_[0];
  for (size_t first : {size_t{0}, size_t{6}}) {
    positions_[first] = p + 0.1;
    positions_[first + 1] = p + 0.01;
    positions_[first + 2] = p + 0.001;
  }
  status_ |= kStatusIdle;
  // The status word is delivered even when r carries a failure.
  if (pVal != nullptr) *pVal = status_;
  return r;
}

HRESULT CFocasTest::GetStatus(BSTR, INT* pVal) {
  if (pVal == nullptr) return E_POINTER;
  return Step(pVal);
}

HRESULT CFocasTest::CheckProbeSeated(BSTR, LONG* pSeated) {
  if (pSeated == nullptr) return E_POINTER;
  Step(nullptr);
  *pSeated = 1;
  return S_OK;
}

HRESULT CFocasTest::ResetCnc() {
  Step(nullptr);
  // Set after the step, because Step itself adds status bits.
  status_ = kInitialStatus;
  return E_FAIL;
}

HRESULT CFocasTest::StopProbe() {
  const HRESULT hr = ResetCnc();
  Step(nullptr);
  return hr;
}

// Arguments go first, so a failed argument write returns before the opcode can announce a command
// with incomplete values.
HRESULT CFocasTest::WriteCommand(int opcode, std::span<const Argument> arguments) {
  for (const Argument& argument : arguments) {
    const HRESULT hr = WriteMacroOffsetDbl(argument.offset, argument.value);
    if (hr != S_OK) return hr;
  }
  const HRESULT hr = WriteMacroOffset(kMvOpcodei, opcode);
  if (hr != S_OK) return hr;
  return WriteMacroOffset(kMvCmdStatus, opcode);
}

HRESULT CFocasTest::Move(double x, double y, double z) {
  HRESULT hr = CheckReady();
  if (hr != S_OK) return hr;
  const Argument arguments[] = {{kMvVariablesI, x}, {kMvVariablesI + 1, y}, {kMvVariablesI + 2, z}};
  hr = WriteCommand(kOpMove, arguments);
  countdown_ = kCommandSteps;
  return hr;
}

HRESULT CFocasTest::Measure(double x, double y, double z) {
  HRESULT hr = CheckReady();
  if (hr != S_OK) return hr;
  const Argument arguments[] = {{kMvVariablesI, x}, {kMvVariablesI + 1, y}, {kMvVariablesI + 2, z}};
  hr = WriteCommand(kOpMeasure, arguments);
  countdown_ = kCommandSteps;
  measuring_ = true;
  return hr;
}

HRESULT CFocasTest::MoveRotaryTable(INT axisID, double angle1, INT) {
  HRESULT hr = CheckReady();
  if (hr != S_OK) return hr;
  // One slot gets the angle and the other two kNoMove; an axisID other than A, B or C leaves all
  // three at kNoMove.
  const Argument arguments[] = {{kMvAxisTemp + kAxisA, axisID == kAxisA ? angle1 : kNoMove},
                                {kMvAxisTemp + kAxisB, axisID == kAxisB ? angle1 : kNoMove},
                                {kMvAxisTemp + kAxisC, axisID == kAxisC ? angle1 : kNoMove}};
  hr = WriteCommand(kOpMoveRotaryTable, arguments);
  countdown_ = kCommandSteps;
  return hr;
}

HRESULT CFocasTest::MoveWrist(INT Axisid1, double angle1, INT axisid2, double Angle2) {
  // Both ids are offsets from kMvAxisTemp, so the range test keeps the writes inside the axis
  // slots.
  if (Axisid1 < 0 || Axisid1 >= kAxisCount || axisid2 < 0 || axisid2 >= kAxisCount) return E_FAIL;
  HRESULT hr = CheckReady();
  if (hr != S_OK) return hr;
  // Order matters: the list is written front to back, so the angles replace kNoMove, and if both
  // ids name one axis Angle2 wins.
  const Argument arguments[] = {{kMvAxisTemp + kAxisA, kNoMove},
                                {kMvAxisTemp + kAxisB, kNoMove},
                                {kMvAxisTemp + kAxisC, kNoMove},
                                {kMvAxisTemp + Axisid1, angle1},
                                {kMvAxisTemp + axisid2, Angle2}};
  hr = WriteCommand(kOpMoveWrist, arguments);
  countdown_ = kCommandSteps;
  return hr;
}

HRESULT CFocasTest::ReqPosition() {
  HRESULT hr = CheckReady();
  if (hr != S_OK) return hr;
  hr = WriteCommand(kOpReqPosition, {});
  // No countdown is loaded for this command, so with none pending and MV_LASTOP at 0 this step
  // completes it before the call returns.
  Step(nullptr);
  return hr;
}

HRESULT CFocasTest::ExitMonitor() {
  HRESULT hr = CheckReady();
  if (hr != S_OK) return hr;
  hr = WriteMacroOffset(kMvOpcodei, kOpExitMonitor);
  // MV_CMDSTATUS gets 0 here instead of the opcode that WriteCommand would store.
  if (hr == S_OK) hr = WriteMacroOffset(kMvCmdStatus, 0);
  status_ = kInitialStatus;
  Step(nullptr);
  return hr;
}

HRESULT CFocasTest::SetMoveSpeed(double speed) {
  HRESULT hr = CheckReady();
  if (hr != S_OK) return hr;
  hr = WriteMacroOffsetDbl(kMvFeedrate, speed);
  Step(nullptr);
  return hr;
}

HRESULT CFocasTest::SetTouchSpeed(double) {
  const HRESULT hr = CheckReady();
  if (hr != S_OK) return hr;
  Step(nullptr);
  return S_OK;
}

HRESULT CFocasTest::SetRotarySpeed(double AngularSpeed) {
  HRESULT hr = CheckReady();
  if (hr != S_OK) return hr;
  hr = WriteMacroOffsetDbl(kMvRotaryFdr, AngularSpeed);
  Step(nullptr);
  return hr;
}

HRESULT CFocasTest::GetRotaryTablePosition(SHORT axisID, double* Angle) {
  if (Angle == nullptr) return E_POINTER;
  HRESULT hr = CheckReady();
  if (hr != S_OK) return hr;
  hr = ReadMacroOffsetDbl(kMvAxisOut + axisID, Angle);
  Step(nullptr);
  return hr;
}

HRESULT CFocasTest::GetLastHitPosition(double* x, double* y, double* z, double* a, double* b, double* C, double* U,
                                       double* V, double* W) {
  const HRESULT hr = CFocas::GetLastHitPosition(x, y, z, a, b, C, U, V, W);
  Step(nullptr);
  return hr;
}

HRESULT CFocasTest::GetLastProbingVector(double* I, double* J, double* K) {
  const HRESULT hr = CFocas::GetLastProbingVector(I, J, K);
  Step(nullptr);
  return hr;
}

HRESULT CFocasTest::ResetHitFlag() {
  const HRESULT hr = CheckReady();
  if (hr != S_OK) return hr;
  Step(nullptr);
  return S_OK;
}

HRESULT CFocasTest::GetPosition(double* px, double* py, double* pz, double* pA, double* pB, double* pC, double* pU,
                                double* pV, double* pW) {
  double* const outputs[] = {px, py, pz, pA, pB, pC, pU, pV, pW};
  // All nine pointers are tested before the first write, so E_POINTER leaves every output
  // unchanged.
  for (double* output : outputs)
    if (output == nullptr) return E_POINTER;
  static constexpr int kOrder[] = {kAxisX, kAxisY, kAxisZ, kAxisA, kAxisB, kAxisC, kAxisU, kAxisV, kAxisW};
  for (double* output : outputs) *output = 0.0;
  for (size_t i = 0; i < std::size(kOrder); ++i) {
    const int entry = axis_entry(kOrder[i]);
    // Map entries count from 1: entry 7 reads positions_[6]. An axis without a valid entry keeps
    // the 0.0 set above.
    if (entry >= 1 && entry <= kPositions) *outputs[i] = positions_[static_cast<size_t>(entry - 1)];
  }
  Step(nullptr);
  return S_OK;
}

}  // namespace kolvane::focas
