#include "siemens_tcp/siemens_tcp_client.h"

#include <algorithm>
#include <system_error>
#include <thread>

#include "machines/machine_codes.h"
#include "platform/bstr.h"
#include "platform/format.h"
#include "platform/text.h"
#include "siemens_tcp/record_codes.h"

namespace kolvane::siemens_tcp {

namespace {

using Clock = std::chrono::steady_clock;

// The rule of the work-offset corrections: a rotation above 9000 carries 10000 as a
// marker; it is taken off and reported in the marker.
bool TakeRotationMarker(double* angle) {
  if (!(*angle > 9000.0)) return false;  // NaN is no marker either
  *angle -= 10000.0;
  return true;
}

// The letter of axis number id, counted from first (0 or 1); 0 when out of range.
char AxisLetter(int id, int first) {
  const long long position = static_cast<long long>(id) - first;
  if (position < 0) return 0;
  return static_cast<char>(machines::AxisLetter(static_cast<std::size_t>(position)));
}

bool HasLineBreak(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

}  // namespace

CSiemensTcpClient::CSiemensTcpClient(const SiemensTcpLimits& limits)
    : limits_(limits),
      sent_(limits.sent_capacity),
      received_(limits.received_capacity),
      outgoing_(limits.outgoing_capacity) {}

CSiemensTcpClient::~CSiemensTcpClient() { Disconnect(); }

std::span<const platform::InterfaceEntry> CSiemensTcpClient::Interfaces() {
  static const platform::InterfaceEntry table[] = {
      KV_INTERFACE(CSiemensTcpClient, ITcpClient),
      KV_INTERFACE(CSiemensTcpClient, IInterfac),
      KV_INTERFACE(CSiemensTcpClient, IInteractive),
      KV_INTERFACE(CSiemensTcpClient, ICncAutomation),
  };
  return table;
}

std::string CSiemensTcpClient::LastConnectionError() const {
  std::lock_guard lock(endpoint_mutex_);
  return last_error_;
}

SiemensTcpCounts CSiemensTcpClient::Counts() const {
  SiemensTcpCounts counts;
  counts.outgoing = outgoing_.Size();
  counts.received = received_.Size();
  counts.sent = sent_.Size();
  counts.received_dropped = received_.Refused();
  counts.sent_dropped = sent_.Refused();
  return counts;
}

HRESULT CSiemensTcpClient::Queue(std::int32_t code, std::u16string_view text) {
  if (!connected_) return E_FAIL;
  // Checked with the widest sequence number, so that no record is ever cut.
  CTcpIpMsg record(code, record::kLastSequence, platform::ToNarrow(text));
  if (HasLineBreak(record.GetText()) || !record.FitsOnWire() || outgoing_.Full()) return E_FAIL;
  record.SetSequence(sequence_.Next());
  if (outgoing_.Push(std::move(record)) == 0) return E_FAIL;  // filled by another caller meanwhile
  wake_.Set();
  return S_OK;
}

// ITcpClient ---------------------------------------------------------------------

HRESULT CSiemensTcpClient::Connect(BSTR connstr) {
  if (connected_) return S_OK;
  {
    std::lock_guard lock(endpoint_mutex_);
    connection_text_ = std::u16string(platform::BstrView(connstr));
    std::u16string_view text = connection_text_;
    const std::size_t blank = static_cast<std::size_t>(std::ranges::find_if(text, platform::IsBlank) - text.begin());
    host_ = platform::ToNarrow(text.substr(0, blank));
    port_ = blank == text.size() ? 0 : platform::ParseLeadingInt(platform::TrimBlanks(text.substr(blank + 1)));
  }
  stop_count_ = 0;
  if (!worker_.joinable()) {
    worker_alive_ = true;
    try {
      worker_ = std::thread([this] { WorkerMain(); });
    } catch (const std::system_error&) {  // no thread to be had: no link
      worker_alive_ = false;
      return E_FAIL;
    }
  }
  wake_.Set();

  // The worker tries a connection each time it is woken; the wait ends as soon as
  // it reports one.
  const auto deadline = Clock::now() + limits_.connect_bound;
  std::unique_lock lock(state_mutex_);
  while (!connected_) {
    auto now = Clock::now();
    if (now >= deadline) break;
    state_changed_.wait_until(lock, std::min(deadline, now + limits_.connect_retry), [this] { return connected_.load(); });
    if (!connected_) wake_.Set();
  }
  return connected_ ? S_OK : E_FAIL;
}

HRESULT CSiemensTcpClient::Disconnect() {
  if (worker_.joinable()) {
    ++stop_count_;
    wake_.Set();
    worker_.join();
    stop_count_ = 0;
  }
  return S_OK;
}

HRESULT CSiemensTcpClient::GetResponse(LONG** ppMsg) {
  if (ppMsg == nullptr || *ppMsg == nullptr) return E_POINTER;
  if (!connected_) return S_FALSE;
  CTcpIpMsg record;
  if (received_.Pop(&record) == 0) return E_FAIL;
  *reinterpret_cast<CTcpIpMsg*>(*ppMsg) = record;
  return S_OK;
}

HRESULT CSiemensTcpClient::GetCommand(LONG** ppMsg) {
  if (ppMsg == nullptr || *ppMsg == nullptr) return E_POINTER;
  CTcpIpMsg record;
  if (sent_.Pop(&record) == 0) return E_FAIL;
  *reinterpret_cast<CTcpIpMsg*>(*ppMsg) = record;
  return S_OK;
}

HRESULT CSiemensTcpClient::get_ConnectStatus(LONG* pVal) {
  if (pVal == nullptr) return E_POINTER;
  *pVal = connected_ ? 1 : 0;
  return S_OK;
}

// IInterfac ----------------------------------------------------------------------

HRESULT CSiemensTcpClient::SetBaseAddresses(BSTR, BSTR, BSTR) { return S_OK; }

HRESULT CSiemensTcpClient::SetAxesMap(SHORT cAxes, SHORT* pAxes) {
  constexpr SHORT kEntries = 9;
  SHORT count = std::min<SHORT>(cAxes, kEntries);
  if (count > 0 && pAxes == nullptr) return E_POINTER;
  for (SHORT i = 0; i < count; ++i) axes_map_[i] = pAxes[i];
  return cAxes > kEntries ? E_FAIL : S_OK;
}

HRESULT CSiemensTcpClient::GetStatus(BSTR ProbeBitString, INT*) {
  return Queue(record::kGetStatus, platform::BstrView(ProbeBitString));
}

HRESULT CSiemensTcpClient::CheckProbeSeated(BSTR ProbeBitString, LONG*) {
  return Queue(record::kCheckProbeSeated, platform::BstrView(ProbeBitString));
}

HRESULT CSiemensTcpClient::ResetCnc() { return Queue(record::kReset, u" "); }

HRESULT CSiemensTcpClient::SetMoveSpeed(double speed) {
  move_speed_ = speed;
  return S_OK;
}

HRESULT CSiemensTcpClient::SetTouchSpeed(double TouchSpeed) {
  touch_speed_ = TouchSpeed;
  return S_OK;
}

HRESULT CSiemensTcpClient::Move(double x, double y, double z) {
  return Queue(record::kMove, platform::Format("%lf %lf %lf %lf", x, y, z, move_speed_));
}

HRESULT CSiemensTcpClient::MoveRotaryTable(INT axisID, double angle1, INT direction) {
  char axis = AxisLetter(axisID, 0);
  if (axis == 0) return E_FAIL;
  return Queue(record::kMoveRotaryTable, platform::Format("%c %lf %d %lf", axis, angle1, direction, rotary_speed_));
}

HRESULT CSiemensTcpClient::MoveWrist(INT Axisid1, double angle1, INT axisid2, double Angle2) {
  char first = AxisLetter(Axisid1, 1), second = AxisLetter(axisid2, 1);
  if (first == 0 || second == 0) return E_FAIL;
  return Queue(record::kMoveWrist,
               platform::Format("%c %lf %c %lf %lf", first, angle1, second, Angle2, rotary_speed_));
}

HRESULT CSiemensTcpClient::SetRotarySpeed(double AngularSpeed) {
  rotary_speed_ = AngularSpeed;
  return S_OK;
}

HRESULT CSiemensTcpClient::Measure(double x, double y, double z) {
  return Queue(record::kMeasure, platform::Format("%lf %lf %lf %lf", x, y, z, touch_speed_));
}

HRESULT CSiemensTcpClient::GetRotaryTablePosition(SHORT axisID, double*) {
  if (axisID < 0 || axisID >= static_cast<SHORT>(std::size(axes_map_))) return E_FAIL;
  return Queue(record::kPosition, platform::Format("%d", axes_map_[axisID]));
}

HRESULT CSiemensTcpClient::StopProbe() { return Queue(record::kReset, u" "); }

HRESULT CSiemensTcpClient::GetLastHitPosition(double*, double*, double*, double*, double*, double*, double*, double*,
                                              double*) {
  return E_POINTER;
}

HRESULT CSiemensTcpClient::ResetHitFlag() {
  hit_flag_ = false;
  return S_OK;
}

HRESULT CSiemensTcpClient::GetLastProbingVector(double* I, double* J, double* K) {
  if (I == nullptr || J == nullptr || K == nullptr) return E_POINTER;
  *I = probing_vector_[0];
  *J = probing_vector_[1];
  *K = probing_vector_[2];
  return S_OK;
}

HRESULT CSiemensTcpClient::GetPosition(double*, double*, double*, double*, double*, double*, double*, double*,
                                       double*) {
  return Queue(record::kPosition, platform::Format("%d ", record::kPosition));
}

HRESULT CSiemensTcpClient::ReqPosition() { return Queue(record::kPosition, u" "); }

HRESULT CSiemensTcpClient::ExitMonitor() { return Queue(record::kExitMonitor, u" "); }

HRESULT CSiemensTcpClient::InitializeData(LONG, LONG) { return Queue(record::kInitializeData, u" "); }

HRESULT CSiemensTcpClient::get_Opcodei(LONG*) { return Queue(record::kInitializeData, u" "); }

HRESULT CSiemensTcpClient::put_Opcodei(LONG) { return E_NOTIMPL; }

HRESULT CSiemensTcpClient::get_LastOp(LONG* pVal) {
  if (pVal == nullptr) return E_POINTER;
  return Queue(record::kLastOp, u" ");
}

HRESULT CSiemensTcpClient::put_LastOp(LONG) { return E_NOTIMPL; }

HRESULT CSiemensTcpClient::get_CmdStatus(LONG* pVal) {
  if (pVal == nullptr) return E_POINTER;
  return Queue(record::kCmdStatus, u" ");
}

HRESULT CSiemensTcpClient::put_CmdStatus(LONG) { return E_NOTIMPL; }

// IInteractive -------------------------------------------------------------------

HRESULT CSiemensTcpClient::UpdateWorkOffset(BSTR gcode, BSTR, BSTR, double rz, double ry, double rx, double dz,
                                            double dy, double dx) {
  bool marked = TakeRotationMarker(&rx);
  marked = TakeRotationMarker(&ry) || marked;
  marked = TakeRotationMarker(&rz) || marked;
  return Queue(record::kUpdateWorkOffset, platform::Format("%s %lf %lf %lf %lf %lf %lf %d", platform::BstrView(gcode),
                                                           rz, ry, rx, dz, dy, dx, marked ? 1 : 0));
}

HRESULT CSiemensTcpClient::UpdateToolOffset(BSTR toolNumber, BSTR, BSTR, double dd, double dl) {
  return Queue(record::kUpdateToolOffset, platform::Format("%s %lf %lf", platform::BstrView(toolNumber), dd, dl));
}

HRESULT CSiemensTcpClient::WriteCncVar(INT index, double val) {
  return Queue(record::kWriteCncVar, platform::Format("%d %lf", index, val));
}

// The read sends its record and takes the answer on this thread, holding the link
// for the wait: a round trip costs the partner's turn and nothing more. Records
// queued before it leave first, and whatever else the partner sends meanwhile is
// filed as the worker files it.
HRESULT CSiemensTcpClient::ReadCncVar(INT index, double* pVar) {
  if (!connected_) return E_FAIL;
  if (pVar == nullptr) return E_POINTER;
  const auto deadline = Clock::now() + limits_.read_bound;
  auto left = [&] {
    auto ms = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    return ms.count() > 0 ? ms : std::chrono::milliseconds(0);
  };
  // The worker holds the link only for steps that are bounded themselves (a read of
  // receive_budget bytes, a send of at most send_bound); the read waits for it no
  // longer than its own bound.
  std::unique_lock link(link_mutex_, std::try_to_lock);
  for (int attempt = 0; !link.owns_lock(); ++attempt) {
    if (Clock::now() >= deadline) {
      *pVar = 0.0;
      return E_FAIL;
    }
    if (attempt < 64)
      std::this_thread::yield();
    else
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    link.try_lock();
  }
  if (!client_ || lost_) {
    *pVar = 0.0;
    return E_FAIL;
  }
  CTcpIpMsg request(record::kReadCncVar, sequence_.Next(), std::to_string(index));
  reply_value_ = 0.0;
  reply_wait_ = true;
  bool any = false;
  if (SendQueued(&any, deadline) && left().count() > 0 && SendRecord(request, std::min(left(), limits_.send_bound))) {
    sent_.Push(std::move(request));
    while (reply_wait_ && !lost_ && !Stopping()) {
      auto wait = left();
      if (wait.count() == 0) break;
      if (platform::WaitReadable(client_->handle(), nullptr, wait) & platform::kSocketReadable) ServiceInput();
    }
  }
  const bool answered = !reply_wait_;
  // A late answer must not land in a later read.
  reply_wait_ = false;
  *pVar = answered ? reply_value_ : 0.0;
  if (lost_) wake_.Set();  // the worker drops the connection and reconnects
  return answered ? S_OK : E_FAIL;
}

HRESULT CSiemensTcpClient::get_LiveUpdate(LONG*) { return S_OK; }

HRESULT CSiemensTcpClient::put_LiveUpdate(LONG) { return S_OK; }

// ICncAutomation -----------------------------------------------------------------

HRESULT CSiemensTcpClient::put_ProgramState(LONG value) {
  return Queue(record::kProgramState, platform::Format("%d", value));
}

HRESULT CSiemensTcpClient::put_Error(LONG value) { return Queue(record::kError, platform::Format("%d", value)); }

HRESULT CSiemensTcpClient::put_Result(LONG value) { return Queue(record::kResult, platform::Format("%d", value)); }

HRESULT CreateSiemensTcpClient(IUnknown* outer, REFIID iid, void** out) {
  return platform::CreateAggregable<CSiemensTcpClient>(outer, iid, out);
}

}  // namespace kolvane::siemens_tcp
