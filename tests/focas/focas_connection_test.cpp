// CFocas: the network connection, its retries, disconnecting and the status probe.
#include "focas/focas.h"
#include "focas/focas_runtime_library.h"
#include "focas_fixture.h"

namespace kolvane::focas::testing {
namespace {

using platform::Bstr;

class FocasConnection : public FocasFixture {};

TEST_F(FocasConnection, ConnectSplitsAddressAndPort) {
  struct Case {
    const char16_t* text;
    // The text differs only in how address and port are separated, so only the first library call
    // varies; the two queries after it are the same for each case.
    const char* first_call;
  };
  const Case cases[] = {
      {u"10.0.0.5 8193", "cnc_allclibhndl3(\"10.0.0.5\", 8193, 3) = 0"},
      {u"10.0.0.5    8193  ", "cnc_allclibhndl3(\"10.0.0.5\", 8193, 3) = 0"},
      {u"cnc-7", "cnc_allclibhndl3(\"cnc-7\", 0, 3) = 0"},
      {u"cnc-7 ", "cnc_allclibhndl3(\"cnc-7\", 0, 3) = 0"},
      // A tab is a blank as everywhere in host text.
      {u"10.0.0.5\t8193", "cnc_allclibhndl3(\"10.0.0.5\", 8193, 3) = 0"},
      {u"10.0.0.5 \t 8193\t ", "cnc_allclibhndl3(\"10.0.0.5\", 8193, 3) = 0"},
      {u"cnc-7\t", "cnc_allclibhndl3(\"cnc-7\", 0, 3) = 0"},
  };
  for (const Case& c : cases) {
    // Starts the handle numbers at 1 again. Without it the second case would get another handle
    // and the fixed "(1)" in the expected trace would not match.
    sim().Reset();
    auto focas = Create();
    Bstr text(c.text);
    EXPECT_EQ(focas->Connect(text.get()), S_OK);
    // A successful connection makes three calls in this order: open the handle, query the system,
    // query the figures. The last argument of the first call is the timeout, and the port is 0
    // when the text names none. TakeTrace also empties the record.
    EXPECT_EQ(TakeTrace(), (Trace{c.first_call, "cnc_sysinfo(1) = 0", "cnc_getfigure(1, 0) = 0"}))
        << std::string(text.view().begin(), text.view().end());
  }
}

TEST_F(FocasConnection, RefusedThreeTimesFailsAfterTwoPauses) {
  // Three failures, one for each attempt that Connect makes.
  sim().Inject("cnc_allclibhndl3", kFocasSocketError, 3);
  auto focas = Create();
  Bstr text(u"10.0.0.5 8193");
  EXPECT_EQ(focas->Connect(text.get()), E_FAIL);
  const std::string attempt = "cnc_allclibhndl3(\"10.0.0.5\", 8193, 3) = -16";
  // The pauses lie between attempts, so none follows the last one.
  EXPECT_EQ(TakeTrace(), (Trace{attempt, "sleep 500", attempt, "sleep 500", attempt}));
  // Starts nonzero so that the 0 below proves the value was written.
  LONG status = 7;
  EXPECT_EQ(focas->get_ConnectStatus(&status), S_OK);
  EXPECT_EQ(status, 0);
  // With no handle held, Disconnect fails by itself and makes no library call, as the empty trace
  // shows.
  EXPECT_EQ(focas->Disconnect(), E_FAIL);
  EXPECT_TRUE(TakeTrace().empty());
}

TEST_F(FocasConnection, ThirdAttemptConnects) {
  // One failure fewer than there are attempts, so the last attempt succeeds.
  sim().Inject("cnc_allclibhndl3", kFocasSocketError, 2);
  auto focas = Create();
  Bstr text(u"10.0.0.5 8193");
  EXPECT_EQ(focas->Connect(text.get()), S_OK);
  EXPECT_EQ(TakeTrace().size(), 7u);  // three attempts, two pauses, system and figure queries
  LONG status = 0;
  EXPECT_EQ(focas->get_ConnectStatus(&status), S_OK);
  EXPECT_EQ(status, 1);
  // The earlier trace has been taken, so this holds just the one call by which get_ConnectStatus
  // asks the controller.
  EXPECT_EQ(TakeTrace(), Trace{"cnc_statinfo(1) = 0"});
}

TEST_F(FocasConnection, ReconnectClosesTheOldConnectionFirst) {
  auto focas = Connected();
  Bstr text(u"10.0.0.6 8193");
  EXPECT_EQ(focas->Connect(text.get()), S_OK);
  // Handle 1 is freed before the new one is requested, and the new connection gets number 2. In
  // the other order two handles would be open for a time.
  EXPECT_EQ(TakeTrace(), (Trace{"cnc_freelibhndl(1) = 0", "cnc_allclibhndl3(\"10.0.0.6\", 8193, 3) = 0",
                                "cnc_sysinfo(2) = 0", "cnc_getfigure(2, 0) = 0"}));
  EXPECT_EQ(sim().OpenHandles(), (std::set<FocasHandle>{2}));
}

TEST_F(FocasConnection, DisconnectReportsTheLibraryAndForgetsTheHandle) {
  auto focas = Connected();
  // Even when freeing fails the object gives up its handle, so a second Disconnect does not free
  // the same number twice.
  sim().Inject("cnc_freelibhndl", kFocasSocketError);
  EXPECT_EQ(focas->Disconnect(), E_FAIL);
  EXPECT_EQ(focas->Disconnect(), E_FAIL);  // no connection any more: nothing called
  EXPECT_EQ(TakeTrace(), Trace{"cnc_freelibhndl(1) = -16"});

  // Gets handle 2, since the simulator counts on after the failed release.
  auto other = Connected();
  EXPECT_EQ(other->Disconnect(), S_OK);
  EXPECT_EQ(TakeTrace(), Trace{"cnc_freelibhndl(2) = 0"});
}

TEST_F(FocasConnection, ConnectStatusAsksTheControllerOnlyWhenConnected) {
  auto focas = Create();
  LONG status = 9;
  EXPECT_EQ(focas->get_ConnectStatus(&status), S_OK);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(TakeTrace().empty());
  EXPECT_EQ(focas->get_ConnectStatus(nullptr), E_POINTER);

  focas = Connected();
  // Fails the next call once. The status query then reports 0 with S_OK, since a lost controller
  // is an answer and not an error, and GetStatInfo after it reaches the controller again.
  sim().Inject("cnc_statinfo", kFocasSocketError);
  EXPECT_EQ(focas->get_ConnectStatus(&status), S_OK);
  EXPECT_EQ(status, 0);
  // A null pointer is accepted here and the controller is still asked, whereas get_ConnectStatus
  // returns E_POINTER for null.
  EXPECT_EQ(focas->GetStatInfo(nullptr), S_OK);
  EXPECT_EQ(TakeTrace(), (Trace{"cnc_statinfo(1) = -16", "cnc_statinfo(1) = 0"}));
}

TEST_F(FocasConnection, ReleasingTheObjectDisconnects) {
  // The returned pointer holds the last reference, so Reset destroys the object, and its
  // destruction frees the handle.
  Connected().Reset();
  EXPECT_EQ(TakeTrace(), Trace{"cnc_freelibhndl(1) = 0"});
  EXPECT_TRUE(sim().OpenHandles().empty());
}

TEST_F(FocasConnection, PortOutsideTheRangeIsRefusedUnsent) {
  auto focas = Create();
  // 65535 is the highest port, so these values lie just above and just below the range. They are
  // refused before the first attempt, which is why the trace shows neither a call nor a pause.
  for (const char16_t* text : {u"10.0.0.5 65536", u"10.0.0.5 -1"}) {
    Bstr connstr(text);
    EXPECT_EQ(focas->Connect(connstr.get()), E_FAIL);
  }
  EXPECT_TRUE(TakeTrace().empty());
}

TEST_F(FocasConnection, CallsWithoutAConnectionReachTheLibraryWithHandleZero) {
  auto focas = Create();
  double value = 0;
  EXPECT_EQ(focas->ReadMacroVariableDbl(100, &value), E_FAIL);
  const Trace trace = TakeTrace();
  ASSERT_FALSE(trace.empty());
  // CFocas does not check for a connection here: it passes handle 0 on, and the library answers
  // -8, its code for a bad handle. Only the first call is compared, so what follows it may change.
  EXPECT_EQ(trace.front(), "cnc_getmactype(0) = -8");
}

TEST_F(FocasConnection, WithoutTheLibraryEveryConnectionFails) {
  test_support::SetEnv("KOLVANE_FOCAS_LIBRARY", "/nonexistent/libfwlib32.so");
  for (CreateFn create : {&CreateFocas, &CreateFocas16}) {
    auto focas = Create(create);
    Bstr text(u"10.0.0.5 8193");
    EXPECT_EQ(focas->Connect(text.get()), E_FAIL);
    LONG status = 5;
    EXPECT_EQ(focas->get_ConnectStatus(&status), S_OK);
    EXPECT_EQ(status, 0);
  }
  // The trace covers both classes: two pauses from the three attempts of CreateFocas and none from
  // CreateFocas16.
  EXPECT_EQ(TakeTrace(), (Trace{"sleep 500", "sleep 500"}));  // only the network class retries
}

TEST_F(FocasConnection, LibraryIsChosenByTheEnvironmentWhenConnecting) {
  EXPECT_EQ(RuntimeFocasLibrary::ConfiguredName(), KOLVANE_FOCAS_SIM_PATH);
  const std::string makers = test_support::kWindows ? "Fwlib32.dll" : "libfwlib32.so";
  test_support::UnsetEnv("KOLVANE_FOCAS_LIBRARY");
  EXPECT_EQ(RuntimeFocasLibrary::ConfiguredName(), makers);
  // An empty value counts as not set, so the maker's name is used again.
  test_support::SetEnv("KOLVANE_FOCAS_LIBRARY", "");
  EXPECT_EQ(RuntimeFocasLibrary::ConfiguredName(), makers);

  // A library that loads but lacks the calls fails each call cleanly.
  RuntimeFocasLibrary other(test_support::kWindows ? "kernel32.dll" : "libm.so.6");
  EXPECT_TRUE(other.loaded()) << other.error();
  FocasHandle handle = 0;
  // A missing entry point gives kFocasNoLibrary as the result of the call, the same code as when
  // no library was loaded, so callers can handle both cases alike.
  EXPECT_EQ(other.cnc_allclibhndl3("10.0.0.5", 8193, 3, &handle), kFocasNoLibrary);
  RuntimeFocasLibrary missing("/nonexistent/libfwlib32.so");
  EXPECT_FALSE(missing.loaded());
  EXPECT_FALSE(missing.error().empty());
  EXPECT_EQ(missing.cnc_allclibhndl(&handle), kFocasNoLibrary);
}

TEST_F(FocasConnection, AnInjectedLibraryIsUsedWhateverTheEnvironment) {
  // This path cannot be loaded, so a successful Connect proves that the injected library was used.
  test_support::SetEnv("KOLVANE_FOCAS_LIBRARY", "/nonexistent/libfwlib32.so");
  // The test keeps its own share of the controller so that it can read the trace after handing it
  // to CFocas.
  auto own = std::make_shared<SimulatedController>();
  platform::ComPtr<IFocas> focas;
  ASSERT_EQ(platform::CreateNonAggregable<CFocas>(nullptr, IID_IFocas, focas.out_void(),
                                                  std::shared_ptr<FocasLibrary>(own)),
            S_OK);
  Bstr text(u"10.0.0.5 8193");
  EXPECT_EQ(focas->Connect(text.get()), S_OK);
  EXPECT_EQ(own->Trace().front(), "cnc_allclibhndl3(\"10.0.0.5\", 8193, 3) = 0");
  EXPECT_TRUE(TakeTrace().empty());  // the shared controller saw nothing
}

}  // namespace
}  // namespace kolvane::focas::testing
