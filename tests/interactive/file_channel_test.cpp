// The file-exchange channel and its variants: request records and names in a real
// exchange directory, publishing by rename, the refusals, and the reply poll on a
// manual clock (a clock that drops the agent's reply after a given number of
// polls), so that the 10 s and 30 s bounds run at once.
#include <gtest/gtest.h>

#include <clocale>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "channel_fixture.h"
#include "interactive/interactive_file.h"
#include "interactive/interactive_file_mazak.h"
#include "interactive/interactive_file_okuma.h"
#include "platform/clock.h"
#include "platform/text.h"
#include "tests/support/portable.h"

namespace kolvane::interactive {
namespace {

namespace fs = std::filesystem;
using testing::Files;
using testing::OffsetTableOwner;
using testing::ReadFile;
using testing::Stamp;
using testing::TempDir;
using testing::WriteFile;

using ChannelFactory = std::function<std::unique_ptr<CInteractiveFile>(machines::MachineDefinition*, ChannelOwner*)>;

template <class T>
ChannelFactory Make() {
  return [](machines::MachineDefinition* r, ChannelOwner* o) { return std::make_unique<T>(r, o); };
}

// A file channel for machine "VF2", id 7, exchanging through <temp>/req.
struct FileChannel {
  explicit FileChannel(ChannelFactory make = Make<CInteractiveFile>()) {
    record.MachineName = u"VF2";
    record.MachineID = 7;
    record.ConnectionText = u"#f:" + dir.path().u16string();
    owner.Attach(record);
    channel = make(&record, &owner);
  }
  fs::path req() const { return dir.path() / "req"; }

  TempDir dir;
  machines::MachineDefinition record;
  OffsetTableOwner owner;
  std::unique_ptr<CInteractiveFile> channel;
};

// Every name the request of this prefix can have if it is made now or within the
// next second.
std::vector<std::string> NamesNow(const std::string& prefix, const std::string& extension) {
  return {prefix + Stamp(0) + extension, prefix + Stamp(1) + extension};
}

::testing::AssertionResult IsOneOf(const std::string& name, const std::string& prefix, const std::string& before,
                                   const std::string& after) {
  if (name == prefix + before + ".req" || name == prefix + after + ".req") return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << name << " is not " << prefix << before << ".req";
}

// The request index at the front of each request name, in file-name order of the
// remaining fields.
std::map<std::string, std::string> RequestsByKind(const fs::path& dir) {
  std::map<std::string, std::string> kinds;
  const auto digits = [](const std::string& text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
  };
  for (const auto& [file, contents] : Files(dir)) {
    const size_t kind = file.find_first_not_of("0123456789");
    if (kind == 0 || kind == std::string::npos || file.size() != kind + 1 + 4 + 14 + 4) continue;
    if (std::string("OTWR").find(file[kind]) == std::string::npos || file.compare(kind + 1, 4, "VF27") != 0 ||
        !digits(file.substr(kind + 5, 14)) || file.compare(kind + 19, 4, ".req") != 0)
      continue;
    kinds[file.substr(kind, 1) + file.substr(0, kind)] = contents;
  }
  return kinds;
}

// A manual clock that, at given sleeps, writes the reply to the read request that
// was published in the exchange directory (the reply name is the last field of
// the request record).
class ReplyClock : public platform::ManualClock {
 public:
  ReplyClock(fs::path exchange, std::map<int, std::string> replies)
      : exchange_(std::move(exchange)), replies_(std::move(replies)) {}
  void SleepFor(platform::Milliseconds duration) override {
    ManualClock::SleepFor(duration);
    auto reply = replies_.find(++sleeps_);
    if (reply == replies_.end()) return;
    for (const auto& [file, record] : Files(exchange_)) {
      if (file.size() < 4 || file.substr(file.size() - 4) != ".req" || record.rfind("4 ", 0) != 0) continue;
      std::string replyName = record.substr(record.rfind(' ') + 1);
      replyName = replyName.substr(0, replyName.find_first_of("\r\n"));
      WriteFile(exchange_ / replyName, reply->second);
      return;
    }
    ADD_FAILURE() << "no published read request at sleep " << sleeps_;
  }

 private:
  fs::path exchange_;
  std::map<int, std::string> replies_;
  int sleeps_ = 0;
};

struct RecordCase {
  const char* what;
  int32_t removeJournal;
  std::function<HRESULT(CInteractiveFile&)> call;
  std::string prefix;
  std::string record;
};

TEST(FileChannel, RequestRecordsAndNames) {
  const std::vector<RecordCase> cases = {
      {"work offset", 0,
       [](CInteractiveFile& c) { return c.UpdateWorkOffset(u"G54", u"O1000", u"WO.NC", 0, 0, 0, -0.1, 0, 0.25); },
       "0OVF27", "1 7 1 G54 O1000 WO.NC # # #    -0.100000 #     0.250000 0\r\n"},
      {"tool offset", 0, [](CInteractiveFile& c) { return c.UpdateToolOffset(u"5", u"O1000", u"TO.NC", 0.02, -0.01); },
       "0TVF27", "2 7 1 5 O1000 TO.NC     0.020000    -0.010000\r\n"},
      {"variable write", 0, [](CInteractiveFile& c) { return c.WriteCncVar(100, 2.5); }, "0WVF27",
       "3 7 1 100 2.500000\r\n"},
      {"marked rotation taken back, marker 1", 0,
       [](CInteractiveFile& c) { return c.UpdateWorkOffset(u"G55", u"O2", u"F", 10015.0, 9000.0, -0.0, 0, 0, 0); },
       "0OVF27", "1 7 1 G55 O2 F    15.000000  9000.000000 # # # # 1\r\n"},
      {"any marked rotation sets the marker", 0,
       [](CInteractiveFile& c) { return c.UpdateWorkOffset(u"G54", u"O2", u"F", 0, 9000.5, 10000.5, 0, 0, 0); },
       "0OVF27", "1 7 1 G54 O2 F #  -999.500000     0.500000 # # # 1\r\n"},
      {"zero tool corrections", 0, [](CInteractiveFile& c) { return c.UpdateToolOffset(u"12", u"P", u"F", 0, -0.0); },
       "0TVF27", "2 7 1 12 P F # #\r\n"},
      {"journal removal clears the flag", 1, [](CInteractiveFile& c) { return c.WriteCncVar(100, 2.5); }, "0WVF27",
       "3 7 0 100 2.500000\r\n"},
      {"variable number sent unchanged", 0, [](CInteractiveFile& c) { return c.WriteCncVar(-5, -1e-7); }, "0WVF27",
       "3 7 1 -5 -0.000000\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FileChannel f;
    f.record.RemoveJournal = c.removeJournal;
    const std::string before = Stamp();
    ASSERT_EQ(c.call(*f.channel), S_OK);
    const std::string after = Stamp();
    const auto files = Files(f.req());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_TRUE(IsOneOf(files.begin()->first, c.prefix, before, after));
    EXPECT_EQ(files.begin()->second, c.record);
    EXPECT_EQ(f.owner.requestIndex, 1);
  }
}

TEST(FileChannel, ExchangeDirectoryIsCreatedOneLevelDeep) {
  FileChannel f;
  ASSERT_FALSE(fs::exists(f.req()));
  EXPECT_EQ(f.channel->WriteCncVar(1, 1.0), S_OK);
  EXPECT_EQ(Files(f.req()).size(), 1u);

  // A connection text without the prefix is the directory itself; a missing parent
  // is not created.
  f.record.ConnectionText = (f.dir.path() / "plain").u16string();
  fs::create_directory(f.dir.path() / "plain");
  EXPECT_EQ(f.channel->WriteCncVar(2, 2.0), S_OK);
  EXPECT_EQ(Files(f.dir.path() / "plain" / "req").size(), 1u);
  f.record.ConnectionText = u"#f:" + (f.dir.path() / "missing").u16string();
  EXPECT_EQ(f.channel->WriteCncVar(3, 3.0), E_FAIL);
  EXPECT_FALSE(fs::exists(f.dir.path() / "missing"));
}

TEST(FileChannel, RequestIndexAdvancesWithEveryKindAndRestartsAfterClearIndex) {
  FileChannel f;
  platform::ManualClock clock;
  platform::ScopedClock scoped(clock);
  double value = 0;
  EXPECT_EQ(f.channel->WriteCncVar(1, 1.0), S_OK);
  EXPECT_EQ(f.channel->ReadCncVar(1, &value), E_FAIL);  // no agent: times out
  EXPECT_EQ(f.channel->UpdateWorkOffset(u"G54", u"P", u"F", 0, 0, 0, 0, 0, 1), S_OK);
  EXPECT_EQ(f.channel->UpdateToolOffset(u"1", u"P", u"F", 1, 0), S_OK);
  f.owner.requestIndex = 0;  // the controller's ClearIndex
  EXPECT_EQ(f.channel->UpdateToolOffset(u"2", u"P", u"F", 1, 0), S_OK);
  const auto kinds = RequestsByKind(f.req());
  EXPECT_EQ(kinds.size(), 5u);
  for (const char* key : {"W0", "R1", "O2", "T3", "T0"}) EXPECT_TRUE(kinds.count(key)) << key;
}

// A request is written under ".rep" and only then renamed: when the ".req" name is
// taken (an unserved request after ClearIndex in the same second), the new request
// fails, the old one is kept, and the new record stays complete under ".rep".
TEST(FileChannel, PublishesByRenameAndNeverReplacesAnUnservedRequest) {
  FileChannel f;
  fs::create_directory(f.req());
  const auto taken = NamesNow("0WVF27", ".req");
  for (const auto& name : taken) WriteFile(f.req() / name, "unserved\r\n");
  EXPECT_EQ(f.channel->WriteCncVar(100, 2.5), E_FAIL);
  const auto files = Files(f.req());
  for (const auto& name : taken) EXPECT_EQ(files.at(name), "unserved\r\n");
  int pending = 0;
  for (const auto& [name, contents] : files) {
    if (name.size() > 4 && name.substr(name.size() - 4) == ".rep") {
      ++pending;
      EXPECT_EQ(contents, "3 7 1 100 2.500000\r\n");
    }
  }
  EXPECT_EQ(pending, 1);

  // A ".rep" that cannot be created publishes nothing.
  FileChannel g;
  fs::create_directory(g.req());
  for (const auto& name : NamesNow("0WVF27", ".rep")) fs::create_directory(g.req() / name);
  EXPECT_EQ(g.channel->WriteCncVar(100, 2.5), E_FAIL);
  for (const auto& [name, contents] : Files(g.req())) EXPECT_EQ(contents, "<dir>") << name;
}

// Outside text goes into records unquoted, so a line break in any text field would
// let the caller add a record of its own: the call fails before any file exists and
// takes no request index.
TEST(FileChannel, RefusesTextFieldsWithLineBreaks) {
  std::vector<std::pair<const char*, std::function<HRESULT(CInteractiveFile&)>>> calls = {
      {"gcode", [](CInteractiveFile& c) { return c.UpdateWorkOffset(u"G54\n3 7 1 500 1", u"P", u"F", 0, 0, 0, 0, 0, 1); }},
      {"work offset program", [](CInteractiveFile& c) { return c.UpdateWorkOffset(u"G54", u"P\r", u"F", 0, 0, 0, 0, 0, 1); }},
      {"work offset file", [](CInteractiveFile& c) { return c.UpdateWorkOffset(u"G54", u"P", u"F\r\n", 0, 0, 0, 0, 0, 1); }},
      {"tool number", [](CInteractiveFile& c) { return c.UpdateToolOffset(u"5\n3 7 1 500 1", u"P", u"F", 1, 1); }},
      {"tool program", [](CInteractiveFile& c) { return c.UpdateToolOffset(u"5", u"\nP", u"F", 1, 1); }},
      {"tool file", [](CInteractiveFile& c) { return c.UpdateToolOffset(u"5", u"P", u"F\r", 1, 1); }},
  };
  for (const std::u16string& name : testing::kLineBreakNames) {
    calls.push_back({"work offset program", [name](CInteractiveFile& c) {
                       return c.UpdateWorkOffset(u"G54", name, u"F", 0, 0, 0, 0, 0, 1);
                     }});
    calls.push_back({"tool file", [name](CInteractiveFile& c) { return c.UpdateToolOffset(u"5", u"P", name, 1, 1); }});
  }
  for (const auto& [what, call] : calls) {
    SCOPED_TRACE(what);
    FileChannel f;
    EXPECT_EQ(call(*f.channel), E_FAIL);
    EXPECT_TRUE(Files(f.dir.path()).empty());
    EXPECT_EQ(f.owner.requestIndex, 0);
  }
}

// A NaN or infinite value, or one of more digits before the point than a number
// field takes (15), is refused before a request is named: nothing is published and
// the request index stays. The file variants share the variable write.
TEST(FileChannel, RefusesValuesThatAreNoNumberOrDoNotFitTheirField) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const std::vector<std::pair<const char*, std::function<HRESULT(CInteractiveFile&)>>> calls = {
      {"work offset dx NaN", [=](CInteractiveFile& c) { return c.UpdateWorkOffset(u"G54", u"P", u"F", 0, 0, 0, 0, 0, nan); }},
      {"work offset dz -inf", [=](CInteractiveFile& c) { return c.UpdateWorkOffset(u"G54", u"P", u"F", 0, 0, 0, -inf, 0, 1); }},
      {"work offset rx inf", [=](CInteractiveFile& c) { return c.UpdateWorkOffset(u"G54", u"P", u"F", 0, 0, inf, 0, 0, 1); }},
      {"work offset rz NaN", [=](CInteractiveFile& c) { return c.UpdateWorkOffset(u"G54", u"P", u"F", nan, 0, 0, 0, 0, 1); }},
      {"work offset dy 1e300", [](CInteractiveFile& c) { return c.UpdateWorkOffset(u"G54", u"P", u"F", 0, 0, 0, 0, 1e300, 1); }},
      {"work offset dx 16 digits", [](CInteractiveFile& c) { return c.UpdateWorkOffset(u"G54", u"P", u"F", 0, 0, 0, 0, 0, -1e15); }},
      {"marked rotation 1e300", [](CInteractiveFile& c) { return c.UpdateWorkOffset(u"G54", u"P", u"F", 1e300, 0, 0, 0, 0, 0); }},
      {"tool offset dd NaN", [=](CInteractiveFile& c) { return c.UpdateToolOffset(u"5", u"P", u"F", nan, 0.1); }},
      {"tool offset dl inf", [=](CInteractiveFile& c) { return c.UpdateToolOffset(u"5", u"P", u"F", 0.1, inf); }},
      {"tool offset dl 1e20", [](CInteractiveFile& c) { return c.UpdateToolOffset(u"5", u"P", u"F", 0.1, 1e20); }},
      {"variable NaN", [=](CInteractiveFile& c) { return c.WriteCncVar(100, nan); }},
      {"variable -inf", [=](CInteractiveFile& c) { return c.WriteCncVar(100, -inf); }},
      {"variable 1e300", [](CInteractiveFile& c) { return c.WriteCncVar(100, 1e300); }},
  };
  for (const auto& [what, call] : calls) {
    SCOPED_TRACE(what);
    FileChannel f;
    EXPECT_EQ(call(*f.channel), E_FAIL);
    EXPECT_TRUE(Files(f.dir.path()).empty());
    EXPECT_EQ(f.owner.requestIndex, 0);
  }
  for (const ChannelFactory& make :
       {Make<CInteractiveFileMazak>(), Make<CInteractiveFileMazakIntegrex>(), Make<CInteractiveFileOkuma>()}) {
    FileChannel f(make);
    EXPECT_EQ(f.channel->WriteCncVar(5, nan), E_FAIL);
    EXPECT_EQ(f.channel->WriteCncVar(5, 1e16), E_FAIL);
    EXPECT_TRUE(Files(f.dir.path()).empty());
  }
  // Fifteen digits before the point still fit.
  FileChannel f;
  ASSERT_EQ(f.channel->WriteCncVar(100, -999999999999999.0), S_OK);
  EXPECT_EQ(Files(f.req()).begin()->second, "3 7 1 100 -999999999999999.000000\r\n");
}

TEST(FileChannel, MachineNameCannotLeaveTheExchangeDirectory) {
  const std::vector<std::pair<std::u16string, std::string>> names = {
      {u"a/b", "a_b"}, {u"a\\b", "a_b"}, {u".", "_"}, {u"..", "__"}, {u"../../up", ".._.._up"},
      {u"cell\r\n4", "cell__4"}, {u"", ""}, {u"VF.2", "VF.2"}, {u"C:stream", "C_stream"},
      {u"a<b>c\"d|e?f*g", "a_b_c_d_e_f_g"},
  };
  for (const auto& [name, part] : names) {
    SCOPED_TRACE(part);
    FileChannel f;
    // A place "../" could otherwise reach. Windows drops the trailing dots of the
    // name it is given ("0W"): the directory is looked up by the name it got.
    fs::create_directories(f.req() / "0W..");
    ASSERT_EQ(Files(f.req()).size(), 1u);
    const std::string trap = Files(f.req()).begin()->first;
    f.record.MachineName = name;
    const std::string before = Stamp();
    ASSERT_EQ(f.channel->WriteCncVar(1, 1.0), S_OK);
    const std::string after = Stamp();
    auto files = Files(f.req());
    files.erase(trap);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_TRUE(IsOneOf(files.begin()->first, "0W" + part + "7", before, after));
    EXPECT_TRUE(Files(f.req() / trap).empty());
    EXPECT_EQ(Files(f.dir.path()).size(), 1u);  // only req/
  }
}

TEST(FileChannel, MissingRecordControllerOrOutput) {
  OffsetTableOwner owner;
  double value = 3.0;
  for (const auto& make : {Make<CInteractiveFile>(), Make<CInteractiveFileMazak>(),
                           Make<CInteractiveFileMazakIntegrex>(), Make<CInteractiveFileOkuma>()}) {
    auto channel = make(nullptr, &owner);
    EXPECT_EQ(channel->UpdateWorkOffset(u"G54", u"P", u"F", 0, 0, 0, 0, 0, 1), E_POINTER);
    EXPECT_EQ(channel->UpdateToolOffset(u"5", u"P", u"F", 1, 1), E_POINTER);
    EXPECT_EQ(channel->WriteCncVar(1, 1.0), E_POINTER);
    EXPECT_EQ(channel->ReadCncVar(1, &value), E_POINTER);
  }
  EXPECT_EQ(value, 3.0);

  FileChannel f;
  EXPECT_EQ(f.channel->ReadCncVar(1, nullptr), E_POINTER);
  CInteractiveFile orphan(&f.record, nullptr);
  EXPECT_EQ(orphan.WriteCncVar(1, 1.0), E_FAIL);
  EXPECT_TRUE(Files(f.dir.path()).empty());
}

TEST(FileChannel, ReadPublishesRequestAndTakesTheReply) {
  FileChannel f;
  f.record.MachineName = u"cell\n4";  // the reply name in the record stays on one line
  ReplyClock clock(f.req(), {{3, "12.5\r\n"}});
  platform::ScopedClock scoped(clock);
  double value = 0;
  const std::string before = Stamp();
  ASSERT_EQ(f.channel->ReadCncVar(100, &value), S_OK);
  const std::string after = Stamp();
  EXPECT_EQ(value, 12.5);
  EXPECT_EQ(clock.sleeps(), std::vector<platform::Milliseconds>(3, platform::Milliseconds(100)));
  const auto files = Files(f.req());
  ASSERT_EQ(files.size(), 2u);  // the request and the kept reply
  const std::string request = files.begin()->first;
  EXPECT_TRUE(IsOneOf(request, "0Rcell_47", before, after));
  const std::string base = request.substr(0, request.size() - 4);
  EXPECT_EQ(files.at(request), "4 7 1 100 " + base + ".res\r\n");
  EXPECT_EQ(files.count(base + ".res"), 1u);
}

// The record names the reply in the records' narrow text; the poll looks for the
// reply under that name, also where the machine name holds characters the locale
// cannot spell (they become "?" in the record) or a lone surrogate (which must not
// make the call throw).
TEST(FileChannel, ReplyIsFoundUnderTheNameTheRecordGives) {
  const std::string saved = std::setlocale(LC_CTYPE, nullptr);
  std::setlocale(LC_CTYPE, "C");
  std::u16string lone = u"ab";
  lone.insert(1, 1, char16_t(0xD800));
  bool skipped = false;
  for (const std::u16string& name : {std::u16string(u"Z\u00fcrich"), lone}) {
    if (test_support::kWindows && platform::ToNarrow(name).find('?') != std::string::npos) {
      skipped = true;  // no Windows file name holds "?"
      continue;
    }
    FileChannel f;
    f.record.MachineName = name;
    ReplyClock clock(f.req(), {{2, "6.5\r\n"}});
    platform::ScopedClock scoped(clock);
    double value = 0;
    EXPECT_EQ(f.channel->ReadCncVar(3, &value), S_OK);
    EXPECT_EQ(value, 6.5);
    EXPECT_EQ(f.channel->WriteCncVar(3, 1.0), S_OK);
  }
  std::setlocale(LC_CTYPE, saved.c_str());
  if (skipped)
    GTEST_SKIP() << "a name that the narrow text spells with \"?\" cannot name a file on Windows: the file channel "
                    "does not yet replace it there";
}

TEST(FileChannel, RemovedJournalDeletesTheReply) {
  FileChannel f;
  f.record.RemoveJournal = 1;
  ReplyClock clock(f.req(), {{1, "-4\r\n"}});
  platform::ScopedClock scoped(clock);
  double value = 0;
  ASSERT_EQ(f.channel->ReadCncVar(7, &value), S_OK);
  EXPECT_EQ(value, -4.0);
  const auto files = Files(f.req());
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files.begin()->second.substr(0, 10), "4 7 0 7 0R");
}

TEST(FileChannel, ReplyValuesAreReadAsAtofDoes) {
  const std::vector<std::pair<std::string, double>> replies = {
      {"12.5\r\n", 12.5},       {"  -3e2 mm\r\n", -300.0}, {"abc\r\n", 0.0},
      {"\r\n", 0.0},            {"7.25", 7.25},            {"1.5\r\n9.9\r\n", 1.5},
      {std::string(600, '0') + "1", 0.0},  // only the first 510 characters count
  };
  for (const auto& [reply, expected] : replies) {
    SCOPED_TRACE(reply.substr(0, 20));
    FileChannel f;
    ReplyClock clock(f.req(), {{1, reply}});
    platform::ScopedClock scoped(clock);
    double value = -1;
    ASSERT_EQ(f.channel->ReadCncVar(1, &value), S_OK);
    EXPECT_EQ(value, expected);
  }
}

TEST(FileChannel, EmptyReplyCountsAsNotThereYet) {
  FileChannel f;
  ReplyClock clock(f.req(), {{1, ""}, {4, "8.5\r\n"}});
  platform::ScopedClock scoped(clock);
  double value = 0;
  ASSERT_EQ(f.channel->ReadCncVar(1, &value), S_OK);
  EXPECT_EQ(value, 8.5);
  EXPECT_EQ(clock.sleeps().size(), 4u);
}

struct VariantCase {
  const char* what;
  ChannelFactory make;
  int64_t variable;  // sent for index 5 with VariablesBase 100
  int polls;
};

// The variants count variables from VariablesBase and wait 10 s or 30 s: a reply
// at the last poll is taken, none at all fails after exactly the bound.
TEST(FileChannel, VariantsOffsetVariablesAndBoundTheirWait) {
  const std::vector<VariantCase> cases = {
      {"file", Make<CInteractiveFile>(), 5, 100},
      {"Mazak", Make<CInteractiveFileMazak>(), 105, 300},
      {"Mazak Integrex", Make<CInteractiveFileMazakIntegrex>(), 105, 300},
      {"Okuma", Make<CInteractiveFileOkuma>(), 105, 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string var = std::to_string(c.variable);
    {
      FileChannel f(c.make);
      ASSERT_EQ(f.channel->WriteCncVar(5, 1.5), S_OK);
      EXPECT_EQ(Files(f.req()).begin()->second, "3 7 1 " + var + " 1.500000\r\n");
    }
    {
      FileChannel f(c.make);
      ReplyClock clock(f.req(), {{c.polls, "2.75\r\n"}});
      platform::ScopedClock scoped(clock);
      double value = 0;
      ASSERT_EQ(f.channel->ReadCncVar(5, &value), S_OK);
      EXPECT_EQ(value, 2.75);
      EXPECT_EQ(clock.total_slept(), platform::Milliseconds(100) * c.polls);
    }
    {
      FileChannel f(c.make);
      ReplyClock clock(f.req(), {{c.polls + 1, "2.75\r\n"}});
      platform::ScopedClock scoped(clock);
      double value = 9.0;
      EXPECT_EQ(f.channel->ReadCncVar(5, &value), E_FAIL);
      EXPECT_EQ(value, 9.0);
      EXPECT_EQ(clock.sleeps(), std::vector<platform::Milliseconds>(c.polls, platform::Milliseconds(100)));
      const auto files = Files(f.req());
      ASSERT_EQ(files.size(), 1u);
      EXPECT_EQ(files.begin()->second.substr(0, 6 + var.size() + 2), "4 7 1 " + var + " 0");
    }
  }
}

// VariablesBase + index beyond the 32-bit numbers publishes nothing; the last
// number itself is sent.
TEST(FileChannel, VariantVariablesBeyondTheNumbersPublishNothing) {
  platform::ManualClock clock;  // a read that went out would not wait for real
  platform::ScopedClock scoped(clock);
  for (const ChannelFactory& make :
       {Make<CInteractiveFileMazak>(), Make<CInteractiveFileMazakIntegrex>(), Make<CInteractiveFileOkuma>()}) {
    FileChannel f(make);
    f.record.VariablesBase = INT32_MAX;
    double value = 9.0;
    EXPECT_EQ(f.channel->WriteCncVar(1, 1.5), E_FAIL);
    EXPECT_EQ(f.channel->ReadCncVar(1, &value), E_FAIL);
    f.record.VariablesBase = INT32_MIN;
    EXPECT_EQ(f.channel->WriteCncVar(-1, 1.5), E_FAIL);
    EXPECT_EQ(f.channel->ReadCncVar(-1, &value), E_FAIL);
    EXPECT_EQ(value, 9.0);
    EXPECT_EQ(Files(f.req()), (std::map<std::string, std::string>{}));
    EXPECT_EQ(f.owner.requestIndex, 0);  // no request was even named
    f.record.VariablesBase = INT32_MAX - 1;
    ASSERT_EQ(f.channel->WriteCncVar(1, 1.5), S_OK);
    EXPECT_EQ(Files(f.req()).begin()->second, "3 7 1 2147483647 1.500000\r\n");
  }
}

}  // namespace
}  // namespace kolvane::interactive
