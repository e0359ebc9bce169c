// A host's view of the FOCAS classes: libkolvane.so loaded at run time and called
// through the binary interface only.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "focas_abi_host.h"
#include "tests/support/portable.h"

using namespace host;

namespace {

// The top bit marks a failure, facility 4 leaves the meaning to the interface, and the code is 1.
// The literal does not fit a signed 32-bit integer, hence the cast.
constexpr HRESULT kMacroBusy = static_cast<HRESULT>(0x80040001u);

class FocasHost : public ::testing::Test {
 protected:
  // Runs once for the suite. The test of the handle keeps a repeated run in the same process from
  // loading the library a second time.
  static void SetUpTestSuite() { ASSERT_TRUE(lib.handle || lib.Load(KOLVANE_LIBRARY_PATH)) << host_loader::LastError(); }

  // A BSTR made by the library's allocator; freed by the guard.
  struct Text {
    explicit Text(const char16_t* s) : value(lib.SysAllocString(s)) {}
    ~Text() { lib.SysFreeString(value); }
    BSTR value;
  };

  template <class I>
  static I* Create(const GUID& clsid, const GUID& iid) {
    // Starts as null, so a failed creation that writes nothing returns null to the test. EXPECT is
    // used because ASSERT cannot leave a function that returns a value.
    void* out = nullptr;
    EXPECT_EQ(lib.Create(clsid, iid, &out), S_OK);
    return static_cast<I*>(out);
  }
  template <class I>
  static I* Query(IUnknown* object, const GUID& iid) {
    // The new pointer carries its own reference, which the test must release along with the one on
    // object.
    void* out = nullptr;
    EXPECT_EQ(object->QueryInterface(&iid, &out), S_OK);
    return static_cast<I*>(out);
  }

  static Library lib;
};
// The static member needs this one definition outside the class; all tests of the suite share it.
Library FocasHost::lib;

// Polls GetStatus until the command-in-progress bit clears; at most ten polls.
int32_t PollUntilDone(IInterfac* probing) {
  // If the ten polls run out, the last status is returned with bit 0 still set, so callers compare
  // the result with 128 to notice it.
  int32_t status = 0;
  for (int poll = 0; poll < 10; ++poll) {
    EXPECT_EQ(probing->GetStatus(nullptr, &status), S_OK);
    if ((status & 0x01) == 0) break;
  }
  return status;
}

TEST_F(FocasHost, FocasTestPlaysTheProbingProtocol) {
  IFocas* first = Create<IFocas>(CLSID_FocasTest, IID_IFocas);
  IInterfac* second = Create<IInterfac>(CLSID_FocasTest, IID_IInterfac);
  ASSERT_TRUE(first && second);
  IUnknown* a = Query<IUnknown>(first, IID_IUnknown);
  IUnknown* b = Query<IUnknown>(second, IID_IUnknown);
  // COM requires that an object always gives the same pointer for IUnknown, so this comparison is
  // valid where comparing the two interface pointers would prove nothing.
  EXPECT_EQ(a, b);  // one shared simulated controller
  a->Release();
  b->Release();

  IInterfac* probing = Query<IInterfac>(first, IID_IInterfac);
  Text program(u"0"), macro(u"500"), persisted(u"700");
  ASSERT_EQ(probing->SetBaseAddresses(program.value, macro.value, persisted.value), S_OK);
  int16_t map[3] = {1, 2, 3};
  ASSERT_EQ(probing->SetAxesMap(3, map), S_OK);

  // Clears the last operation so that the value read later belongs to this command: 2 after the
  // Move, 7 after the Measure.
  ASSERT_EQ(probing->put_LastOp(0), S_OK);
  ASSERT_EQ(probing->Move(10, 20, 30), S_OK);
  // The first Move has not been polled to its end yet, so a second command is refused and does not
  // overwrite it.
  EXPECT_EQ(second->Move(1, 1, 1), kMacroBusy);  // the other client sees the same command block
  EXPECT_EQ(PollUntilDone(second), 128);
  int32_t opcode = -1, last = -1;
  EXPECT_EQ(probing->get_Opcodei(&opcode), S_OK);
  EXPECT_EQ(probing->get_LastOp(&last), S_OK);
  EXPECT_EQ(opcode, 0);
  EXPECT_EQ(last, 2);

  ASSERT_EQ(probing->put_LastOp(0), S_OK);
  ASSERT_EQ(probing->Measure(11, 21, 31), S_OK);
  int32_t status = 0;
  EXPECT_EQ(probing->GetStatus(nullptr, &status), S_OK);
  // 128 + 1: the first poll after Measure still finds the command running.
  EXPECT_EQ(status, 129);
  EXPECT_EQ(PollUntilDone(probing), 128);
  double hit[9] = {};
  EXPECT_EQ(probing->GetLastHitPosition(&hit[0], &hit[1], &hit[2], &hit[3], &hit[4], &hit[5], &hit[6], &hit[7],
                                        &hit[8]),
            S_OK);
  EXPECT_EQ(std::vector<double>(hit, hit + 3), (std::vector<double>{11, 21, 31}));
  double i = 0, j = 0, k = 0;
  EXPECT_EQ(probing->GetLastProbingVector(&i, &j, &k), S_OK);
  EXPECT_EQ(std::vector<double>({i, j, k}), (std::vector<double>{0, 0, 1}));
  EXPECT_EQ(probing->get_LastOp(&last), S_OK);
  EXPECT_EQ(last, 7);
  double pos[9] = {};
  EXPECT_EQ(probing->GetPosition(&pos[0], &pos[1], &pos[2], &pos[3], &pos[4], &pos[5], &pos[6], &pos[7], &pos[8]),
            S_OK);
  // Needs a tolerance because 0.1 has no exact binary form, so the added steps can differ from
  // 11.4 in the last places.
  EXPECT_NEAR(pos[0], 11.4, 1e-9);  // 11 from the measurement, 0.1 more for each of four steps

  probing->Release();
  second->Release();
  first->Release();
  EXPECT_EQ(lib.DllCanUnloadNow(), S_FALSE);  // the shared instance lives on
}

TEST_F(FocasHost, FocasReachesTheSimulatedControllerThroughTheEnvironment) {
  // Must be set before Connect, because the name of the FOCAS library is read from the environment
  // when connecting.
  kolvane::test_support::SetEnv("KOLVANE_FOCAS_LIBRARY", KOLVANE_FOCAS_SIM_PATH);
  IFocas* focas = Create<IFocas>(CLSID_Focas, IID_IFocas);
  ASSERT_NE(focas, nullptr);
  Text address(u"127.0.0.1 8193");
  ASSERT_EQ(focas->Connect(address.value), S_OK);
  int32_t connected = 0;
  EXPECT_EQ(focas->get_ConnectStatus(&connected), S_OK);
  EXPECT_EQ(connected, 1);
  EXPECT_EQ(focas->WriteMacroVariableDbl(500, 12.5), S_OK);
  double value = 0;
  EXPECT_EQ(focas->ReadMacroVariableDbl(500, &value), S_OK);
  // Compared exactly: 12.5 has an exact binary form and also an exact form as an integer with
  // decimals.
  EXPECT_EQ(value, 12.5);
  EXPECT_EQ(focas->Disconnect(), S_OK);
  focas->Release();

  // Without the library the connection fails cleanly (the direct link does not wait).
  kolvane::test_support::SetEnv("KOLVANE_FOCAS_LIBRARY", "/nonexistent/libfwlib32.so");
  focas = Create<IFocas>(CLSID_Focas16, IID_IFocas);
  ASSERT_NE(focas, nullptr);
  EXPECT_EQ(focas->Connect(address.value), E_FAIL);
  focas->Release();
  // The variable belongs to the whole process and would otherwise reach later tests.
  kolvane::test_support::UnsetEnv("KOLVANE_FOCAS_LIBRARY");
}

}  // namespace
