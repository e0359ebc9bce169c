// Shared set-up of the FOCAS tests: the classes reach the simulated controller
// through the run-time loading path (KOLVANE_FOCAS_LIBRARY names the simulator's
// shared library, which this test program also links to control the controller),
// and a clock whose pauses appear in the simulator's trace, so that one list shows
// the calls and the waits between them in order.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "focas/focas_classes.h"
#include "focas/simulated_controller.h"
#include "contract/interfaces.h"
#include "platform/bstr.h"
#include "platform/clock.h"
#include "platform/com_object.h"
#include "tests/support/portable.h"

namespace kolvane::focas::testing {

using Trace = std::vector<std::string>;
using CreateFn = HRESULT (*)(IUnknown*, REFIID, void**);

class TraceClock final : public platform::Clock {
 public:
  platform::TimePoint Now() override { return now_; }
  void SleepFor(platform::Milliseconds duration) override {
    SimulatedController::Shared().Note("sleep " + std::to_string(duration.count()));
    now_ += duration;
  }

 private:
  platform::TimePoint now_{};
};

class FocasFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    test_support::SetEnv("KOLVANE_FOCAS_LIBRARY", KOLVANE_FOCAS_SIM_PATH);
    sim().Reset();
  }
  void TearDown() override { test_support::UnsetEnv("KOLVANE_FOCAS_LIBRARY"); }

  static SimulatedController& sim() { return SimulatedController::Shared(); }

  // The trace since the last call, which it clears.
  static Trace TakeTrace() {
    Trace trace = sim().Trace();
    sim().ClearTrace();
    return trace;
  }

  static platform::ComPtr<IFocas> Create(CreateFn create = &CreateFocas) {
    platform::ComPtr<IFocas> focas;
    EXPECT_EQ(create(nullptr, IID_IFocas, focas.out_void()), S_OK);
    return focas;
  }

  // A connected object of the class, with the trace of connecting cleared.
  static platform::ComPtr<IFocas> Connected(CreateFn create = &CreateFocas) {
    platform::ComPtr<IFocas> focas = Create(create);
    platform::Bstr address(u"10.0.0.5 8193");
    EXPECT_EQ(focas->Connect(address.get()), S_OK);
    sim().ClearTrace();
    return focas;
  }

  static platform::ComPtr<IInterfac> Probing(const platform::ComPtr<IFocas>& focas) {
    return focas.As<IInterfac>();
  }

  // Bases "0", "500", "700" as the probing tests use them.
  static void SetBases(IInterfac* probing, const char16_t* macro = u"500", const char16_t* persisted = u"700") {
    platform::Bstr program(u"0"), m(macro), p(persisted);
    ASSERT_EQ(probing->SetBaseAddresses(program.get(), m.get(), p.get()), S_OK);
  }

  TraceClock clock_;
  platform::ScopedClock scoped_clock_{clock_};
};

}  // namespace kolvane::focas::testing
