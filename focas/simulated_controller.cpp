#include "focas/simulated_controller.h"

#include "focas/macro_block.h"
#include "platform/environment.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace kolvane::focas {

namespace {

// Trace text of a narrow string: quoted, with control characters escaped.
std::string Quote(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    switch (c) {
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char hex[8];
          std::snprintf(hex, sizeof hex, "\\x%02x", static_cast<unsigned char>(c));
          out += hex;
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

std::string Text(const char* text) { return text != nullptr ? Quote(text) : "null"; }

template <class... Args>
std::string Call(const char* name, Args... args) {
  std::string out = name;
  out += '(';
  bool first = true;
  ((out += (first ? "" : ", "), out += args, first = false), ...);
  return out + ')';
}

std::string N(long long value) { return std::to_string(value); }

// The last variable of the command block that the simulated macro program uses.
constexpr int kMvLastCommandVariable = kMvVariablesI + 2;

}  // namespace

SimulatedController::SimulatedController() { Reset(); }

SimulatedController& SimulatedController::Shared() {
  static SimulatedController* instance = [] {
    auto* sim = new SimulatedController();  // lives as long as the process
    if (const auto base = platform::EnvironmentVariable("KOLVANE_FOCAS_SIM_MACRO_BASE")) {
      const long long number = std::strtoll(base->c_str(), nullptr, 10);  // saturates where atoi would overflow
      if (number >= INT32_MIN && number <= INT32_MAX) sim->SetMacroProgram(static_cast<int>(number));
    }
    return sim;
  }();
  return *instance;
}

void SimulatedController::Reset() {
  std::lock_guard lock(mutex_);
  trace_.clear();
  injected_.clear();
  open_.clear();
  next_handle_ = 1;
  macro_type_ = 0;
  variables_.clear();
  variable_errors_.clear();
  layout_ = StatusLayout::kSeries16;
  status_ = {};
  alarm_data_ = 0;
  pmc_.clear();
  axes_ = 3;
  std::fill(std::begin(positions_), std::end(positions_), 0);
  std::fill(std::begin(figures_), std::end(figures_), 0);
  chunk_ = 0;
  download_ = Download::kNone;
  buffer_.clear();
  programs_.clear();
  resets_ = 0;
  macro_program_.reset();
}

void SimulatedController::SetMacroProgram(std::optional<int> macro_base) {
  std::lock_guard lock(mutex_);
  // A command block that does not fit the variable numbers would wrap onto others.
  const bool fits = macro_base && machines::VariableNumber(*macro_base, 0, kFocasVariables) &&
                    machines::VariableNumber(*macro_base, kMvLastCommandVariable, kFocasVariables);
  macro_program_ = fits ? macro_base : std::nullopt;
}

void SimulatedController::RunCommand(int opcode) {
  const int base = *macro_program_;
  auto value = [&](int offset) {
    auto it = variables_.find(static_cast<int16_t>(base + offset));
    return it != variables_.end() ? Decode(it->second) : 0.0;
  };
  auto set = [&](int number, double v) { variables_[static_cast<int16_t>(number)] = Encode(v); };
  if (opcode == kOpMove || opcode == kOpMeasure) {
    for (int axis = 0; axis < 3; ++axis) {
      const double target = value(kMvVariablesI + axis);
      set(kMachinePositionVariable + 1 + axis, target);  // the axes map's X, Y, Z
      set(base + kMvAxisOut + axis, target);
    }
  }
  if (opcode == kOpMeasure) {  // the probing direction: straight down
    set(base + kMvIOut, 0.0);
    set(base + kMvIOut + 1, 0.0);
    set(base + kMvIOut + 2, 1.0);
  }
  set(base + kMvCmdStatus, opcode == kOpExitMonitor ? 0 : opcode);
  set(base + kMvLastOp, opcode);
  set(base + kMvOpcodei, 0);
  trace_.push_back("macro program: command " + N(opcode) + " done");
}

void SimulatedController::SetMacroType(int16_t type) {
  std::lock_guard lock(mutex_);
  macro_type_ = type;
}

// The pair with the fewest decimal (or binary) places that holds value exactly,
// as a controller would store it.
MacroPair SimulatedController::Encode(double value) const {
  if (!std::isfinite(value)) return kVacantPair;
  const int base = macro_type_ == 0 ? 10 : 2;
  const int most = macro_type_ == 0 ? 8 : 30;
  constexpr double kLimit = std::numeric_limits<int32_t>::max();
  int dec = 0;
  double scaled = value;
  while (std::fabs(scaled) > kLimit) {
    scaled /= base;
    --dec;
  }
  while (dec < most && std::fabs(scaled - std::round(scaled)) > 1e-9 * std::max(1.0, std::fabs(scaled)) &&
         std::fabs(scaled * base) <= kLimit) {
    scaled *= base;
    ++dec;
  }
  return {static_cast<int32_t>(std::llround(scaled)), static_cast<int16_t>(dec)};
}

// Divides by the exact power for places after the point, so that a test sees the
// nearest double to the pair's value.
double SimulatedController::Decode(MacroPair pair) const {
  const double base = macro_type_ == 0 ? 10.0 : 2.0;
  if (pair.dec_val > 0) return pair.mcr_val / std::pow(base, pair.dec_val);
  return pair.mcr_val * std::pow(base, -pair.dec_val);
}

void SimulatedController::SetVariable(int16_t number, double value) {
  std::lock_guard lock(mutex_);
  variables_[number] = Encode(value);
}

void SimulatedController::SetVariablePair(int16_t number, MacroPair pair) {
  std::lock_guard lock(mutex_);
  variables_[number] = pair;
}

std::optional<MacroPair> SimulatedController::VariablePair(int16_t number) const {
  std::lock_guard lock(mutex_);
  auto it = variables_.find(number);
  if (it == variables_.end()) return std::nullopt;
  return it->second;
}

std::optional<double> SimulatedController::Variable(int16_t number) const {
  std::lock_guard lock(mutex_);
  auto it = variables_.find(number);
  if (it == variables_.end()) return std::nullopt;
  return Decode(it->second);
}

std::map<int16_t, MacroPair> SimulatedController::Variables() const {
  std::lock_guard lock(mutex_);
  std::map<int16_t, MacroPair> held;
  for (const auto& [number, pair] : variables_)
    if (pair != kVacantPair) held.emplace(number, pair);
  return held;
}

void SimulatedController::SetVariableError(int16_t number, int16_t code) {
  std::lock_guard lock(mutex_);
  if (code == kFocasOk)
    variable_errors_.erase(number);
  else
    variable_errors_[number] = code;
}

void SimulatedController::Inject(std::string_view call, int16_t result, int times, int after) {
  std::lock_guard lock(mutex_);
  auto& queue = injected_[std::string(call)];
  for (int i = 0; i < after; ++i) queue.push_back(std::nullopt);
  for (int i = 0; i < times; ++i) queue.push_back(result);
}

void SimulatedController::SetStatusLayout(StatusLayout layout) {
  std::lock_guard lock(mutex_);
  layout_ = layout;
}

void SimulatedController::SetStatus(const ControllerStatus& status) {
  std::lock_guard lock(mutex_);
  status_ = status;
}

void SimulatedController::SetAlarmData(int32_t data) {
  std::lock_guard lock(mutex_);
  alarm_data_ = data;
}

void SimulatedController::SetPmcByte(int16_t area, uint16_t address, uint8_t value) {
  std::lock_guard lock(mutex_);
  pmc_[{area, address}] = value;
}

void SimulatedController::SetAxes(int16_t count) {
  std::lock_guard lock(mutex_);
  axes_ = count;
}

void SimulatedController::SetMachinePosition(int axis, int32_t value) {
  std::lock_guard lock(mutex_);
  if (axis >= 1 && axis <= kMachineRecordAxes) positions_[axis - 1] = value;
}

void SimulatedController::SetInputFigure(int axis, int16_t figures) {
  std::lock_guard lock(mutex_);
  if (axis >= 1 && axis <= kMaxFigureAxes) figures_[axis - 1] = figures;
}

void SimulatedController::SetDownloadChunk(int32_t characters) {
  std::lock_guard lock(mutex_);
  chunk_ = characters;
}

std::string SimulatedController::DownloadBuffer() const {
  std::lock_guard lock(mutex_);
  return buffer_;
}

std::vector<std::string> SimulatedController::Programs() const {
  std::lock_guard lock(mutex_);
  return programs_;
}

int SimulatedController::ResetCount() const {
  std::lock_guard lock(mutex_);
  return resets_;
}

std::set<FocasHandle> SimulatedController::OpenHandles() const {
  std::lock_guard lock(mutex_);
  return open_;
}

std::vector<std::string> SimulatedController::Trace() const {
  std::lock_guard lock(mutex_);
  return trace_;
}

void SimulatedController::ClearTrace() {
  std::lock_guard lock(mutex_);
  trace_.clear();
}

void SimulatedController::Note(std::string line) {
  std::lock_guard lock(mutex_);
  trace_.push_back(std::move(line));
}

std::optional<int16_t> SimulatedController::Intercept(const char* call, FocasHandle handle, bool needs_handle) {
  auto it = injected_.find(std::string_view(call));
  if (it != injected_.end() && !it->second.empty()) {
    const std::optional<int16_t> result = it->second.front();
    it->second.pop_front();
    if (result) return result;
  }
  if (needs_handle && !open_.contains(handle)) return kFocasHandleError;
  return std::nullopt;
}

int16_t SimulatedController::Log(std::string line, int16_t result) {
  trace_.push_back(std::move(line) + " = " + N(result));
  return result;
}

int16_t SimulatedController::cnc_allclibhndl3(const char* address, uint16_t port, int32_t timeout,
                                              FocasHandle* handle) {
  std::lock_guard lock(mutex_);
  std::string line = Call("cnc_allclibhndl3", Text(address), N(port), N(timeout));
  if (auto r = Intercept("cnc_allclibhndl3", 0, false)) return Log(line, *r);
  if (handle == nullptr || address == nullptr) return Log(line, kFocasNumberError);
  *handle = next_handle_++;
  open_.insert(*handle);
  return Log(line, kFocasOk);
}

int16_t SimulatedController::cnc_allclibhndl(FocasHandle* handle) {
  std::lock_guard lock(mutex_);
  std::string line = Call("cnc_allclibhndl");
  if (auto r = Intercept("cnc_allclibhndl", 0, false)) return Log(line, *r);
  if (handle == nullptr) return Log(line, kFocasNumberError);
  *handle = next_handle_++;
  open_.insert(*handle);
  return Log(line, kFocasOk);
}

int16_t SimulatedController::cnc_freelibhndl(FocasHandle handle) {
  std::lock_guard lock(mutex_);
  std::string line = Call("cnc_freelibhndl", N(handle));
  if (auto r = Intercept("cnc_freelibhndl", handle, true)) return Log(line, *r);
  open_.erase(handle);
  return Log(line, kFocasOk);
}

int16_t SimulatedController::cnc_sysinfo(FocasHandle handle, SystemInfo* info) {
  std::lock_guard lock(mutex_);
  std::string line = Call("cnc_sysinfo", N(handle));
  if (auto r = Intercept("cnc_sysinfo", handle, true)) return Log(line, *r);
  *info = {};
  info->max_axes = kMachineRecordAxes;
  info->axes = axes_;
  std::memcpy(info->series, layout_ == StatusLayout::kSeries15 ? "15  " : "16  ", 4);
  std::memcpy(info->version, "0001", 4);
  return Log(line, kFocasOk);
}

int16_t SimulatedController::cnc_getfigure(FocasHandle handle, int16_t data_type, int16_t* count, int16_t* input,
                                           int16_t* output) {
  std::lock_guard lock(mutex_);
  std::string line = Call("cnc_getfigure", N(handle), N(data_type));
  if (auto r = Intercept("cnc_getfigure", handle, true)) return Log(line, *r);
  if (data_type != 0) return Log(line, kFocasNumberError);
  *count = axes_;
  for (int i = 0; i < kMaxFigureAxes; ++i) input[i] = output[i] = figures_[i];
  return Log(line, kFocasOk);
}

int16_t SimulatedController::cnc_statinfo(FocasHandle handle, StatusRecord* status) {
  std::lock_guard lock(mutex_);
  std::string line = Call("cnc_statinfo", N(handle));
  if (auto r = Intercept("cnc_statinfo", handle, true)) return Log(line, *r);
  const ControllerStatus& s = status_;
  if (layout_ == StatusLayout::kSeries16) {
    status->series16 = {s.hdck, s.tmmode, s.aut, s.run, s.motion, s.mstb, s.emergency, s.alarm, s.edit};
  } else {
    status->series15 = {{0, 0},   s.aut,    s.manual,    s.run,   s.edit,    s.motion, s.mstb,
                        s.emergency, s.write, s.labelskip, s.alarm, s.warning, s.battery};
  }
  return Log(line, kFocasOk);
}

int16_t SimulatedController::cnc_alarm(FocasHandle handle, AlarmRecord* alarm) {
  std::lock_guard lock(mutex_);
  std::string line = Call("cnc_alarm", N(handle));
  if (auto r = Intercept("cnc_alarm", handle, true)) return Log(line, *r);
  *alarm = {};
  alarm->data = alarm_data_;
  return Log(line, kFocasOk);
}

int16_t SimulatedController::cnc_getmactype(FocasHandle handle, int16_t* type) {
  std::lock_guard lock(mutex_);
  std::string line = Call("cnc_getmactype", N(handle));
  if (auto r = Intercept("cnc_getmactype", handle, true)) return Log(line, *r);
  *type = macro_type_;
  return Log(line, kFocasOk);
}

int16_t SimulatedController::cnc_rdmacro(FocasHandle handle, int16_t number, int16_t length, MacroRecord* record) {
  std::lock_guard lock(mutex_);
  std::string line = Call("cnc_rdmacro", N(handle), N(number), N(length));
  if (auto r = Intercept("cnc_rdmacro", handle, true)) return Log(line, *r);
  if (length != kMacroRecordLength) return Log(line, kFocasLengthError);
  if (number < 0) return Log(line, kFocasNumberError);
  if (auto error = variable_errors_.find(number); error != variable_errors_.end()) return Log(line, error->second);
  auto it = variables_.find(number);
  MacroPair pair = it != variables_.end() ? it->second : kVacantPair;
  *record = {};
  record->number = number;
  record->mcr_val = pair.mcr_val;
  record->dec_val = pair.dec_val;
  return Log(line, kFocasOk);
}

int16_t SimulatedController::cnc_wrmacro(FocasHandle handle, int16_t number, int16_t length, int32_t mcr_val,
                                         int16_t dec_val) {
  std::lock_guard lock(mutex_);
  std::string line = Call("cnc_wrmacro", N(handle), N(number), N(length), N(mcr_val), N(dec_val));
  if (auto r = Intercept("cnc_wrmacro", handle, true)) return Log(line, *r);
  if (length != kMacroRecordLength) return Log(line, kFocasLengthError);
  if (number < 0) return Log(line, kFocasNumberError);
  if (auto error = variable_errors_.find(number); error != variable_errors_.end()) return Log(line, error->second);
  variables_[number] = {mcr_val, dec_val};
  Log(line, kFocasOk);
  if (macro_program_ && number == static_cast<int16_t>(*macro_program_ + kMvOpcodei) && mcr_val != 0)
    RunCommand(static_cast<int>(std::lround(Decode({mcr_val, dec_val}))));
  return kFocasOk;
}

int16_t SimulatedController::cnc_reset(FocasHandle handle) {
  std::lock_guard lock(mutex_);
  std::string line = Call("cnc_reset", N(handle));
  if (auto r = Intercept("cnc_reset", handle, true)) return Log(line, *r);
  ++resets_;
  return Log(line, kFocasOk);
}

int16_t SimulatedController::pmc_rdpmcrng(FocasHandle handle, int16_t area, int16_t data_type, uint16_t start,
                                          uint16_t end, uint16_t length, PmcRecord* record) {
  std::lock_guard lock(mutex_);
  std::string line = Call("pmc_rdpmcrng", N(handle), N(area), N(data_type), N(start), N(end), N(length));
  if (auto r = Intercept("pmc_rdpmcrng", handle, true)) return Log(line, *r);
  static constexpr int kSizes[] = {1, 2, 4};
  if (data_type < 0 || data_type > 2 || area < 0 || area > 3 || end < start) return Log(line, kFocasNumberError);
  const int size = kSizes[data_type];
  const int bytes = (end - start + 1) * size;
  if (bytes > static_cast<int>(sizeof record->data) || length != kPmcHeaderLength + bytes)
    return Log(line, kFocasLengthError);
  record->area = area;
  record->data_type = data_type;
  record->start = start;
  record->end = end;
  for (int i = 0; i < bytes; ++i) {
    auto it = pmc_.find({area, static_cast<uint16_t>(start * size + i)});
    record->data.bytes[i] = it != pmc_.end() ? it->second : 0;
  }
  return Log(line, kFocasOk);
}

int16_t SimulatedController::cnc_machine(FocasHandle handle, int16_t axis, int16_t length, AxisRecord* record) {
  std::lock_guard lock(mutex_);
  std::string line = Call("cnc_machine", N(handle), N(axis), N(length));
  if (auto r = Intercept("cnc_machine", handle, true)) return Log(line, *r);
  if (axis != kAllAxes) return Log(line, kFocasNumberError);
  if (length != kAxisRecordLength) return Log(line, kFocasLengthError);
  record->axis = axis;
  record->type = 1;
  std::copy(std::begin(positions_), std::end(positions_), record->data);
  return Log(line, kFocasOk);
}

int16_t SimulatedController::cnc_dwnstart3(FocasHandle handle, int16_t type) {
  std::lock_guard lock(mutex_);
  std::string line = Call("cnc_dwnstart3", N(handle), N(type));
  if (auto r = Intercept("cnc_dwnstart3", handle, true)) return Log(line, *r);
  if (download_ != Download::kNone) return Log(line, kFocasStateError);
  download_ = Download::kNumbered;
  buffer_.clear();
  return Log(line, kFocasOk);
}

int16_t SimulatedController::cnc_download3(FocasHandle handle, int32_t* length, const char* data) {
  std::lock_guard lock(mutex_);
  const int32_t offered = length != nullptr ? *length : 0;
  std::string text = data != nullptr && offered > 0 ? std::string(data, static_cast<size_t>(offered)) : "";
  std::string line = Call("cnc_download3", N(handle), N(offered), Quote(text));
  if (auto r = Intercept("cnc_download3", handle, true)) return Log(line, *r);
  if (download_ != Download::kNumbered) return Log(line, kFocasStateError);
  const int32_t taken = chunk_ > 0 ? std::min(offered, chunk_) : offered;
  buffer_.append(text, 0, static_cast<size_t>(std::max(taken, 0)));
  *length = taken;
  return Log(line + " took " + N(taken), kFocasOk);
}

int16_t SimulatedController::cnc_dwnend3(FocasHandle handle) {
  std::lock_guard lock(mutex_);
  std::string line = Call("cnc_dwnend3", N(handle));
  if (auto r = Intercept("cnc_dwnend3", handle, true)) return Log(line, *r);
  if (download_ != Download::kNumbered) return Log(line, kFocasStateError);
  download_ = Download::kNone;
  programs_.push_back(buffer_);
  return Log(line, kFocasOk);
}

int16_t SimulatedController::cnc_dwnstart(FocasHandle handle) {
  std::lock_guard lock(mutex_);
  std::string line = Call("cnc_dwnstart", N(handle));
  if (auto r = Intercept("cnc_dwnstart", handle, true)) return Log(line, *r);
  if (download_ != Download::kNone) return Log(line, kFocasStateError);
  download_ = Download::kPlain;
  buffer_.clear();
  return Log(line, kFocasOk);
}

int16_t SimulatedController::cnc_download(FocasHandle handle, const char* data, int16_t length) {
  std::lock_guard lock(mutex_);
  std::string text = data != nullptr && length > 0 ? std::string(data, static_cast<size_t>(length)) : "";
  std::string line = Call("cnc_download", N(handle), Quote(text), N(length));
  if (auto r = Intercept("cnc_download", handle, true)) return Log(line, *r);
  if (download_ != Download::kPlain) return Log(line, kFocasStateError);
  buffer_ += text;
  return Log(line, kFocasOk);
}

int16_t SimulatedController::cnc_dwnend(FocasHandle handle) {
  std::lock_guard lock(mutex_);
  std::string line = Call("cnc_dwnend", N(handle));
  if (auto r = Intercept("cnc_dwnend", handle, true)) return Log(line, *r);
  if (download_ != Download::kPlain) return Log(line, kFocasStateError);
  download_ = Download::kNone;
  programs_.push_back(buffer_);
  return Log(line, kFocasOk);
}

int16_t SimulatedController::cnc_getdtailerr(FocasHandle handle, DetailError* error) {
  std::lock_guard lock(mutex_);
  std::string line = Call("cnc_getdtailerr", N(handle));
  if (auto r = Intercept("cnc_getdtailerr", handle, true)) return Log(line, *r);
  *error = {kFocasDataError, 1};
  return Log(line, kFocasOk);
}

}  // namespace kolvane::focas
