// The reader's rules that hold for every dialect: lines and line ends, what is not a
// record, malformed records, long records in pieces, the machine filter and texts.
#include <gtest/gtest.h>

#include <string>

#include "results/record_reader.h"

namespace kolvane::results {
namespace {

const RecordForm& Form(std::string_view dialect) { return *FindDialect(dialect)->form; }

// A short FANUC run: program name, a prompt, two stored points, an evaluation, the end.
constexpr std::string_view kRun =
    "1 3 M 0050004c0041004e0045\r\n"
    "20 3 2 0 CLEAN THE TOP FACE\r\n"
    "10 3 7 9 1 12.5000 -3.2500 .5000 0.0 0.0\r\n"
    "10 3 7 9 2 -   1.0000    20.0000 -.0001 90. 0.0\r\n"
    "4 3 7 9\r\n"
    "3 3\r\n"
    "9 3\r\n";

TEST(RecordReader, ReadsARunIntoItsRecords) {
  const MeasuredResults r = ReadRecords(kRun, FanucForm());
  EXPECT_EQ(r.records, 7u);
  ASSERT_EQ(r.programs.size(), 1u);
  EXPECT_EQ(r.programs[0], (ProgramNameRecord{{1, 3}, 'M', "PLANE"}));
  ASSERT_EQ(r.prompts.size(), 1u);
  EXPECT_EQ(r.prompts[0], (PromptRecord{{2, 3}, 2, 0, "CLEAN THE TOP FACE"}));
  ASSERT_EQ(r.points.size(), 2u);
  EXPECT_EQ(r.points[0], (StoredPoint{{3, 3}, 7, 9, 1, 12.5, -3.25, 0.5, 0.0, 0.0}));
  EXPECT_EQ(r.points[1], (StoredPoint{{4, 3}, 7, 9, 2, -1.0, 20.0, -0.0001, 90.0, 0.0}));
  ASSERT_EQ(r.evaluations.size(), 1u);
  EXPECT_EQ(r.evaluations[0], (ElementRecord{{5, 3}, 7, 9}));
  ASSERT_EQ(r.events.size(), 2u);
  EXPECT_EQ(r.events[0], (EventRecord{{6, 3}, kRecordExecuteEnd}));
  EXPECT_EQ(r.events[1], (EventRecord{{7, 3}, kRecordExecutionDone}));
  EXPECT_TRUE(r.otherLines.empty());
  EXPECT_TRUE(r.malformed.empty());
}

TEST(RecordReader, EveryLineEndAndEveryCutOfTheInputReadsTheSame) {
  struct Case {
    const char* name;
    std::string end;
  };
  const Case cases[] = {{"CR LF", "\r\n"}, {"LF", "\n"}, {"CR", "\r"}, {"LF CR", "\n\r"}};
  const MeasuredResults expected = ReadRecords(kRun, FanucForm());
  for (const Case& c : cases) {
    std::string output(kRun);
    for (size_t at = output.find("\r\n"); at != std::string::npos; at = output.find("\r\n", at + c.end.size()))
      output.replace(at, 2, c.end);
    const MeasuredResults whole = ReadRecords(output, FanucForm());
    EXPECT_EQ(whole.points, expected.points) << c.name;
    EXPECT_EQ(whole.events, expected.events) << c.name << ": the line numbers are those of an editor";
    ResultsCollector collector;
    RecordReader bytewise(FanucForm(), collector);
    for (char ch : output) bytewise.Feed(std::string_view(&ch, 1));
    const MeasuredResults fed = collector.Take(bytewise.Finish());
    EXPECT_EQ(fed.points, expected.points) << c.name;
    EXPECT_EQ(fed.programs, expected.programs) << c.name;
    EXPECT_EQ(fed.events, expected.events) << c.name;
  }
  // Empty lines count as lines; a last line without a line end is read.
  const MeasuredResults gaps = ReadRecords("\r\n\r\n4 3 1 2\n\n9 3", FanucForm());
  ASSERT_EQ(gaps.evaluations.size(), 1u);
  EXPECT_EQ(gaps.evaluations[0].origin.line, 3u);
  ASSERT_EQ(gaps.events.size(), 1u);
  EXPECT_EQ(gaps.events[0].origin.line, 5u);
}

TEST(RecordReader, PortControlCharactersAndPaddingAreDropped) {
  using namespace std::string_literals;
  const MeasuredResults r = ReadRecords("\x12%\r\n\0\0" "4 3 1 2\x14\r\n\x7f" "13 3 5 6 \r\n"s, FanucForm());
  EXPECT_EQ(r.evaluations, (std::vector<ElementRecord>{{{2, 3}, 1, 2}}));
  EXPECT_EQ(r.alignments, (std::vector<ElementRecord>{{{3, 3}, 5, 6}}));
  EXPECT_EQ(r.otherLines, (std::vector<OtherLine>{{1, "%"}}));
}

TEST(RecordReader, LinesThatAreNotRecordsAreKeptAsideAndCounted) {
  const MeasuredResults r = ReadRecords(
      "POPEN\r\nG4P1000\r\n4 3 1 2\r\n12 3 A B\r\n  START  \r\n100 3\r\n-1 3\r\n10x 3\r\n", FanucForm());
  EXPECT_EQ(r.records, 1u);
  EXPECT_EQ(r.otherLines, (std::vector<OtherLine>{
                              {1, "POPEN"}, {2, "G4P1000"}, {4, "12 3 A B"},  // 12 is not a FANUC record code
                              {5, "START"}, {6, "100 3"}, {7, "-1 3"}, {8, "10x 3"}}));
  EXPECT_TRUE(r.malformed.empty());
}

TEST(RecordReader, AMalformedRecordNamesItsLineAndFieldAndTheReadingGoesOn) {
  struct Case {
    std::string line;
    std::string field;
    std::string message;
  };
  const Case cases[] = {
      {"10 3 7 9 2 1.0 2.0 abc 0.0 0.0", "z", "the field cannot be read from \"abc\" as a number"},
      {"10 3 7 9", "index", "the field is missing"},
      {"10 3 7 9 2 1.0 2.0 3.0 0.0", "table 2", "the field is missing"},
      {"4 x 1 2", "machine id", "the MachineID cannot be read from \"x\""},
      {"4 3 1 2 3", "end of record", "unexpected text \"3\" after the last field (low)"},
      {"4 3 1 2147483648", "low", "the field cannot be read from \"2147483648\" as an integer"},
      {"3 3 3", "end of record", "unexpected text \"3\" after the last field (MachineID)"},
      {"1 3 Q 0041", "units letter", "the units letter is not M or I"},
      {"1 3 M 004", "program name",
       "the program name \"004\" is not hexadecimal text (four hexadecimal digits per character)"},
      {"1 3 M 00zz", "program name",
       "the program name \"00zz\" is not hexadecimal text (four hexadecimal digits per character)"},
      {"11 3 A B C 0.25", "probe and tip names", "3 words stand where a probe and a tip name are expected"},
      {"11 3 A B", "radius", "the field cannot be read from \"B\" as a number"},
      {"11 3", "radius", "the record has 0 fields after the MachineID where 1 value is expected"},
      {"6 3", "error number", "the field is missing"},
      {"7 3 1.0 2.0", "z", "the field is missing"},
  };
  for (const Case& c : cases) {
    const MeasuredResults r = ReadRecords("9 3\r\n" + c.line + "\r\n3 3\r\n", FanucForm());
    ASSERT_EQ(r.malformed.size(), 1u) << c.line;
    EXPECT_EQ(r.malformed[0], (MalformedRecord{2, c.field, c.message, c.line}));
    EXPECT_EQ(r.records, 2u) << "the records around it are read: " << c.line;
  }
}

TEST(RecordReader, LongRecordsAreJoinedFromTheirPieces) {
  // ProgramName of "ABCDEFGHIJK" with MachineID 5: a 97 piece of 48 characters, a 98 of 2.
  const MeasuredResults r = ReadRecords(
      "97 5 1 5 I 004100420043004400450046004700480049004a00\r\nG4P1000\r\n98 5 4b\r\n", FanucForm());
  EXPECT_EQ(r.programs, (std::vector<ProgramNameRecord>{{{1, 5}, 'I', "ABCDEFGHIJK"}}));
  EXPECT_EQ(r.records, 1u);
  EXPECT_EQ(r.otherLines.size(), 1u);

  // A piece boundary right after the units letter, its blank lost at the end of the line.
  EXPECT_EQ(ReadRecords("97 5 1 5 M \r\n98 5 00410042\r\n", FanucForm()).programs,
            (std::vector<ProgramNameRecord>{{{1, 5}, 'M', "AB"}}));

  // A 98 piece alone is a record of one piece.
  EXPECT_EQ(ReadRecords("98 5 1 5 M 0041\r\n", FanucForm()).programs,
            (std::vector<ProgramNameRecord>{{{1, 5}, 'M', "A"}}));
}

TEST(RecordReader, PiecesWithoutTheirLastPieceAreMalformed) {
  const MeasuredResults interrupted = ReadRecords("97 5 1 5 I 0041\r\n4 5 1 2\r\n97 5 1 5 I 0042\r\n", FanucForm());
  EXPECT_EQ(interrupted.evaluations, (std::vector<ElementRecord>{{{2, 5}, 1, 2}}));
  EXPECT_EQ(interrupted.malformed,
            (std::vector<MalformedRecord>{
                {1, "piece 98", "the long record that starts here ends without its last piece (code 98) after 1 piece",
                 "1 5 I 0041"},
                {3, "piece 98", "the long record that starts here ends without its last piece (code 98) after 1 piece",
                 "1 5 I 0042"}}));

  const MeasuredResults notARecord = ReadRecords("97 5 abc\r\n98 5 def\r\n", FanucForm());
  EXPECT_EQ(notARecord.malformed,
            (std::vector<MalformedRecord>{
                {1, "record code", "the pieces of a long record do not join to a record of this dialect", "abcdef"}}));

  // Where a dialect sends the head of a program name as a piece of its own, the head
  // alone is the record of an empty name (the name pieces never come).
  const MeasuredResults head = ReadRecords("97 5 1 5 I \r\n10 5 1 2 3 1.0 2.0 3.0 0.0 0.0\r\n", Form("tosnuc888"));
  EXPECT_EQ(head.programs, (std::vector<ProgramNameRecord>{{{1, 5}, 'I', ""}}));
  EXPECT_EQ(head.points.size(), 1u);
  EXPECT_TRUE(head.malformed.empty());
}

TEST(RecordReader, AMachineFilterKeepsThatMachinesRecordsOnly) {
  const std::string output =
      "4 3 1 2\r\n4 8 1 2\r\n97 8 1 8 I 0041\r\n98 8 0042\r\n13 3 5 6\r\nG4P1000\r\n";
  const MeasuredResults all = ReadRecords(output, FanucForm());
  EXPECT_EQ(all.records, 4u);
  const MeasuredResults three = ReadRecords(output, FanucForm(), 3);
  EXPECT_EQ(three.records, 2u);
  EXPECT_EQ(three.otherMachineRecords, 3u);  // the pieces count one by one
  EXPECT_TRUE(three.programs.empty());
  EXPECT_EQ(three.otherLines.size(), 1u);
  EXPECT_TRUE(three.malformed.empty());
}

TEST(RecordReader, ThePointOfAnElementIsItsLastOne) {
  const MeasuredResults r = ReadRecords(
      "10 3 7 9 1 1.0 1.0 1.0 0 0\r\n10 3 7 9 2 2.0 2.0 2.0 0 0\r\n10 3 7 9 1 3.0 3.0 3.0 0 0\r\n", FanucForm());
  ASSERT_NE(r.FindPoint(7, 9, 1), nullptr);
  EXPECT_EQ(r.FindPoint(7, 9, 1)->x, 3.0);
  EXPECT_EQ(r.FindPoint(7, 9, 2)->origin.line, 2u);
  EXPECT_EQ(r.FindPoint(9, 7, 1), nullptr);
}

TEST(RecordReader, TextsAreUtf8AndLatin1BytesAreReadAsLatin1) {
  const MeasuredResults r = ReadRecords(
      "20 3 1 2 \xdc" "BERPR\xdc" "FEN\r\n20 3 1 2 \xc3\x9c" "BER\r\n21 3 20.5 C\r\n1 3 I 00e9004F\r\n",
      FanucForm());
  ASSERT_EQ(r.prompts.size(), 2u);
  EXPECT_EQ(r.prompts[0].text, "\xc3\x9c" "BERPR\xc3\x9c" "FEN");
  EXPECT_EQ(r.prompts[1].text, "\xc3\x9c" "BER");
  EXPECT_EQ(r.temperatures, (std::vector<TemperatureRecord>{{{3, 3}, "20.5 C"}}));
  EXPECT_EQ(r.programs, (std::vector<ProgramNameRecord>{{{4, 3}, 'I', "\xc3\xa9O"}}));
}

TEST(RecordReader, WhatTheReaderChangesIsNoted) {
  using namespace std::string_literals;
  // Port controls need no note; any other control character does, and so do bytes
  // that are not UTF-8 and numbers past a double's digits.
  const MeasuredResults r = ReadRecords("\x12" "20 3 1 2 BELL\x07" "ED\r\n"
                                        "20 3 1 2 \xdc" "BER\r\n"
                                        "10 3 1 2 1 9007199254740993 0.1234567890123 12345678901234567890 0 0\r\n"
                                        "10 3 1 2 2 9007199254740992 1.5EX-05 0.1 0 0" "\x14\r\n"s,
                                        FanucForm());
  EXPECT_EQ(r.records, 4u);
  EXPECT_EQ(r.prompts[0].text, "BELLED");
  EXPECT_EQ(r.notes,
            (std::vector<ReadNote>{
                {1, "control characters were dropped from the line (the first: 0x07)"},
                {2, "the line is not UTF-8; its bytes were read as Latin-1 characters"},
                {3, "field \"x\": the number has more digits than a double keeps; it was read as 9007199254740992"},
                {3, "field \"z\": the number has more digits than a double keeps; it was read as "
                    "12345678901234567168"}}));
}

TEST(RecordReader, ALineLongerThanAnyRecordIsCutOffAndReported) {
  // Fed whole and in pieces: the reader keeps kMaxLineBytes of it at most.
  const std::string huge = "10 3 1 2 3 " + std::string(3 * kMaxLineBytes, '7');
  const std::string output = "4 3 1 2\r\n" + huge + "\r\n9 3\r\n";
  for (size_t piece : {output.size(), size_t{4096}, size_t{1000}}) {
    ResultsCollector collector;
    RecordReader reader(FanucForm(), collector);
    for (size_t at = 0; at < output.size(); at += piece) reader.Feed(std::string_view(output).substr(at, piece));
    const MeasuredResults r = collector.Take(reader.Finish());
    EXPECT_EQ(r.records, 2u) << piece;
    ASSERT_EQ(r.malformed.size(), 1u) << piece;
    EXPECT_EQ(r.malformed[0].line, 2u);
    EXPECT_EQ(r.malformed[0].field, "line");
    EXPECT_EQ(r.malformed[0].message, "the line is " + std::to_string(huge.size()) +
                                          " bytes long, longer than any record (65536 bytes at most); it is not read");
    EXPECT_LT(r.malformed[0].text.size(), 200u) << "a message quotes an excerpt";
    EXPECT_TRUE(r.malformed[0].text.starts_with("10 3 1 2 3 777")) << r.malformed[0].text;
  }
}

TEST(RecordReader, MessagesQuoteAnExcerptOfAHugeField) {
  const std::string field(50000, 'x');
  const MeasuredResults r = ReadRecords("10 3 7 9 2 1.0 2.0 " + field + " 0.0 0.0\r\n", FanucForm());
  ASSERT_EQ(r.malformed.size(), 1u);
  EXPECT_LT(r.malformed[0].message.size(), 120u) << r.malformed[0].message;
  EXPECT_NE(r.malformed[0].message.find("(50000 bytes)"), std::string::npos) << r.malformed[0].message;
  EXPECT_LT(r.malformed[0].text.size(), 160u);
  EXPECT_NE(r.malformed[0].text.find("bytes)"), std::string::npos);
}

TEST(RecordReader, LongRecordsThatNeverEndAreBounded) {
  // Pieces of a record that grows past any record's length, and pieces of more
  // machines than may wait at once: each is reported, the rest is read.
  std::string output;
  for (int i = 0; i < 2000; ++i) output += "97 5 " + std::string(60, 'a') + "\r\n";
  for (int machine = 100; machine < 100 + static_cast<int>(kMaxPendingRecords) + 3; ++machine)
    output += "97 " + std::to_string(machine) + " 1 " + std::to_string(machine) + " I 0041\r\n";
  output += "4 3 1 2\r\n";
  const MeasuredResults r = ReadRecords(output, FanucForm());
  EXPECT_EQ(r.evaluations.size(), 1u);
  ASSERT_FALSE(r.malformed.empty());
  EXPECT_EQ(r.malformed[0].field, "piece 97");
  EXPECT_EQ(r.malformed[0].line, 1u);
  // Every waiting record is reported once: those pushed out, then those ended at the end.
  size_t unended = 0;
  for (const MalformedRecord& m : r.malformed) unended += m.field == "piece 98";
  EXPECT_EQ(unended, kMaxPendingRecords + 3 + 1);  // the long one started again after its cut
}

TEST(RecordReader, ProbeNamesMayBeEmptyAndCarryOffsetsInCode12) {
  const MeasuredResults r =
      ReadRecords("11 3 PRB TIP 0.2500\r\n11 3 PRB  0.25\r\n11 3 1.5\r\n", FanucForm());
  ASSERT_EQ(r.probes.size(), 3u);
  EXPECT_EQ(r.probes[0], (ProbeRecord{{1, 3}, "PRB", "TIP", 0.25, false, 0, 0, 0}));
  EXPECT_EQ(r.probes[1], (ProbeRecord{{2, 3}, "PRB", "", 0.25, false, 0, 0, 0}));
  EXPECT_EQ(r.probes[2], (ProbeRecord{{3, 3}, "", "", 1.5, false, 0, 0, 0}));
  const MeasuredResults offsets = ReadRecords("12 5 P T 0.1 -0.2 150.0 3.0\r\n", Form("acramatic2100"));
  EXPECT_EQ(offsets.probes, (std::vector<ProbeRecord>{{{1, 5}, "P", "T", 3.0, true, 0.1, -0.2, 150.0}}));
}

TEST(RecordReader, TheDialectTableNamesEveryForm) {
  for (const Dialect& d : Dialects()) {
    EXPECT_EQ(FindDialect(d.name), &d);
    if (d.form) {
      EXPECT_TRUE(d.form->codes.Has(kRecordProgramName)) << d.name;
      EXPECT_FALSE(d.form->codes.Has(kRecordCodeLimit)) << d.name;
    }
  }
  EXPECT_EQ(FindDialect("fanuc")->form, &FanucForm());
  EXPECT_EQ(FindDialect("haas")->form, &FanucForm());
  EXPECT_EQ(FindDialect("fanuc-ethernet")->form, nullptr);
  EXPECT_EQ(FindDialect("FANUC"), nullptr);
  EXPECT_EQ(FindDialect(""), nullptr);
}

}  // namespace
}  // namespace kolvane::results
