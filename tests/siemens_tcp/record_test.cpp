// The message record, its queue, the line splitter and the sequence numbers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "siemens_tcp/line_buffer.h"
#include "siemens_tcp/message_queue.h"
#include "siemens_tcp/sequence_counter.h"
#include "siemens_tcp/tcp_ip_msg.h"

namespace kolvane::siemens_tcp {
namespace {

struct ParseCase {
  std::string line;
  bool parsed;
  std::int32_t code;
  std::int32_t sequence;
  std::string text;
};

TEST(TcpIpMsgTest, ParseSplitsCodeSequenceAndText) {
  const ParseCase cases[] = {
      {"1 17 Hello there", true, 1, 17, "Hello there"},
      {"28  5 0 7 1.25", true, 28, 5, "0 7 1.25"},  // extra blanks between fields skipped
      {" 28 5 x", true, 0, 28, "5 x"},              // a leading blank shifts the fields
      {"28", false, 28, 0, ""},
      {"", false, 0, 0, ""},
      {"3 4  text  with blanks  ", true, 3, 4, "text  with blanks  "},
      {"9 9 ends in CR\r", true, 9, 9, "ends in CR\r"},
      {"x12 -7z", true, 0, -7, ""},  // fields read as atoi reads them
      {"99999999999 1", true, 2147483647, 1, ""},
      {"5 6 ", true, 5, 6, ""},
      {"5\t6 7 a\tb", true, 5, 7, "a\tb"},  // only the space separates; a tab stays in its field
      {"\t8 9 z", true, 8, 9, "z"},          // a leading tab is no leading blank
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE("line: \"" + c.line + "\"");
    CTcpIpMsg record(42, 42, "old");
    EXPECT_EQ(record.Parse(c.line), c.parsed);
    EXPECT_EQ(record.GetCode(), c.code);
    EXPECT_EQ(record.GetSequence(), c.sequence);
    EXPECT_EQ(record.GetText(), c.text);
  }
}

TEST(TcpIpMsgTest, ParseCutsEachFieldAt511Characters) {
  CTcpIpMsg record;
  ASSERT_TRUE(record.Parse("12 34 " + std::string(600, 'y') + " z"));
  EXPECT_EQ(record.GetCode(), 12);
  EXPECT_EQ(record.GetSequence(), 34);
  EXPECT_EQ(record.GetText(), std::string(511, 'y'));
}

TEST(TcpIpMsgTest, ToTextWritesOneLineCutTo510Characters) {
  EXPECT_EQ(CTcpIpMsg(99, 9999, "Disconnect").ToText(), "99 9999 Disconnect\n");
  EXPECT_EQ(CTcpIpMsg().ToText(), "0 0 \n");

  CTcpIpMsg longest(16, 12, std::string(510 - 7, 'a'));  // "16 12 " + text + "\n" = 510
  EXPECT_TRUE(longest.FitsOnWire());
  EXPECT_EQ(longest.ToText(), "16 12 " + std::string(503, 'a') + "\n");

  CTcpIpMsg too_long(16, 12, std::string(504, 'a'));
  EXPECT_FALSE(too_long.FitsOnWire());
  EXPECT_EQ(too_long.ToText(), "16 12 " + std::string(504, 'a'));  // the line feed is cut off
}

TEST(MessageQueueTest, KeepsOrderAndCountsAndLeavesOutputOfEmptyPopAlone) {
  MessageQueue queue;
  CTcpIpMsg out(7, 7, "untouched");
  EXPECT_EQ(queue.Pop(&out), 0u);
  EXPECT_EQ(out, CTcpIpMsg(7, 7, "untouched"));

  EXPECT_EQ(queue.Push(CTcpIpMsg(1, 1, "a")), 1u);
  EXPECT_EQ(queue.Push(CTcpIpMsg(2, 2, "b")), 2u);
  EXPECT_EQ(queue.PushFront(CTcpIpMsg(0, 0, "first")), 3u);
  EXPECT_EQ(queue.Pop(&out), 3u);
  EXPECT_EQ(out, CTcpIpMsg(0, 0, "first"));
  EXPECT_EQ(queue.Pop(&out), 2u);
  EXPECT_EQ(out, CTcpIpMsg(1, 1, "a"));
  EXPECT_EQ(queue.Pop(&out), 1u);
  EXPECT_EQ(out, CTcpIpMsg(2, 2, "b"));
  EXPECT_EQ(queue.Pop(&out), 0u);
}

std::vector<std::string> FeedAll(LineBuffer& buffer, const std::vector<std::string>& chunks) {
  std::vector<std::string> lines;
  for (const std::string& chunk : chunks)
    buffer.Feed(chunk, [&](std::string_view line) { lines.emplace_back(line); });
  return lines;
}

TEST(LineBufferTest, JoinsLinesAcrossChunks) {
  struct Case {
    std::vector<std::string> chunks;
    std::vector<std::string> lines;
    std::size_t pending;
  };
  const Case cases[] = {
      {{"1 2 a\n"}, {"1 2 a"}, 0},
      {{"1 2 ha", "lf\n"}, {"1 2 half"}, 0},
      {{"a\n\nb\nrest"}, {"a", "", "b"}, 4},
      {{"1", " ", "2", "\n", "3 4\n5"}, {"1 2", "3 4"}, 1},
  };
  for (const Case& c : cases) {
    LineBuffer buffer;
    EXPECT_EQ(FeedAll(buffer, c.chunks), c.lines);
    EXPECT_EQ(buffer.pending(), c.pending);
  }
}

TEST(LineBufferTest, CapsALineThatNeverEnds) {
  LineBuffer buffer;
  std::vector<std::string> lines;
  for (int i = 0; i < 100; ++i) lines = FeedAll(buffer, {std::string(1000, 'x')});
  EXPECT_TRUE(lines.empty());
  EXPECT_EQ(buffer.pending(), LineBuffer::kMaxLineLength);
  lines = FeedAll(buffer, {"tail\n1 2 next\n"});
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], std::string(LineBuffer::kMaxLineLength, 'x'));
  EXPECT_EQ(lines[1], "1 2 next");
  EXPECT_EQ(buffer.pending(), 0u);
}

TEST(SequenceCounterTest, RunsFromOneTo16382AndStartsAgain) {
  SequenceCounter counter;
  for (std::int32_t expected = 1; expected <= 16382; ++expected) ASSERT_EQ(counter.Next(), expected);
  EXPECT_EQ(counter.Next(), 1);
  EXPECT_EQ(counter.Next(), 2);
}

}  // namespace
}  // namespace kolvane::siemens_tcp
