// The link stays bounded whatever the partner does: a live partner is not taken for
// a silent one, a flood fills the received queue to its bound and no further, a
// partner that stops reading is a lost link, a full outgoing queue fails a call at
// once, and Disconnect returns within a bounded time in every case.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "tests/siemens_tcp/link_fixture.h"

namespace kolvane::siemens_tcp {
namespace {

using testing::IsGreeting;
using testing::Link;
using testing::QuietTiming;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// How long fn takes.
template <typename Fn>
Clock::duration Timed(Fn&& fn) {
  auto start = Clock::now();
  fn();
  return Clock::now() - start;
}

// The product's proportions, ten times faster: a pause of 10 ms, a silent partner
// dropped after 21 of them (210 ms).
SiemensTcpLimits ScaledLimits() {
  SiemensTcpLimits l;
  l.cycle_wait = 100ms;
  l.cycle_pause = 10ms;
  l.idle_limit = 20;
  l.connect_bound = 5s;
  l.connect_retry = 10ms;
  l.read_bound = 2s;
  l.disconnect_grace = 50ms;
  l.send_bound = 300ms;
  return l;
}

TEST(SiemensTcpClientBoundsTest, CommandsInQuickSuccessionDoNotMakeALivePartnerLookSilent) {
  auto limits = ScaledLimits();
  limits.cycle_pause = 30ms;  // 630 ms of silence allowed: a wide margin on a loaded machine
  Link link(limits);
  ASSERT_EQ(link.Connect(), S_OK);
  ASSERT_TRUE(link.partner.Accept());
  constexpr int kMoves = 300;
  std::atomic<bool> done{false};
  std::atomic<int> moves_read{0};
  std::thread partner([&] {
    // Writes a record every 40 ms and reads the moves as they come.
    auto next_write = Clock::now();
    const auto deadline = Clock::now() + 20s;
    while (!done && moves_read < kMoves && Clock::now() < deadline) {
      if (Clock::now() >= next_write) {
        link.partner.Send("1 0 ack\n");
        next_write += 40ms;
      }
      std::optional<std::string> line = link.partner.ReadLine(5ms);
      if (line && line->starts_with("16 ")) ++moves_read;
      if (link.partner.ended()) break;
    }
  });
  // One move every millisecond or so: each wakes the worker out of its pause.
  int refused = 0;
  for (int i = 0; i < kMoves; ++i) {
    if (link.probe->Move(i, 0, 0) != S_OK) ++refused;
    std::this_thread::sleep_for(1ms);
  }
  for (int i = 0; i < 10000 && moves_read < kMoves && !link.partner.ended(); ++i) std::this_thread::sleep_for(1ms);
  done = true;
  partner.join();
  EXPECT_EQ(refused, 0);
  EXPECT_EQ(moves_read, kMoves);  // all on the first connection
  EXPECT_FALSE(link.partner.ended());
  EXPECT_EQ(link.ConnectStatus(), 1);
}

TEST(SiemensTcpClientBoundsTest, ASilentPartnerIsDroppedAfterTheSilenceOfTwentyOnePausesEvenUnderCommands) {
  auto limits = ScaledLimits();
  limits.cycle_pause = 20ms;  // 420 ms of silence
  Link link(limits);
  ASSERT_EQ(link.Connect(), S_OK);
  ASSERT_TRUE(link.partner.Accept());
  const auto start = Clock::now();
  std::atomic<bool> ended{false};
  std::thread partner([&] {
    std::vector<std::string> lines;
    ended = link.partner.ReadToEnd(&lines, 10s);
  });
  // Commands every millisecond until the connection goes (bounded).
  for (int i = 0; i < 10000 && !ended; ++i) {
    link.probe->ResetCnc();
    std::this_thread::sleep_for(1ms);
  }
  partner.join();
  ASSERT_TRUE(ended);
  EXPECT_GE(Clock::now() - start, 420ms);
}

TEST(SiemensTcpClientBoundsTest, AFloodFillsTheReceivedQueueToItsBoundWhileReadsAndDisconnectStillWork) {
  auto limits = QuietTiming();
  limits.received_capacity = 100;
  Link link(limits);
  ASSERT_NO_FATAL_FAILURE(link.Open());
  std::atomic<bool> stop{false};
  std::thread flood([&] {
    // Blocks of records, each with an answer to any variable read among them, as
    // fast as the client takes them, for at most 30 s.
    std::string block;
    for (int i = 0; i < 1000; ++i) block += i % 100 == 0 ? "28 0 0 7 2.5\n" : "5 5 flood\n";
    const auto deadline = Clock::now() + 30s;
    while (!stop && Clock::now() < deadline && !link.partner.ended()) link.partner.Send(block);
  });
  // The queue fills and drops the rest, counting them.
  SiemensTcpCounts counts;
  for (int i = 0; i < 10000; ++i) {
    counts = link.object->Counts();
    if (counts.received_dropped > 100000) break;
    std::this_thread::sleep_for(1ms);
  }
  EXPECT_GT(counts.received_dropped, 100000u);
  EXPECT_EQ(counts.received, 100u);
  // The answer to a read is taken from the flood though its record is not filed.
  double value = 0;
  EXPECT_EQ(link.interactive->ReadCncVar(7, &value), S_OK);
  EXPECT_EQ(value, 2.5);
  // The oldest records stay; the host takes them and the queue fills again.
  auto first = link.AwaitResponse();
  ASSERT_TRUE(first);
  EXPECT_EQ(*first, CTcpIpMsg(28, 0, "0 7 2.5"));
  EXPECT_LE(link.object->Counts().received, 100u);

  auto took = Timed([&] { EXPECT_EQ(link.tcp->Disconnect(), S_OK); });
  EXPECT_LT(took, 3s);
  stop = true;  // the closed connection ends a send that waits
  flood.join();
}

TEST(SiemensTcpClientBoundsTest, APartnerThatStopsReadingFillsTheQueueWhichFailsCallsAtOnceAndIsALostLink) {
  auto limits = ScaledLimits();
  limits.idle_limit = 100000;  // only the send bound can end this connection
  limits.outgoing_capacity = 50;
  Link link(limits);
  ASSERT_EQ(link.Connect(), S_OK);
  ASSERT_TRUE(link.partner.Accept());
  // The partner reads nothing: the socket buffers fill, the worker waits for room,
  // the outgoing queue fills, and past the send bound the client gives the
  // connection up and makes a new one.
  std::atomic<bool> stop{false};
  Clock::duration longest_refusal{};
  std::size_t most_queued = 0;
  int refusals = 0;
  std::thread host([&] {
    const auto deadline = Clock::now() + 20s;
    for (int i = 0; i < 5000000 && !stop && Clock::now() < deadline; ++i) {
      HRESULT hr;
      auto took = Timed([&] { hr = link.probe->Move(i, 0, 0); });
      most_queued = std::max(most_queued, link.object->Counts().outgoing);
      if (hr == S_OK) continue;
      ++refusals;
      longest_refusal = std::max(longest_refusal, took);
      std::this_thread::sleep_for(1ms);
    }
  });
  bool reconnected = link.partner.AcceptWhileOpen(20s);
  stop = true;
  host.join();
  ASSERT_TRUE(reconnected);
  EXPECT_GT(refusals, 0);
  EXPECT_LT(longest_refusal, 1s);
  EXPECT_LE(most_queued, 51u);  // the record being sent may be put back in front
  auto line = link.partner.ReadLine();
  ASSERT_TRUE(line);
  EXPECT_TRUE(line->starts_with("16 ")) << *line;  // what was queued goes out on the new one
  auto took = Timed([&] { link.Release(); });
  EXPECT_LT(took, 3s);
}

TEST(SiemensTcpClientBoundsTest, DisconnectReturnsInBoundedTimeWhileTheWorkerWaitsForRoom) {
  auto limits = ScaledLimits();
  limits.idle_limit = 100000;
  limits.send_bound = 60s;  // only the stop request can end the wait
  limits.disconnect_grace = 500ms;
  Link link(limits);
  ASSERT_EQ(link.Connect(), S_OK);
  ASSERT_TRUE(link.partner.Accept());
  const auto deadline = Clock::now() + 20s;
  // Moves until the outgoing queue has stayed full for 200 ms: the worker is stuck
  // waiting for room.
  auto full_since = Clock::time_point::max();
  for (int i = 0; i < 5000000 && Clock::now() < deadline; ++i) {
    if (link.probe->Move(i, 0, 0) == S_OK) {
      full_since = Clock::time_point::max();
      continue;
    }
    full_since = std::min(full_since, Clock::now());
    if (Clock::now() - full_since > 200ms) break;
    std::this_thread::sleep_for(1ms);
  }
  ASSERT_LT(full_since, Clock::now() - 200ms);
  ASSERT_EQ(link.ConnectStatus(), 1);
  auto took = Timed([&] { EXPECT_EQ(link.tcp->Disconnect(), S_OK); });
  EXPECT_LT(took, 3s);
  EXPECT_EQ(link.ConnectStatus(), 0);
}

}  // namespace
}  // namespace kolvane::siemens_tcp
