// The Windows stubs binding, against an interpreter made up here: the binding reads
// the stubs table from the head of the interpreter record, checks its magic
// number, asks the interpreter for the Tcl package and keeps the tables it hands out.
#define USE_TCL_STUBS
#include <tcl.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// The head of an interpreter record: result, its free procedure, error line, stubs.
struct FakeInterp {
  char* result = nullptr;
  void (*freeProc)(char*) = nullptr;
  int errorLine = 0;
  const TclStubs* stubTable = nullptr;
};

TclStubs gPackageStubs;  // what the Tcl package hands out
TclStubHooks gHooks;
TclStubs gInterpStubs;   // what the interpreter record carries
std::string gRequested;
int gExactAsked = -1;
const char* gActual = "8.4.20";

const char* PkgRequireEx(Tcl_Interp*, const char* name, const char* version, int exact, void* clientData) {
  gRequested = std::string(name) + " " + version;
  gExactAsked = exact;
  if (clientData != nullptr) *static_cast<void**>(clientData) = &gPackageStubs;
  return gActual;
}

class StubsBinding : public ::testing::Test {
 protected:
  void SetUp() override {
    std::memset(&gPackageStubs, 0, sizeof gPackageStubs);
    std::memset(&gInterpStubs, 0, sizeof gInterpStubs);
    gHooks = TclStubHooks{reinterpret_cast<const TclPlatStubs*>(&gHooks), nullptr, nullptr};
    gPackageStubs.magic = TCL_STUB_MAGIC;
    gPackageStubs.hooks = &gHooks;
    gInterpStubs.magic = TCL_STUB_MAGIC;
    gInterpStubs.tcl_PkgRequireEx = &PkgRequireEx;
    interp_.stubTable = &gInterpStubs;
    gActual = "8.4.20";
    tclStubsPtr = nullptr;
    tclPlatStubsPtr = nullptr;
  }
  Tcl_Interp* Interp() { return reinterpret_cast<Tcl_Interp*>(&interp_); }
  FakeInterp interp_;
};

TEST_F(StubsBinding, KeepsTheTablesOfTheRequestedPackage) {
  EXPECT_STREQ(Tcl_InitStubs(Interp(), "8.4", 0), "8.4.20");
  EXPECT_EQ(gRequested, "Tcl 8.4");
  EXPECT_EQ(gExactAsked, 0);
  EXPECT_EQ(tclStubsPtr, &gPackageStubs);
  EXPECT_EQ(static_cast<const void*>(tclPlatStubsPtr), static_cast<const void*>(&gHooks));
}

TEST_F(StubsBinding, RefusesAnInterpreterWithoutStubs) {
  gInterpStubs.magic = 0;
  EXPECT_EQ(Tcl_InitStubs(Interp(), "8.4", 0), nullptr);
  ASSERT_NE(interp_.result, nullptr);
  EXPECT_STREQ(interp_.result, "interpreter uses an incompatible stubs mechanism");
  EXPECT_EQ(tclStubsPtr, nullptr);
  interp_.stubTable = nullptr;
  EXPECT_EQ(Tcl_InitStubs(Interp(), "8.4", 0), nullptr);
  EXPECT_EQ(Tcl_InitStubs(nullptr, "8.4", 0), nullptr);
}

TEST_F(StubsBinding, ExactVersionMustMatchWholeComponents) {
  gActual = "8.40";
  EXPECT_EQ(Tcl_InitStubs(Interp(), "8.4", 1), nullptr);
  EXPECT_EQ(tclStubsPtr, nullptr);
  gActual = "8.4.19";
  EXPECT_STREQ(Tcl_InitStubs(Interp(), "8.4", 1), "8.4.19");
  EXPECT_EQ(tclStubsPtr, &gPackageStubs);
}

}  // namespace
