// The Windows implementations of the platform layers, against the real system:
// the registry under HKEY_CLASSES_ROOT, the module path, process enumeration,
// crash-safe files and Winsock.
#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>

#include "platform/durable_file.h"
#include "platform/dynamic_library.h"
#include "platform/environment.h"
#include "platform/file_io.h"
#include "platform/file_path.h"
#include "platform/host_process.h"
#include "platform/registry.h"
#include "platform/socket.h"
#include "platform/text.h"
#include "scripting/tcl_runtime.h"
#include "tests/support/portable.h"

using namespace kolvane::platform;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// A key of this test alone under HKEY_CLASSES_ROOT, removed afterwards.
class SystemRegistryTest : public ::testing::Test {
 protected:
  void TearDown() override { registry_->DeleteTree(root_); }
  std::unique_ptr<Registry> registry_ = OpenRegistry();
  std::u16string root_ = u"Kolvane.PlatformTest." + Widen(std::to_string(GetCurrentProcessId()));
};

TEST_F(SystemRegistryTest, ValuesKeysAndTrees) {
  const std::u16string clsid = root_ + u"\\CLSID\\{X}";
  ASSERT_EQ(registry_->SetValue(clsid + u"\\InprocServer32", u"", u"C:\\Program Files\\Kolvane\\kolvane.dll"), S_OK);
  ASSERT_EQ(registry_->SetValue(clsid + u"\\InprocServer32", u"ThreadingModel", u"Apartment"), S_OK);
  ASSERT_EQ(registry_->CreateKey(clsid + u"\\Programmable"), S_OK);
  ASSERT_EQ(registry_->SetValue(root_ + u"\\CLSID\\{X}B", u"", u"sibling with the same prefix"), S_OK);
  EXPECT_EQ(registry_->Commit(), S_OK);
  // Lookups ignore case, as the system's do.
  EXPECT_EQ(registry_->GetValue(clsid + u"\\inprocserver32", u""), u"C:\\Program Files\\Kolvane\\kolvane.dll");
  EXPECT_EQ(registry_->GetValue(clsid + u"\\InprocServer32", u"ThreadingModel"), u"Apartment");
  EXPECT_EQ(registry_->GetValue(clsid + u"\\InprocServer32", u"Absent"), std::nullopt);
  EXPECT_TRUE(registry_->KeyExists(clsid + u"\\Programmable"));
  EXPECT_EQ(registry_->GetValue(clsid + u"\\Programmable", u""), std::nullopt);  // a key without values
  ASSERT_EQ(registry_->DeleteTree(clsid), S_OK);
  EXPECT_FALSE(registry_->KeyExists(clsid));
  EXPECT_FALSE(registry_->KeyExists(clsid + u"\\InprocServer32"));
  EXPECT_TRUE(registry_->KeyExists(root_ + u"\\CLSID\\{X}B"));
  EXPECT_TRUE(registry_->KeyExists(root_ + u"\\CLSID"));
  EXPECT_EQ(registry_->DeleteTree(clsid), S_OK);  // already gone
}

TEST_F(SystemRegistryTest, LongValuesComeBackWhole) {
  std::u16string value(5000, u'x');
  value += u"\u00e9nd";
  ASSERT_EQ(registry_->SetValue(root_, u"Long", value), S_OK);
  EXPECT_EQ(registry_->GetValue(root_, u"Long"), value);
}

TEST_F(SystemRegistryTest, RefusesKeysThatWouldReachTheRoot) {
  // An empty path is HKEY_CLASSES_ROOT itself: it is never written or removed.
  for (const std::u16string& bad : {std::u16string(), std::u16string(u"\\CLSID"), std::u16string(u"A\nB")}) {
    EXPECT_EQ(registry_->DeleteTree(bad), E_INVALIDARG);
    EXPECT_EQ(registry_->SetValue(bad, u"", u"x"), E_INVALIDARG);
    EXPECT_EQ(registry_->CreateKey(bad), E_INVALIDARG);
    EXPECT_FALSE(registry_->KeyExists(bad));
  }
  EXPECT_TRUE(registry_->KeyExists(u"CLSID"));
}

TEST(WindowsProcess, ModulePathAndRunningExecutable) {
  const std::string self = ModulePath();
  ASSERT_FALSE(self.empty());
  EXPECT_TRUE(fs::path(FromUtf8(self)).is_absolute()) << self;
  EXPECT_TRUE(fs::exists(fs::path(FromUtf8(self)))) << self;
  std::string base = self.substr(self.find_last_of("\\/") + 1);
  EXPECT_EQ(base, "windows_platform_tests.exe");
  // Found by its base name in any case, as the full long name.
  std::string shouted = base;
  for (char& c : shouted) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const std::string found = FindRunningExecutable(shouted);
  EXPECT_EQ(fs::path(FromNarrow(found)), fs::path(FromUtf8(self)));
  EXPECT_EQ(FindRunningExecutable("kolvane-no-such-program.exe"), "");
}

// Narrow text is the ANSI code page: checked where that is Western European (1252),
// the code page of Wine's and Windows' default English setup.
TEST(WindowsText, NarrowTextIsTheAnsiCodePage) {
  if (GetACP() != 1252) GTEST_SKIP() << "ANSI code page " << GetACP();
  EXPECT_EQ(ToNarrow(u"Ra\u00e9 \u20ac5"), "Ra\xe9 \x80" "5");
  EXPECT_EQ(FromNarrow("Ra\xe9 \x80" "5"), u"Ra\u00e9 \u20ac5");
  // Unrepresentable characters become "?", not a look-alike.
  EXPECT_EQ(ToNarrow(u"\u0101\u4e2d."), "??.");
  EXPECT_EQ(ToNarrow(u"G01 X1.0"), "G01 X1.0");
}

// The one conversion of paths: a path as narrow text (the ANSI code page) and the
// same path as the host's UTF-16 are one file-system path, and it comes back as the
// same narrow text, although this process never called setlocale (the C library's
// own conversion would read "\x80" as U+0080). Š and € are where 1252 and Latin-1
// differ.
TEST(WindowsPaths, NarrowAndHostTextNameOnePath) {
  if (GetACP() != 1252) GTEST_SKIP() << "ANSI code page " << GetACP();
  struct Case {
    std::string narrow;
    std::u16string host;
  } const cases[] = {
      {"C:\\home-\xe9\x8a\x80\\CncMachineData\\CncSettings.dat", u"C:\\home-\u00e9\u0160\u20ac\\CncMachineData\\CncSettings.dat"},
      {"Ra\xe9", u"Ra\u00e9"},
      {"Z:\\tmp\\tcl86.dll", u"Z:\\tmp\\tcl86.dll"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.narrow);
    const fs::path path = FsPath(c.narrow);
    EXPECT_EQ(path, FsPath(c.host));
    EXPECT_EQ(path.u16string(), c.host);
    EXPECT_EQ(NarrowPath(path), c.narrow);
  }
  // What the narrow text cannot hold becomes "?"; a lone surrogate of the host's text
  // becomes U+FFFD, as on POSIX.
  EXPECT_EQ(NarrowPath(FsPath(u"C:\\\u4e2d")), "C:\\?");
  EXPECT_EQ(FsPath(u"P\xdc00.NC").u16string(), u"P\ufffd.NC");
}

// KOLVANE_TCL_LIBRARY naming the Tcl DLL in a folder named outside ASCII, set as the
// environment holds it for the C runtime (the ANSI code page): the library reads it
// as that text and loads the DLL it names.
TEST(WindowsPaths, TclNamedByAPathOutsideAsciiLoads) {
  const std::optional<std::string> configured = EnvironmentVariable("KOLVANE_TCL_LIBRARY");
  if (!configured || configured->empty()) GTEST_SKIP() << "no Tcl DLL named by KOLVANE_TCL_LIBRARY";
  kolvane::test_support::TempDir dir("kolvane-tcl-path-");
  const fs::path folder = dir.path() / fs::path(u8"Tcl \u00e9\u0160\u20ac");
  fs::create_directory(folder);
  const fs::path copy = folder / FsPath(*configured).filename();
  ASSERT_TRUE(fs::copy_file(FsPath(*configured), copy));
  const std::string named = NarrowPath(copy);
  if (FsPath(named) != copy) GTEST_SKIP() << "the ANSI code page " << GetACP() << " cannot name the folder";
  kolvane::test_support::ScopedEnv env("KOLVANE_TCL_LIBRARY", named.c_str());
  EXPECT_EQ(kolvane::scripting::TclLibraryName(), named);
  DynamicLibrary tcl;
  ASSERT_TRUE(tcl.Open(kolvane::scripting::TclLibraryName())) << tcl.error();
  EXPECT_NE(tcl.Symbol("Tcl_CreateInterp"), nullptr);
  tcl.Close();  // before the folder is removed
}

class DurableFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("kolvane-durable-" + std::to_string(GetCurrentProcessId()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(DurableFile, WritesNewFilesOnly) {
  const std::string path = (dir_ / "CncSettings.dat").string();
  const std::string_view pieces[] = {"head\r\n", std::string_view("\0body", 5), "\r\n"};
  ASSERT_TRUE(WriteNewFileDurably(path, pieces));
  std::string contents;
  ASSERT_TRUE(ReadWholeFile(path, contents));
  EXPECT_EQ(contents, std::string("head\r\n\0body\r\n", 13));
  // An existing file is neither replaced nor removed.
  const std::string_view other[] = {"other"};
  EXPECT_FALSE(WriteNewFileDurably(path, other));
  ASSERT_TRUE(ReadWholeFile(path, contents));
  EXPECT_EQ(contents.size(), 13u);
  EXPECT_TRUE(SyncFile(path));
  EXPECT_TRUE(SyncDirectory(dir_.string()));
  EXPECT_FALSE(SyncFile((dir_ / "absent").string()));
  EXPECT_FALSE(WriteNewFileDurably((dir_ / "no-dir" / "file").string(), other));
}

TEST_F(DurableFile, AtomicWriteReplacesAnExistingFile) {
  const std::string path = (dir_ / "registry").string();
  ASSERT_TRUE(WriteFileAtomically(path, "first"));
  ASSERT_TRUE(WriteFileAtomically(path, "second"));
  std::string contents;
  ASSERT_TRUE(ReadWholeFile(path, contents));
  EXPECT_EQ(contents, "second");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);  // no temporary left
}

class Winsock : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(StartNetwork()); }
  void TearDown() override { StopNetwork(); }
};

TEST_F(Winsock, LoopbackExchangeAndPeerClose) {
  uint16_t port = 0;
  SocketHandle listener = OpenLoopbackListener(0, &port);
  ASSERT_NE(listener, kInvalidSocket);
  ASSERT_NE(port, 0);
  uint32_t address = 0;
  std::string error;
  ASSERT_TRUE(ResolveHostIPv4("127.0.0.1", &address, &error)) << error;
  SocketHandle client = OpenTcpSocket();
  ASSERT_NE(client, kInvalidSocket);
  ASSERT_TRUE(ConnectIPv4(client, address, port, nullptr, &error)) << error;
  SocketHandle server = Accept(listener, 5000ms);
  ASSERT_NE(server, kInvalidSocket);

  EXPECT_EQ(Send(client, "PING\n", 5), 5);
  EXPECT_EQ(WaitReadable(server, nullptr, 5000ms) & kSocketReadable, kSocketReadable);
  char buffer[16] = {};
  long got = 0;
  for (int i = 0; i < 100 && got < 5; ++i) {
    long n = Receive(server, buffer + got, sizeof buffer - static_cast<size_t>(got));
    ASSERT_GT(n, 0);
    got += n;
  }
  EXPECT_EQ(std::string(buffer, static_cast<size_t>(got)), "PING\n");
  EXPECT_EQ(BytesWaiting(server), 0);
  ASSERT_TRUE(SetBlocking(server, false));
  EXPECT_EQ(Receive(server, buffer, sizeof buffer), kReceiveWouldBlock);  // open, nothing waits

  ShutdownSend(client);
  EXPECT_EQ(WaitReadable(server, nullptr, 5000ms) & kSocketReadable, kSocketReadable);
  EXPECT_EQ(Receive(server, buffer, sizeof buffer), 0);
  CloseSocket(server);
  CloseSocket(client);
  CloseSocket(listener);
}

TEST_F(Winsock, RefusedConnectionAndUnknownHostAreReported) {
  uint16_t port = 0;
  SocketHandle closed = OpenLoopbackListener(0, &port, /*listen=*/false);
  ASSERT_NE(closed, kInvalidSocket);
  uint32_t address = 0;
  std::string error;
  ASSERT_TRUE(ResolveHostIPv4("127.0.0.1", &address, &error));
  SocketHandle client = OpenTcpSocket();
  EXPECT_FALSE(ConnectIPv4(client, address, port, nullptr, &error));
  EXPECT_FALSE(error.empty());
  CloseSocket(client);
  CloseSocket(closed);
  error.clear();
  EXPECT_FALSE(ResolveHostIPv4("no-such-host.invalid", &address, &error));
  EXPECT_FALSE(error.empty());
}

TEST_F(Winsock, WakerEndsAWaitEarlyAndDrains) {
  Waker waker;
  ASSERT_TRUE(waker.valid());
  EXPECT_EQ(WaitReadable(kInvalidSocket, &waker, 0ms), 0);
  std::thread signaller([&] { waker.Signal(); });
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(WaitReadable(kInvalidSocket, &waker, 10000ms), kWakerSignalled);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5000ms);
  signaller.join();
  waker.Signal();
  waker.Signal();
  waker.Drain();  // one drain clears every signal
  EXPECT_EQ(WaitReadable(kInvalidSocket, &waker, 50ms), 0);
}

}  // namespace
