// The client's connection: replies, variable reads, idle drops, reconnection,
// connecting to a partner that is not there yet, and the end of the link.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/text.h"
#include "tests/siemens_tcp/link_fixture.h"

namespace kolvane::siemens_tcp {
namespace {

using testing::FastTiming;
using testing::IsGreeting;
using testing::Link;
using testing::QuietTiming;
using namespace std::chrono_literals;

TEST(SiemensTcpClientLinkTest, FilesPartnerRecordsSplitAcrossReadsAndDropsGarbage) {
  Link link(QuietTiming());
  ASSERT_NO_FATAL_FAILURE(link.Open());
  link.partner.Send("garbage\n\n28\n5 40 Hal");
  // The second half follows once the client had the first in hand.
  std::this_thread::sleep_for(20ms);
  link.partner.Send("f done\r\n7 8 " + std::string(100000, 'x') + "\n9 9 ok\n");

  auto first = link.AwaitResponse();
  ASSERT_TRUE(first);
  EXPECT_EQ(*first, CTcpIpMsg(5, 40, "Half done\r"));
  auto second = link.AwaitResponse();
  ASSERT_TRUE(second);
  EXPECT_EQ(*second, CTcpIpMsg(7, 8, std::string(511, 'x')));  // the line was capped, the next one kept
  auto third = link.AwaitResponse();
  ASSERT_TRUE(third);
  EXPECT_EQ(*third, CTcpIpMsg(9, 9, "ok"));

  CTcpIpMsg none(3, 3, "kept");
  LONG* address = reinterpret_cast<LONG*>(&none);
  EXPECT_EQ(link.tcp->GetResponse(&address), E_FAIL);
  EXPECT_EQ(none, CTcpIpMsg(3, 3, "kept"));
}

TEST(SiemensTcpClientLinkTest, ReadCncVarTakesTheFirstAnswerWithStatusZero) {
  Link link(QuietTiming());
  ASSERT_NO_FATAL_FAILURE(link.Open());
  std::thread partner([&] {
    std::optional<std::string> request = link.partner.NextCommand();
    EXPECT_EQ(request, "28 2 7");
    link.partner.Send("28 2 1 7 9.5\n");       // status 1: not the answer
    link.partner.Send("28 2 0 7 1.25 more\n");  // the answer
  });
  double value = -1;
  EXPECT_EQ(link.interactive->ReadCncVar(7, &value), S_OK);
  EXPECT_EQ(value, 1.25);
  partner.join();
  // Both answers are in the received queue as well.
  auto first = link.AwaitResponse();
  auto second = link.AwaitResponse();
  ASSERT_TRUE(first && second);
  EXPECT_EQ(*first, CTcpIpMsg(28, 2, "1 7 9.5"));
  EXPECT_EQ(*second, CTcpIpMsg(28, 2, "0 7 1.25 more"));
  EXPECT_EQ(link.interactive->ReadCncVar(7, nullptr), E_POINTER);
}

TEST(SiemensTcpClientLinkTest, ReadCncVarGoesOutAfterTheCommandsQueuedBeforeIt) {
  Link link(QuietTiming());
  ASSERT_NO_FATAL_FAILURE(link.Open());
  std::thread partner([&] {
    EXPECT_EQ(link.partner.NextCommand(), "16 2 1.000000 2.000000 3.000000 0.000000");
    EXPECT_EQ(link.partner.NextCommand(), "12 3  ");
    EXPECT_EQ(link.partner.NextCommand(), "28 4 9");
    link.partner.Send("5 5 first\n28 4 0 9 -2.5\n");
  });
  ASSERT_EQ(link.probe->Move(1, 2, 3), S_OK);
  ASSERT_EQ(link.probe->ExitMonitor(), S_OK);
  double value = 0;
  EXPECT_EQ(link.interactive->ReadCncVar(9, &value), S_OK);
  EXPECT_EQ(value, -2.5);
  partner.join();
  // Filed in the order they went out and came in.
  std::vector<int> sent;
  for (auto command = link.AwaitCommand(100ms); command; command = link.AwaitCommand(100ms))
    sent.push_back(command->GetCode());
  EXPECT_EQ(sent, (std::vector<int>{16, 12, 28}));
  EXPECT_EQ(link.AwaitResponse(), CTcpIpMsg(5, 5, "first"));
  EXPECT_EQ(link.AwaitResponse(), CTcpIpMsg(28, 4, "0 9 -2.5"));
}

TEST(SiemensTcpClientLinkTest, ReadCncVarWithoutAValidAnswerFailsAtItsBound) {
  auto timing = QuietTiming();
  timing.read_bound = 200ms;
  Link link(timing);
  ASSERT_NO_FATAL_FAILURE(link.Open());
  std::thread partner([&] {
    EXPECT_EQ(link.partner.NextCommand(), "28 2 3");
    link.partner.Send("28 2 -1 3 4.5\n28 3 0 3\n");  // a bad status, then an answer without a value
  });
  double value = -1;
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(link.interactive->ReadCncVar(3, &value), E_FAIL);
  EXPECT_GE(std::chrono::steady_clock::now() - start, 200ms);
  EXPECT_EQ(value, 0.0);
  partner.join();
}

TEST(SiemensTcpClientLinkTest, SilentPartnerIsDroppedAfterTwentyCyclesAndReconnected) {
  Link link(FastTiming());
  ASSERT_EQ(link.Connect(), S_OK);
  ASSERT_TRUE(link.partner.Accept());
  std::vector<std::string> lines;
  ASSERT_TRUE(link.partner.ReadToEnd(&lines));
  int greetings = 0;
  for (const std::string& line : lines) greetings += IsGreeting(line) ? 1 : 0;
  EXPECT_EQ(greetings, 20);  // one per cycle; the 21st silent cycle drops the connection

  ASSERT_TRUE(link.partner.Accept());
  auto line = link.partner.ReadLine();
  ASSERT_TRUE(line);
  EXPECT_TRUE(IsGreeting(*line)) << *line;
  EXPECT_TRUE(link.AwaitStatus(1));
}

TEST(SiemensTcpClientLinkTest, PartnerRepliesKeepTheConnection) {
  auto timing = FastTiming();
  timing.cycle_wait = 5ms;
  Link link(timing);
  ASSERT_EQ(link.Connect(), S_OK);
  ASSERT_TRUE(link.partner.Accept());
  // Thirty cycles (a greeting and an empty line each) with an answer to every
  // greeting: never dropped.
  for (int i = 0; i < 60; ++i) {
    auto line = link.partner.ReadLine();
    ASSERT_TRUE(line) << "connection ended after " << i << " lines";
    if (IsGreeting(*line)) link.partner.Send("1 0 ack\n");
  }
  EXPECT_FALSE(link.partner.ended());
}

TEST(SiemensTcpClientLinkTest, RecordsQueuedWhenTheConnectionDropsGoOutAfterTheReconnection) {
  auto timing = QuietTiming();
  timing.idle_limit = 1;  // the second silent cycle drops the connection
  Link link(timing);
  ASSERT_NO_FATAL_FAILURE(link.Open());
  ASSERT_EQ(link.probe->Move(1, 2, 3), S_OK);  // wakes the cycle that drops it

  std::vector<std::string> lines;
  ASSERT_TRUE(link.partner.ReadToEnd(&lines));
  EXPECT_TRUE(lines.empty());  // the move was not sent on the dying connection
  ASSERT_TRUE(link.AwaitStatus(0));
  ASSERT_EQ(link.Connect(), S_OK);
  ASSERT_TRUE(link.partner.Accept());
  EXPECT_EQ(link.partner.ReadLine(), "16 2 1.000000 2.000000 3.000000 0.000000");
  EXPECT_EQ(link.partner.ReadLine(), "");
}

TEST(SiemensTcpClientLinkTest, PartnerThatClosesIsReconnectedInTheNextCycle) {
  auto timing = QuietTiming();  // silent cycles never drop the connection
  timing.cycle_wait = 50ms;
  Link link(timing);
  ASSERT_NO_FATAL_FAILURE(link.Open());
  link.partner.CloseConnection();
  ASSERT_TRUE(link.partner.Accept(5s));
  ASSERT_TRUE(link.AwaitStatus(1));
  ASSERT_EQ(link.probe->ExitMonitor(), S_OK);
  EXPECT_TRUE(link.partner.NextCommand().value_or("").starts_with("12 "));
}

TEST(SiemensTcpClientLinkTest, ConnectFailsAtItsBoundAndTheWorkerKeepsTrying) {
  auto timing = FastTiming();
  timing.connect_bound = 150ms;
  Link link(timing, /*listening=*/false);
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(link.Connect(), E_FAIL);
  EXPECT_GE(std::chrono::steady_clock::now() - start, 150ms);
  EXPECT_EQ(link.object->LastConnectionError(), "Connection refused");
  EXPECT_EQ(link.ConnectStatus(), 0);

  ASSERT_TRUE(link.partner.Listen());
  EXPECT_TRUE(link.AwaitStatus(1));
  ASSERT_TRUE(link.partner.Accept());
  auto line = link.partner.ReadLine();
  ASSERT_TRUE(line);
  EXPECT_TRUE(IsGreeting(*line));
}

TEST(SiemensTcpClientLinkTest, ConnectReturnsAsSoonAsALatePartnerComesUp) {
  Link link(FastTiming(), /*listening=*/false);
  std::thread partner([&] {
    // Up once the client has been refused at least once.
    for (int i = 0; i < 5000 && link.object->LastConnectionError().empty(); ++i)
      std::this_thread::sleep_for(1ms);
    EXPECT_TRUE(link.partner.Listen());
  });
  EXPECT_EQ(link.Connect(), S_OK);
  partner.join();
  EXPECT_EQ(link.object->LastConnectionError(), "Connection refused");
  EXPECT_TRUE(link.partner.Accept());
}

// The host is the text before the first blank, the rest (blanks trimmed) the port;
// a failed attempt leaves its text as the last connection error.
TEST(SiemensTcpClientLinkTest, ConnectionTextGivesHostAndPort) {
  struct Case {
    std::u16string before_port, after_port;  // the connection text is before + port + after
    bool with_port;
    HRESULT result;
    std::string error;  // empty: any non-empty text
  };
  const Case cases[] = {
      {u"127.0.0.1   ", u"  ", true, S_OK, ""},
      {u"localhost ", u"", true, S_OK, ""},
      {u"127.0.0.1", u"", false, E_FAIL, "Connection refused"},  // no port: port 0
      {u"127.0.0.1 x", u"", true, E_FAIL, "Connection refused"},  // no leading digits: port 0
      {u"127.0.0.1 70000", u"", false, E_FAIL, "Invalid port"},
      {u"127.0.0.1\t", u"\t", true, S_OK, ""},  // a tab is a blank as everywhere in host text
      {u"127.0.0.1 \t", u" \t", true, S_OK, ""},
      {u"", u"", false, E_FAIL, ""},
  };
  for (const Case& c : cases) {
    auto timing = FastTiming();
    timing.connect_bound = 100ms;
    Link link(timing);
    std::u16string text = c.before_port + (c.with_port ? platform::Widen(std::to_string(link.partner.port())) : u"") +
                          c.after_port;
    SCOPED_TRACE(platform::ToUtf8(text));
    EXPECT_EQ(link.Connect(text), c.result);
    EXPECT_EQ(link.ConnectStatus(), c.result == S_OK ? 1 : 0);
    std::string error = link.object->LastConnectionError();
    if (c.result == S_OK)
      EXPECT_EQ(error, "");
    else if (c.error.empty())
      EXPECT_NE(error, "");
    else
      EXPECT_EQ(error, c.error);
  }
}

TEST(SiemensTcpClientLinkTest, ConnectWhileConnectedKeepsTheEndpoint) {
  auto timing = QuietTiming();
  timing.cycle_wait = 50ms;
  Link link(timing);
  ASSERT_NO_FATAL_FAILURE(link.Open());
  EXPECT_EQ(link.Connect(u"192.0.2.1 1"), S_OK);
  // The reconnection after a loss goes to the first partner.
  link.partner.CloseConnection();
  EXPECT_TRUE(link.partner.Accept());
  EXPECT_TRUE(link.AwaitStatus(1));
}

TEST(SiemensTcpClientLinkTest, DisconnectSendsTheDisconnectRecordAndEndsTheWorker) {
  Link link(QuietTiming());
  ASSERT_NO_FATAL_FAILURE(link.Open());
  std::vector<std::string> lines;
  std::thread partner([&] { EXPECT_TRUE(link.partner.ReadToEnd(&lines)); });
  EXPECT_EQ(link.tcp->Disconnect(), S_OK);
  partner.join();
  EXPECT_EQ(lines, std::vector<std::string>{"99 9999 Disconnect"});
  EXPECT_EQ(link.ConnectStatus(), 0);
  EXPECT_EQ(link.probe->ResetCnc(), E_FAIL);
  EXPECT_EQ(link.tcp->Disconnect(), S_OK);

  // A new Connect starts a new worker; sequence numbers go on.
  ASSERT_EQ(link.Connect(), S_OK);
  ASSERT_TRUE(link.partner.Accept());
  EXPECT_EQ(link.partner.ReadLine(), "1 2 Hello from ORVANT");
}

TEST(SiemensTcpClientLinkTest, DestructionEndsTheWorkerInEveryState) {
  {  // connected: the partner is told
    Link link(QuietTiming());
    ASSERT_NO_FATAL_FAILURE(link.Open());
    link.Release();
    std::vector<std::string> lines;
    EXPECT_TRUE(link.partner.ReadToEnd(&lines));
    EXPECT_EQ(lines, std::vector<std::string>{"99 9999 Disconnect"});
  }
  {  // still trying to connect
    auto timing = FastTiming();
    timing.connect_bound = 30ms;
    Link link(timing, /*listening=*/false);
    EXPECT_EQ(link.Connect(), E_FAIL);
    link.Release();
  }
}

}  // namespace
}  // namespace kolvane::siemens_tcp
