// CController: construction, attach, the accessor operations and the channel
// forwarders.
#include "generation/controller.h"

#include "generation/probing_macros.h"
#include "interactive/interactive.h"
#include "interactive/interactive_file.h"
#include "interactive/interactive_memory.h"
#include "interactive/interactive_serial.h"
#include "machines/machine_codes.h"

namespace kolvane::generation {

namespace {

constexpr std::u16string_view kFileChannelPrefix = u"#f:";

// The device name of a serial connection text such as "COM2,9600,N,8,1": the text
// before the first ":" or "," followed by ":"; "COM1:" when that text is empty.
std::u16string SerialDeviceName(std::u16string_view connection) {
  size_t end = connection.find_first_of(u":,");
  if (end == std::u16string_view::npos) end = connection.size();
  if (end == 0) return u"COM1:";
  std::u16string name(connection.substr(0, end));
  name.push_back(u':');
  return name;
}

}  // namespace

CController::CController() = default;

CController::CController(machines::MachineDefinition* record) : record_(record) {}

CController::~CController() = default;

void CController::InstallChannel(std::unique_ptr<interactive::CInteractive> channel) {
  channel_ = std::move(channel);
}

void CController::RebuildAxesMap() {
  if (record_ != nullptr) axesMap_ = machines::BuildAxesMap(*record_);
}

// ---- Attach ----

HRESULT CController::SetMachineDef(LONG* newVal) {
  if (HRESULT hr = AttachRecord(machines::RecordFrom(newVal)); hr != S_OK) return hr;
  InstallBaseChannel();
  SettleMacroFamily();
  return S_OK;
}

HRESULT CController::AttachRecord(machines::MachineDefinition* record) {
  if (record == nullptr) return E_POINTER;
  record_ = record;
  RebuildAxesMap();
  serialDevice_.clear();
  // A channel made on an earlier attach would otherwise keep reading the earlier
  // record, which the host may have freed since.
  if (channel_ != nullptr) channel_->FollowRecord(record);
  return S_OK;
}

void CController::InstallBaseChannel() {
  if (record_ == nullptr) return;
  if (IsFileExchange(record_->ConnectionText)) {
    channel_.reset();  // the old channel goes before the file channel is made
    channel_ = std::make_unique<interactive::CInteractiveFile>(record_, this);
  } else if (channel_ == nullptr) {
    if (record_->InterfaceType == machines::kInterfaceTest) {
      channel_ = std::make_unique<interactive::CInteractiveTest>(record_, this);
    } else {
      channel_ = std::make_unique<interactive::CInteractiveSerial>(record_, this);
      NameSerialDevice();
    }
  }
}

HRESULT CController::AttachWithOwnChannels(LONG* newVal, ChannelMaker makeProgram, ChannelMaker makeFile) {
  if (HRESULT hr = AttachRecord(machines::RecordFrom(newVal)); hr != S_OK) return hr;
  if (IsFileExchange(record_->ConnectionText)) {
    InstallChannel(makeProgram(record_, this));
  } else if (channel_ == nullptr) {
    if (record_->InterfaceType == machines::kInterfaceJournalFiles) {
      InstallChannel(makeFile(record_, this));
    } else {
      InstallChannel(makeProgram(record_, this));
      NameSerialDevice();
    }
  }
  SettleMacroFamily();
  return S_OK;
}

void CController::SettleMacroFamily() {
  if (record_ != nullptr) settledFamily_ = machines::ReconcileMacroType(*record_, supportedFamilies_, settledFamily_);
}

bool CController::IsFileExchange(std::u16string_view connection) { return connection.starts_with(kFileChannelPrefix); }

void CController::NameSerialDevice() {
  if (record_ != nullptr) serialDevice_ = SerialDeviceName(record_->ConnectionText);
}

// ---- Accessors ----

HRESULT CController::SetChannel(LONG* newVal) {
  if (newVal == nullptr) return E_POINTER;
  hostChannel_ = newVal;
  return S_OK;
}

HRESULT CController::get_MacroTypes(LONG* pVal) {
  if (pVal == nullptr) return E_POINTER;
  *pVal = supportedFamilies_;
  return S_OK;
}

HRESULT CController::put_MacroType(LONG value) {
  if (value == 0 && supportedFamilies_ != 0) return E_FAIL;
  settledFamily_ = value;
  return S_OK;
}

HRESULT CController::get_ProbingAxes(LONG* pVal) {
  if (pVal == nullptr) return E_POINTER;
  switch (settledFamily_) {
    case 4: *pVal = 5; break;
    case 2: *pVal = 6; break;
    case 8: *pVal = 2; break;
    default: *pVal = 1; break;
  }
  return S_OK;
}

HRESULT CController::IncludeUtilMacros(LONG newVal) {
  includeUtilMacros_ = newVal;
  return S_OK;
}

HRESULT CController::GetAxesMap(SHORT cAxes, SHORT* pAxes) {
  if (pAxes == nullptr) return E_POINTER;
  if (cAxes != static_cast<SHORT>(kAxisCount)) return S_FALSE;
  if (record_ == nullptr) return E_POINTER;
  RebuildAxesMap();
  for (size_t axis = 0; axis < kAxisCount; ++axis) pAxes[axis] = axesMap_[axis];
  return S_OK;
}

HRESULT CController::put_RunningInterfac(ULONG value) {
  runningInterface_ = value;
  return S_OK;
}

HRESULT CController::get_RunningInterfac(ULONG* pVal) {
  if (pVal == nullptr) return E_POINTER;
  *pVal = runningInterface_;
  return S_OK;
}

HRESULT CController::get_InteractiveUpdateStatus(LONG* pVal) {
  if (pVal == nullptr) return E_POINTER;
  *pVal = interactiveUpdateStatus_;
  return S_OK;
}

HRESULT CController::put_InteractiveUpdateStatus(LONG value) {
  interactiveUpdateStatus_ = value;
  return S_OK;
}

HRESULT CController::ClearIndex() {
  requestIndex_ = 0;
  return S_OK;
}

HRESULT CController::MakeProbingMacros(std::u16string_view macroBase, std::u16string_view settingsBase,
                                       std::u16string_view outPath, std::u16string_view LoadProbeStr,
                                       std::u16string_view EnableProbeStr, std::u16string_view DisableProbeStr) {
  return generation::MakeProbingMacros(*this, macroBase, settingsBase, outPath, LoadProbeStr, EnableProbeStr,
                                       DisableProbeStr);
}

// ---- Channel forwarders ----

HRESULT CController::ChannelResult(HRESULT hr) {
  if (hr != S_OK) interactiveUpdateStatus_ = kChannelFailureStatus;
  return hr;
}

HRESULT CController::UpdateWorkOffset(std::u16string_view gcode, std::u16string_view progname,
                                      std::u16string_view file, double rz, double ry, double rx, double dz, double dy,
                                      double dx) {
  if (channel_ == nullptr) return ChannelResult(E_FAIL);
  return ChannelResult(channel_->UpdateWorkOffset(gcode, progname, file, rz, ry, rx, dz, dy, dx));
}

HRESULT CController::UpdateToolOffset(std::u16string_view toolNumber, std::u16string_view progname,
                                      std::u16string_view file, double dd, double dl) {
  if (channel_ == nullptr) return ChannelResult(E_FAIL);
  return ChannelResult(channel_->UpdateToolOffset(toolNumber, progname, file, dd, dl));
}

HRESULT CController::WriteCncVar(int32_t index, double value) {
  if (channel_ == nullptr) return ChannelResult(E_FAIL);
  return ChannelResult(channel_->WriteCncVar(index, value));
}

HRESULT CController::ReadCncVar(int32_t index, double* value) {
  if (channel_ == nullptr) return ChannelResult(E_FAIL);
  return ChannelResult(channel_->ReadCncVar(index, value));
}

HRESULT CController::get_LiveUpdate(LONG* pVal) {
  if (pVal == nullptr) return E_POINTER;
  *pVal = liveUpdate_;
  return S_OK;
}

HRESULT CController::put_LiveUpdate(LONG value) {
  liveUpdate_ = value;
  return S_OK;
}

}  // namespace kolvane::generation
