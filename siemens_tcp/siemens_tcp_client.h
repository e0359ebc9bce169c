// CSiemensTcpClient: the system's end of the TCP link to the partner program of a
// Siemens controller.
//
// Every operation that talks to the machine builds a command record and queues it;
// a worker thread owns the connection, connects and reconnects, sends the queued
// records (a greeting when there are none), reads the partner's records and files
// them for GetResponse. Connect, Disconnect and ReadCncVar wait; everything else
// returns at once.
//
// Threads: the caller's thread (the host's apartment) and the worker. They share the
// three record queues (each locked and bounded), the sequence counter (atomic), the
// wake-up event, the connected and stop flags (atomic), the connection endpoint and
// error text (under endpoint_mutex_) and the link itself (under link_mutex_): the
// socket, the line buffer, the idle rule and the pending variable read. Whoever
// holds link_mutex_ does the socket's reading and writing: the worker in each
// cycle, and ReadCncVar for its whole wait, so that a read sends its record and
// takes the answer itself instead of handing both over to the worker.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <thread>

#include "contract/interfaces.h"
#include "platform/com_object.h"
#include "siemens_tcp/line_buffer.h"
#include "siemens_tcp/message_queue.h"
#include "siemens_tcp/sequence_counter.h"
#include "siemens_tcp/socket.h"
#include "siemens_tcp/wake_event.h"

namespace kolvane::siemens_tcp {

// The time and size bounds of the link. The product uses these values; tests
// shorten them.
struct SiemensTcpLimits {
  std::chrono::milliseconds cycle_wait{1000};  // longest wait for the wake-up event per cycle
  std::chrono::milliseconds cycle_pause{100};  // pause after each connected cycle
  // Silent cycles in a row before reconnecting. A cycle counts only when at least a
  // cycle_pause has passed since the last one counted (or the last bytes), so that
  // wake-ups for queued records do not make a live partner look silent.
  int idle_limit = 20;
  std::chrono::milliseconds connect_bound{10000};
  std::chrono::milliseconds connect_retry{100};  // Connect wakes the worker this often while waiting
  std::chrono::milliseconds read_bound{5000};
  std::chrono::milliseconds disconnect_grace{500};  // for the partner to take the disconnect record
  // A partner that takes no byte of a record for this long (as long as a silent
  // partner is kept) has stopped reading: the connection counts as lost.
  std::chrono::milliseconds send_bound{2100};
  std::size_t receive_budget = 64 * 1024;  // bytes read per look at the socket
  // Records held at most. A command that finds the outgoing queue full fails at once;
  // records the partner sends while the received queue is full, and sent records
  // while the sent queue is full, are dropped and counted (see Counts()).
  std::size_t outgoing_capacity = 1000;
  std::size_t received_capacity = 10000;
  std::size_t sent_capacity = 10000;
};

// What the queues hold, and what they had to drop.
struct SiemensTcpCounts {
  std::size_t outgoing = 0, received = 0, sent = 0;
  std::uint64_t received_dropped = 0;  // partner records not filed: the received queue was full
  std::uint64_t sent_dropped = 0;      // sent records not filed: the sent queue was full
};

class CSiemensTcpClient : public ITcpClient, public IInterfac, public IInteractive, public ICncAutomation {
 public:
  explicit CSiemensTcpClient(const SiemensTcpLimits& limits = SiemensTcpLimits());
  // Ends the link as Disconnect does.
  ~CSiemensTcpClient();
  CSiemensTcpClient(const CSiemensTcpClient&) = delete;
  CSiemensTcpClient& operator=(const CSiemensTcpClient&) = delete;

  static std::span<const platform::InterfaceEntry> Interfaces();

  // ITcpClient
  HRESULT STDMETHODCALLTYPE Connect(BSTR connstr) override;
  HRESULT STDMETHODCALLTYPE Disconnect() override;
  HRESULT STDMETHODCALLTYPE GetResponse(LONG** ppMsg) override;
  HRESULT STDMETHODCALLTYPE GetCommand(LONG** ppMsg) override;
  HRESULT STDMETHODCALLTYPE get_ConnectStatus(LONG* pVal) override;

  // IInterfac
  HRESULT STDMETHODCALLTYPE SetBaseAddresses(BSTR Program, BSTR Macro, BSTR PersistedMacro) override;
  HRESULT STDMETHODCALLTYPE SetAxesMap(SHORT cAxes, SHORT* pAxes) override;
  HRESULT STDMETHODCALLTYPE GetStatus(BSTR ProbeBitString, INT* pVal) override;
  HRESULT STDMETHODCALLTYPE CheckProbeSeated(BSTR ProbeBitString, LONG* pSeated) override;
  HRESULT STDMETHODCALLTYPE ResetCnc() override;
  HRESULT STDMETHODCALLTYPE SetMoveSpeed(double speed) override;
  HRESULT STDMETHODCALLTYPE SetTouchSpeed(double TouchSpeed) override;
  HRESULT STDMETHODCALLTYPE Move(double x, double y, double z) override;
  HRESULT STDMETHODCALLTYPE MoveRotaryTable(INT axisID, double angle1, INT direction) override;
  HRESULT STDMETHODCALLTYPE MoveWrist(INT Axisid1, double angle1, INT axisid2, double Angle2) override;
  HRESULT STDMETHODCALLTYPE SetRotarySpeed(double AngularSpeed) override;
  HRESULT STDMETHODCALLTYPE Measure(double x, double y, double z) override;
  HRESULT STDMETHODCALLTYPE GetRotaryTablePosition(SHORT axisID, double* Angle) override;
  HRESULT STDMETHODCALLTYPE StopProbe() override;
  HRESULT STDMETHODCALLTYPE GetLastHitPosition(double* x, double* y, double* z, double* a, double* b, double* C,
                                               double* U, double* V, double* W) override;
  HRESULT STDMETHODCALLTYPE ResetHitFlag() override;
  HRESULT STDMETHODCALLTYPE GetLastProbingVector(double* I, double* J, double* K) override;
  HRESULT STDMETHODCALLTYPE GetPosition(double* px, double* py, double* pz, double* pA, double* pB, double* pC,
                                        double* pU, double* pV, double* pW) override;
  HRESULT STDMETHODCALLTYPE ReqPosition() override;
  HRESULT STDMETHODCALLTYPE ExitMonitor() override;
  HRESULT STDMETHODCALLTYPE InitializeData(LONG start, LONG end) override;
  HRESULT STDMETHODCALLTYPE get_Opcodei(LONG* pVal) override;
  HRESULT STDMETHODCALLTYPE put_Opcodei(LONG value) override;
  HRESULT STDMETHODCALLTYPE get_LastOp(LONG* pVal) override;
  HRESULT STDMETHODCALLTYPE put_LastOp(LONG value) override;
  HRESULT STDMETHODCALLTYPE get_CmdStatus(LONG* pVal) override;
  HRESULT STDMETHODCALLTYPE put_CmdStatus(LONG value) override;

  // IInteractive
  HRESULT STDMETHODCALLTYPE UpdateWorkOffset(BSTR gcode, BSTR progname, BSTR file, double rz, double ry, double rx,
                                             double dz, double dy, double dx) override;
  HRESULT STDMETHODCALLTYPE UpdateToolOffset(BSTR toolNumber, BSTR progname, BSTR file, double dd,
                                             double dl) override;
  HRESULT STDMETHODCALLTYPE WriteCncVar(INT index, double val) override;
  HRESULT STDMETHODCALLTYPE ReadCncVar(INT index, double* pVar) override;
  HRESULT STDMETHODCALLTYPE get_LiveUpdate(LONG* pVal) override;
  HRESULT STDMETHODCALLTYPE put_LiveUpdate(LONG value) override;

  // ICncAutomation
  HRESULT STDMETHODCALLTYPE put_ProgramState(LONG value) override;
  HRESULT STDMETHODCALLTYPE put_Error(LONG value) override;
  HRESULT STDMETHODCALLTYPE put_Result(LONG value) override;

  // The text of the last failed connection attempt ("" before any).
  std::string LastConnectionError() const;

  SiemensTcpCounts Counts() const;

 private:
  using Clock = std::chrono::steady_clock;

  // Builds the record (code, next sequence number, narrow text), queues it and wakes
  // the worker. E_FAIL, nothing queued and no number taken, without a connection,
  // with the outgoing queue full, for a text holding a line break (it would end the
  // record and start another one), or for a record too long for the wire.
  HRESULT Queue(std::int32_t code, std::u16string_view text);
  bool Stopping() const { return stop_count_ != 0; }

  // Worker (siemens_tcp_worker.cpp).
  void WorkerMain();
  void WaitForWake(std::chrono::milliseconds timeout);
  bool TryConnect();
  void SetConnected(bool connected);

  // The link's reading and writing; the caller holds link_mutex_.
  bool ReceiveStep();
  bool SendStep();
  // Sends the outgoing records in order, filing each in the sent queue; *any tells
  // whether there were any. false, the record put back in front, when the link is
  // lost or stopping. A send waits for room at most send_bound, and none past
  // deadline (a variable read sends what was queued before it within its own bound).
  bool SendQueued(bool* any, Clock::time_point deadline = Clock::time_point::max());
  // Sends one record, waiting for room at most bound; a failure or a partner that
  // takes nothing for the whole bound marks the link lost.
  bool SendRecord(const CTcpIpMsg& record, std::chrono::milliseconds bound);
  void ServiceInput();
  void HandleLine(std::string_view line);
  void SayGoodbye();
  void DropConnection();

  const SiemensTcpLimits limits_;

  // Caller's thread only.
  SHORT axes_map_[9] = {};
  double move_speed_ = 0.0, touch_speed_ = 0.0, rotary_speed_ = 0.0;
  double probing_vector_[3] = {0.0, 0.0, 1.0};
  bool hit_flag_ = false;
  std::thread worker_;

  mutable std::mutex endpoint_mutex_;
  std::u16string connection_text_;  // guarded by endpoint_mutex_
  std::string host_;                // guarded by endpoint_mutex_
  int port_ = 0;                    // guarded by endpoint_mutex_
  std::string last_error_;          // guarded by endpoint_mutex_

  std::atomic<bool> connected_{false};
  std::atomic<bool> worker_alive_{false};
  std::atomic<int> stop_count_{0};
  WakeEvent wake_;
  SequenceCounter sequence_;

  // Connect waits on this for connected_ to turn true.
  std::mutex state_mutex_;
  std::condition_variable state_changed_;

  MessageQueue sent_, received_, outgoing_;

  std::mutex link_mutex_;
  // Replaced by the worker alone, under link_mutex_; so the worker reads it freely.
  std::unique_ptr<SocketClient> client_;
  LineBuffer line_buffer_;              // guarded by link_mutex_
  int idle_count_ = 0;                  // guarded by link_mutex_
  Clock::time_point idle_mark_;         // guarded by link_mutex_: the last cycle counted, or with bytes
  bool bytes_since_receive_ = false;    // guarded by link_mutex_: bytes came since the last receive step
  std::atomic<bool> lost_{false};       // the partner closed the connection, it failed or stopped reading
  bool reply_wait_ = false;             // guarded by link_mutex_: a variable read waits for its answer
  double reply_value_ = 0.0;            // guarded by link_mutex_
  std::int32_t reply_index_ = 0;        // guarded by link_mutex_
};

// Creates a SiemensTcpClient (aggregable) and returns interface iid of it.
HRESULT CreateSiemensTcpClient(IUnknown* outer, REFIID iid, void** out);

}  // namespace kolvane::siemens_tcp
