// The advisory file lock over real lock files in a temporary directory. Two lock
// objects of one process exclude each other as two processes do (the settings and
// tool tests take the lock from several processes at once).
#include "platform/file_lock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>

#include "tests/support/portable.h"

namespace kolvane::platform {
namespace {

using namespace std::chrono_literals;
using Result = FileLock::Result;

TEST(FileLock, ExcludesAnotherHolderUntilReleased) {
  test_support::TempDir dir;
  const std::string path = (dir.path() / "settings.lock").string();
  FileLock first, second;
  ASSERT_EQ(first.Lock(path, 0ms), Result::kLocked);
  EXPECT_TRUE(first.locked());
  EXPECT_TRUE(std::filesystem::exists(path));

  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(second.Lock(path, 60ms), Result::kBusy);
  EXPECT_GE(std::chrono::steady_clock::now() - start, 60ms) << "the whole wait is tried";
  EXPECT_FALSE(second.locked());

  first.Unlock();
  EXPECT_FALSE(first.locked());
  EXPECT_EQ(second.Lock(path, 0ms), Result::kLocked);
  EXPECT_EQ(second.Lock(path, 0ms), Result::kFailed) << "one object holds one lock";
  second.Unlock();
  EXPECT_TRUE(std::filesystem::exists(path)) << "the lock file stays";
  EXPECT_EQ(first.Lock(path, 0ms), Result::kLocked);
}

TEST(FileLock, AHolderThatLetsGoDuringTheWaitIsFollowed) {
  test_support::TempDir dir;
  const std::string path = (dir.path() / "settings.lock").string();
  auto first = std::make_unique<FileLock>();
  ASSERT_EQ(first->Lock(path, 0ms), Result::kLocked);
  first.reset();  // the destructor lets go
  FileLock second;
  EXPECT_EQ(second.Lock(path, 1000ms), Result::kLocked);
}

TEST(FileLock, ALockFileThatCannotBeMadeFails) {
  test_support::TempDir dir;
  FileLock lock;
  EXPECT_EQ(lock.Lock((dir.path() / "missing" / "settings.lock").string(), 10ms), Result::kFailed);
  EXPECT_FALSE(lock.locked());
}

}  // namespace
}  // namespace kolvane::platform
