// Each dialect's printed records, round trip: the print statements as the dialect's
// description states them, filled with known values, printed as that control prints
// them and read back with the dialect's form. This file: the FANUC family's
// variants (Haas, Mazak, Mazak Integrex), Heidenhain, Okuma and Siemens.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control_printers.h"
#include "results/record_reader.h"

namespace kolvane::results {
namespace {

using testing::Format;
using testing::HexText;
using testing::Values;

// The output read with the dialect's form; every line must be a record.
MeasuredResults ReadAll(const char* dialect, const std::string& output) {
  const MeasuredResults r = ReadRecords(output, *FindDialect(dialect)->form);
  // The message is evaluated only when the check fails, so malformed[0] is not touched while the
  // vector is empty. The same holds for otherLines below.
  EXPECT_TRUE(r.malformed.empty()) << dialect << ": line " << r.malformed[0].line << " field " << r.malformed[0].field
                                   << ": " << r.malformed[0].message << "\n"
                                   << output;
  EXPECT_TRUE(r.otherLines.empty()) << dialect << ": line " << r.otherLines[0].line << ": " << r.otherLines[0].text
                                    << "\n"
                                    << output;
  return r;
}

// The pieces of a payload: (code, piece) with 97 for all but the last.
std::vector<std::pair<int, std::string>> Pieces(const std::string& payload, size_t length) {
  std::vector<std::pair<int, std::string>> pieces;
  // A 20-digit payload with length 8 gives 97, 97 and 98 with 8, 8 and 4 digits. A payload that
  // fits in one piece gets 98 alone, and an empty one gives no pieces at all, which
  // Okuma::ProgramName relies on for an empty name.
  for (size_t at = 0; at < payload.size(); at += length)
    pieces.emplace_back(at + length < payload.size() ? 97 : 98, payload.substr(at, length));
  return pieces;
}

// ---- The FANUC family ----

TEST(DialectForms, HaasDwellsAfterTheBaseRecords) {
  const int id = 5;
  std::string program = "POPEN\r\n";
  program += Format("DPRNT[%s]\r\n", Format("%d*%d*%c*%s", 1, id, 'M', HexText("SHAFT").c_str()).c_str());
  program += "G4P1000\r\n";
  // The pieces carry the whole record, its code, id and units included, not just the name.
  // "1*5*I*" is 6 characters and the 12 letters make 48 digits, so the 54 characters split into 48
  // and 6.
  const std::string longPayload = Format("%d*%d*%c*%s", 1, id, 'I', HexText("SHAFT-CENTRE").c_str());
  for (const auto& [code, piece] : Pieces(longPayload, 48))
    program += Format("DPRNT[%d*%d*%s]\r\n", code, id, piece.c_str()) + "G4P1000\r\n";
  // The printer skips this assignment. #33 gets its value from the map below, which is why #556
  // and #557 need no entries there.
  program += Format("#33 = [#%d + #%d]/2.0\r\n", 556, 557);
  // Blank padding puts five blanks before ".2500", on top of the one printed for "*", so the form
  // has to accept a run of blanks between fields and a number without a leading zero.
  program += Format("DPRNT[%d*%d*%s*%s*#33[%d%d]]\r\n", 11, id, "PRB", "TIP", 4, 4) + "G4P1000\r\n";
  program += Format("DPRNT[%d*%d*%s*%s*#%d[%d%d]]\r\n", 11, id, "PRB2", "TIP2", 501, 4, 4) + "G4P1000\r\n";
  program += "G4P1000\r\n";  // family 64: the dwell alone

  const MeasuredResults r =
      ReadAll("haas", testing::PrintDprnt(program, {{"#33", 0.2500}, {"#501", 1.0}}, testing::FanucNumbers::kBlankPadded));
  EXPECT_EQ(r.programs, (std::vector<ProgramNameRecord>{{{1, id}, 'M', "SHAFT"}, {{2, id}, 'I', "SHAFT-CENTRE"}}));
  EXPECT_EQ(r.probes, (std::vector<ProbeRecord>{{{4, id}, "PRB", "TIP", 0.25, false, 0, 0, 0},
                                                {{5, id}, "PRB2", "TIP2", 1.0, false, 0, 0, 0}}));
}

TEST(DialectForms, MazakStoredPointsNameTheVariablesAfterZAndPrintZeroWithoutAPoint) {
  const int id = 4, left = 4, right = 4;
  // (first table, second table) for Mazak; the Integrex always prints "*0" second.
  struct Case {
    bool table1, table2;
  };
  std::string program;
  // The third case mixes a variable with a plain zero, so a swap of the two table columns would
  // show.
  for (const Case c : {Case{true, true}, Case{false, false}, Case{true, false}}) {
    program += Format("DPRNT[%d*%d*%d*%d*%d*#%d[%d%d]*#%d[%d%d]*#%d[%d%d]", 10, id, 7, 9, 2, 124, left, right, 125,
                      left, right, 126, left, right);
    // The zero is literal text in the statement and prints as "0", without sign, padding or point,
    // next to values such as "+0010.0000".
    program += c.table1 ? Format("*#%d[%d%d]", 127, left, right) : std::string("*0");
    program += c.table2 ? Format("*#%d[%d%d]", 128, left, right) : std::string("*0");
    program += "]\r\n";
  }
  // No value needs more than the four decimals printed, so the numbers read back can be compared
  // with the originals: 370.0 goes out as "+0370.0000", -10.125 as "-0010.1250".
  const Values values{{"#124", 1.5}, {"#125", -2.5}, {"#126", 10.0}, {"#127", 370.0}, {"#128", -10.125}};
  const MeasuredResults r = ReadAll("mazak", testing::PrintDprnt(program, values, testing::FanucNumbers::kZeroPadded));
  EXPECT_EQ(r.points, (std::vector<StoredPoint>{{{1, id}, 7, 9, 2, 1.5, -2.5, 10.0, 370.0, -10.125},
                                                {{2, id}, 7, 9, 2, 1.5, -2.5, 10.0, 0.0, 0.0},
                                                {{3, id}, 7, 9, 2, 1.5, -2.5, 10.0, 370.0, 0.0}}));
  // The same statements in the default compact style, where 1.5 prints as "1.5000" without a plus
  // sign. Only the number of points is checked here.
  EXPECT_EQ(ReadAll("mazak-integrex", testing::PrintDprnt(program, values)).points.size(), 3u);
}

// ---- Heidenhain: FN 16 F-PRINT through the generated format file ----

TEST(DialectForms, HeidenhainFormatFileRecordsInMillimetreAndInchPrograms) {
  for (const bool mm : {true, false}) {
    SCOPED_TRACE(mm ? "millimetre" : "inch");
    // The blank in the name checks that the name runs to the end of the line and is not cut at the
    // first separator.
    std::string hostName = "PARTS\\PLATE 2.H";
    for (char& c : hostName)
      if (c == '\\') c = '/';
    // Two formatting passes are at work: Format turns each "%%" into "%", and PrintFPrint then
    // fills in what is left. A single "%" here would be consumed too early. The printed line is
    // "14    3 2024 05 06 13 45 02".
    std::string formatFile =
        Format("\"14 %%4.0f %%04d %%02.2d %%02.2d %%02.2d %%02.2d %%02.2d\",Q78,YEAR4,MONTH,DAY,HOUR,MIN,SEC;\r\n");
    formatFile += mm ? Format("\"1  %%4.0f M %s\",Q78;\r\n", hostName.c_str())
                     : Format("\"1  %%4.0f I %s\",Q78;\r\n", hostName.c_str());
    // Inch programs print more decimals in a wider field. 12.5 becomes "12.500000", which fills
    // all nine columns, so the blank written between the conversions is what keeps the fields
    // apart.
    formatFile += mm ? Format("\"7  %%4.0f %%8.4f %%8.4f %%8.4f\",Q78,Q50,Q51,Q52;\r\n")
                     : Format("\"7  %%4.0f %%9.6f %%9.6f %%9.6f\",Q78,Q50,Q51,Q52;\r\n");
    formatFile += mm ? Format("\"11  %%4.0f %s %s %%8.4f\",Q78,Q74;\r\n", "PRB1", "TIP1")
                     : Format("\"11  %%4.0f %s %s %%9.6f\",Q78,Q74;\r\n", "PRB1", "TIP1");
    // It does not begin with a quote, so it adds no output line and ReadAll does not see it among
    // otherLines.
    formatFile += "M_CLOSE;\r\n";
    const Values values{{"Q78", 3},    {"YEAR4", 2024}, {"MONTH", 5},      {"DAY", 6},    {"HOUR", 13},
                        {"MIN", 45},   {"SEC", 2},      {"Q50", 12.5},     {"Q51", -3.25}, {"Q52", 0.0625},
                        {"Q74", 1.5}};
    const MeasuredResults r = ReadAll("heidenhain", testing::PrintFPrint(formatFile, values));
    EXPECT_EQ(r.timestamps, (std::vector<TimestampRecord>{{{1, 3}, 2024, 5, 6, 13, 45, 2}}));
    // The units show only in this letter; the numbers expected below are the same in both passes,
    // since the form hands them back as printed.
    EXPECT_EQ(r.programs, (std::vector<ProgramNameRecord>{{{2, 3}, mm ? 'M' : 'I', "PARTS/PLATE 2.H"}}));
    EXPECT_EQ(r.workOffsets, (std::vector<WorkOffsetRecord>{{{3, 3}, 12.5, -3.25, 0.0625}}));
    EXPECT_EQ(r.probes, (std::vector<ProbeRecord>{{{4, 3}, "PRB1", "TIP1", 1.5, false, 0, 0, 0}}));
  }
}

// ---- Okuma: PUT and WRITE ----

struct Okuma {
  // Printed as the second field of each record, after the code.
  int id;
  bool file;  // InterfaceType 16: WRITE C into MD1:MEAS.DAT
  // The printer treats both forms alike; they differ only in the statement text. Each record has
  // to end with this, or its text stays in the put buffer and comes out with a later record.
  std::string Write() const { return file ? "WRITE C\r\n" : "WRITE 1\r\n"; }

  // The head goes out as a 97 line of its own, "97 3 1 3 M ", and the name follows in hexadecimal
  // pieces of 8 digits, two characters each. The head has no WRITE: the first piece's WRITE prints
  // both lines. With an empty name there is no piece, so the head waits for the WRITE of whatever
  // record comes next.
  std::string ProgramName(const std::string& name, char units) const {
    std::string text = file ? "FWRITC MD1:MEAS.DAT;A\r\n" : "";
    const std::string head = Format("%d %d %c ", 1, id, units);
    text += Format("PUT '%d %d %s'\r\nPUT $0D0A\r\n", 97, id, head.c_str());
    for (const auto& [code, piece] : Pieces(HexText(name), 8))
      text += Format("PUT '%d %d %s'\r\nPUT $0D0A\r\n", code, id, piece.c_str()) + Write();
    return text;
  }
  // Two PUT statements build one line, and the blank before the first closing quote separates id
  // from high: "4 3 7 9".
  std::string Element(int code, long high, long low) const {
    return Format("PUT '%d %d '\r\n", code, id) + Format("PUT '%ld %ld'\r\nPUT $0D0A\r\n", high, low) + Write();
  }
  // The code and id are always followed by blanks, while PUT,1 between the coordinates prints the
  // chosen separator. With a comma the line therefore mixes both: "7 3  -250.0000,  100.1250,
  // 0.0000".
  std::string WorkOffset(int n) const {
    return Format("PUT '%d %d '\r\n", 7, id) + Format("PUT VZOFX[%d],10\r\nPUT,1\r\n", n) +
           Format("PUT VZOFY[%d],10\r\nPUT,1\r\n", n) + Format("PUT VZOFZ[%d],10\r\nPUT $0D0A\r\n", n) + Write();
  }
  // NumProbingAxes 0: X, Y, Z and both tables.
  std::string Point(long high, long low, int index, bool table1, bool table2) const {
    std::string text = Format("PUT '%d %d '\r\n", 10, id) + Format("PUT '%ld %ld %d '\r\n", high, low, index);
    // Z is followed by a separator too, because a table value or "0.0" always comes after it.
    for (int v : {40, 41, 42}) text += Format("PUT VS%d,10\r\nPUT,1\r\n", v);
    text += table1 ? Format("PUT VS%d,10\r\nPUT,1\r\n", 43) : std::string("PUT '0.0'\r\nPUT,1\r\n");
    // The last field ends the line instead of putting another separator, which would leave an
    // empty field behind.
    text += table2 ? Format("PUT VS%d,10\r\nPUT $0D0A\r\n", 44) : std::string("PUT '0.0'\r\nPUT $0D0A\r\n");
    return text + Write();
  }
  // After a single-axis hit along Y with fixture offset 3: the coordinate is recomputed
  // and the first table alone is sent.
  std::string RecomputedPoint(long high, long low, int index, bool table) const {
    std::string text = Format("PUT '%d %d '\r\n", 10, id) + Format("PUT '%ld %ld %d '\r\n", high, low, index);
    text += Format("PUT VS%d,10\r\nPUT,1\r\n", 40);
    // This line does not begin with PUT, so the printer skips it, and the value printed for VS41
    // is the one in the map.
    text += Format("VS%d=VSAPY-VMOFY", 41) + Format("-VZOFY[%d]", 3) + "\r\n";
    text += Format("PUT VS%d,10\r\nPUT,1\r\n", 41);
    text += Format("PUT VS%d,10\r\nPUT,1\r\n", 42);
    // The line ends after the first table, one field shorter than in Point. The test expects the
    // missing second table to read back as 0.0.
    text += table ? Format("VS%d=VSAPB-VMOFB", 43) + "\r\n" + Format("PUT VS%d,10\r\nPUT $0D0A\r\n", 43)
                  : std::string("PUT '0.0'\r\nPUT $0D0A\r\n");
    return text + Write();
  }
  // Two records, codes 3 and 9, each with its own WRITE. In file mode CLOSE C comes last, after
  // the final WRITE.
  std::string ExecuteEnd() const {
    return Format("PUT '%d %d'\r\nPUT $0D0A\r\n", 3, id) + Write() + Format("PUT '%d %d'\r\nPUT $0D0A\r\n", 9, id) +
           Write() + (file ? "CLOSE C\r\n" : "");
  }
};

TEST(DialectForms, OkumaPutAndWriteRecords) {
  const Values values{{"VS40", 12.5},       {"VS41", -3.25},      {"VS42", 0.5},        {"VS43", 90.0},
                      {"VS44", -45.5},      {"VZOFX[3]", -250.0}, {"VZOFY[3]", 100.125}, {"VZOFZ[3]", 0.0}};
  for (const bool file : {false, true}) {
    // The separator reaches only what PUT,1 prints, so records such as Element come out the same
    // in both passes.
    for (const char separator : {' ', ','}) {
      SCOPED_TRACE(Format("%s, separator '%c'", file ? "file" : "device 1", separator));
      const Okuma okuma{3, file};
      std::string program = okuma.ProgramName("PART7", 'M');  // 20 digits: pieces of 8, 8 and 4
      program += okuma.Element(4, 7, 9);
      // A negative number and the largest 32-bit signed value check the range of the two element
      // fields.
      program += okuma.Element(13, -1, 2147483647);
      program += okuma.WorkOffset(3);
      program += okuma.Point(7, 9, 1, false, false);
      program += okuma.Point(7, 9, 2, true, true);
      program += okuma.RecomputedPoint(7, 9, 3, true);
      program += okuma.RecomputedPoint(7, 9, 4, false);
      program += okuma.ProgramName("", 'I');  // the head alone, written by the next WRITE
      program += okuma.ExecuteEnd();
      const MeasuredResults r = ReadAll("okuma", testing::PrintPutWrite(program, values, separator));
      EXPECT_EQ(r.programs, (std::vector<ProgramNameRecord>{{{1, 3}, 'M', "PART7"}, {{12, 3}, 'I', ""}}));
      EXPECT_EQ(r.evaluations, (std::vector<ElementRecord>{{{5, 3}, 7, 9}}));
      EXPECT_EQ(r.alignments, (std::vector<ElementRecord>{{{6, 3}, -1, 2147483647}}));
      EXPECT_EQ(r.workOffsets, (std::vector<WorkOffsetRecord>{{{7, 3}, -250.0, 100.125, 0.0}}));
      EXPECT_EQ(r.points, (std::vector<StoredPoint>{{{8, 3}, 7, 9, 1, 12.5, -3.25, 0.5, 0.0, 0.0},
                                                    {{9, 3}, 7, 9, 2, 12.5, -3.25, 0.5, 90.0, -45.5},
                                                    {{10, 3}, 7, 9, 3, 12.5, -3.25, 0.5, 90.0, 0.0},
                                                    {{11, 3}, 7, 9, 4, 12.5, -3.25, 0.5, 0.0, 0.0}}));
      EXPECT_EQ(r.events, (std::vector<EventRecord>{{{13, 3}, kRecordExecuteEnd}, {{14, 3}, kRecordExecutionDone}}));
    }
  }
}

// ---- Siemens 840D: ORVWRITE ----

struct Siemens {
  int id;
  int family;
  // A quoted blank, the separator between two items. L and R open and close a quoted text with a
  // blank inside the quotes, so L, M, R prints " M " and the reader meets runs of blanks.
  static constexpr const char* Q = "\" \"";
  static constexpr const char* L = "\" ";
  static constexpr const char* R = " \"";

  // Short names go out as one statement, long ones as a 97 head followed by pieces. The length
  // compared is that of the argument text with its CR LF, not of the printed line. With id 5 it is
  // 34 plus 4 per character: "AB" gives 42 and stays whole, 30 characters give 154 and are split.
  std::string ProgramName(const std::string& name, char units) const {
    const std::string e = HexText(name);
    const std::string single = Format("%d<<%s<<%d<<%s<<%s%c%s<<%s<<%s%s%s\r\n", 1, Q, id, Q, L, units, R, Q, L,
                                      e.c_str(), R);
    // Takes the CR LF off again, because the closing parenthesis has to come before it.
    if (single.size() <= 70) return "ORVWRITE(ORV_FILE," + single.substr(0, single.size() - 2) + ")\r\n";
    std::string text =
        Format("ORVWRITE(ORV_FILE,%d<<%s<<%d<<%s<<%d<<%s<<%d<<%s<<%s%c%s)\r\n", 97, Q, id, Q, 1, Q, id, Q, L, units, R);
    // 70 is not a multiple of 4, so a cut can fall within one character's four digits. The pieces
    // have to be joined before they are decoded: the 120 digits of the long test name split into
    // 70 and 50, and the 18th character straddles the two.
    for (const auto& [code, piece] : Pieces(e, 70))
      text += Format("ORVWRITE(ORV_FILE,%d<<%s<<%d<<%s<<%s%s%s)\r\n", code, Q, id, Q, L, piece.c_str(), R);
    return text;
  }
  std::string ExecuteEnd() const {
    // Both records are printed; the three lines after them do not begin with ORVWRITE and produce
    // no output.
    return Format("ORVWRITE(ORV_FILE,%d<<%s<<%d)\r\n", 3, Q, id) + Format("ORVWRITE(ORV_FILE,%d<<%s<<%d)\r\n", 9, Q, id) +
           "STOPRE\r\nG4F1.0\r\nORV_FILE = 1\r\n";
  }
  std::string WorkOffset() const {
    // The assignment and the label are skipped by the printer; ORVX, ORVY and ORVZ come from the
    // map.
    return "ORVX = $P_ACTFRAME[X,TR]\r\nNOTRANS:\r\n" +
           Format("ORVWRITE(ORV_FILE,%d<<%s<<%d<<%s<<ORVX<<%s<<ORVY<<%s<<ORVZ)\r\n", 7, Q, id, Q, Q, Q);
  }
  std::string TempComp(std::string temper) const {
    std::string r;
    // Each blank becomes a quoted blank between two operators, so "R10 R11" turns into two
    // variables and prints as "20.5 21.25".
    for (char c : temper) r += c == ' ' ? std::string("<<") + Q + "<<" : std::string(1, c);
    return Format("ORVWRITE(ORV_FILE,%d<<%s<<%d<<%s<<%s)\r\n", 21, Q, id, Q, r.c_str());
  }
  std::string Evaluate(long high, long low) const {
    // The whole record is one quoted text, so its numbers are printed as they stand and never pass
    // through SiemensReal.
    return Format("ORVWRITE(ORV_FILE,\"%d %d %ld %ld\")\r\n", 4, id, high, low);
  }
  std::string Alignment(int high, int low) const {
    // The blank before the closing quote is printed, so the form has to accept a line that ends in
    // a blank.
    return Format("ORVWRITE(ORV_FILE,\"%d %d %d %d \")\r\n", 13, id, high, low);
  }
  std::string Prompt(const char* prompt, long high, long low) const {
    // The prompt is the rest of the line and may hold blanks itself. The test expects "TURN PART"
    // back without the blank printed after it.
    return Format("ORVWRITE(ORV_FILE,\"%d %d %ld %ld %s \")\r\n", 20, id, high, low, prompt);
  }
  std::string UnitsMismatch() const {
    return Format("ORVWRITE(ORV_FILE,%d<<%s<<%d<<%s<<%d)\r\n", 6, Q, id, Q, 95) +
           "MSG(\"Program Units do not match Controller\")\r\n";
  }
  std::string ProbeRadius(const char* probe, const char* tip, int psa) const {
    // Both names travel in hexadecimal, and with R and L side by side two blanks separate them.
    const std::string p = HexText(probe), t = HexText(tip);
    // Family 4 takes the radius from RENP[psa], the others from ORVR. The map gives these 0.75 and
    // 1.5, so the expected probe shows which one was printed.
    if (family == 4)
      return Format("ORVWRITE(ORV_FILE,%d<<%s<<%d<<%s%s%s<<%s%s%s<<RENP[%d])\r\n", 11, Q, id, L, p.c_str(), R, L,
                    t.c_str(), R, psa);
    return Format("ORVWRITE(ORV_FILE,%d<<%s<<%d<<%s%s%s<<%s%s%s<<ORVR)\r\n", 11, Q, id, L, p.c_str(), R, L, t.c_str(),
                  R);
  }
  std::string Point(long high, long low, int index, bool table1, bool table2) const {
    std::string text;
    if (family == 32)
      text = Format("ORVWRITE(ORV_FILE,\"%d %d %ld %ld %d \"<<ORVX<<%s<<ORVY<<%s<<ORVZ<<%s", 10, id, high, low, index,
                    Q, Q, Q);
    else if (family == 4)
      text = Format("ORVWRITE(ORV_FILE,\"%d %d %ld %ld %d \"<<RENC[%d]<<%s<<RENC[%d]<<%s<<RENC[%d]<<%s", 10, id, high,
                    low, index, 124, Q, 125, Q, 126, Q);
    else
      text = Format("ORVWRITE(ORV_FILE,\"%d %d %ld %ld %d \"<<$AA_MW[X]<<%s<<$AA_MW[Y]<<%s<<$AA_MW[Z]<<%s", 10, id,
                    high, low, index, Q, Q, Q);
    // The blanks around the table variables belong to the statement, not to the output:
    // PrintOrvWrite trims them before it looks the name up, and "$AA_IW[A]" must match the map key
    // exactly.
    text += table1 ? Format("<< $AA_IW[%c] ", 'A') : std::string("<<0.0 ");
    text += table2 ? Format("<<%s<< $AA_IW[%c]", Q, 'B') : Format("<<%s<<0.0", Q);
    return text + ")\r\n";
  }
};

TEST(DialectForms, SiemensOrvWriteRecordsOfEveryFamily) {
  // The same three coordinates are entered under each family's variable names, so one list of
  // expected points serves all families. Z is small enough to print as "1.250000EX-05", which
  // makes the form read the control's exponent.
  const Values values{{"$AA_MW[X]", 12.5},  {"$AA_MW[Y]", -3.25}, {"$AA_MW[Z]", 0.0000125}, {"RENC[124]", 12.5},
                      {"RENC[125]", -3.25}, {"RENC[126]", 0.0000125}, {"ORVX", 12.5},      {"ORVY", -3.25},
                      {"ORVZ", 0.0000125},  {"$AA_IW[A]", 90.0},  {"$AA_IW[B]", -45.5},    {"ORVR", 1.5},
                      {"RENP[501]", 0.75},  {"R10", 20.5},        {"R11", 21.25}};
  for (const int family : {64, 4, 32}) {
    SCOPED_TRACE(Format("family %d", family));
    const Siemens s{5, family};
    std::string program = s.ProgramName("AB", 'M');
    program += s.ProgramName(std::string(30, 'P'), 'I');  // a head record, 70 digits, 50 digits
    program += s.UnitsMismatch();
    program += s.ProbeRadius("P1", "T1", 501);
    program += s.WorkOffset();
    program += s.Prompt("TURN PART", 2, 0);
    program += s.Point(7, 9, 1, false, false);
    program += s.Point(-7, 9, 2, true, true);
    program += s.Evaluate(-1, 2147483647);
    program += s.Alignment(7, 8);
    program += s.TempComp("R10 R11");
    program += s.ExecuteEnd();
    const MeasuredResults r = ReadAll("siemens", testing::PrintOrvWrite(program, values));
    EXPECT_EQ(r.programs, (std::vector<ProgramNameRecord>{{{1, 5}, 'M', "AB"}, {{2, 5}, 'I', std::string(30, 'P')}}));
    EXPECT_EQ(r.errors, (std::vector<ErrorRecord>{{{5, 5}, kErrorUnitsMismatch}}));
    EXPECT_EQ(r.probes, (std::vector<ProbeRecord>{{{6, 5}, "P1", "T1", family == 4 ? 0.75 : 1.5, false, 0, 0, 0}}));
    EXPECT_EQ(r.workOffsets, (std::vector<WorkOffsetRecord>{{{7, 5}, 12.5, -3.25, 0.0000125}}));
    EXPECT_EQ(r.prompts, (std::vector<PromptRecord>{{{8, 5}, 2, 0, "TURN PART"}}));
    EXPECT_EQ(r.points, (std::vector<StoredPoint>{{{9, 5}, 7, 9, 1, 12.5, -3.25, 0.0000125, 0.0, 0.0},
                                                  {{10, 5}, -7, 9, 2, 12.5, -3.25, 0.0000125, 90.0, -45.5}}));
    EXPECT_EQ(r.evaluations, (std::vector<ElementRecord>{{{11, 5}, -1, 2147483647}}));
    EXPECT_EQ(r.alignments, (std::vector<ElementRecord>{{{12, 5}, 7, 8}}));
    // Temperatures come back as the text of the rest of the line, not as separate numbers.
    EXPECT_EQ(r.temperatures, (std::vector<TemperatureRecord>{{{13, 5}, "20.5 21.25"}}));
    EXPECT_EQ(r.events, (std::vector<EventRecord>{{{14, 5}, kRecordExecuteEnd}, {{15, 5}, kRecordExecutionDone}}));
  }
}

}  // namespace
}  // namespace kolvane::results
