// CInteractiveHeidenhain against a control that serves real table files from a
// temporary directory: the bytes the control receives for each tool, datum, preset
// and exchange-table change, and that nothing reaches it when a change fails.
#include "interactive/interactive_heidenhain.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "interactive/heidenhain_options.h"
#include "machines/machine_definition.h"
#include "platform/text.h"
#include "platform/user_message.h"
#include "tests/interactive/heidenhain_control.h"
#include "tests/support/portable.h"

namespace kolvane::interactive {
namespace {

namespace fs = std::filesystem;
using machines::MachineDefinition;
using testing::HeidenhainControl;
using Sent = HeidenhainControl::Sent;

// Tool table with the default columns: length at 25, radius at 37 (0-based).
//                                      0         1         2         3         4         5
//                                      0123456789012345678901234567890123456789012345678901
constexpr const char* kToolHeader =    "T    NAME                L           R           DOC";
constexpr const char* kToolLine5 =     "5    PROBE               +120.5      +3          DOC";
constexpr const char* kToolLine5Done = "5    PROBE               +120.0000   +2.9000     DOC";

std::string ToolTable(const std::string& line5 = kToolLine5) {
  return std::string("BEGIN TOOL.T MM\r\n") + kToolHeader + "\r\n" +
         "0    NULL                +0          +0          \r\n" + "3    DRILL               +80         +2.5        DOC\r\n" +
         line5 + "\r\n" + "[END]\r\n";
}

// Exchange table: one twelve-field line (number 1, counter 3) between lines of
// other shapes.
constexpr const char* kExchangeRow =
    "1       3        0.0000   1.5000   -2.0000  0.0000   0.0000   0.0000   0.0000   0.0000   0.0000   9.9999  ";
constexpr const char* kExchangeRowAcknowledged =
    "1       2        0.0000   1.5000   -2.0000  0.0000   0.0000   0.0000   0.0000   0.0000   0.0000   9.9999  ";
std::string ExchangeTable(const std::string& row = kExchangeRow) {
  return "BEGIN TAB1.TAB\r\nNR     CNT      V0\r\n" + row + "\r\n[END]\r\n";
}

// Preset table: X at 6, Y at 20, Z at 34, fields 14 wide.
constexpr const char* kPointHeader = "NR    X             Y             Z             DOC";
std::string PointTable(const char* header = kPointHeader) {
  return std::string("BEGIN PRESET.PR MM\r\n") + header + "\r\n" +
         "0     +0.0000       +0.0000       +0.0000\r\n"
         "1     +10.0000      +20.0000      +30.0000\r\n"
         "2     +100.0000     +200.0000     +300.0000\r\n"
         "5     +0.0000       +0.0000       +0.0000\r\n"
         "[END]\r\n";
}

class InteractiveHeidenhainTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = test_support::MakeTempDirectory("kolvane-heidenhain-channel-");
    work_ = root_ / "work";
    fs::create_directories(work_);
    control_ = std::make_shared<HeidenhainControl>(root_ / "control");
    control_->Put("TOOL.T", ToolTable());
    control_->Put("TAB1.TAB", ExchangeTable());
    control_->Put("PRESET.PR", PointTable());
    record_.UnitsExpected = 1.0;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  // Written before the channel is first used (the constructor reads it).
  void WriteOptions(const std::string& text) { std::ofstream(work_ / "CNC_HEID.INI", std::ios::binary) << text; }
  CInteractiveHeidenhain& Channel(bool withTransfer = true) {
    if (!channel_) {
      channel_ = std::make_unique<CInteractiveHeidenhain>(&record_, nullptr, work_);
      if (withTransfer) channel_->SetTransfer(control_);
    }
    return *channel_;
  }
  HRESULT Tool(std::u16string_view number, double dd, double dl) {
    return Channel().UpdateToolOffset(number, u"P", u"F", dd, dl);
  }
  HRESULT Points(std::u16string_view file, double dz, double dy, double dx) {
    return Channel().UpdateWorkOffset(u"G54", u"P", file, 0, 0, 0, dz, dy, dx);
  }
  // Every file of the working directory (the options file aside): no temporary
  // file may be left behind.
  std::vector<std::string> WorkFiles() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(work_))
      if (entry.path().filename() != "CNC_HEID.INI") names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path root_, work_;
  std::shared_ptr<HeidenhainControl> control_;
  MachineDefinition record_;
  std::unique_ptr<CInteractiveHeidenhain> channel_;
};

// ---- Options ----

TEST(HeidenhainOptions, ColumnsFromTheOptionsFile) {
  struct Case {
    const char* text;
    int32_t length, radius, width;
  } cases[] = {
      {"", 25, 37, 10},
      {"TOOL_LENGTH_FIELD_POS = 31\nTOOL_RADIUS_FIELD_POS = 45\nTOOL_NEXT_FIELD_POS = 57\n", 30, 44, 12},
      {"tool_length_field_pos =31\r\ntool_radius_field_pos=41\r\n", 30, 40, 10},
      // The length key needs its blank; the radius key does not.
      {"TOOL_LENGTH_FIELD_POS=31\nTOOL_RADIUS_FIELD_POS=41\n", 25, 40, 10},
      // The width counts from the larger column as it stands when the line is read.
      {"TOOL_NEXT_FIELD_POS = 46\nTOOL_RADIUS_FIELD_POS = 41\n", 25, 40, 8},
      {"TOOL_NEXT_FIELD_POS = 30\n", 25, 37, 8},
      // Columns below 0 and widths of 0 or less keep their defaults.
      {"TOOL_LENGTH_FIELD_POS = 0\nTOOL_RADIUS_FIELD_POS = -4\n", 25, 37, 10},
      {"TOOL_NEXT_FIELD_POS = 38\n", 25, 37, 10},
      {"TOOL_NEXT_FIELD_POS = 0\n", 25, 37, 10},
      {"TOOL_LENGTH_FIELD_POS = abc\nTOOL_RADIUS_FIELD_POS\n", 25, 37, 10},
  };
  for (const Case& c : cases) {
    const fs::path dir = test_support::MakeTempDirectory("kolvane-heidenhain-options-");
    std::ofstream(dir / "CNC_HEID.INI", std::ios::binary) << c.text;
    const HeidenhainOptions options = ReadHeidenhainOptions(dir);
    EXPECT_EQ(options.columns.length, c.length) << c.text;
    EXPECT_EQ(options.columns.radius, c.radius) << c.text;
    EXPECT_EQ(options.columns.width, c.width) << c.text;
    fs::remove_all(dir);
  }
}

TEST(HeidenhainOptions, GenerationKeysAnywhereInALine) {
  const fs::path dir = test_support::MakeTempDirectory("kolvane-heidenhain-options-");
  std::ofstream(dir / "CNC_HEID.INI", std::ios::binary)
      << "; run offline, no_m2\n  Base_Path =  tnc:\\nc_prog\\probe\\  \n" + std::string(600, ' ') + "x\n";
  const HeidenhainOptions options = ReadHeidenhainOptions(dir);
  EXPECT_TRUE(options.offline);
  EXPECT_TRUE(options.noM2);
  EXPECT_EQ(options.basePath, u"TNC:\\NC_PROG\\PROBE\\");
  fs::remove_all(dir);
  EXPECT_FALSE(ReadHeidenhainOptions(dir).basePath.has_value());  // no file: nothing set
}

// ---- Tool table ----

TEST_F(InteractiveHeidenhainTest, ToolUpdateSendsTheToolLineAndAcknowledges) {
  EXPECT_EQ(Tool(u"5", 0.2, 0.5), S_OK);
  EXPECT_EQ(control_->calls, (std::vector<std::string>{
                                 "FetchToolTable TOOL.T TOOLS.TXT", "SendToolTable TOOL.T UPDTOOL.TXT",
                                 "FetchExchangeTable TAB1.TAB TAB1.TAB", "SendExchangeTable TAB1.TAB TAB1.TAB"}));
  const std::string updtool = std::string("BEGIN TOOL.T MM\r\n") + kToolHeader + "\r\n0\r\n" + kToolLine5Done +
                              "\r\n[END]\r\n";
  EXPECT_EQ(control_->sent, (std::vector<Sent>{{"TOOL.T", updtool}, {"TAB1.TAB", ExchangeTable(kExchangeRowAcknowledged)}}));
  EXPECT_EQ(control_->flags, (std::vector<int32_t>{1}));
  // The local files are those of the working directory, and no temporary is left.
  for (const fs::path& local : control_->localFiles) EXPECT_EQ(local.parent_path(), work_);
  EXPECT_EQ(WorkFiles(), (std::vector<std::string>{"TAB1.TAB", "TOOLS.TXT", "UPDTOOL.TXT"}));
}

// A tool line that ends inside a field is padded to the field's end; nothing of
// the next line is touched.
TEST_F(InteractiveHeidenhainTest, ShortToolLineIsPaddedToTheField) {
  control_->Put("TOOL.T", ToolTable("5    PROBE               +120.5      +3"));
  ASSERT_EQ(Tool(u"5", 0.2, 0.5), S_OK);
  ASSERT_FALSE(control_->sent.empty());
  EXPECT_EQ(control_->sent[0].bytes, std::string("BEGIN TOOL.T MM\r\n") + kToolHeader + "\r\n0\r\n" +
                                         "5    PROBE               +120.0000   +2.9000   \r\n[END]\r\n");
}

// Wide tables: a line longer than any fixed buffer is kept whole, and its tail is
// never taken for another tool's line.
TEST_F(InteractiveHeidenhainTest, WideToolLinesAreReadWhole) {
  std::string wide3 = std::string("3    DRILL               +80         +2.5        ") ;
  wide3.resize(509, ' ');
  wide3 += "5    FAKE                +1          +1          ";
  wide3.resize(700, 'w');
  std::string wide5 = std::string(kToolLine5) + std::string(650, ' ') + "END5";
  control_->Put("TOOL.T", std::string("BEGIN TOOL.T MM\r\n") + kToolHeader + "\r\n" + wide3 + "\r\n" + wide5 +
                              "\r\n[END]\r\n");
  ASSERT_EQ(Tool(u"5", 0.2, 0.5), S_OK);
  ASSERT_FALSE(control_->sent.empty());
  EXPECT_EQ(control_->sent[0].bytes, std::string("BEGIN TOOL.T MM\r\n") + kToolHeader + "\r\n0\r\n" +
                                         kToolLine5Done + std::string(650, ' ') + "END5\r\n[END]\r\n");
}

TEST_F(InteractiveHeidenhainTest, ToolColumnsFromTheOptionsFile) {
  WriteOptions("TOOL_LENGTH_FIELD_POS = 11\nTOOL_RADIUS_FIELD_POS = 21\nTOOL_NEXT_FIELD_POS = 31\n");
  //        0         1         2         3
  //        0123456789012345678901234567890123
  control_->Put("TOOL.T", "BEGIN TOOL.T MM\nT         L         R         DOC\n"
                          "7         +5        +1        DOC\n[END]\n");
  ASSERT_EQ(Tool(u"7", 1.0, -1.0), S_OK);
  ASSERT_FALSE(control_->sent.empty());
  EXPECT_EQ(control_->sent[0].bytes, "BEGIN TOOL.T MM\r\nT         L         R         DOC\r\n0\r\n"
                                     "7         +6.0000   +0.5000   DOC\r\n[END]\r\n");
}

TEST_F(InteractiveHeidenhainTest, ToolNumbersOutsideTheTableFailWithoutTransfer) {
  for (const char16_t* number : {u"0", u"257", u"-1", u"abc", u""}) {
    EXPECT_EQ(Tool(number, 0.1, 0.1), E_FAIL);
  }
  EXPECT_TRUE(control_->calls.empty());
  EXPECT_EQ(Tool(u"256", 0.1, 0.1), E_FAIL);  // accepted, but not in the table
  EXPECT_EQ(control_->calls, (std::vector<std::string>{"FetchToolTable TOOL.T TOOLS.TXT"}));
}

// Each damaged table or failed step: E_FAIL and nothing sent.
TEST_F(InteractiveHeidenhainTest, FailedToolUpdatesSendNothing) {
  struct Case {
    const char* name;
    std::string table;
    double dl;
    std::string failing;
  } cases[] = {
      {"tool not in the table", ToolTable("6    OTHER               +1          +1          DOC"), 0.5, ""},
      {"length not a number", ToolTable("5    PROBE               abc         +3          DOC"), 0.5, ""},
      {"blank length field", ToolTable("5    PROBE                           +3          DOC"), 0.5, ""},
      {"line ends before the radius", ToolTable("5    PROBE               +120.5"), 0.5, ""},
      {"value wider than the field", ToolTable(), -123456.0, ""},
      {"no begin line", std::string(kToolHeader) + "\r\n" + kToolLine5 + "\r\n[END]\r\n", 0.5, ""},
      {"no column header", std::string("BEGIN TOOL.T MM\r\n") + kToolLine5 + "\r\n[END]\r\n", 0.5, ""},
      {"fetch fails", ToolTable(), 0.5, "FetchToolTable"},
  };
  for (const Case& c : cases) {
    control_->Put("TOOL.T", c.table);
    control_->failing = {};
    if (!c.failing.empty()) control_->failing.insert(c.failing);
    control_->sent.clear();
    EXPECT_EQ(Tool(u"5", 0.2, c.dl), E_FAIL) << c.name;
    EXPECT_TRUE(control_->sent.empty()) << c.name;
  }
}

// A correction that is no number, or too long a one, is refused before anything is
// transferred; so is a table value that is no number.
TEST_F(InteractiveHeidenhainTest, CorrectionsThatAreNoNumberAreRefused) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  for (double bad : {nan, inf, -inf, 1e300, 1e20}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(Tool(u"5", bad, 0), E_FAIL);
    EXPECT_EQ(Tool(u"5", 0, bad), E_FAIL);
    EXPECT_EQ(Points(u"$PRESET,1", 0, 0, bad), E_FAIL);
    EXPECT_EQ(Points(u"$PRESET,1", bad, 0, 0), E_FAIL);
    EXPECT_EQ(Channel().WriteCncVar(3, bad), E_FAIL);
  }
  EXPECT_TRUE(control_->calls.empty());
  control_->Put("TOOL.T", ToolTable("5    PROBE               +nan        +3          DOC"));
  EXPECT_EQ(Tool(u"5", 0.2, 0.5), E_FAIL);
  control_->Put("PRESET.PR", std::string("BEGIN PRESET.PR MM\r\n") + kPointHeader +
                                 "\r\n1     -inf          +0            +0\r\n");
  EXPECT_EQ(Points(u"$PRESET,1", 0, 0, 0.1), E_FAIL);
  EXPECT_TRUE(control_->sent.empty());
}

// A change that reached the control but could not be acknowledged is taken back:
// the table goes back as it was fetched, so that a host that tries again does not
// correct twice. When even that fails, the user is told what the control holds.
TEST_F(InteractiveHeidenhainTest, UnacknowledgedChangesAreTakenBack) {
  const std::string original =
      std::string("BEGIN TOOL.T MM\r\n") + kToolHeader + "\r\n0\r\n" + kToolLine5 + "\r\n[END]\r\n";
  for (const char* failing : {"FetchExchangeTable", "SendExchangeTable"}) {
    SCOPED_TRACE(failing);
    control_->Put("TOOL.T", ToolTable());
    control_->sent.clear();
    control_->failing = {failing};
    platform::UserMessageCapture messages;
    EXPECT_EQ(Tool(u"5", 0.2, 0.5), E_FAIL);
    ASSERT_EQ(control_->sent.size(), 2u);
    EXPECT_EQ(control_->sent[1], (Sent{"TOOL.T", original}));
    EXPECT_TRUE(messages.messages().empty());
  }
  control_->Put("TAB1.TAB", "BEGIN TAB1.TAB\r\n[END]\r\n");  // nothing to acknowledge
  control_->failing = {};
  control_->sent.clear();
  EXPECT_EQ(Points(u"$PRESET,2,5", 0.0, -0.2, 0.1), E_FAIL);
  ASSERT_EQ(control_->sent.size(), 2u);
  EXPECT_EQ(control_->sent[1], (Sent{"PRESET.PR", PointTable()}));

  control_->Put("TOOL.T", ToolTable());
  control_->sent.clear();
  control_->failing = {"SendExchangeTable", "SendToolTable"};
  control_->succeedFirst = {{"SendToolTable", 1}};
  platform::UserMessageCapture messages;
  EXPECT_EQ(Tool(u"5", 0.2, 0.5), E_FAIL);
  ASSERT_EQ(messages.messages().size(), 1u);
  EXPECT_NE(messages.messages()[0].text.find(u"the control holds the corrected line of tool 5"), std::u16string::npos)
      << platform::ToUtf8(messages.messages()[0].text);
}

TEST_F(InteractiveHeidenhainTest, FailedSendIsNotAcknowledged) {
  control_->failing = {"SendToolTable"};
  EXPECT_EQ(Tool(u"5", 0.2, 0.5), E_FAIL);
  EXPECT_EQ(control_->calls, (std::vector<std::string>{"FetchToolTable TOOL.T TOOLS.TXT",
                                                       "SendToolTable TOOL.T UPDTOOL.TXT"}));
}

TEST_F(InteractiveHeidenhainTest, FetchThatStoresNoFileFails) {
  control_->fetchWritesNothing = true;
  EXPECT_EQ(Tool(u"5", 0.2, 0.5), E_FAIL);
  EXPECT_EQ(Points(u"$PRESET,1", 0, 0, 0.1), E_FAIL);
  EXPECT_EQ(Channel().AcknowledgeTable(), E_FAIL);
  EXPECT_TRUE(control_->sent.empty());
}

TEST_F(InteractiveHeidenhainTest, WithoutTransferEverythingFails) {
  Channel(/*withTransfer=*/false);
  EXPECT_EQ(Tool(u"5", 0.2, 0.5), E_FAIL);
  EXPECT_EQ(Points(u"$PRESET,1", 0, 0, 0.1), E_FAIL);
  double value = 0;
  EXPECT_EQ(Channel().ReadCncVar(1, &value), E_FAIL);
  EXPECT_EQ(Channel().WriteCncVar(1, 2.0), E_FAIL);
  EXPECT_EQ(Channel().AcknowledgeTable(), E_FAIL);
  EXPECT_TRUE(control_->calls.empty());
}

// ---- Datum and preset tables ----

// $PRESET,2,5: row 2 of PRESET.PR read, row 5 written with the corrected values;
// every other byte of the table as it was. Row 5 ends inside the Z field and is
// padded to its end.
TEST_F(InteractiveHeidenhainTest, PresetRowCorrectedIntoAnotherRow) {
  ASSERT_EQ(Points(u"$PRESET,2,5", 0.0, -0.2, 0.1), S_OK);
  EXPECT_EQ(control_->calls, (std::vector<std::string>{
                                 "FetchTable PRESET.PR OFPOINTS.TXT", "SendTable PRESET.PR UPDPOINTS.TXT",
                                 "FetchExchangeTable TAB1.TAB TAB1.TAB", "SendExchangeTable TAB1.TAB TAB1.TAB"}));
  ASSERT_FALSE(control_->sent.empty());
  EXPECT_EQ(control_->sent[0].bytes, std::string("BEGIN PRESET.PR MM\r\n") + kPointHeader + "\r\n" +
                                         "0     +0.0000       +0.0000       +0.0000\r\n"
                                         "1     +10.0000      +20.0000      +30.0000\r\n"
                                         "2     +100.0000     +200.0000     +300.0000\r\n"
                                         "5     +100.1000     +199.8000     +300.0000     \r\n"
                                         "[END]\r\n");
  EXPECT_EQ(WorkFiles(), (std::vector<std::string>{"OFPOINTS.TXT", "TAB1.TAB", "UPDPOINTS.TXT"}));
}

TEST_F(InteractiveHeidenhainTest, InchPresetCorrectionIsConvertedToMillimetres) {
  record_.UnitsExpected = 0.03937;
  ASSERT_EQ(Points(u"$PRESET,1", 0.0, 0.0, 0.1), S_OK);
  ASSERT_FALSE(control_->sent.empty());
  EXPECT_NE(control_->sent[0].bytes.find("1     +12.5400      +20.0000      +30.0000      \r\n"), std::string::npos);
}

// A table named with its own extension is corrected by current - d; its lines end
// in LF alone, and they stay so.
TEST_F(InteractiveHeidenhainTest, DatumTableRowIsCorrectedInPlace) {
  control_->Put("DATUM.D", "BEGIN DATUM.D MM\nD     X             Y             Z\n"
                           "4     +1.0000       +2.0000       +3.0000       \n[END]\n");
  ASSERT_EQ(Points(u"$DATUM.D,4", 0.5, 0.25, 0.125), S_OK);
  ASSERT_FALSE(control_->sent.empty());
  EXPECT_EQ(control_->sent[0], (Sent{"DATUM.D", "BEGIN DATUM.D MM\nD     X             Y             Z\n"
                                                "4     +0.8750       +1.7500       +2.5000       \n[END]\n"}));
}

// Row B above row A: the copy runs again with row A's values.
TEST_F(InteractiveHeidenhainTest, TargetRowAboveTheSourceRow) {
  ASSERT_EQ(Points(u"$PRESET,2,1", 0.0, 0.0, 1.0), S_OK);
  ASSERT_FALSE(control_->sent.empty());
  EXPECT_NE(control_->sent[0].bytes.find("1     +101.0000     +200.0000     +300.0000     \r\n"), std::string::npos);
  EXPECT_NE(control_->sent[0].bytes.find("2     +100.0000     +200.0000     +300.0000\r\n"), std::string::npos);
}

// A value whose sign stands one column before its header letter is rewritten in
// the same place (no doubled sign), and the last edited field ends where the next
// column's value begins.
TEST_F(InteractiveHeidenhainTest, FieldsKeepToTheirColumns) {
  //                                 0         1         2         3         4
  //                                 0123456789012345678901234567890123456789012345
  const std::string signed_ = "BEGIN PRESET.PR MM\r\nNR     X       Y       Z       DOC\r\n"
                              "1     -9.0000 -8.0000 -7.0000 A\r\n[END]\r\n";
  control_->Put("PRESET.PR", signed_);
  ASSERT_EQ(Points(u"$PRESET,1", 1.0, 0.5, 0.25), S_OK);
  EXPECT_EQ(control_->sent[0].bytes, "BEGIN PRESET.PR MM\r\nNR     X       Y       Z       DOC\r\n"
                                     "1     -8.7500 -7.5000 -6.0000 A\r\n[END]\r\n");
  // Z then A: Z's field ends before A's sign.
  const std::string withA = "BEGIN PRESET.PR MM\r\nNR    X         Y         Z        A      DOC\r\n"
                            "1     +1.0000   +2.0000   +3.0000 +45.00 X\r\n[END]\r\n";
  control_->Put("PRESET.PR", withA);
  control_->sent.clear();
  ASSERT_EQ(Points(u"$PRESET,1", 0.5, 0, 0), S_OK);
  EXPECT_EQ(control_->sent[0].bytes, "BEGIN PRESET.PR MM\r\nNR    X         Y         Z        A      DOC\r\n"
                                     "1     +1.0000   +2.0000   +3.5000 +45.00 X\r\n[END]\r\n");
  // A new value that would run into A's value is refused.
  control_->sent.clear();
  EXPECT_EQ(Points(u"$PRESET,1", 100.0, 0, 0), E_FAIL);
  EXPECT_TRUE(control_->sent.empty());
}

TEST_F(InteractiveHeidenhainTest, MalformedTableArgumentsFailWithoutTransfer) {
  for (const char16_t* file : {u"$AB,1", u"$PRESET", u"PRESET,1", u"$PRESET,", u"$PRESET,x", u"$PRESET,1,y",
                               u"$PRESET,1,", u"", u"$,1"}) {
    EXPECT_EQ(Points(file, 0, 0, 0.1), E_FAIL);
  }
  EXPECT_TRUE(control_->calls.empty());
  EXPECT_EQ(Points(u"$ABC,1", 0, 0, 0.1), E_FAIL);  // well formed: the control has no table ABC.PR
  EXPECT_EQ(control_->calls, (std::vector<std::string>{"FetchTable ABC.PR OFPOINTS.TXT"}));
}

TEST_F(InteractiveHeidenhainTest, FailedPointUpdatesSendNothing) {
  struct Case {
    const char* name;
    std::string table;
    std::u16string file;
    double dx;
  } cases[] = {
      {"no Y column", PointTable("NR    X                           Z"), u"$PRESET,1", 0.1},
      {"fields narrower than 5", PointTable("NR    X   Y   Z"), u"$PRESET,1", 0.1},
      {"no header", "BEGIN PRESET.PR MM\r\n1     +10.0000      +20.0000      +30.0000\r\n[END]\r\n", u"$PRESET,1", 0.1},
      {"source row missing", PointTable(), u"$PRESET,7,1", 0.1},
      {"target row missing", PointTable(), u"$PRESET,1,7", 0.1},
      {"source value not a number", "BEGIN\r\n" + std::string(kPointHeader) + "\r\n1     abc\r\n", u"$PRESET,1", 0.1},
      {"value wider than the field", PointTable("NR    X       Y       Z"), u"$PRESET,1", 123456.0},
  };
  for (const Case& c : cases) {
    control_->Put("PRESET.PR", c.table);
    control_->sent.clear();
    EXPECT_EQ(Points(c.file, 0, 0, c.dx), E_FAIL) << c.name;
    EXPECT_TRUE(control_->sent.empty()) << c.name;
  }
}

// ---- Exchange table ----

TEST_F(InteractiveHeidenhainTest, AcknowledgeCountsDownEveryRow) {
  control_->Put("TAB1.TAB", ExchangeTable(std::string(kExchangeRow) + "\r\n" +
                                          "2       0        1.0000   2.0000   3.0000   4.0000   5.0000   6.0000   "
                                          "7.0000   8.0000   9.0000   10.0000 "));
  EXPECT_EQ(Channel().AcknowledgeTable(), S_OK);
  ASSERT_EQ(control_->sent.size(), 1u);
  EXPECT_EQ(control_->sent[0].bytes,
            ExchangeTable(std::string(kExchangeRowAcknowledged) + "\r\n" +
                          "2       -1       1.0000   2.0000   3.0000   4.0000   5.0000   6.0000   "
                          "7.0000   8.0000   9.0000   10.0000 "));
}

// The acknowledgement rewrites number and counter and keeps every value, whatever
// the row's spacing: a compact row keeps its twelve fields and can be acknowledged
// again.
TEST_F(InteractiveHeidenhainTest, AcknowledgeKeepsEveryValue) {
  const std::pair<std::string, std::string> rows[] = {
      {"1 3 0 0 0 0 0 0 0 0 0 0", "1       2       0 0 0 0 0 0 0 0 0 0"},
      {"1 3 1.5 2 3 4 5 6 7 8 9 10.25", "1       2       1.5 2 3 4 5 6 7 8 9 10.25"},
      {"12345678 3 1 2 3 4 5 6 7 8 9 10", "12345678 2       1 2 3 4 5 6 7 8 9 10"},
      {"  1   3                 5 6 7 8 9 10 11 12 13 14", "1       2               5 6 7 8 9 10 11 12 13 14"},
      {kExchangeRow, kExchangeRowAcknowledged},
  };
  for (const auto& [row, acknowledged] : rows) {
    SCOPED_TRACE(row);
    control_->Put("TAB1.TAB", row + "\r\n");
    control_->sent.clear();
    ASSERT_EQ(Channel().AcknowledgeTable(), S_OK);
    ASSERT_EQ(control_->sent.size(), 1u);
    EXPECT_EQ(control_->sent[0].bytes, acknowledged + "\r\n");
  }
  control_->Put("TAB1.TAB", rows[2].first + "\r\n");
  double value = 0;
  EXPECT_EQ(Channel().ReadCncVar(9, &value), S_OK);
  EXPECT_EQ(value, 10.0);
  EXPECT_EQ(control_->sent.back().bytes, "12345678 2       1 2 3 4 5 6 7 8 9 10\r\n");
}

TEST_F(InteractiveHeidenhainTest, ReadTakesTheValueAndAcknowledges) {
  double value = 0;
  EXPECT_EQ(Channel().ReadCncVar(2, &value), S_OK);
  EXPECT_EQ(value, -2.0);
  ASSERT_EQ(control_->sent.size(), 1u);
  EXPECT_EQ(control_->sent[0].bytes, ExchangeTable(kExchangeRowAcknowledged));
}

TEST_F(InteractiveHeidenhainTest, WriteReplacesTheValueAndAcknowledges) {
  EXPECT_EQ(Channel().WriteCncVar(4, 12.5), S_OK);
  ASSERT_EQ(control_->sent.size(), 1u);
  EXPECT_EQ(control_->sent[0].bytes,
            ExchangeTable("1       2        0.0000   1.5000   -2.0000  0.0000   12.5000  0.0000   0.0000   0.0000   "
                          "0.0000   9.9999  "));
}

// A twelve-field line shorter than the new text: the text replaces the line, the
// next line and every line end stay as they were.
TEST_F(InteractiveHeidenhainTest, WriteIntoAShortRowKeepsTheNextLine) {
  control_->Put("TAB1.TAB", "1 3 0 0 0 0 0 0 0 0 0 0\nNEXT LINE\n");
  EXPECT_EQ(Channel().WriteCncVar(0, -1.25), S_OK);
  ASSERT_EQ(control_->sent.size(), 1u);
  EXPECT_EQ(control_->sent[0].bytes,
            "1       2        -1.2500  0.0000   0.0000   0.0000   0.0000   0.0000   0.0000   0.0000   0.0000   "
            "0.0000  \nNEXT LINE\n");
}

// A row longer than the written text is replaced whole: no old tail stays.
TEST_F(InteractiveHeidenhainTest, WriteReplacesALongRowWhole) {
  std::string row = "1 3";
  for (int i = 0; i < 10; ++i) row += " 123.456789";
  control_->Put("TAB1.TAB", row + "\r\n");
  ASSERT_EQ(Channel().WriteCncVar(9, 1.5), S_OK);
  std::string written = "1       2       ";
  for (int i = 0; i < 9; ++i) written += " 123.4568";
  written += " 1.5000  ";
  EXPECT_EQ(control_->sent[0].bytes, written + "\r\n");
  double value = 0;
  EXPECT_EQ(Channel().ReadCncVar(9, &value), S_OK);
  EXPECT_EQ(value, 1.5);
}

TEST_F(InteractiveHeidenhainTest, ExchangeTableFailures) {
  double value = 7;
  EXPECT_EQ(Channel().WriteCncVar(10, 1.0), E_FAIL);
  EXPECT_EQ(Channel().ReadCncVar(-1, &value), E_FAIL);
  EXPECT_TRUE(control_->calls.empty());
  EXPECT_EQ(Channel().ReadCncVar(0, nullptr), E_POINTER);

  control_->Put("TAB1.TAB", "BEGIN TAB1.TAB\r\n1 2 3\r\n[END]\r\n");  // no twelve-field line
  EXPECT_EQ(Channel().AcknowledgeTable(), E_FAIL);
  EXPECT_EQ(Channel().ReadCncVar(0, &value), E_FAIL);
  EXPECT_EQ(value, 7);
  EXPECT_TRUE(control_->sent.empty());

  control_->Put("TAB1.TAB", ExchangeTable());
  control_->failing = {"FetchExchangeTable"};
  EXPECT_EQ(Channel().AcknowledgeTable(), E_FAIL);
  control_->failing = {"SendExchangeTable"};
  EXPECT_EQ(Channel().WriteCncVar(1, 1.0), E_FAIL);
  EXPECT_TRUE(control_->sent.empty());
}

}  // namespace
}  // namespace kolvane::interactive
