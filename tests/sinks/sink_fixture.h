// What the ProgSink tests share: a sink, a fake part program and machine of the
// host, and the check that every object of the test is gone at its end (the
// library's module lock and the host's live objects back where they started).
#pragma once

#include <gtest/gtest.h>

#include "platform/com_object.h"
#include "sinks/prog_sink.h"
#include "tests/sinks/fake_host.h"

namespace sink_test {

using fake_host::EventArgs;
using fake_host::FakeMachine;
using fake_host::FakePartProgram;
using kolvane::platform::ComPtr;
using kolvane::sinks::kReadCncVarEvent;
using kolvane::sinks::kUpdateToolOffsetEvent;
using kolvane::sinks::kUpdateWorkOffsetEvent;
using kolvane::sinks::kWriteCncVarEvent;

class SinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    locks_ = kolvane::platform::ModuleLockCount();
    live_ = fake_host::LiveObjects();
    ASSERT_EQ(kolvane::sinks::CreateProgSink(nullptr, IID_IProgSink, sink.out_void()), S_OK);
    program = fake_host::Own(FakePartProgram::Create());
    machine = fake_host::Own(FakeMachine::Create());
  }
  void TearDown() override {
    sink.Reset();
    program.Reset();
    machine.Reset();
    EXPECT_EQ(kolvane::platform::ModuleLockCount(), locks_) << "an object of the library is still alive";
    EXPECT_EQ(fake_host::LiveObjects(), live_) << "an object of the host is still alive";
  }

  // The sink with its machine and its part program, advised.
  void Connect() {
    ASSERT_EQ(sink->put_ParentMachine(static_cast<IInteractive*>(machine.get())), S_OK);
    ASSERT_EQ(sink->put_PartProgram(program.get()), S_OK);
    ASSERT_EQ(program->LiveSinks(), 1u);
    machine->calls.clear();
  }

  LONG EventStatus() {
    LONG count = -1;
    EXPECT_EQ(sink->get_EventStatus(&count), S_OK);
    return count;
  }

  ComPtr<IProgSink> sink;
  ComPtr<FakePartProgram> program;
  ComPtr<FakeMachine> machine;

 private:
  long locks_ = 0;
  int live_ = 0;
};

// A VARIANT of type vt whose value is set by the caller.
inline VARIANT Variant(VARTYPE vt) {
  VARIANT v;
  VariantInit(&v);
  v.vt = vt;
  return v;
}

}  // namespace sink_test
