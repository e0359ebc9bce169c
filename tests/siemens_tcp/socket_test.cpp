// The socket classes against a real loopback partner.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "siemens_tcp/socket.h"
#include "tests/siemens_tcp/loopback_partner.h"

namespace kolvane::siemens_tcp {
namespace {

using testing::LoopbackPartner;

TEST(SocketTest, ReceiveBytesReturnsEverythingWaitingInOneCall) {
  LoopbackPartner partner;
  SocketClient client("127.0.0.1", partner.port());
  ASSERT_TRUE(partner.Accept());
  EXPECT_EQ(client.ReceiveBytes(), "");  // nothing yet, and no wait

  std::string block;
  for (int i = 0; i < 3000; ++i) block += static_cast<char>('a' + i % 26);
  partner.Send(block);
  // All 3000 bytes are in the socket before the one call that must return them.
  for (int i = 0; i < 500 && platform::BytesWaiting(client.handle()) < 3000; ++i)
    platform::WaitReadable(client.handle(), nullptr, std::chrono::milliseconds(10));
  bool closed = true;
  EXPECT_EQ(client.ReceiveBytes(&closed), block);
  EXPECT_FALSE(closed);
}

TEST(SocketTest, SendLineAddsOneLineFeedAndReceiveReportsTheEnd) {
  LoopbackPartner partner;
  SocketClient client("localhost", partner.port());
  ASSERT_TRUE(partner.Accept());
  EXPECT_EQ(client.SendLine("10 1 0101", std::chrono::seconds(1)), platform::SendResult::kSent);
  EXPECT_EQ(partner.ReadLine(), "10 1 0101");

  partner.CloseConnection();
  bool closed = false;
  for (int i = 0; i < 500 && !closed; ++i) {
    platform::WaitReadable(client.handle(), nullptr, std::chrono::milliseconds(10));
    EXPECT_EQ(client.ReceiveBytes(&closed), "");
  }
  EXPECT_TRUE(closed);
}

TEST(SocketTest, FailedConnectionsRaiseTheirErrorText) {
  LoopbackPartner refusing(/*listening=*/false);
  struct Case {
    std::string host;
    int port;
    std::string error;  // empty: any non-empty text
  };
  const Case cases[] = {
      {"127.0.0.1", refusing.port(), "Connection refused"},
      {"127.0.0.1", 70000, "Invalid port"},
      {"127.0.0.1", -1, "Invalid port"},
      {"", refusing.port(), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host + " " + std::to_string(c.port));
    try {
      SocketClient client(c.host, c.port);
      ADD_FAILURE() << "connected";
    } catch (const SocketError& e) {
      if (c.error.empty())
        EXPECT_STRNE(e.what(), "");
      else
        EXPECT_EQ(std::string(e.what()), c.error);
    }
  }
  EXPECT_EQ(Socket::LiveCount(), 0);  // the failed clients released their sockets
}

TEST(SocketTest, CopiesShareOneHandleUntilTheLastGoes) {
  LoopbackPartner partner;
  {
    auto client = std::make_unique<SocketClient>("127.0.0.1", partner.port());
    Socket copy = *client;
    EXPECT_EQ(copy.handle(), client->handle());
    EXPECT_EQ(Socket::LiveCount(), 1);
    ASSERT_TRUE(partner.Accept());
    client.reset();
    EXPECT_EQ(copy.SendLine("still open", std::chrono::seconds(1)), platform::SendResult::kSent);
    EXPECT_EQ(partner.ReadLine(), "still open");
  }
  EXPECT_EQ(Socket::LiveCount(), 0);
  std::vector<std::string> lines;
  EXPECT_TRUE(partner.ReadToEnd(&lines));
}

TEST(SocketTest, TheNetworkStaysStartedUntilTheLastOfTwoSocketsGoes) {
  LoopbackPartner partner;
  auto first = std::make_unique<SocketClient>("127.0.0.1", partner.port());
  auto second = std::make_unique<Socket>();
  EXPECT_EQ(Socket::LiveCount(), 2);
  first.reset();
  EXPECT_EQ(Socket::LiveCount(), 1);
  second.reset();
  EXPECT_EQ(Socket::LiveCount(), 0);
}

}  // namespace
}  // namespace kolvane::siemens_tcp
