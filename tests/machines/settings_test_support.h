// Helpers for the settings tests: a temporary host directory that is removed
// afterwards, and settings files built byte by byte.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>

#include "machines/settings_database.h"
#include "platform/file_io.h"

namespace kolvane::machines::testing {

namespace fs = std::filesystem;

// A fresh directory below the system's temporary directory, removed with its contents.
class TempDirectory {
 public:
  TempDirectory() {
    std::random_device rd;
    path_ = fs::temp_directory_path() / ("kolvane-settings-" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(path_);
  }
  ~TempDirectory() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  TempDirectory(const TempDirectory&) = delete;
  TempDirectory& operator=(const TempDirectory&) = delete;

  std::string path() const { return path_.string(); }
  std::string operator/(std::string_view name) const { return (path_ / name).string(); }

 private:
  fs::path path_;
};

// One 656-byte record as the file holds it.
inline std::string Record(uint32_t kind, std::u16string_view name, int32_t number = 0, double real = 0.0,
                          std::u16string_view text = {}) {
  std::string r(656, '\0');
  auto put16 = [&](size_t at, std::u16string_view s) {
    for (size_t i = 0; i < s.size(); ++i) {
      r[at + 2 * i] = static_cast<char>(s[i] & 0xFF);
      r[at + 2 * i + 1] = static_cast<char>(s[i] >> 8);
    }
  };
  for (int i = 0; i < 4; ++i) r[i] = static_cast<char>((kind >> (8 * i)) & 0xFF);
  put16(4, name);
  for (int i = 0; i < 4; ++i) r[132 + i] = static_cast<char>((static_cast<uint32_t>(number) >> (8 * i)) & 0xFF);
  uint64_t bits;
  std::memcpy(&bits, &real, 8);
  for (int i = 0; i < 8; ++i) r[136 + i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
  put16(144, text);
  return r;
}

inline std::string Header(uint8_t schema = 3, uint16_t size = 656) {
  return std::string{static_cast<char>(schema), static_cast<char>(size & 0xFF), static_cast<char>(size >> 8)};
}

// A file of count number settings "RIRAvazud.N<i>" = i.
inline std::string NumberFile(int count, uint8_t schema = 3) {
  std::string file = Header(schema);
  for (int i = 0; i < count; ++i) file += Record(2, u"RIRAvazud.N" + std::u16string(1, char16_t(u'0' + i)), i);
  return file;
}

inline std::string ReadFile(const std::string& path) {
  std::string contents;
  if (!platform::ReadWholeFile(path, contents)) ADD_FAILURE() << "cannot read " << path;
  return contents;
}

inline void WriteFile(const std::string& path, std::string_view contents) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
  ASSERT_TRUE(out.good()) << path;
}

// Points the process-wide database at directory for the life of a scope.
class ScopedHostDirectory {
 public:
  explicit ScopedHostDirectory(const std::string& directory) { SettingsDatabase::SetHostDirectoryOverride(directory); }
  ~ScopedHostDirectory() { SettingsDatabase::SetHostDirectoryOverride(std::nullopt); }
  ScopedHostDirectory(const ScopedHostDirectory&) = delete;
  ScopedHostDirectory& operator=(const ScopedHostDirectory&) = delete;
};

// A host directory with its database path.
struct HostFixture {
  TempDirectory dir;
  std::string dataDirectory() const { return dir / "CncMachineData"; }
  std::string databasePath() const { return platform::JoinPath(dataDirectory(), "CncSettings.dat"); }
  SettingsDatabase NewDatabase() const { return SettingsDatabase(HostDirectory::Fixed(dir.path())); }
};

}  // namespace kolvane::machines::testing
