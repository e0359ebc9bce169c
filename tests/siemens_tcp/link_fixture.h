// A SiemensTcpClient wired to a loopback partner, with the link's time bounds
// shortened for tests.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "platform/bstr.h"
#include "platform/com_object.h"
#include "siemens_tcp/siemens_tcp_client.h"
#include "tests/siemens_tcp/loopback_partner.h"

namespace kolvane::siemens_tcp::testing {

// No cycle ends by itself while a test looks at the wire: only the records the test
// causes are sent, so sequence numbers are exact.
inline SiemensTcpLimits QuietTiming() {
  SiemensTcpLimits t;
  t.cycle_wait = 10s;
  t.cycle_pause = 0ms;
  t.idle_limit = 1000;
  t.connect_bound = 5s;
  t.connect_retry = 1s;
  t.read_bound = 2s;
  t.disconnect_grace = 50ms;
  return t;
}

// Cycles in quick succession, for the idle and reconnection rules.
inline SiemensTcpLimits FastTiming() {
  SiemensTcpLimits t;
  t.cycle_wait = 20ms;
  t.cycle_pause = 0ms;
  t.idle_limit = 20;
  t.connect_bound = 5s;
  t.connect_retry = 10ms;
  t.read_bound = 2s;
  t.disconnect_grace = 50ms;
  return t;
}

struct Link {
  explicit Link(const SiemensTcpLimits& timing, bool listening = true) : partner(listening) {
    HRESULT hr = platform::ComObject<CSiemensTcpClient>::Create(nullptr, IID_ITcpClient, tcp.out_void(), timing);
    if (hr != S_OK) throw std::runtime_error("no client");
    object = static_cast<CSiemensTcpClient*>(tcp.get());
    probe = tcp.As<IInterfac>();
    interactive = tcp.As<IInteractive>();
    automation = tcp.As<ICncAutomation>();
  }
  ~Link() { Release(); }

  void Release() {
    probe.Reset();
    interactive.Reset();
    automation.Reset();
    tcp.Reset();
    object = nullptr;
  }

  HRESULT Connect() { return Connect(partner.ConnectionText()); }
  HRESULT Connect(const std::u16string& text) {
    platform::Bstr connstr(text);
    return tcp->Connect(connstr.get());
  }

  // Connects, accepts, and reads the greeting of the first cycle.
  void Open() {
    ASSERT_EQ(Connect(), S_OK);
    ASSERT_TRUE(partner.Accept());
    ASSERT_EQ(partner.ReadLine(), "1 1 Hello from ORVANT");
    ASSERT_EQ(partner.ReadLine(), "");
  }

  LONG ConnectStatus() {
    LONG status = -1;
    EXPECT_EQ(tcp->get_ConnectStatus(&status), S_OK);
    return status;
  }

  // Waits (bounded) until ConnectStatus reads status.
  bool AwaitStatus(LONG status, std::chrono::milliseconds timeout = 5s) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (ConnectStatus() != status) {
      if (std::chrono::steady_clock::now() >= deadline) return false;
      std::this_thread::sleep_for(1ms);
    }
    return true;
  }

  // The next record of the received queue, waiting (bounded) for one.
  std::optional<CTcpIpMsg> AwaitResponse(std::chrono::milliseconds timeout = 5s) {
    return Await(&ITcpClient::GetResponse, timeout);
  }
  // The next record of the sent queue; the worker files a record there right after
  // the partner may have read it.
  std::optional<CTcpIpMsg> AwaitCommand(std::chrono::milliseconds timeout = 5s) {
    return Await(&ITcpClient::GetCommand, timeout);
  }

  std::optional<CTcpIpMsg> Await(HRESULT (STDMETHODCALLTYPE ITcpClient::*take)(LONG**),
                                  std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      CTcpIpMsg record;
      LONG* address = reinterpret_cast<LONG*>(&record);
      if ((tcp.get()->*take)(&address) == S_OK) return record;
      if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
      std::this_thread::sleep_for(1ms);
    }
  }

  LoopbackPartner partner;
  platform::ComPtr<ITcpClient> tcp;
  CSiemensTcpClient* object = nullptr;
  platform::ComPtr<IInterfac> probe;
  platform::ComPtr<IInteractive> interactive;
  platform::ComPtr<ICncAutomation> automation;
};

}  // namespace kolvane::siemens_tcp::testing
