// A simulated FANUC controller behind the FOCAS library contract.
//
// It keeps macro variables (decimal or binary macro type), PMC bytes, a status in
// either of the two status layouts, an alarm record, machine positions and a
// download buffer, and it records every call it receives as one line of text, so
// that a test can compare the whole trace of an operation:
//
//   cnc_allclibhndl3("10.0.0.5", 8193, 3) = 0
//   cnc_rdmacro(1, 524, 12) = 0
//
// Faults are injected per call name: Inject("cnc_rdmacro", kFocasBusy, 3) makes the
// next three cnc_rdmacro calls answer busy without doing anything else, and
// Inject("cnc_wrmacro", kFocasNumberError, 1, 2) fails the third write from now;
// connection refusals and a full download buffer are injected the same way.
//
// A ProgramPlayer (program_player.h) runs a part program on these variables, as the
// controller would while the host reads them over FOCAS.
//
// The class lives in the shared library kolvane_focas_sim, which also exports the C
// calls of the contract over one shared instance (Shared()); pointing
// KOLVANE_FOCAS_LIBRARY at that library connects the FOCAS classes to it.
// All members are thread-safe.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "focas/focas_library.h"
#include "platform/export.h"

namespace kolvane::focas {

// The status fields of both layouts; each layout reports the ones it has.
struct ControllerStatus {
  int16_t hdck = 0, tmmode = 0, aut = 0, manual = 0, run = 0, edit = 0, motion = 0, mstb = 0, emergency = 0,
          write = 0, labelskip = 0, alarm = 0, warning = 0, battery = 0;
};

struct MacroPair {
  int32_t mcr_val;
  int16_t dec_val;
  bool operator==(const MacroPair&) const = default;
};
// The pair that a vacant variable reads as.
inline constexpr MacroPair kVacantPair = {0, -1};

class KOLVANE_EXPORT SimulatedController final : public FocasLibrary {
 public:
  SimulatedController();

  // The instance behind the exported C calls.
  static SimulatedController& Shared();

  // Back to the power-on state: no connections, no variables, decimal macro type,
  // Series 16 status at rest, three axes, empty trace and buffers, no faults.
  void Reset();

  // Macro variables. A vacant variable reads as (0, -1).
  void SetMacroType(int16_t type);
  void SetVariable(int16_t number, double value);  // stored as the pair of the current type
  void SetVariablePair(int16_t number, MacroPair pair);
  std::optional<MacroPair> VariablePair(int16_t number) const;
  std::optional<double> Variable(int16_t number) const;  // nullopt when vacant
  // Every variable that is not vacant, by number.
  std::map<int16_t, MacroPair> Variables() const;
  // Reads and writes of the variable answer code (a variable the controller lacks);
  // kFocasOk makes it ordinary again.
  void SetVariableError(int16_t number, int16_t code);

  // Plays the probing macro program on the command block at macro_base (nullopt:
  // none): writing a command code into MV_OPCODEI carries the command out at once.
  // A move or measurement takes its target as the position (#5021 to #5023 and the
  // output block), a measurement leaves the direction 0, 0, 1, and every command
  // ends with MV_LASTOP = code and MV_OPCODEI = 0. The shared instance starts with
  // the base named by KOLVANE_FOCAS_SIM_MACRO_BASE, if set. A base whose command
  // block would leave the 16-bit variable numbers installs no program.
  void SetMacroProgram(std::optional<int> macro_base);

  // The next `times` calls of the named function answer result and do nothing else;
  // with after, that many calls of it are served as usual first, so that a fault
  // can be placed at any one call of an operation.
  void Inject(std::string_view call, int16_t result, int times = 1, int after = 0);

  void SetStatusLayout(StatusLayout layout);
  void SetStatus(const ControllerStatus& status);
  void SetAlarmData(int32_t data);
  void SetPmcByte(int16_t area, uint16_t address, uint8_t value);
  void SetAxes(int16_t count);
  void SetMachinePosition(int axis, int32_t value);  // axis 1 to 10
  void SetInputFigure(int axis, int16_t figures);    // axis 1 to kMaxFigureAxes

  // The most characters one numbered download call takes (0: all offered).
  void SetDownloadChunk(int32_t characters);
  // Text received since the last download start.
  std::string DownloadBuffer() const;
  // Every program that a download end accepted, in order.
  std::vector<std::string> Programs() const;
  int ResetCount() const;
  std::set<FocasHandle> OpenHandles() const;

  std::vector<std::string> Trace() const;
  void ClearTrace();
  // Adds a line of the caller's own to the trace (a test clock's pauses, say).
  void Note(std::string line);

  int16_t cnc_allclibhndl3(const char* address, uint16_t port, int32_t timeout, FocasHandle* handle) override;
  int16_t cnc_allclibhndl(FocasHandle* handle) override;
  int16_t cnc_freelibhndl(FocasHandle handle) override;
  int16_t cnc_sysinfo(FocasHandle handle, SystemInfo* info) override;
  int16_t cnc_getfigure(FocasHandle handle, int16_t data_type, int16_t* count, int16_t* input,
                        int16_t* output) override;
  int16_t cnc_statinfo(FocasHandle handle, StatusRecord* status) override;
  int16_t cnc_alarm(FocasHandle handle, AlarmRecord* alarm) override;
  int16_t cnc_getmactype(FocasHandle handle, int16_t* type) override;
  int16_t cnc_rdmacro(FocasHandle handle, int16_t number, int16_t length, MacroRecord* record) override;
  int16_t cnc_wrmacro(FocasHandle handle, int16_t number, int16_t length, int32_t mcr_val, int16_t dec_val) override;
  int16_t cnc_reset(FocasHandle handle) override;
  int16_t pmc_rdpmcrng(FocasHandle handle, int16_t area, int16_t data_type, uint16_t start, uint16_t end,
                       uint16_t length, PmcRecord* record) override;
  int16_t cnc_machine(FocasHandle handle, int16_t axis, int16_t length, AxisRecord* record) override;
  int16_t cnc_dwnstart3(FocasHandle handle, int16_t type) override;
  int16_t cnc_download3(FocasHandle handle, int32_t* length, const char* data) override;
  int16_t cnc_dwnend3(FocasHandle handle) override;
  int16_t cnc_dwnstart(FocasHandle handle) override;
  int16_t cnc_download(FocasHandle handle, const char* data, int16_t length) override;
  int16_t cnc_dwnend(FocasHandle handle) override;
  int16_t cnc_getdtailerr(FocasHandle handle, DetailError* error) override;

 private:
  enum class Download { kNone, kNumbered, kPlain };

  // Common start of every call: an injected result, else the handle check.
  // Returns the result to answer now, or nullopt to go on. Holds mutex_.
  std::optional<int16_t> Intercept(const char* call, FocasHandle handle, bool needs_handle);
  int16_t Log(std::string line, int16_t result);  // appends "line = result"; holds mutex_
  MacroPair Encode(double value) const;
  void RunCommand(int opcode);  // holds mutex_
  double Decode(MacroPair pair) const;

  mutable std::mutex mutex_;
  std::vector<std::string> trace_;
  // Per call name, the answers of its next calls: nullopt serves the call as usual.
  std::map<std::string, std::deque<std::optional<int16_t>>, std::less<>> injected_;
  std::set<FocasHandle> open_;
  FocasHandle next_handle_ = 1;
  int16_t macro_type_ = 0;
  std::map<int16_t, MacroPair> variables_;
  std::map<int16_t, int16_t> variable_errors_;
  StatusLayout layout_ = StatusLayout::kSeries16;
  ControllerStatus status_;
  int32_t alarm_data_ = 0;
  std::map<std::pair<int16_t, uint16_t>, uint8_t> pmc_;
  int16_t axes_ = 3;
  int32_t positions_[kMachineRecordAxes] = {};
  int16_t figures_[kMaxFigureAxes] = {};
  int32_t chunk_ = 0;
  Download download_ = Download::kNone;
  std::string buffer_;
  std::vector<std::string> programs_;
  int resets_ = 0;
  std::optional<int> macro_program_;
};

}  // namespace kolvane::focas
