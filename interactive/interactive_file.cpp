#include "interactive/interactive_file.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <initializer_list>
#include <system_error>

#include "interactive/channel_file.h"
#include "interactive/correction_program.h"
#include "machines/variable_number.h"
#include "platform/format.h"
#include "platform/text.h"

namespace kolvane::interactive {

namespace fs = std::filesystem;
using platform::HasLineBreak;

namespace {

// Request types and kind letters of the records.
constexpr int32_t kWorkOffsetRequest = 1;
constexpr int32_t kToolOffsetRequest = 2;
constexpr int32_t kWriteVariableRequest = 3;
constexpr int32_t kReadVariableRequest = 4;
constexpr char16_t kWorkOffsetKind = u'O';
constexpr char16_t kToolOffsetKind = u'T';
constexpr char16_t kWriteVariableKind = u'W';
constexpr char16_t kReadVariableKind = u'R';

constexpr std::u16string_view kFilePrefix = u"#f:";
constexpr char kExchangeFolder[] = "req";

// Places after the point of the values in the records (" %12.6lf", "%lf").
constexpr int kRecordDecimals = 6;

// True when every value fits a number field of a record.
bool AllFit(std::initializer_list<double> values) { return CorrectionsFit(values, kRecordDecimals); }

// The longest first line of a reply that is read.
constexpr size_t kReplyLineLimit = 510;

std::u16string_view StripFilePrefix(std::u16string_view text) {
  return text.substr(0, kFilePrefix.size()) == kFilePrefix ? text.substr(kFilePrefix.size()) : text;
}

// " #" for no change (0.0 and -0.0), else the value.
void AppendRequestValue(std::u16string& record, double value) {
  if (value == 0.0)
    record += u" #";
  else
    platform::AppendFormat(record, " %12.6lf", value);
}

std::u16string LocalTimeStamp() {
  std::time_t now = std::time(nullptr);
  char text[32] = {};
  // The channel runs on the host's apartment thread; nothing else in the library
  // formats local time, so the shared result of localtime is safe here.
  if (const std::tm* local = std::localtime(&now)) std::strftime(text, sizeof text, "%Y%m%d%H%M%S", local);
  return platform::Widen(text);
}

// Reads the first line of a reply as fgets would (at most kReplyLineLimit
// characters, the line end included); false when the file is missing or empty.
bool ReadReplyLine(const fs::path& path, std::string& line) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  line.clear();
  char c;
  while (line.size() < kReplyLineLimit && in.get(c)) {
    line.push_back(c);
    if (c == '\n') break;
  }
  return !line.empty();
}

}  // namespace

std::u16string CInteractiveFile::FileNamePart(std::u16string_view machineName) {
  std::u16string part(machineName);
  if (part == u"." || part == u"..") return std::u16string(part.size(), u'_');
  // Separators and control characters would move or break the name; the characters
  // that Windows file names cannot hold (":" would even name an NTFS stream) would
  // make the request fail there.
  constexpr std::u16string_view kUnsafe = u"/\\<>:\"|?*";
  for (char16_t& c : part)
    if (c < 0x20 || c == 0x7F || kUnsafe.find(c) != std::u16string_view::npos) c = u'_';
  return part;
}

int32_t CInteractiveFile::JournalFlag() const { return record_->RemoveJournal == 0 ? 1 : 0; }

HRESULT CInteractiveFile::CheckAttached() const {
  if (record_ == nullptr) return E_POINTER;
  if (owner_ == nullptr) return E_FAIL;
  return S_OK;
}

CInteractiveFile::RequestName CInteractiveFile::MakeRequestName(char16_t kind) {
  const std::u16string stamp = LocalTimeStamp();
  RequestName name;
  name.directory = ChannelPath(StripFilePrefix(record_->ConnectionText)) / kExchangeFolder;
  const int32_t index = owner_->NextRequestIndex();
  name.fileName = platform::Format("%d%s%s%d%s", index, std::u16string(1, kind), FileNamePart(record_->MachineName),
                                   record_->MachineID, stamp);
  name.base = name.directory / ChannelPath(name.fileName);
  return name;
}

HRESULT CInteractiveFile::Publish(const RequestName& name, std::u16string_view record) {
  fs::path pending = name.base;
  pending += ".rep";
  fs::path published = name.base;
  published += ".req";
  const std::string bytes = ToChannelText(record);
  if (!WriteChannelFile(pending, bytes)) {
    std::error_code ec;
    fs::create_directory(name.directory, ec);
    if (!WriteChannelFile(pending, bytes)) return E_FAIL;
  }
  // An unserved request of the same name is never replaced (rename would do so
  // silently on POSIX): the new one fails and stays behind as ".rep".
  std::error_code ec;
  if (fs::exists(published, ec) || ec) return E_FAIL;
  fs::rename(pending, published, ec);
  return ec ? E_FAIL : S_OK;
}

HRESULT CInteractiveFile::SendRequest(char16_t kind, std::u16string_view record) {
  return Publish(MakeRequestName(kind), record);
}

HRESULT CInteractiveFile::UpdateWorkOffset(std::u16string_view gcode, std::u16string_view progname,
                                           std::u16string_view file, double rz, double ry, double rx, double dz,
                                           double dy, double dx) {
  if (HRESULT hr = CheckAttached(); hr != S_OK) return hr;
  if (HasLineBreak(gcode) || HasLineBreak(progname) || HasLineBreak(file)) return E_FAIL;
  const bool markedX = UnmarkRotation(rx), markedY = UnmarkRotation(ry), markedZ = UnmarkRotation(rz);
  const bool marked = markedX || markedY || markedZ;
  if (!AllFit({rz, ry, rx, dz, dy, dx})) return E_FAIL;
  std::u16string record = platform::Format("%d %d %d %s %s %s", kWorkOffsetRequest, record_->MachineID,
                                           JournalFlag(), gcode, progname, file);
  for (double v : {rz, ry, rx, dz, dy, dx}) AppendRequestValue(record, v);
  record += marked ? u" 1\n" : u" 0\n";
  return SendRequest(kWorkOffsetKind, record);
}

HRESULT CInteractiveFile::UpdateToolOffset(std::u16string_view toolNumber, std::u16string_view progname,
                                           std::u16string_view file, double dd, double dl) {
  if (HRESULT hr = CheckAttached(); hr != S_OK) return hr;
  if (HasLineBreak(toolNumber) || HasLineBreak(progname) || HasLineBreak(file)) return E_FAIL;
  if (!AllFit({dd, dl})) return E_FAIL;
  std::u16string record = platform::Format("%d %d %d %s %s %s", kToolOffsetRequest, record_->MachineID,
                                           JournalFlag(), toolNumber, progname, file);
  AppendRequestValue(record, dd);
  AppendRequestValue(record, dl);
  record += u"\n";
  return SendRequest(kToolOffsetKind, record);
}

HRESULT CInteractiveFile::ReadCncVar(int32_t index, double* value) {
  return SendReadRequest(index, value, kReplyPolls);
}

HRESULT CInteractiveFile::WriteCncVar(int32_t index, double value) { return SendWriteRequest(index, value); }

HRESULT CInteractiveFile::SendWriteRequest(int32_t variable, double value) {
  if (HRESULT hr = CheckAttached(); hr != S_OK) return hr;
  if (!AllFit({value})) return E_FAIL;
  return SendRequest(kWriteVariableKind,
                     platform::Format("%d %d %d %d %lf\n", kWriteVariableRequest, record_->MachineID,
                                      JournalFlag(), variable, value));
}

HRESULT CInteractiveFile::WriteFromVariablesBase(int32_t index, double value) {
  if (record_ == nullptr) return E_POINTER;
  const std::optional<int32_t> variable = machines::VariableNumber(record_->VariablesBase, index);
  if (!variable) return E_FAIL;
  return SendWriteRequest(*variable, value);
}

HRESULT CInteractiveFile::ReadFromVariablesBase(int32_t index, double* value, int polls) {
  if (record_ == nullptr) return E_POINTER;
  const std::optional<int32_t> variable = machines::VariableNumber(record_->VariablesBase, index);
  if (!variable) return E_FAIL;
  return SendReadRequest(*variable, value, polls);
}

// Publishes the read request, then polls for the reply: each poll waits first, so
// the agent has kReplyPollInterval before the first look. A reply that is missing
// or still empty counts as not there. The value is the number at the start of the
// reply's first line (as atof reads it); without a reply it stays unchanged.
HRESULT CInteractiveFile::SendReadRequest(int32_t variable, double* value, int polls) {
  if (HRESULT hr = CheckAttached(); hr != S_OK) return hr;
  if (value == nullptr) return E_POINTER;
  const RequestName name = MakeRequestName(kReadVariableKind);
  const std::u16string replyName = name.fileName + u".res";
  const int32_t journal = JournalFlag();
  HRESULT hr = Publish(name, platform::Format("%d %d %d %d %s\n", kReadVariableRequest, record_->MachineID,
                                              journal, variable, replyName));
  if (hr != S_OK) return hr;
  // The agent writes the reply under the name the record gives, in the records'
  // narrow text (which differs from the request's own file name where the machine
  // name holds characters outside ASCII).
  const fs::path reply = name.directory / NarrowChannelPath(replyName);
  std::string line;
  for (int poll = 0; poll < polls; ++poll) {
    platform::Sleep(kReplyPollInterval);
    if (!ReadReplyLine(reply, line)) continue;
    *value = std::strtod(line.c_str(), nullptr);
    if (journal == 0) {
      std::error_code ec;
      fs::remove(reply, ec);
    }
    return S_OK;
  }
  return E_FAIL;
}

}  // namespace kolvane::interactive
