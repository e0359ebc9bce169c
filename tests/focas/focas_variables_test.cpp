// CFocas: macro variables, the FANUC number pair and packed text.
#include <cmath>
#include <limits>

#include "focas_fixture.h"

namespace kolvane::focas::testing {
namespace {

using platform::Bstr;

class FocasVariables : public FocasFixture {};

struct PairCase {
  double value;
  LONG mcr_val;
  SHORT dec_val;
};

TEST_F(FocasVariables, DoubleToFanucKeepsEightSignificantDigits) {
  const PairCase cases[] = {
      {12.5, 12500000, 6},       {0.005, 500000, 8},     {0.0, 0, 7},         {100000000.0, 10000000, -1},
      {9.999999999, 1, -1},      {0.0001234, 12340, 8},  {-0.005, -499999, 8}, {-2.5, -25000000, 7},
      {123456789.0, 12345679, -1}, {1e-12, 0, 8},
  };
  auto focas = Connected();
  for (const PairCase& c : cases) {
    LONG mcr = 0;
    SHORT dec = 0;
    EXPECT_EQ(focas->DoubleToFanuc(c.value, &mcr, &dec), S_OK);
    EXPECT_EQ(mcr, c.mcr_val) << c.value;
    EXPECT_EQ(dec, c.dec_val) << c.value;
  }
  EXPECT_EQ(TakeTrace().front(), "cnc_getmactype(1) = 0");
}

TEST_F(FocasVariables, BinaryMacroTypeRoundTrips) {
  sim().SetMacroType(1);
  auto focas = Connected();
  LONG mcr = 0;
  SHORT dec = 0;
  EXPECT_EQ(focas->DoubleToFanuc(12.5, &mcr, &dec), S_OK);
  EXPECT_EQ(mcr, 3200);  // 12.5 x 2^8: the binary places beyond 8 are rounded away
  EXPECT_EQ(dec, 8);
  for (double value : {12.5, -3.75, 1000000.0, 0.1, 123456.789}) {
    EXPECT_EQ(focas->WriteMacroVariableDbl(500, value), S_OK);
    double back = 0;
    EXPECT_EQ(focas->ReadMacroVariableDbl(500, &back), S_OK);
    EXPECT_NEAR(back, value, 1.0 / 512) << value;
  }
  double value = 0;
  EXPECT_EQ(focas->FanucToDouble(125, 1, &value), S_OK);
  EXPECT_EQ(value, 62.5);
}

TEST_F(FocasVariables, FanucToDoubleUsesTheControllersType) {
  auto focas = Connected();
  double value = 0;
  EXPECT_EQ(focas->FanucToDouble(125, 1, &value), S_OK);
  EXPECT_EQ(value, 12.5);
  EXPECT_EQ(focas->FanucToDouble(-5, -2, &value), S_OK);
  EXPECT_EQ(value, -500.0);
  EXPECT_EQ(focas->FanucToDouble(1, 0, nullptr), E_POINTER);
  EXPECT_EQ(TakeTrace(), (Trace{"cnc_getmactype(1) = 0", "cnc_getmactype(1) = 0"}));
}

TEST_F(FocasVariables, NotANumberIsNeverWrittenIntoTheMachine) {
  auto focas = Connected();
  for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                     -std::numeric_limits<double>::infinity()}) {
    LONG mcr = 11;
    SHORT dec = 22;
    EXPECT_EQ(focas->DoubleToFanuc(bad, &mcr, &dec), E_FAIL);
    EXPECT_EQ(mcr, 11);
    EXPECT_EQ(dec, 22);
    EXPECT_EQ(focas->WriteMacroVariableDbl(500, bad), E_FAIL);
  }
  EXPECT_TRUE(TakeTrace().empty());
  EXPECT_FALSE(sim().VariablePair(500).has_value());
}

TEST_F(FocasVariables, StringToFanucPutsTheCharactersAboveAZeroByte) {
  auto focas = Create();
  struct Case {
    const char16_t* text;
    LONG mcr_val;
  };
  const Case cases[] = {{u"ABCD", 'A' * 256 + 'B' * 65536 + 'C' * 16777216}, {u"A", 'A' * 256}, {u"", 0}};
  for (const Case& c : cases) {
    Bstr text(c.text);
    LONG mcr = -1;
    SHORT dec = -1;
    EXPECT_EQ(focas->StringToFanuc(text.get(), &mcr, &dec), S_OK);
    EXPECT_EQ(mcr, c.mcr_val);
    EXPECT_EQ(dec, 0);
  }
  EXPECT_TRUE(TakeTrace().empty());
}

TEST_F(FocasVariables, ReadingAVariableAsksTheTypeReadsAndConverts) {
  sim().SetVariablePair(500, {125, 1});
  auto focas = Connected();
  double value = 0;
  EXPECT_EQ(focas->ReadMacroVariableDbl(500, &value), S_OK);
  EXPECT_EQ(value, 12.5);
  EXPECT_EQ(TakeTrace(), (Trace{"cnc_getmactype(1) = 0", "cnc_rdmacro(1, 500, 12) = 0", "cnc_getmactype(1) = 0"}));
}

TEST_F(FocasVariables, BusyReadsAreRetriedTenTimes) {
  sim().SetVariable(500, 3.0);
  auto focas = Connected();
  sim().Inject("cnc_rdmacro", kFocasBusy, 3);
  double value = 0;
  EXPECT_EQ(focas->ReadMacroVariableDbl(500, &value), S_OK);
  EXPECT_EQ(value, 3.0);
  const std::string busy = "cnc_rdmacro(1, 500, 12) = -1";
  EXPECT_EQ(TakeTrace(), (Trace{"cnc_getmactype(1) = 0", busy, "sleep 100", busy, "sleep 100", busy, "sleep 100",
                                "cnc_rdmacro(1, 500, 12) = 0", "cnc_getmactype(1) = 0"}));

  sim().Inject("cnc_rdmacro", kFocasBusy, 10);
  value = -1;
  EXPECT_EQ(focas->ReadMacroVariableDbl(500, &value), E_FAIL);
  EXPECT_EQ(value, -1);
  const Trace trace = TakeTrace();
  EXPECT_EQ(std::count(trace.begin(), trace.end(), busy), 10);
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "sleep 100"), 9);

  sim().Inject("cnc_rdmacro", kFocasNumberError);  // not busy: no retry
  EXPECT_EQ(focas->ReadMacroVariableDbl(500, &value), E_FAIL);
  EXPECT_EQ(TakeTrace(), (Trace{"cnc_getmactype(1) = 0", "cnc_rdmacro(1, 500, 12) = 3"}));
}

TEST_F(FocasVariables, TypeQueryIsAskedTenTimesWithAPauseAfterEachFailure) {
  auto focas = Connected();
  sim().Inject("cnc_getmactype", kFocasSocketError, 10);
  double value = 0;
  EXPECT_EQ(focas->ReadMacroVariableDbl(500, &value), E_FAIL);
  Trace expected;
  for (int i = 0; i < 10; ++i) expected.insert(expected.end(), {"cnc_getmactype(1) = -16", "sleep 100"});
  EXPECT_EQ(TakeTrace(), expected);

  sim().Inject("cnc_getmactype", kFocasSocketError, 2);
  LONG mcr = 0;
  SHORT dec = 0;
  EXPECT_EQ(focas->DoubleToFanuc(1.0, &mcr, &dec), S_OK);
  EXPECT_EQ(TakeTrace().size(), 5u);
}

TEST_F(FocasVariables, ReadMacroVariableRoundsHalfAwayFromZero) {
  const std::pair<double, INT> cases[] = {{2.5, 3}, {-2.5, -3}, {2.4, 2}, {-2.4, -2}, {0.0, 0}, {-0.5, -1}};
  auto focas = Connected();
  for (auto [stored, expected] : cases) {
    sim().SetVariable(510, stored);
    INT value = 99;
    EXPECT_EQ(focas->ReadMacroVariable(510, &value), S_OK);
    EXPECT_EQ(value, expected) << stored;
  }
  // Beyond 32 bits: no integer holds it.
  sim().SetVariablePair(510, {1, -12});
  INT value = 99;
  EXPECT_EQ(focas->ReadMacroVariable(510, &value), E_FAIL);
  EXPECT_EQ(value, 99);
  // The low 16 bits of the number are passed on.
  sim().SetVariable(510, 4.0);
  sim().ClearTrace();
  EXPECT_EQ(focas->ReadMacroVariable(65536 + 510, &value), S_OK);
  EXPECT_EQ(TakeTrace()[1], "cnc_rdmacro(1, 510, 12) = 0");
}

TEST_F(FocasVariables, WritesConvertThenWriteOnceAndPauseOnFailure) {
  auto focas = Connected();
  EXPECT_EQ(focas->WriteMacroVariableDbl(500, 12.5), S_OK);
  EXPECT_EQ(focas->WriteMacroVariable(501, -7), S_OK);
  EXPECT_EQ(TakeTrace(), (Trace{"cnc_getmactype(1) = 0", "cnc_wrmacro(1, 500, 12, 12500000, 6) = 0",
                                "cnc_getmactype(1) = 0", "cnc_wrmacro(1, 501, 12, -70000000, 7) = 0"}));
  EXPECT_DOUBLE_EQ(sim().Variable(501).value_or(0), -7.0);

  sim().Inject("cnc_wrmacro", kFocasNumberError);
  EXPECT_EQ(focas->WriteMacroVariableDbl(502, 1.0), E_FAIL);
  EXPECT_EQ(TakeTrace(),
            (Trace{"cnc_getmactype(1) = 0", "cnc_wrmacro(1, 502, 12, 10000000, 7) = 3", "sleep 100"}));
}

// Packs text as a macro program does: the length, then three characters a variable.
void PackText(int16_t first, const std::string& text) {
  SimulatedController& sim = SimulatedController::Shared();
  sim.SetVariable(first, static_cast<double>(text.size()));
  for (size_t i = 0; i < text.size(); i += 3) {
    int32_t v = 0;
    for (size_t k = 0; k < 3 && i + k < text.size(); ++k) v += static_cast<unsigned char>(text[i + k]) << (8 * k);
    sim.SetVariablePair(static_cast<int16_t>(first + 1 + i / 3), {v, 0});
  }
}

TEST_F(FocasVariables, ReadMacroStringUnpacksAndAdvances) {
  struct Case {
    std::string stored;
    int length;  // the length variable, when it differs from the text
    std::u16string text;
    SHORT next;
  };
  const Case cases[] = {
      {"Hello", -1, u"Hello", 603},
      {"", -1, u"", 601},
      {"ABCDEF", 4, u"ABCD", 603},  // two chunks, one character kept of the second
      {"ABC", -3, u"", 601},        // a negative length reads nothing
  };
  auto focas = Connected();
  for (const Case& c : cases) {
    PackText(600, c.stored);
    if (c.length != -1) sim().SetVariable(600, c.length);
    SHORT pos = 600;
    Bstr text;
    EXPECT_EQ(focas->ReadMacroString(&pos, text.out()), S_OK) << c.stored;
    EXPECT_EQ(text.view(), c.text);
    EXPECT_EQ(pos, c.next);
  }
  // A chunk scaled by decimal places and one ended early by a zero character.
  sim().SetVariable(600, 5);
  sim().SetVariablePair(601, {('a' + 256 * 'b' + 65536 * 'c') * 100, 2});
  sim().SetVariablePair(602, {'d', 0});
  SHORT pos = 600;
  Bstr text;
  EXPECT_EQ(focas->ReadMacroString(&pos, text.out()), S_OK);
  EXPECT_EQ(text.view(), u"abcd");
}

TEST_F(FocasVariables, ReadMacroStringStopsAtAFailedChunk) {
  PackText(600, "Hello world");
  sim().SetVariableError(602, kFocasNumberError);
  auto focas = Connected();
  SHORT pos = 600;
  Bstr text;
  EXPECT_EQ(focas->ReadMacroString(&pos, text.out()), E_FAIL);
  EXPECT_EQ(pos, 602);  // past the length and the chunk that was read
  EXPECT_EQ(text.get(), nullptr);
  EXPECT_EQ(TakeTrace(), (Trace{"cnc_getmactype(1) = 0", "cnc_rdmacro(1, 600, 12) = 0", "cnc_getmactype(1) = 0",
                                "cnc_rdmacro(1, 601, 12) = 0", "cnc_rdmacro(1, 602, 12) = 3"}));
}

TEST_F(FocasVariables, CorruptLengthPastTheVariableRangeFailsBeforeReading) {
  auto focas = Connected();
  sim().SetVariable(1000, 99999);  // 33,333 chunk variables from 1001 would pass 32767
  SHORT pos = 1000;
  Bstr text;
  EXPECT_EQ(focas->ReadMacroString(&pos, text.out()), E_FAIL);
  EXPECT_EQ(pos, 1001);
  EXPECT_EQ(TakeTrace(), (Trace{"cnc_getmactype(1) = 0", "cnc_rdmacro(1, 1000, 12) = 0", "cnc_getmactype(1) = 0"}));

  // Up to the last variable is fine; one more is not.
  PackText(32765, "ABCDEF");
  pos = 32765;
  EXPECT_EQ(focas->ReadMacroString(&pos, text.out()), S_OK);
  EXPECT_EQ(text.view(), u"ABCDEF");
  EXPECT_EQ(pos, -32768);
  sim().SetVariable(32765, 7);
  pos = 32765;
  EXPECT_EQ(focas->ReadMacroString(&pos, text.out()), E_FAIL);
}

}  // namespace
}  // namespace kolvane::focas::testing
