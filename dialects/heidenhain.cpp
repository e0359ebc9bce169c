// CHeidenhain: construction, attach and channel, the default templates and texts,
// and the numeric answers. The program-structure operations and the side files are
// in heidenhain_generation.cpp.
#include "dialects/heidenhain.h"

#include <memory>

#include "interactive/heidenhain_options.h"
#include "interactive/host_table_exchange.h"
#include "interactive/interactive_file.h"
#include "interactive/interactive_heidenhain.h"
#include "platform/bstr.h"
#include "platform/format.h"

namespace kolvane::dialects {

namespace {

using platform::Format;
using platform::ReturnBstr;

constexpr int32_t kSupportedFamilies = 1;
constexpr LONG kProbingAxes = 3;
constexpr INT kProbeRadiusAddress = 207;

// The three target-point lines of every measurement template; the support program
// that follows them decides the kind of hit.
constexpr std::u16string_view kTargetPointLines = u"D00 Q70 P01 %x \r\nD00 Q71 P01 %y \r\nD00 Q72 P01 %z \r\n";

HRESULT MeasureTemplate(const char* supportProgram, BSTR* out) {
  return ReturnBstr(out, std::u16string(kTargetPointLines) + Format("%%%s%s \r\n", kHeidenhainSupportPath, supportProgram));
}

}  // namespace

CHeidenhain::CHeidenhain(std::filesystem::path workingDirectory) : directory_(std::move(workingDirectory)) {
  SetMacroFamilies(kSupportedFamilies);
  SetLiveUpdateDefault(1);
  const interactive::HeidenhainOptions options = interactive::ReadHeidenhainOptions(directory_);
  if (options.basePath) basePath_ = *options.basePath;
  offline_ = options.offline ? 1 : 0;
  emitM2_ = options.noM2 ? 0 : 1;
}

bool CHeidenhain::Millimetres() const { return Record() != nullptr && Record()->Units == 1; }

// ---- Attach and channel ----

HRESULT CHeidenhain::SetMachineDef(LONG* newVal) {
  const HRESULT hr =
      AttachWithOwnChannel(newVal, [this](machines::MachineDefinition* record, interactive::ChannelOwner* owner) {
        if (record->MachineType == kHeidenhainJournalMachineType)
          return MakeChannel<interactive::CInteractiveFile>(record, owner);
        return std::unique_ptr<interactive::CInteractive>(
            std::make_unique<interactive::CInteractiveHeidenhain>(record, owner, directory_));
      });
  if (hr == E_POINTER) return hr;  // a null record
  HandTransferToChannel();
  return hr;
}

HRESULT CHeidenhain::SetChannel(LONG* newVal) {
  const HRESULT hr = CController::SetChannel(newVal);
  if (hr == S_OK) HandTransferToChannel();
  return hr;
}

void CHeidenhain::HandTransferToChannel() {
  auto* channel = dynamic_cast<interactive::CInteractiveHeidenhain*>(Channel());
  if (channel == nullptr || HostChannel() == nullptr) return;
  auto* host = reinterpret_cast<interactive::TableTransfer*>(HostChannel());
  auto* current = dynamic_cast<interactive::HostTableExchange*>(channel->Transfer());
  if (current != nullptr && current->transfer() == host) return;
  channel->SetTransfer(std::make_shared<interactive::HostTableExchange>(host));
}

HRESULT CHeidenhain::get_ProbingAxes(LONG* pVal) {
  if (pVal == nullptr) return E_POINTER;
  *pVal = kProbingAxes;
  return S_OK;
}

// ---- Default operations ----

HRESULT CHeidenhain::DefaultMeasurementAddress(UINT* px, UINT* py, UINT* pz) {
  if (px == nullptr || py == nullptr || pz == nullptr) return E_POINTER;
  return S_FALSE;  // the support programs keep the measured point in Q50 to Q52
}

HRESULT CHeidenhain::DefaultExecuteEnd(BSTR* pResult) {
  if (pResult == nullptr) return E_POINTER;
  *pResult = nullptr;
  if (Record() == nullptr) return E_POINTER;
  return ReturnBstr(pResult, Format("%%%sEXEND.H ; Execute End \r\n", kHeidenhainSupportPath));
}

HRESULT CHeidenhain::DefaultMeasurePointBCTP(BSTR* pResult) { return MeasureTemplate("MEAS3D.H", pResult); }
HRESULT CHeidenhain::DefaultMeasurePointBCTPXY(BSTR* pResult) { return MeasureTemplate("MEAS2XY.H", pResult); }
HRESULT CHeidenhain::DefaultMeasurePointBCTPZ(BSTR* pResult) { return MeasureTemplate("MEAS1Z.H", pResult); }

HRESULT CHeidenhain::DefaultProgId(std::u16string_view, BSTR* pResult) {
  if (pResult == nullptr) return E_POINTER;
  *pResult = nullptr;  // no program number: the empty text
  return S_OK;
}

HRESULT CHeidenhain::DefaultLoadProbe(INT toolNumber, BSTR* pResult) {
  return ReturnBstr(pResult, u"G90 \r\nG40 \r\n" + Format("T%d G17 \r\n", toolNumber));
}

HRESULT CHeidenhain::DefaultToolOffset(INT, INT, INT, INT, BSTR* pResult) { return ReturnBstr(pResult, u""); }
HRESULT CHeidenhain::DefaultDisableProbe(BSTR* pResult) { return ReturnBstr(pResult, u""); }
HRESULT CHeidenhain::DefaultEnableProbe(BSTR* pResult) { return ReturnBstr(pResult, u""); }
HRESULT CHeidenhain::DefaultWorkOffsetString(BSTR* pResult) { return ReturnBstr(pResult, u""); }
HRESULT CHeidenhain::DefaultUnprotectedBCMoveXYZ(BSTR* pMove) { return ReturnBstr(pMove, u""); }

HRESULT CHeidenhain::DefaultInchMMTest(BSTR* pResult) {
  if (pResult == nullptr) return E_POINTER;
  *pResult = nullptr;
  return Record() != nullptr ? E_NOTIMPL : E_POINTER;
}

HRESULT CHeidenhain::DefaultProtectedBCMoveXYZ(BSTR* pMove) { return ReturnBstr(pMove, u"G01 X%x Y%y Z%z F%0f"); }
HRESULT CHeidenhain::DefaultCWCircularBCMoveXYZ(BSTR* pMove) { return ReturnBstr(pMove, u"G02 X%x Y%y I%i J%j F%0f"); }
HRESULT CHeidenhain::DefaultCCWCircularBCMoveXYZ(BSTR* pMove) { return ReturnBstr(pMove, u"G03 X%x Y%y I%i J%j F%0f"); }

HRESULT CHeidenhain::DefaultProbeRadiusAddress(INT* pVal) {
  if (pVal == nullptr) return E_POINTER;
  *pVal = kProbeRadiusAddress;
  return S_OK;
}

HRESULT CHeidenhain::DefaultWorkOffset(BSTR* pResult) {
  if (pResult == nullptr) return E_POINTER;
  *pResult = nullptr;
  if (Record() == nullptr) return E_POINTER;
  return ReturnBstr(pResult, u"");
}

HRESULT CHeidenhain::DefaultUnits(LONG inchmm, UINT* pUnitsMacro, double* pUnitsExpected, UINT* pUnitsAddress) {
  if (pUnitsMacro == nullptr || pUnitsExpected == nullptr || pUnitsAddress == nullptr) return E_POINTER;
  *pUnitsMacro = 0;
  *pUnitsAddress = 1;
  *pUnitsExpected = inchmm != 0 ? 1.0 : 0.0;
  return S_OK;
}

// ---- Numeric answers ----

HRESULT CHeidenhain::DropIsNeeded(LONG* pVal) {
  if (pVal == nullptr || Record() == nullptr) return E_POINTER;
  *pVal = 1;
  return S_OK;
}

HRESULT CHeidenhain::MeasureIntoPartNeeded(LONG* pVal) {
  if (pVal == nullptr || Record() == nullptr) return E_POINTER;
  *pVal = 0;
  return S_OK;
}

HRESULT CHeidenhain::PointReturnType(INT* pVal) {
  if (pVal == nullptr || Record() == nullptr) return E_POINTER;
  *pVal = 1;
  return S_OK;
}

}  // namespace kolvane::dialects
