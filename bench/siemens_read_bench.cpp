// Round trip of ReadCncVar over the Siemens TCP link against a loopback partner that
// answers each variable read at once, beside two floors measured in the same run:
//
// - the floor: one thread that holds both ends of a loopback connection sends the
//   record, takes it on the partner's end, sends the partner's answer and reads it
//   back, with blocking calls and nothing else: the wire's own cost, no thread
//   hand-off at all;
// - the two-thread floor: a bare blocking client of a second partner thread (the
//   same partner the library talks to), a ping-pong of the same records with no
//   worker and no record queues: the two hand-offs any round trip to another
//   program needs.
//
// The three are interleaved turn by turn, so all see the same machine load.
// Counters (microseconds): the medians and 90th percentiles of each, and the ratios
// of the library's median to each floor's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/bstr.h"
#include "platform/com_object.h"
#include "platform/socket.h"
#include "platform/text.h"
#include "siemens_tcp/siemens_tcp_client.h"

namespace {

using namespace kolvane;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The partner's answer to one line: "28 <seq> <index>" gets "28 <seq> 0 <index> 1.5";
// other lines get none.
std::optional<std::string> AnswerFor(const std::string& line) {
  if (!line.starts_with("28 ")) return std::nullopt;
  std::size_t blank = line.find(' ', 3);
  if (blank == std::string::npos) return std::nullopt;
  return "28 " + line.substr(3, blank - 3) + " 0 " + line.substr(blank + 1) + " 1.5\n";
}

// Cuts complete lines off pending and answers each; false when a send fails.
bool AnswerLines(platform::SocketHandle connection, std::string* pending) {
  std::size_t feed;
  while ((feed = pending->find('\n')) != std::string::npos) {
    std::optional<std::string> answer = AnswerFor(pending->substr(0, feed));
    pending->erase(0, feed + 1);
    if (answer && platform::Send(connection, answer->data(), answer->size()) != static_cast<long>(answer->size()))
      return false;
  }
  return true;
}

// Accepts one connection on its own thread and answers every variable read until
// the connection ends or the partner is destroyed.
class AnsweringPartner {
 public:
  AnsweringPartner() : listener_(platform::OpenLoopbackListener(0, &port_)) {
    thread_ = std::thread([this] { Run(); });
  }
  ~AnsweringPartner() {
    stop_ = true;
    thread_.join();
    platform::CloseSocket(listener_);
  }
  std::u16string ConnectionText() const { return platform::Widen("127.0.0.1 " + std::to_string(port_)); }
  std::uint16_t Port() const { return port_; }

 private:
  void Run() {
    platform::SocketHandle connection = platform::kInvalidSocket;
    while (!stop_ && connection == platform::kInvalidSocket) connection = platform::Accept(listener_, 50ms);
    std::string pending;
    char buffer[4096];
    while (!stop_) {
      if ((platform::WaitReadable(connection, nullptr, 50ms) & platform::kSocketReadable) == 0) continue;
      long got = platform::Receive(connection, buffer, sizeof buffer);
      if (got <= 0) break;
      pending.append(buffer, static_cast<std::size_t>(got));
      if (!AnswerLines(connection, &pending)) break;
    }
    platform::CloseSocket(connection);
  }

  std::uint16_t port_ = 0;
  platform::SocketHandle listener_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// A blocking client socket connected to 127.0.0.1:port, or kInvalidSocket.
platform::SocketHandle BlockingClient(std::uint16_t port) {
  platform::SocketHandle socket = platform::OpenTcpSocket();
  std::string error;
  std::uint32_t loopback = 0;
  if (socket == platform::kInvalidSocket || !platform::ResolveHostIPv4("127.0.0.1", &loopback, &error) ||
      !platform::ConnectIPv4(socket, loopback, port, [] { return false; }, &error) ||
      !platform::SetBlocking(socket, true)) {
    platform::CloseSocket(socket);
    return platform::kInvalidSocket;
  }
  return socket;
}

// Reads from socket until pending holds a line; false on failure.
bool ReadLine(platform::SocketHandle socket, std::string* pending) {
  char buffer[256];
  while (pending->find('\n') == std::string::npos) {
    long got = platform::Receive(socket, buffer, sizeof buffer);
    if (got <= 0) return false;
    pending->append(buffer, static_cast<std::size_t>(got));
  }
  return true;
}

// The record the library sends for a read, followed by its empty line.
std::string ReadRecord(int seq, int index) {
  return "28 " + std::to_string(seq) + " " + std::to_string(index) + "\n\n";
}

// The two-thread floor: this thread is the client of an AnsweringPartner.
class PingPongClient {
 public:
  explicit PingPongClient(std::uint16_t port) : socket_(BlockingClient(port)) {}
  ~PingPongClient() { platform::CloseSocket(socket_); }
  bool ok() const { return socket_ != platform::kInvalidSocket; }

  bool RoundTrip(int seq, int index) {
    std::string record = ReadRecord(seq, index);
    if (platform::Send(socket_, record.data(), record.size()) != static_cast<long>(record.size())) return false;
    pending_.clear();
    return ReadLine(socket_, &pending_);
  }

 private:
  platform::SocketHandle socket_;
  std::string pending_;
};

// The floor: both ends of one loopback connection on this thread.
class SingleThreadLoop {
 public:
  SingleThreadLoop() {
    std::uint16_t port = 0;
    platform::SocketHandle listener = platform::OpenLoopbackListener(0, &port);
    client_ = BlockingClient(port);
    if (client_ != platform::kInvalidSocket) partner_ = platform::Accept(listener, 5s);
    platform::CloseSocket(listener);
  }
  ~SingleThreadLoop() {
    platform::CloseSocket(client_);
    platform::CloseSocket(partner_);
  }
  bool ok() const { return client_ != platform::kInvalidSocket && partner_ != platform::kInvalidSocket; }

  bool RoundTrip(int seq, int index) {
    std::string record = ReadRecord(seq, index);
    if (platform::Send(client_, record.data(), record.size()) != static_cast<long>(record.size())) return false;
    // The partner's turn: the record has arrived by the time send returns on loopback.
    if (!ReadLine(partner_, &partner_pending_) || !AnswerLines(partner_, &partner_pending_)) return false;
    client_pending_.clear();
    return ReadLine(client_, &client_pending_);
  }

 private:
  platform::SocketHandle client_ = platform::kInvalidSocket;
  platform::SocketHandle partner_ = platform::kInvalidSocket;
  std::string client_pending_, partner_pending_;
};

double Percentile(std::vector<double>& values, int percent) {
  std::sort(values.begin(), values.end());
  return values[values.size() * static_cast<std::size_t>(percent) / 100];
}

double MicrosSince(Clock::time_point start) {
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

void BM_ReadCncVarRoundTrip(benchmark::State& state) {
  AnsweringPartner partner;
  AnsweringPartner pingPongPartner;
  PingPongClient pingPong(pingPongPartner.Port());
  SingleThreadLoop loop;
  if (!pingPong.ok() || !loop.ok()) {
    state.SkipWithError("no bare connection");
    return;
  }
  platform::ComPtr<ITcpClient> tcp;
  if (siemens_tcp::CreateSiemensTcpClient(nullptr, IID_ITcpClient, tcp.out_void()) != S_OK) {
    state.SkipWithError("no client");
    return;
  }
  platform::Bstr connstr(partner.ConnectionText());
  if (tcp->Connect(connstr.get()) != S_OK) {
    state.SkipWithError("no connection");
    return;
  }
  auto interactive = tcp.As<IInteractive>();
  std::vector<double> micros, floorMicros, pingPongMicros;
  int index = 0;
  for (auto _ : state) {
    double value = 0;
    auto start = Clock::now();
    HRESULT hr = interactive->ReadCncVar(++index % 1000, &value);
    double took = MicrosSince(start);
    if (hr != S_OK || value != 1.5) {
      state.SkipWithError("read failed");
      break;
    }
    micros.push_back(took);
    start = Clock::now();
    if (!loop.RoundTrip(index, index % 1000)) {
      state.SkipWithError("single-thread round trip failed");
      break;
    }
    floorMicros.push_back(MicrosSince(start));
    start = Clock::now();
    if (!pingPong.RoundTrip(index, index % 1000)) {
      state.SkipWithError("two-thread round trip failed");
      break;
    }
    pingPongMicros.push_back(MicrosSince(start));
    // Keeps the received and sent queues from growing across the run.
    kolvane::siemens_tcp::CTcpIpMsg record;
    LONG* address = reinterpret_cast<LONG*>(&record);
    while (tcp->GetResponse(&address) == S_OK) {
    }
    while (tcp->GetCommand(&address) == S_OK) {
    }
  }
  if (!micros.empty() && floorMicros.size() == micros.size() && pingPongMicros.size() == micros.size()) {
    double median = Percentile(micros, 50), floorMedian = Percentile(floorMicros, 50),
           pingPongMedian = Percentile(pingPongMicros, 50);
    state.counters["median_us"] = median;
    state.counters["p90_us"] = Percentile(micros, 90);
    state.counters["floor_median_us"] = floorMedian;
    state.counters["floor_p90_us"] = Percentile(floorMicros, 90);
    state.counters["pingpong_median_us"] = pingPongMedian;
    state.counters["pingpong_p90_us"] = Percentile(pingPongMicros, 90);
    state.counters["ratio"] = median / floorMedian;
    state.counters["pingpong_ratio"] = median / pingPongMedian;
  }
  tcp->Disconnect();
}
BENCHMARK(BM_ReadCncVarRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(1.0);

}  // namespace
