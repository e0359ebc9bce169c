// Round trip of ReadCncVar over the Siemens TCP link against a loopback partner that
// answers each variable read at once. Reports the median and the 90th percentile of
// the single round trips as counters (microseconds).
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

void BM_ReadCncVarRoundTrip(benchmark::State& state) {
  AnsweringPartner partner;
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
  std::vector<double> micros;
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
    // Keeps the received queue from growing across the run.
    kolvane::siemens_tcp::CTcpIpMsg record;
    LONG* address = reinterpret_cast<LONG*>(&record);
    while (tcp->GetResponse(&address) == S_OK) {
    }
    while (tcp->GetCommand(&address) == S_OK) {
    }
  }
  if (!micros.empty()) {
    std::sort(micros.begin(), micros.end());
    state.counters["median_us"] = micros[micros.size() / 2];
    state.counters["p90_us"] = micros[micros.size() * 9 / 10];
  }
  tcp->Disconnect();
}
BENCHMARK(BM_ReadCncVarRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(1.0);

}  // namespace
