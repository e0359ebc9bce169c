// Each dialect's printed records, round trip (see dialect_forms_test.cpp): the
// Acramatic 2100 (serial, file and network variants), the Acramatic 950 and the
// Tosnuc 888.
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

// Reads a control's printed output with the named dialect's form and demands that no record is
// malformed. The message's malformed[0] is evaluated only when the check fails, so an empty list
// is never indexed. otherLines is the number of lines expected to be no record at all.
MeasuredResults ReadAll(const char* dialect, const std::string& output, size_t otherLines = 0) {
  const MeasuredResults r = ReadRecords(output, *FindDialect(dialect)->form);
  EXPECT_TRUE(r.malformed.empty()) << dialect << ": line " << r.malformed[0].line << " field " << r.malformed[0].field
                                   << ": " << r.malformed[0].message << "\n"
                                   << output;
  EXPECT_EQ(r.otherLines.size(), otherLines) << output;
  return r;
}

// ---- Acramatic 2100 ----

struct Acramatic2100 {
  int id;
  // Chooses the units letter, M or I, and the decimals of the points.
  bool mm;
  std::string command;  // "COM,\"COM2:\"" on the serial port, "WTF" in a file or on the network
  // Sends the program name in hex and adds Synch statements after some records.
  bool network = false;

  std::string ProgramName(std::string name) const {
    if (network)
      return Format("(WTF,\"%d %d %c %s\\n\\r\")\r\n", 1, id, mm ? 'M' : 'I', HexText(name).c_str());
    const std::string prefix = command == "WTF" ? "(FIL,\"DATA.TXT\")\r\n" : "";
    // Doubles each backslash, as the statement's text uses it for \n and \r. After the insertion
    // the original stands at at + 1, so the search goes on from at + 2; starting any earlier would
    // find it again without end.
    for (size_t at = name.find('\\'); at != std::string::npos; at = name.find('\\', at + 2)) name.insert(at, "\\");
    return prefix + Format("(%s,\"%d %d %c %s\\n\\r\")\r\n", command.c_str(), 1, id, mm ? 'M' : 'I', name.c_str());
  }
  std::string Short(int code) const { return Format("(%s,\"%d %d\\n\\r\")\r\n", command.c_str(), code, id); }
  // Codes 4 and 13 share this form. On the network, code 13 alone gets an empty text argument
  // first, and both are followed by Synch.
  std::string Element(int code, long high, long low) const {
    if (network && code == 13)
      return Format("(WTF,\"%s\",\"%d %d %ld %ld\\n\\r\")\r\n", "", 13, id, high, low) + Synch(13);
    return Format("(%s,\"%d %d %ld %ld\\n\\r\")\r\n", command.c_str(), code, id, high, low) +
           (network ? Synch(code) : "");
  }
  // Neither statement may add an output line: the test expects the same line numbers with and
  // without the network.
  std::string Synch(int code) const { return Format("(CLS \"%s\")\r\n", "SYNCH") + Format("[%s%d] = %d \r\n", "#", 510, code); }
  // The text between semicolons, as in ;[#DX]:9.4;, stands for a value in the given format. The
  // test supplies #DX itself, not the positions it is computed from.
  std::string WorkOffset() const {
    return "[#DX] = ([$CURPOS_MCH(X)] - [$CURPOS_PGM(X)])\r\n" +
           Format("(%s,\"%d %d ;[#DX]:9.4; ;[#DY]:9.4; ;[#DZ]:9.4;\\n\\r\")\r\n", command.c_str(), 7, id);
  }
  // Gives two records: code 11 with the radius alone, then code 12 with two offsets, the length
  // and the radius again. On the network one Synch with code 6 follows the pair.
  std::string ProbeRadius(const char* probe, const char* tip, int t) const {
    const std::string cycle = network ? std::to_string(t) : "2";
    std::string text = "[#TIPRAD] = ([$CYCLE_PARAMS(" + cycle + ")X_POS_TIP] + ...)/4\r\n";
    text += Format("(%s,\"%d %d %s %s ;[#TIPRAD]:9.4;\\n\\r\")\r\n", command.c_str(), 11, id, probe, tip);
    text += Format("(%s,\"%d %d %s %s ;[$TOOL_DATA(%d)X_PRB_OFFSET]:9.4; ;[$TOOL_DATA(%d)Y_PRB_OFFSET]:9.4; "
                   ";[$TOOL_DATA(%d)LENGTH]:9.4; ;[#TIPRAD]:9.4;\\n\\r\")\r\n",
                   command.c_str(), 12, id, probe, tip, t, t, t);
    return text + (network ? Synch(6) : "");
  }
  // A table number below 1 means no such axis and sends a literal 0.0, so the record keeps its
  // field count; 12 sends the value of M12.
  std::string Point(int high, int low, int index, int table1, int table2) const {
    const char* f = mm ? "9.4" : "9.5";
    std::string text = Format("(%s,\"%d %d %d %d %d ;[$PRB_POS_PC(X)]:%s; ;[$PRB_POS_PC(Y)]:%s; ;[$PRB_POS_PC(Z)]:%s;",
                              command.c_str(), 10, id, high, low, index, f, f, f);
    text += table1 < 1 ? std::string(" 0.0") : Format(" ;[M%d]:%s;", table1, f);
    // This parenthesis stands inside the quoted text, so it is printed, and the last field must
    // still read as 0.0.
    text += table2 < 1 ? std::string(" 0.0) ") : Format(" ;[M%d]:%s;", table2, f);
    return text + "\\n\\r\")\r\n";
  }
  // The program jumps over the alarm block unless a miss leads to _6666. The test's printer does
  // not follow the jump, so the code 15 record appears in its place in the text.
  std::string ProbeMissed() const {
    return "(GOTO [_9999])\r\n[_6666]\r\n(ALM,\"Probe Point Not Found\")\r\n" + Short(15) + "[_9999]\r\n";
  }
};

TEST(DialectForms, Acramatic2100RecordsOnTheSerialPortInAFileAndOnTheNetwork) {
  // Keyed by the text between the brackets of a placeholder.
  const Values values{{"#DX", -250.125}, {"#DY", 0.5},    {"#DZ", 3.0},     {"#TIPRAD", 1.5},
                      {"$TOOL_DATA(3)X_PRB_OFFSET", 0.01}, {"$TOOL_DATA(3)Y_PRB_OFFSET", -0.02},
                      {"$TOOL_DATA(3)LENGTH", 150.25},     {"$PRB_POS_PC(X)", 12.5}, {"$PRB_POS_PC(Y)", -3.25},
                      {"$PRB_POS_PC(Z)", 0.0625},          {"M12", 90.0}, {"M13", -45.5}};
  struct Variant {
    const char* dialect;
    Acramatic2100 a;
    bool literalLineEnd;
  };
  const Variant variants[] = {
      {"acramatic2100", {5, true, "COM,\"COM2:\""}, false},
      {"acramatic2100", {5, false, "WTF"}, true},  // a control that prints \n\r as it stands
      {"acramatic2100-network", {5, true, "WTF", true}, false},
  };
  for (const Variant& v : variants) {
    SCOPED_TRACE(v.a.command + (v.a.network ? " network" : "") + (v.literalLineEnd ? ", \\n\\r printed" : ""));
    const Acramatic2100& a = v.a;
    std::string program = a.ProgramName("C:\\PARTS\\PLATE 2");
    program += a.ProbeRadius("PRB1", "TIP1", 3);
    program += a.WorkOffset();
    // The three points have no table axis, both axes, and the first one only.
    program += a.Point(7, 9, 1, 0, 0);
    program += a.Point(7, 9, 2, 12, 13);
    program += a.Point(7, 9, 3, 12, 0);
    // A negative number and the largest 32-bit one must both survive.
    program += a.Element(4, -1, 2147483647);
    program += a.Element(13, 1, 2);
    program += a.ProbeMissed();
    program += a.Short(3) + a.Short(9);
    const MeasuredResults r = ReadAll(v.dialect, testing::PrintAcramatic(program, values, v.literalLineEnd));
    // The name comes back with single backslashes, whether it was escaped or sent in hex.
    EXPECT_EQ(r.programs, (std::vector<ProgramNameRecord>{{{1, 5}, a.mm ? 'M' : 'I', "C:\\PARTS\\PLATE 2"}}));
    // Code 11 carries no offsets, so its record has the flag false and three zeros.
    EXPECT_EQ(r.probes, (std::vector<ProbeRecord>{{{2, 5}, "PRB1", "TIP1", 1.5, false, 0, 0, 0},
                                                  {{3, 5}, "PRB1", "TIP1", 1.5, true, 0.01, -0.02, 150.25}}));
    EXPECT_EQ(r.workOffsets, (std::vector<WorkOffsetRecord>{{{4, 5}, -250.125, 0.5, 3.0}}));
    EXPECT_EQ(r.points, (std::vector<StoredPoint>{{{5, 5}, 7, 9, 1, 12.5, -3.25, 0.0625, 0.0, 0.0},
                                                  {{6, 5}, 7, 9, 2, 12.5, -3.25, 0.0625, 90.0, -45.5},
                                                  {{7, 5}, 7, 9, 3, 12.5, -3.25, 0.0625, 90.0, 0.0}}));
    EXPECT_EQ(r.evaluations, (std::vector<ElementRecord>{{{8, 5}, -1, 2147483647}}));
    EXPECT_EQ(r.alignments, (std::vector<ElementRecord>{{{9, 5}, 1, 2}}));
    // Codes 15, 3 and 9, in the order they were printed.
    EXPECT_EQ(r.events, (std::vector<EventRecord>{
                            {{10, 5}, kRecordProbeMissed}, {{11, 5}, kRecordExecuteEnd}, {{12, 5}, kRecordExecutionDone}}));
  }
}

// ---- Acramatic 950 ----

struct Acramatic950 {
  int id;
  // Sends the name in one statement if the whole record fits 48 characters, else in pieces marked
  // 97 when more follows and 98 for the last. HexText gives four digits a character, so "AB" makes
  // a record of 14 characters and stays whole.
  std::string ProgramName(const std::string& name, char units) const {
    const std::string payload = Format("%d %d %c %s", 1, id, units, HexText(name).c_str());
    // Rounds up: 48 characters make one piece, 50 make two.
    const size_t n = (payload.size() + 47) / 48;
    if (n < 2) return Format("(PRT,=\"%s\")\r\n", payload.c_str());
    std::string text;
    for (size_t p = 0; p < n; ++p)
      text += Format("(PRT,=\"%d %d %s\")\r\n", p + 1 < n ? 97 : 98, id, payload.substr(48 * p, 48).c_str());
    return text;
  }
  std::string Short(int code) const { return Format("(PRT,=\"%d %d\")\r\n", code, id); }
  std::string Element(int code, long high, long low) const {
    return Format("(PRT,=\"%d %d %ld %ld\")\r\n", code, id, high, low);
  }
  // The code 11 record fits one statement. The code 12 record is cut before the last two hex
  // digits of the tip name, so even a tip of one character is split in the middle, and the reader
  // has to join the pieces before decoding.
  std::string ProbeRadius(const char* probe, const char* tip, int t) const {
    const std::string P = HexText(probe), T = HexText(tip);
    // An empty tip gives two empty parts; the size test also keeps size() - 2 from wrapping
    // around.
    const std::string head = T.size() >= 2 ? T.substr(0, T.size() - 2) : "";
    const std::string last = T.size() >= 2 ? T.substr(T.size() - 2) : "";
    return "G10=[T1]V([CYP,15,V]+[CYP,16,V]+[CYP,17,V]+[CYP,18,V])/4\r\n" +
           Format("(PRT,=\"%d %d %s %s ;[T1]:9.4;\")\r\n", 11, id, P.c_str(), T.c_str()) +
           Format("(PRT,=\"%d %d %d %d %s %s\")\r\n", 97, id, 12, id, P.c_str(), head.c_str()) +
           Format("(PRT,=\"%d %d %s ;[TWR,%d,X]:9.4; ;[TWR,%d,Y]:9.4; ;[TDA,%d,L]:9.4; ;[T1]:9.4;\")\r\n", 98, id,
                  last.c_str(), t, t, t);
  }
  std::string WorkOffset() const {
    // T1 held the radius before and now holds the first offset. The test has one value for it, so
    // 1.5 is expected in both places.
    return "G10=[T1]V[M16]-[M31]\r\nG10=[T2]V[M17]-[M32]\r\nG10=[T3]V[M18]-[M33]\r\n" +
           Format("(PRT,=\"%d %d ;[T1]:9.4; ;[T2]:9.4; ;[T3]:9.4;\")\r\n", 7, id);
  }
  std::string Point(int high, int low, int index, int table1, int table2) const {
    std::string text =
        Format("(PRT,=\"%d %d %d %d %d ;[M%d]:9.4; ;[M%d]:9.4; ;[M%d]:9.4;", 10, id, high, low, index, 124, 125, 126);
    // With no table axis at all the two zeros are parted by two blanks, which the reader must
    // accept.
    text += table1 < 1 ? std::string(" 0.0 ") : Format(" ;[M%d]:9.4;", table1);
    text += table2 < 1 ? std::string(" 0.0") : Format(" ;[M%d]:9.4;", table2);
    return text + "\")\r\n";
  }
  // Only the code 15 statement gives an output line; the message and the motion blocks around it
  // print none.
  std::string EndProgram() const {
    return "Q9999\r\nM5\r\n(DFS, L222)\r\nG51X[P2]Y[P3]Z[P4]\r\nG11E[M245]=1L6666\r\n"
           "(MSG,=\"Probe Point Not Found\")\r\n" +
           Short(15) + "Q6666(ENS)\r\n";
  }
};

TEST(DialectForms, Acramatic950PrintStatementsAndTheirPieces) {
  const Values values{{"T1", 1.5},   {"T2", -0.25},  {"T3", 10.0},    {"TWR,3,X", 0.01}, {"TWR,3,Y", -0.02},
                      {"TDA,3,L", 150.25}, {"M124", 12.5}, {"M125", -3.25}, {"M126", 0.0625}, {"M12", 90.0},
                      {"M13", -45.5}};
  const Acramatic950 a{5};
  std::string program = a.ProgramName("AB", 'M');
  program += a.ProgramName("ABCDEFGHIJK", 'I');  // 50 characters: pieces of 48 and 2
  program += a.ProbeRadius("P", "T", 3);
  program += a.ProbeRadius("PRB", "", 3);  // an empty tip name
  program += a.WorkOffset();
  program += a.Point(7, 9, 2, 0, 0);
  program += a.Point(7, 9, 3, 12, 13);
  program += a.Element(4, 7, 9) + a.Element(13, -5, 6);
  program += a.Short(3) + a.Short(9);
  program += a.EndProgram();
  const MeasuredResults r = ReadAll("acramatic950", testing::PrintAcramatic(program, values));
  EXPECT_EQ(r.programs, (std::vector<ProgramNameRecord>{{{1, 5}, 'M', "AB"}, {{2, 5}, 'I', "ABCDEFGHIJK"}}));
  // Each probe takes three lines, one for code 11 and two for code 12, hence 4 and 5, then 7 and
  // 8.
  EXPECT_EQ(r.probes, (std::vector<ProbeRecord>{{{4, 5}, "P", "T", 1.5, false, 0, 0, 0},
                                                {{5, 5}, "P", "T", 1.5, true, 0.01, -0.02, 150.25},
                                                {{7, 5}, "PRB", "", 1.5, false, 0, 0, 0},
                                                {{8, 5}, "PRB", "", 1.5, true, 0.01, -0.02, 150.25}}));
  EXPECT_EQ(r.workOffsets, (std::vector<WorkOffsetRecord>{{{10, 5}, 1.5, -0.25, 10.0}}));
  EXPECT_EQ(r.points, (std::vector<StoredPoint>{{{11, 5}, 7, 9, 2, 12.5, -3.25, 0.0625, 0.0, 0.0},
                                                {{12, 5}, 7, 9, 3, 12.5, -3.25, 0.0625, 90.0, -45.5}}));
  EXPECT_EQ(r.evaluations, (std::vector<ElementRecord>{{{13, 5}, 7, 9}}));
  EXPECT_EQ(r.alignments, (std::vector<ElementRecord>{{{14, 5}, -5, 6}}));
  EXPECT_EQ(r.events, (std::vector<EventRecord>{
                          {{15, 5}, kRecordExecuteEnd}, {{16, 5}, kRecordExecutionDone}, {{17, 5}, kRecordProbeMissed}}));
}

// ---- Tosnuc 888 ----

struct Tosnuc888 {
  int id;
  bool file;  // InterfaceType 16: START and END markers
  // The head piece, always marked 97, carries code, id and units. The hex name follows in pieces
  // of 16 digits, the last marked 98.
  std::string ProgramName(const std::string& name, char units) const {
    const std::string hex = HexText(name);
    std::string text = file ? Format("[OT,%d(START)V0,1]\r\n", 1) : "";
    text += Format("[OT,%d(%d %d)V0,1(%s)V0,1]\r\n", 1, 97, id, Format("%d %d %c", 1, id, units).c_str());
    // An empty name gives n = 0 and no further piece, so no 98 closes the record and the reader
    // must end it by itself.
    const size_t n = (hex.size() + 15) / 16;
    for (size_t p = 0; p < n; ++p)
      text += Format("[OT,%d(%d %d)V0,1(%s)V0,1]\r\n", 1, p + 1 < n ? 97 : 98, id, hex.substr(16 * p, 16).c_str());
    return text;
  }
  std::string Short(int code) const { return Format("[OT,%d(%d %d)V0,1]\r\n", 1, code, id); }
  std::string Element(int code, long high, long low) const {
    return Format("[OT,%d(%d %d)V0,1,(%ld %ld)V0,1]\r\n", 1, code, id, high, low);
  }
  // The names P and T are sent as they are, not in hex. Code 12 prints V4403, V4404, V4401 and V1:
  // both offsets, the length, then the radius.
  std::string ProbeRadius() const {
    return "[SV,V1=V4402/2.0]\r\n" + Format("[OT,%d(%d %d P T )V1,45]\r\n", 1, 11, id) +
           Format("[OT,%d(%d %d P T )V4403,45,( )V4404,45,( )V4401,45,( )V1,45]\r\n", 1, 12, id);
  }
  std::string WorkOffset(int n) const {
    // Each offset has a block of five variables, the first for 901 at V3001. For 905 this is 4 * 5
    // + 3001 = 3021, so V3021 to V3023 are printed.
    const int b = (n - 901) * 5 + 3001;
    return Format("[OT,%d(%d %d )V%d,45,( )V%d,45,( )V%d,45]\r\n", 1, 7, id, b, b + 1, b + 2);
  }
  std::string Point(int high, int low, int index, int table1, int table2) const {
    std::string text = Format("[OT,%d(%d %d %d)V0,1,(%d %d )V%d,45,( )V%d,45,( )V%d,45", 1, 10, id, high, low, index,
                              124, 125, 126);
    // As in the other dialects, a missing table axis still fills its field with 0.0.
    text += table1 < 1 ? std::string(",( 0.0)V0,1") : Format(",( )V%d,45", table1);
    text += table2 < 1 ? std::string(",( 0.0)V0,1") : Format(",( )V%d,45", table2);
    return text + "]\r\n";
  }
  std::string EndProgram() const { return "N9999\r\n" + (file ? Format("[OT,%d(END)V0,1]\r\n", 1) : "") + "M30\r\n"; }
};

TEST(DialectForms, Tosnuc888OutputStatements) {
  const Values values{{"V1", 1.5},       {"V4403", 0.01},  {"V4404", -0.02}, {"V4401", 150.25}, {"V3021", -250.125},
                      {"V3022", 0.5},    {"V3023", 3.0},   {"V124", 12.5},   {"V125", -3.25},   {"V126", 0.0625},
                      {"V5061", 90.0},   {"V5062", -45.5}};
  for (const bool file : {false, true}) {
    SCOPED_TRACE(file ? "file" : "channel 1");
    const Tosnuc888 t{5, file};
    std::string program = t.ProgramName("AB", 'M');
    program += t.ProgramName("PART7", 'I');  // 20 digits: pieces of 16 and 4
    program += t.ProgramName("", 'I');       // the head piece alone
    program += t.ProbeRadius();
    program += t.WorkOffset(905);
    program += t.Point(7, 9, 2, 0, 0);
    program += t.Point(7, 9, 3, 5061, 5062);
    program += t.Element(4, 7, 9) + t.Element(13, -1, 2147483647);
    program += t.Short(3) + t.Short(9);
    program += t.EndProgram();
    // In a file the three START markers and one END are the lines that are no records.
    const MeasuredResults r = ReadAll("tosnuc888", testing::PrintOt(program, values), file ? 4 : 0);
    if (file) {
      // An assertion, because front() and back() below need a list that is not empty.
      ASSERT_EQ(r.otherLines.size(), 4u);  // a START before each program name, END at the end
      EXPECT_EQ(r.otherLines.front(), (OtherLine{1, "START"}));
      // Eighteen lines come before it: three START markers and fifteen printed pieces and records.
      EXPECT_EQ(r.otherLines.back(), (OtherLine{19, "END"}));
    }
    // The program names' head pieces: lines 1, 3 and 6 on channel 1, one further down
    // for each START marker in a file.
    const size_t names[3] = {file ? 2u : 1u, file ? 5u : 3u, file ? 9u : 6u};
    EXPECT_EQ(r.programs, (std::vector<ProgramNameRecord>{
                              {{names[0], 5}, 'M', "AB"}, {{names[1], 5}, 'I', "PART7"}, {{names[2], 5}, 'I', ""}}));
    const size_t next = names[2] + 1;
    EXPECT_EQ(r.probes, (std::vector<ProbeRecord>{{{next, 5}, "P", "T", 1.5, false, 0, 0, 0},
                                                  {{next + 1, 5}, "P", "T", 1.5, true, 0.01, -0.02, 150.25}}));
    EXPECT_EQ(r.workOffsets, (std::vector<WorkOffsetRecord>{{{next + 2, 5}, -250.125, 0.5, 3.0}}));
    EXPECT_EQ(r.points, (std::vector<StoredPoint>{{{next + 3, 5}, 7, 9, 2, 12.5, -3.25, 0.0625, 0.0, 0.0},
                                                  {{next + 4, 5}, 7, 9, 3, 12.5, -3.25, 0.0625, 90.0, -45.5}}));
    EXPECT_EQ(r.evaluations, (std::vector<ElementRecord>{{{next + 5, 5}, 7, 9}}));
    EXPECT_EQ(r.alignments, (std::vector<ElementRecord>{{{next + 6, 5}, -1, 2147483647}}));
    // This end of program has no code 15 record, so two events are all.
    EXPECT_EQ(r.events, (std::vector<EventRecord>{{{next + 7, 5}, kRecordExecuteEnd}, {{next + 8, 5}, kRecordExecutionDone}}));
  }
}

}  // namespace
}  // namespace kolvane::results
