#include "results/record_form.h"

#include <iterator>

namespace kolvane::results {

namespace {

constexpr std::string_view kBlanks = " \t";

// DPRNT: each "*" of the statement prints a blank, #n[ab] prints the variable.
constexpr RecordForm kFanuc{
    "DPRNT lines on the output port",
    kBlanks,
    NameText::kHex,
    NameText::kPlain,
    {kRecordProgramName, kRecordExecuteEnd, kRecordEvaluate, kRecordError, kRecordWorkOffset, kRecordExecutionDone,
     kRecordStoredPoint, kRecordProbeRadius, kRecordAlignment, kRecordPrompt, kRecordTemperature, kRecordContinued,
     kRecordLastPiece},
    false,
    {},
    {},
};

// FN 16 F-PRINT through the generated format file writes records 14, 1, 7 and 11
// into RESULTS.A, the name as the host passed it; the support programs on the
// control report the points, evaluations, alignments and prompts into the same file.
constexpr RecordForm kHeidenhain{
    "F-PRINT lines in TNC:\\ORVANT\\RESULTS.A",
    kBlanks,
    NameText::kPlain,
    NameText::kPlain,
    {kRecordProgramName, kRecordExecuteEnd, kRecordEvaluate, kRecordWorkOffset, kRecordExecutionDone,
     kRecordStoredPoint, kRecordProbeRadius, kRecordAlignment, kRecordTimestamp, kRecordPrompt},
    false,
    {},
    {},
};

// PUT texts and values, "PUT,1" between values, written with WRITE. The program name
// goes as a head piece and 8-digit pieces. After a single-axis hit the stored point
// carries the first table only.
constexpr RecordForm kOkuma{
    "PUT/WRITE records on device 1 or in MD1:MEAS.DAT",
    " \t,",
    NameText::kHex,
    NameText::kPlain,
    {kRecordProgramName, kRecordExecuteEnd, kRecordEvaluate, kRecordWorkOffset, kRecordExecutionDone,
     kRecordStoredPoint, kRecordAlignment, kRecordPrompt, kRecordContinued, kRecordLastPiece},
    true,
    {},
    {},
    true,
};

// ORVWRITE concatenations; names and probe names hexadecimal, a long name as a head
// record and 70-digit pieces, each between blanks.
constexpr RecordForm kSiemens{
    "ORVWRITE lines in the result file",
    kBlanks,
    NameText::kHex,
    NameText::kHex,
    {kRecordProgramName, kRecordExecuteEnd, kRecordEvaluate, kRecordError, kRecordWorkOffset, kRecordExecutionDone,
     kRecordStoredPoint, kRecordProbeRadius, kRecordAlignment, kRecordPrompt, kRecordTemperature, kRecordContinued,
     kRecordLastPiece},
    true,
    {},
    {},
};

constexpr CodeSet kAcramatic2100Codes{kRecordProgramName, kRecordExecuteEnd,  kRecordEvaluate,
                                      kRecordWorkOffset,  kRecordExecutionDone, kRecordStoredPoint,
                                      kRecordProbeRadius, kRecordProbeTool,  kRecordAlignment,
                                      kRecordProbeMissed, kRecordPrompt};

// Every record text ends in \n\r, which the control prints as its line end (a
// control that prints it as it stands leaves the four characters); without a second
// table the stored-point text ends in " 0.0) ".
constexpr RecordForm kAcramatic2100{
    "print statements on the serial port or in DATA.TXT",
    kBlanks, NameText::kPlain, NameText::kPlain, kAcramatic2100Codes, false, "\\n\\r", ")",
};
constexpr RecordForm kAcramatic2100Network{
    "WTF lines in the journal file C:\\Journal\\Measurement.cnj",
    kBlanks, NameText::kHex, NameText::kPlain, kAcramatic2100Codes, false, "\\n\\r", ")",
};

// PRT statements; names hexadecimal; the program name in 48-character pieces and
// the code-12 record always as two pieces.
constexpr RecordForm kAcramatic950{
    "PRT print statements",
    kBlanks,
    NameText::kHex,
    NameText::kHex,
    {kRecordProgramName, kRecordExecuteEnd, kRecordEvaluate, kRecordWorkOffset, kRecordExecutionDone,
     kRecordStoredPoint, kRecordProbeRadius, kRecordProbeTool, kRecordAlignment, kRecordProbeMissed,
     kRecordPrompt, kRecordContinued, kRecordLastPiece},
    false,
    {},
    {},
};

// OT statements on channel 1: literal texts and values, V0,1 between parts that
// carry no value; the program name always as a head piece and 16-digit pieces.
constexpr RecordForm kTosnuc888{
    "OT output statements on channel 1",
    kBlanks,
    NameText::kHex,
    NameText::kPlain,
    {kRecordProgramName, kRecordExecuteEnd, kRecordEvaluate, kRecordWorkOffset, kRecordExecutionDone,
     kRecordStoredPoint, kRecordProbeRadius, kRecordProbeTool, kRecordAlignment, kRecordPrompt,
     kRecordContinued, kRecordLastPiece},
    true,
    {},
    {},
};

constexpr Dialect kDialects[] = {
    {"fanuc", &kFanuc, "FANUC-style macro controllers (the base dialect)"},
    {"haas", &kFanuc, "Haas (the FANUC form)"},
    {"mazak", &kFanuc, "Mazak (the FANUC form)"},
    {"mazak-integrex", &kFanuc, "Mazak Integrex (the FANUC form)"},
    {"heidenhain", &kHeidenhain, "Heidenhain TNC"},
    {"okuma", &kOkuma, "Okuma OSP"},
    {"siemens", &kSiemens, "Siemens 840D"},
    {"acramatic2100", &kAcramatic2100, "Acramatic 2100"},
    {"acramatic2100-network", &kAcramatic2100Network, "Acramatic 2100 on the network interface"},
    {"acramatic950", &kAcramatic950, "Acramatic 950"},
    {"tosnuc888", &kTosnuc888, "Tosnuc 888"},
    {"scripted", &kFanuc, "the scripted dialect (read as the FANUC form; its scripts decide)"},
    {"fanuc-ethernet", nullptr,
     "FANUC Ethernet and SNK controllers: the records are handed over in macro variables through FOCAS, not printed"},
};

}  // namespace

std::span<const Dialect> Dialects() { return kDialects; }

const Dialect* FindDialect(std::string_view name) {
  for (const Dialect& d : kDialects)
    if (d.name == name) return &d;
  return nullptr;
}

const RecordForm& FanucForm() { return kFanuc; }

}  // namespace kolvane::results
