// Round trip of ReadCncVar over the Siemens TCP link against a loopback partner that
// answers each variable read at once, beside its floor measured in the same run: a
// bare ping-pong of the same records between this thread and a second loopback
// partner, with no worker thread and no record queues. The two are interleaved turn
// by turn, so both see the same machine load. Counters (microseconds): the medians
// and 90th percentiles of both, and the ratio of the medians.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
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

// Accepts one connection and answers every "28 <seq> <index>" record with
// "28 <seq> 0 <index> 1.5" until the connection ends or stop is set.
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
      std::size_t feed;
      while ((feed = pending.find('\n')) != std::string::npos) {
        std::string line = pending.substr(0, feed);
        pending.erase(0, feed + 1);
        if (!line.starts_with("28 ")) continue;
        std::size_t blank = line.find(' ', 3);
        std::string answer = "28 " + line.substr(3, blank - 3) + " 0 " + line.substr(blank + 1) + " 1.5\n";
        platform::Send(connection, answer.data(), answer.size());
      }
    }
    platform::CloseSocket(connection);
  }

  std::uint16_t port_ = 0;
  platform::SocketHandle listener_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// The floor: a plain blocking client of a second partner that sends the record the
// library sends and waits for the answer on the same socket.
class BareClient {
 public:
  explicit BareClient(std::uint16_t port) : socket_(platform::OpenTcpSocket()) {
    std::string error;
    std::uint32_t loopback = 0;
    ok_ = socket_ != platform::kInvalidSocket && platform::ResolveHostIPv4("127.0.0.1", &loopback, &error) &&
          platform::ConnectIPv4(socket_, loopback, port, [] { return false; }, &error);
  }
  ~BareClient() { platform::CloseSocket(socket_); }
  bool ok() const { return ok_; }

  // One "28 <seq> <index>" record out and its answer line back; false on failure.
  bool RoundTrip(int seq, int index) {
    std::string record = "28 " + std::to_string(seq) + " " + std::to_string(index) + "\n";
    if (platform::Send(socket_, record.data(), record.size()) != static_cast<long>(record.size())) return false;
    pending_.clear();
    char buffer[256];
    while (pending_.find('\n') == std::string::npos) {
      long got = platform::Receive(socket_, buffer, sizeof buffer);
      if (got <= 0) return false;
      pending_.append(buffer, static_cast<std::size_t>(got));
    }
    return true;
  }

 private:
  platform::SocketHandle socket_;
  bool ok_ = false;
  std::string pending_;
};

double Percentile(std::vector<double>& values, int percent) {
  std::sort(values.begin(), values.end());
  return values[values.size() * static_cast<std::size_t>(percent) / 100];
}

void BM_ReadCncVarRoundTrip(benchmark::State& state) {
  AnsweringPartner partner;
  AnsweringPartner floorPartner;
  std::uint16_t floorPort = floorPartner.Port();
  BareClient bare(floorPort);
  if (!bare.ok()) {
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
  std::vector<double> micros, floorMicros;
  int index = 0;
  for (auto _ : state) {
    double value = 0;
    auto start = std::chrono::steady_clock::now();
    HRESULT hr = interactive->ReadCncVar(++index % 1000, &value);
    auto took = std::chrono::steady_clock::now() - start;
    if (hr != S_OK || value != 1.5) {
      state.SkipWithError("read failed");
      break;
    }
    micros.push_back(std::chrono::duration<double, std::micro>(took).count());
    start = std::chrono::steady_clock::now();
    if (!bare.RoundTrip(index, index % 1000)) {
      state.SkipWithError("bare round trip failed");
      break;
    }
    floorMicros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    // Keeps the received queue from growing across the run.
    kolvane::siemens_tcp::CTcpIpMsg record;
    LONG* address = reinterpret_cast<LONG*>(&record);
    while (tcp->GetResponse(&address) == S_OK) {
    }
    while (tcp->GetCommand(&address) == S_OK) {
    }
  }
  if (!micros.empty() && floorMicros.size() == micros.size()) {
    double median = Percentile(micros, 50), floorMedian = Percentile(floorMicros, 50);
    state.counters["median_us"] = median;
    state.counters["p90_us"] = Percentile(micros, 90);
    state.counters["floor_median_us"] = floorMedian;
    state.counters["floor_p90_us"] = Percentile(floorMicros, 90);
    state.counters["ratio"] = median / floorMedian;
  }
  tcp->Disconnect();
}
BENCHMARK(BM_ReadCncVarRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(1.0);

}  // namespace
