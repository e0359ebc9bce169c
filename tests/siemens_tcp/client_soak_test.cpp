// A soak of the link against a partner that changes its ways every half second:
// it answers, floods, stops reading, drips a byte at a time, and resets the
// connection, while the host sends bursts of commands and reads variables. Bounded
// in time and count; asserts that the queues never pass their bounds, that the
// process does not grow, that no call waits past its bound and that Disconnect
// returns in bounded time at the end, in the middle of a flood.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <thread>

#include "platform/text.h"
#include "tests/siemens_tcp/link_fixture.h"

namespace kolvane::siemens_tcp {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

enum class Mode { kAnswer, kFlood, kNeverRead, kSlowDrip, kReset };

// The partner program, on a thread of its own. Every socket call is non-blocking or
// bounded, so the partner itself never hangs whatever the client does.
class SoakPartner {
 public:
  SoakPartner() : listener_(platform::OpenLoopbackListener(0, &port_)) {
    if (listener_ == platform::kInvalidSocket) throw std::runtime_error("no loopback listener");
    thread_ = std::thread([this] { Run(); });
  }
  ~SoakPartner() {
    stop_ = true;
    thread_.join();
    platform::CloseSocket(connection_);
    platform::CloseSocket(listener_);
  }
  std::u16string ConnectionText() const { return platform::Widen("127.0.0.1 " + std::to_string(port_)); }
  void SetMode(Mode mode) { mode_ = mode; }
  int connections() const { return connections_; }

 private:
  void Run() {
    std::string pending;
    std::size_t drip = 0;
    const std::string drip_record = "7 7 drip drop\n";
    std::string flood_block;
    for (int i = 0; i < 200; ++i) flood_block += i % 50 == 0 ? "28 0 0 3 1.5\n" : "5 5 flood\n";
    while (!stop_) {
      // Takes the client's next connection as soon as it makes one.
      platform::SocketHandle next = platform::Accept(listener_, connection_ == platform::kInvalidSocket ? 5ms : 0ms);
      if (next != platform::kInvalidSocket) {
        platform::CloseSocket(connection_);
        connection_ = next;
        platform::SetBlocking(connection_, false);
        pending.clear();
        ++connections_;
      }
      if (connection_ == platform::kInvalidSocket) continue;
      Mode mode = mode_;
      if (mode == Mode::kReset) {
        platform::CloseSocket(connection_);
        connection_ = platform::kInvalidSocket;
        continue;
      }
      if (mode == Mode::kFlood) {
        Send(flood_block);
        continue;
      }
      if (mode == Mode::kNeverRead) {
        std::this_thread::sleep_for(2ms);
        continue;
      }
      if (mode == Mode::kSlowDrip) {
        Send(std::string_view(&drip_record[drip], 1));
        drip = (drip + 1) % drip_record.size();
      }
      platform::WaitReadable(connection_, nullptr, mode == Mode::kSlowDrip ? 2ms : 5ms);
      char buffer[4096];
      long got = platform::Receive(connection_, buffer, sizeof buffer);
      if (got == 0 || got == -1) {
        platform::CloseSocket(connection_);
        connection_ = platform::kInvalidSocket;
        continue;
      }
      if (got > 0) pending.append(buffer, static_cast<std::size_t>(got));
      std::size_t feed;
      while ((feed = pending.find('\n')) != std::string::npos) {
        std::string line = pending.substr(0, feed);
        pending.erase(0, feed + 1);
        if (line.starts_with("28 ")) Send("28 0 0 3 1.5\n");
      }
    }
  }

  void Send(std::string_view bytes) {
    platform::SendAll(connection_, bytes.data(), bytes.size(), 20ms);
  }

  std::uint16_t port_ = 0;
  platform::SocketHandle listener_;
  platform::SocketHandle connection_ = platform::kInvalidSocket;  // the partner thread's alone
  std::atomic<Mode> mode_{Mode::kAnswer};
  std::atomic<int> connections_{0};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// Resident memory of the process in bytes, 0 where it cannot be told. Under
// AddressSanitizer freed memory is held back in quarantine, so there it tells
// nothing either.
std::size_t ResidentBytes() {
#if defined(__SANITIZE_ADDRESS__)
  return 0;
#endif
  std::ifstream statm("/proc/self/statm");
  std::size_t pages = 0, resident = 0;
  if (!(statm >> pages >> resident)) return 0;
  return resident * 4096;
}

TEST(SiemensTcpClientSoakTest, EveryPartnerBehaviourKeepsTheLinkBounded) {
  SiemensTcpLimits limits;
  limits.cycle_wait = 100ms;
  limits.cycle_pause = 10ms;
  limits.idle_limit = 20;
  limits.connect_bound = 2s;
  limits.connect_retry = 10ms;
  limits.read_bound = 300ms;
  limits.disconnect_grace = 50ms;
  limits.send_bound = 200ms;
  limits.outgoing_capacity = 100;
  limits.received_capacity = 200;
  limits.sent_capacity = 500;

  SoakPartner partner;
  platform::ComPtr<ITcpClient> tcp;
  ASSERT_EQ(platform::ComObject<CSiemensTcpClient>::Create(nullptr, IID_ITcpClient, tcp.out_void(), limits), S_OK);
  auto* client = static_cast<CSiemensTcpClient*>(tcp.get());
  auto probe = tcp.As<IInterfac>();
  auto interactive = tcp.As<IInteractive>();
  platform::Bstr connstr(partner.ConnectionText());
  ASSERT_EQ(tcp->Connect(connstr.get()), S_OK);

  const Mode phases[] = {Mode::kAnswer, Mode::kFlood,    Mode::kAnswer, Mode::kNeverRead,
                         Mode::kSlowDrip, Mode::kReset, Mode::kAnswer, Mode::kFlood};
  const std::size_t resident_before = ResidentBytes();
  SiemensTcpCounts most;
  Clock::duration longest_command{}, longest_read{};
  int reads_answered = 0;
  long long commands = 0;
  for (int round = 0; round < 2; ++round) {
    for (Mode mode : phases) {
      partner.SetMode(mode);
      const auto phase_end = Clock::now() + 500ms;
      for (int burst = 0; burst < 1000 && Clock::now() < phase_end; ++burst) {
        for (int i = 0; i < 50; ++i, ++commands) {
          auto start = Clock::now();
          probe->Move(i, burst, round);
          longest_command = std::max(longest_command, Clock::now() - start);
        }
        double value = 0;
        auto start = Clock::now();
        if (interactive->ReadCncVar(3, &value) == S_OK && value == 1.5) ++reads_answered;
        longest_read = std::max(longest_read, Clock::now() - start);
        // The host takes some of what came in, not all.
        CTcpIpMsg record;
        LONG* address = reinterpret_cast<LONG*>(&record);
        for (int i = 0; i < 20 && tcp->GetResponse(&address) == S_OK; ++i) {
        }
        SiemensTcpCounts counts = client->Counts();
        most.outgoing = std::max(most.outgoing, counts.outgoing);
        most.received = std::max(most.received, counts.received);
        most.sent = std::max(most.sent, counts.sent);
        most.received_dropped = counts.received_dropped;
        std::this_thread::sleep_for(2ms);
      }
    }
  }
  SCOPED_TRACE("commands " + std::to_string(commands) + ", reads answered " + std::to_string(reads_answered) +
               ", connections " + std::to_string(partner.connections()));
  EXPECT_LE(most.outgoing, limits.outgoing_capacity + 1);  // + the record put back after a failed send
  EXPECT_LE(most.received, limits.received_capacity);
  EXPECT_LE(most.sent, limits.sent_capacity);
  EXPECT_GT(most.received_dropped, 0u);  // the floods did fill the queue
  EXPECT_GT(reads_answered, 0);
  EXPECT_GT(partner.connections(), 2);  // the never-read and reset phases cost connections
  EXPECT_LT(longest_command, 1s);       // a full queue fails a call at once
  EXPECT_LT(longest_read, limits.read_bound + 1s);
  const std::size_t resident_after = ResidentBytes();
  if (resident_before != 0) {
    EXPECT_LT(resident_after, resident_before + 64 * 1024 * 1024);
  }

  // The last phase floods: Disconnect and the destructor end the link all the same.
  auto start = Clock::now();
  EXPECT_EQ(tcp->Disconnect(), S_OK);
  EXPECT_LT(Clock::now() - start, 3s);
  ASSERT_EQ(tcp->Connect(connstr.get()), S_OK);
  start = Clock::now();
  probe.Reset();
  interactive.Reset();
  tcp.Reset();
  EXPECT_LT(Clock::now() - start, 3s);
}

}  // namespace
}  // namespace kolvane::siemens_tcp
