// CFocas, IFocas: connection, macro variables, number conversions, downloads.
#include "focas/focas.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "focas/focas_runtime_library.h"
#include "platform/bstr.h"
#include "platform/clock.h"
#include "platform/text.h"

namespace kolvane::focas {

namespace {

constexpr int kConnectAttempts = 3;
constexpr long kConnectPauseMs = 500;
constexpr int kTypeQueries = 10;
constexpr int kBusyReads = 10;
constexpr long kRetryPauseMs = 100;

}  // namespace

// library_injected_ tests the member library_, not the moved-from parameter, so library_ must stay
// declared before it in the class.
CFocas::CFocas(std::shared_ptr<FocasLibrary> library, StatusLayout layout, bool lock_probe_check)
    : library_(std::move(library)),
      library_injected_(library_ != nullptr),
      lock_probe_check_(lock_probe_check),
      status_layout_(layout) {}

CFocas::~CFocas() {
  if (handle_ != 0) CFocas::Disconnect();
}

// Replaces library_ on each call, so every new connection uses the library configured at that
// moment; an injected one is kept.
void CFocas::BindLibrary() {
  if (!library_injected_) library_ = RuntimeFocasLibrary::LoadConfigured();
}

FocasLibrary& CFocas::Library() {
  if (!library_) BindLibrary();
  return *library_;
}

// After a connection is made: the system and figure records, whose failures only
// leave them empty.
void CFocas::OnConnected() {
  // Cleared first so that a reconnect whose queries fail does not keep the records of the previous
  // machine.
  system_info_ = {};
  figure_count_ = 0;
  std::fill(std::begin(input_figures_), std::end(input_figures_), 0);
  std::fill(std::begin(output_figures_), std::end(output_figures_), 0);
  Library().cnc_sysinfo(handle_, &system_info_);
  Library().cnc_getfigure(handle_, 0, &figure_count_, input_figures_, output_figures_);
}

HRESULT CFocas::Connect(BSTR connstr) {
  // The old link is dropped before the text is checked, so a bad port leaves the object
  // disconnected.
  if (handle_ != 0) Disconnect();
  const std::u16string_view text = platform::BstrView(connstr);
  const size_t blank = static_cast<size_t>(std::ranges::find_if(text, platform::IsBlank) - text.begin());
  const std::u16string_view address = text.substr(0, blank);
  // Without a blank, blank equals text.size() and substr(blank + 1) would throw, hence the
  // separate case. With "cnc1 8193", blank is 4, address is "cnc1" and rest is "8193".
  const std::u16string_view rest = blank == text.size() ? u"" : platform::TrimBlanks(text.substr(blank + 1));
  const int32_t port = platform::ParseLeadingInt(rest);
  if (port < 0 || port > 0xFFFF) return E_FAIL;  // no such port: never connect to a truncated one
  const std::string narrow = platform::ToNarrow(address);

  BindLibrary();
  FocasLibrary& library = Library();
  FocasHandle handle = 0;
  // Three attempts have two pauses between them, 1 s in all on top of the library's own time-outs;
  // the last failure returns without pausing.
  for (int attempt = 1;; ++attempt) {
    if (library.cnc_allclibhndl3(narrow.c_str(), static_cast<uint16_t>(port), kConnectTimeoutSeconds, &handle) ==
        kFocasOk)
      break;
    handle = 0;
    if (attempt == kConnectAttempts) return E_FAIL;
    platform::Sleep(kConnectPauseMs);
  }
  // Stored only after success, so a failed Connect leaves handle_ at 0, which the other methods
  // read as not connected.
  handle_ = handle;
  OnConnected();
  return S_OK;
}

HRESULT CFocas::ConnectDirect() {
  if (handle_ != 0) Disconnect();
  BindLibrary();
  FocasHandle handle = 0;
  if (Library().cnc_allclibhndl(&handle) != kFocasOk) return E_FAIL;
  handle_ = handle;
  OnConnected();
  return S_OK;
}

HRESULT CFocas::Disconnect() {
  if (handle_ == 0) return E_FAIL;
  const int16_t result = Library().cnc_freelibhndl(handle_);
  // Cleared even when the library reports a failure, so the handle is never freed twice and the
  // object can connect again.
  handle_ = 0;
  return result == kFocasOk ? S_OK : E_FAIL;
}

HRESULT CFocas::GetStatInfo(BSTR* /*pbstr: never written*/) {
  StatusRecord status{};
  return Library().cnc_statinfo(handle_, &status) == kFocasOk ? S_OK : E_FAIL;
}

// Asks the controller instead of relying on the handle alone, so a link that has dropped reads 0.
// Being disconnected is a valid answer and still returns S_OK.
HRESULT CFocas::get_ConnectStatus(LONG* pVal) {
  if (pVal == nullptr) return E_POINTER;
  *pVal = handle_ != 0 && GetStatInfo(nullptr) == S_OK ? 1 : 0;
  return S_OK;
}

// Up to ten queries, with a pause after each failed one.
HRESULT CFocas::QueryMacroType(int16_t* type) {
  for (int query = 0; query < kTypeQueries; ++query) {
    if (Library().cnc_getmactype(handle_, type) == kFocasOk) return S_OK;
    platform::Sleep(kRetryPauseMs);
  }
  return E_FAIL;
}

// Only the busy code is retried; other failures return at once. Ten calls have nine pauses between
// them, so a variable that stays busy costs about 900 ms.
int16_t CFocas::ReadMacroRecord(SHORT number, MacroRecord* record) {
  int16_t result = Library().cnc_rdmacro(handle_, number, kMacroRecordLength, record);
  for (int calls = 1; result == kFocasBusy && calls < kBusyReads; ++calls) {
    platform::Sleep(kRetryPauseMs);
    result = Library().cnc_rdmacro(handle_, number, kMacroRecordLength, record);
  }
  return result;
}

HRESULT CFocas::FanucToDouble(LONG mcr_val, SHORT dec_val, double* pDblVal) {
  if (pDblVal == nullptr) return E_POINTER;
  // The macro type must come from the controller, because the same pair means different numbers:
  // 1500 with 3 places is 1.5 in type 0 but 1500 / 8 = 187.5 in a binary type.
  int16_t type = 0;
  if (QueryMacroType(&type) != S_OK) return E_FAIL;
  *pDblVal = DecodeFanuc(mcr_val, dec_val, type);
  return S_OK;
}

HRESULT CFocas::DoubleToFanuc(double val, LONG* pmcr_val, SHORT* pdec_val) {
  return DoubleToFanucWith(Mantissa::kFull, val, pmcr_val, pdec_val);
}

// A NaN or an infinity has no pair: refused before the controller is asked, so
// that nothing is written into the machine.
HRESULT CFocas::DoubleToFanucWith(Mantissa mantissa, double val, LONG* pmcr_val, SHORT* pdec_val) {
  // The outputs are written only on success. The mantissa choice changes the pair but not the
  // value: in type 0, 2.5 becomes (25000000, 7) with kFull and (25, 1) with kShortest.
  if (pmcr_val == nullptr || pdec_val == nullptr) return E_POINTER;
  if (!std::isfinite(val)) return E_FAIL;
  int16_t type = 0;
  if (QueryMacroType(&type) != S_OK) return E_FAIL;
  const std::optional<FanucNumber> number = EncodeFanuc(val, type, mantissa);
  if (!number) return E_FAIL;
  *pmcr_val = number->mcr_val;
  *pdec_val = number->dec_val;
  return S_OK;
}

HRESULT CFocas::StringToFanuc(BSTR instring, LONG* pmcr_val, SHORT* pdec_val) {
  if (pmcr_val == nullptr || pdec_val == nullptr) return E_POINTER;
  const std::string text = platform::ToNarrow(platform::BstrView(instring));
  uint32_t word = 0;
  for (size_t i = 0; i < 3 && i < text.size(); ++i)
    word |= static_cast<uint32_t>(static_cast<unsigned char>(text[i])) << (8 * (i + 1));
  *pmcr_val = static_cast<LONG>(word);
  *pdec_val = 0;
  return S_OK;
}

HRESULT CFocas::ReadMacroVariableDbl(SHORT macNumber, double* pVal) {
  if (pVal == nullptr) return E_POINTER;
  int16_t type = 0;
  if (QueryMacroType(&type) != S_OK) return E_FAIL;
  MacroRecord record{};
  if (ReadMacroRecord(macNumber, &record) != kFocasOk) return E_FAIL;
  return FanucToDouble(record.mcr_val, record.dec_val, pVal);
}

// A value that no 32-bit integer holds fails instead of being converted.
HRESULT CFocas::ReadMacroVariable(INT varnum, INT* pVar) {
  if (pVar == nullptr) return E_POINTER;
  double value = 0.0;
  const HRESULT hr = ReadMacroVariableDbl(static_cast<SHORT>(varnum), &value);
  if (hr != S_OK) return hr;
  // Halves round away from zero, so 2.5 gives 3 and -2.5 gives -3.
  const std::optional<int32_t> rounded = RoundToInt(value);
  if (!rounded) return E_FAIL;
  *pVar = *rounded;
  return S_OK;
}

HRESULT CFocas::WriteMacroVariableDbl(SHORT macNumber, double dval) {
  LONG mcr_val = 0;
  SHORT dec_val = 0;
  // Goes through the virtual conversion, so a series class that overrides DoubleToFanuc also
  // changes the pair written here.
  const HRESULT hr = DoubleToFanuc(dval, &mcr_val, &dec_val);
  if (hr != S_OK) return hr;
  if (Library().cnc_wrmacro(handle_, macNumber, kMacroRecordLength, mcr_val, dec_val) != kFocasOk) {
    // A failed write is not repeated; the pause only delays the return, so a caller that retries
    // at once does not flood the controller.
    platform::Sleep(kRetryPauseMs);
    return E_FAIL;
  }
  return S_OK;
}

HRESULT CFocas::WriteMacroVariable(SHORT macNumber, INT val) {
  return WriteMacroVariableDbl(macNumber, static_cast<double>(val));
}

// The length variable is not trusted: text that would run past the last variable
// number fails before any chunk is read.
HRESULT CFocas::ReadMacroString(SHORT* ppos, BSTR* pbstr) {
  // The variable at *ppos holds the byte count and those after it hold three bytes each. *ppos
  // moves on as they are read, so on success it names the variable after the text, and after a
  // failed chunk read the one that failed.
  if (ppos == nullptr || pbstr == nullptr) return E_POINTER;
  INT length = 0;
  if (ReadMacroVariable(*ppos, &length) != S_OK) return E_FAIL;
  int position = *ppos + 1;
  *ppos = static_cast<SHORT>(position);
  // Rounds up to whole chunks: 7 bytes need (7 + 2) / 3 = 3 variables. A zero or negative length
  // reads no chunks and returns an empty text. The 64-bit sum keeps a huge length from
  // overflowing.
  const int64_t chunks = length > 0 ? (static_cast<int64_t>(length) + 2) / 3 : 0;
  if (chunks > 0 && position + chunks - 1 > INT16_MAX) return E_FAIL;

  std::string text;
  for (int64_t chunk = 0; chunk < chunks; ++chunk) {
    MacroRecord record{};
    if (ReadMacroRecord(static_cast<SHORT>(position), &record) != kFocasOk) return E_FAIL;
    const std::string chars = DecodePackedChunk(record.mcr_val, record.dec_val);
    // The last chunk may hold more characters than the length allows: with length 7, two full
    // chunks give 6, so only 1 is taken from the third. The cap also keeps this subtraction from
    // going below zero.
    const size_t missing = static_cast<size_t>(length) - text.size();
    text.append(chars, 0, std::min(chars.size(), missing));
    *ppos = static_cast<SHORT>(++position);
  }
  return platform::ReturnBstr(pbstr, platform::FromNarrow(text));
}

// Opens the transfer and sends a newline ahead of the program lines. *pStatus receives the
// library's code from whichever step ended the call. A full buffer is waited out without a limit.
HRESULT CFocas::StartDownload(SHORT* pStatus) {
  if (pStatus == nullptr) return E_POINTER;
  int16_t result = Library().cnc_dwnstart3(handle_, 0);
  if (result != kFocasOk) {
    *pStatus = result;
    return E_FAIL;
  }
  for (;;) {
    // Set again on each pass because the library receives a pointer to it and may change it.
    int32_t length = 1;
    result = Library().cnc_download3(handle_, &length, "\n");
    if (result != kFocasBufferFull) break;
    platform::Sleep(kRetryPauseMs);
  }
  *pStatus = result;
  return result == kFocasOk ? S_OK : E_FAIL;
}

HRESULT CFocas::WriteDownloadLine(BSTR line, INT* pcount) {
  if (pcount == nullptr) return E_POINTER;
  const std::string text = platform::ToNarrow(platform::BstrView(line));
  size_t sent = 0;
  // The library may take only part of the line and reports how much in count. If it takes 4 of 10
  // bytes, the next call offers the remaining 6 from offset 4. An empty line sends nothing and
  // succeeds.
  while (sent < text.size()) {
    const size_t remaining = text.size() - sent;
    int32_t count = static_cast<int32_t>(remaining);
    const int16_t result = Library().cnc_download3(handle_, &count, text.data() + sent);
    // sent does not move here, so the same remainder is offered again after the pause.
    if (result == kFocasBufferFull) {
      platform::Sleep(kRetryPauseMs);
      continue;
    }
    if (result != kFocasOk) {
      if (result == kFocasDataError) {
        DetailError detail{};
        Library().cnc_getdtailerr(handle_, &detail);
      }
      // A failed line ends the whole download, so the caller must start a new one. The status of
      // that ending stays local; the caller sees only E_FAIL and a count of 0.
      SHORT status = 0;
      EndDownload(&status);
      *pcount = 0;
      return E_FAIL;
    }
    // Never past the end of the line, whatever count the library reports.
    sent += std::min(static_cast<size_t>(std::max(count, 0)), remaining);
  }
  *pcount = static_cast<INT>(text.size());
  return S_OK;
}

HRESULT CFocas::EndDownload(SHORT* pStatus) {
  if (pStatus == nullptr) return E_POINTER;
  *pStatus = FinishDownload(false);
  return *pStatus == kFocasOk ? S_OK : E_FAIL;
}

// "%" (repeated at once while the buffer is full), then the end call, in either
// form; the status is the first failure of the two.
int16_t CFocas::FinishDownload(bool plain) {
  FocasLibrary& library = Library();
  int16_t sent;
  do {
    int32_t length = 1;
    sent = plain ? library.cnc_download(handle_, "%", 1) : library.cnc_download3(handle_, &length, "%");
  } while (sent == kFocasBufferFull);
  // Called even when sending "%" failed, so that the transfer opened by the start call is still
  // closed.
  const int16_t ended = plain ? library.cnc_dwnend(handle_) : library.cnc_dwnend3(handle_);
  const int16_t status = sent != kFocasOk ? sent : ended;
  if (status == kFocasDataError) {
    DetailError detail{};
    library.cnc_getdtailerr(handle_, &detail);
  }
  return status;
}

HRESULT CFocas::StartDownloadPlain(SHORT* pStatus) {
  if (pStatus == nullptr) return E_POINTER;
  int16_t result = Library().cnc_dwnstart(handle_);
  if (result != kFocasOk) {
    *pStatus = result;
    return E_FAIL;
  }
  while ((result = Library().cnc_download(handle_, "\n", 1)) == kFocasBufferFull) platform::Sleep(kRetryPauseMs);
  *pStatus = result;
  return result == kFocasOk ? S_OK : E_FAIL;
}

// The plain call takes a line whole; a line beyond its 16-bit length is refused
// before anything is sent, rather than sent cut short.
HRESULT CFocas::WriteDownloadLinePlain(BSTR line, INT* pcount) {
  if (pcount == nullptr) return E_POINTER;
  const std::string text = platform::ToNarrow(platform::BstrView(line));
  *pcount = 0;
  // An empty line needs no library call and counts as success with 0 bytes.
  if (text.empty()) return S_OK;
  // The limit of 32767 applies to the converted bytes, not to the characters of the BSTR, so it
  // can only be checked after ToNarrow.
  if (text.size() > static_cast<size_t>(INT16_MAX)) return E_FAIL;
  const auto length = static_cast<int16_t>(text.size());
  int16_t result;
  // Unlike cnc_download3, this call reports no partial count, so a full buffer means offering the
  // whole line again.
  while ((result = Library().cnc_download(handle_, text.data(), length)) == kFocasBufferFull)
    platform::Sleep(kRetryPauseMs);
  if (result == kFocasOk) {
    *pcount = length;
    return S_OK;
  }
  if (result == kFocasDataError) {
    DetailError detail{};
    Library().cnc_getdtailerr(handle_, &detail);
  }
  SHORT status = 0;
  // Ends through the virtual EndDownload. A class that uses the plain calls must override it with
  // EndDownloadPlain, since the base version finishes with cnc_download3 and cnc_dwnend3.
  EndDownload(&status);
  return E_FAIL;
}

HRESULT CFocas::EndDownloadPlain(SHORT* pStatus) {
  if (pStatus == nullptr) return E_POINTER;
  *pStatus = FinishDownload(true);
  return *pStatus == kFocasOk ? S_OK : E_FAIL;
}

}  // namespace kolvane::focas
