// Shared pieces of the channel tests: a temporary directory that is removed
// afterwards, an owner with a known work-offset table, and file helpers.
//
// The channels see their controller only through interactive::ChannelOwner, so
// these tests give them a small owner of their own instead of a controller.
#pragma once

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>

#include "interactive/channel_owner.h"
#include "machines/machine_definition.h"
#include "platform/com.h"
#include "tests/support/portable.h"

namespace kolvane::interactive::testing {

namespace fs = std::filesystem;

// Every line break a host text may hold (platform::IsLineBreak), each in a program
// name that would otherwise put a block of its own into the program.
inline const std::u16string kLineBreakNames[] = {u"1000\nG91G28Z0", u"1000\rM98P9", u"1000\r\n", u"P\vM98",
                                                 u"P\fM98",         u"P\u0085M98",   u"P\u2028M98", u"P\u2029M98"};

class TempDir : public test_support::TempDir {
 public:
  TempDir() : test_support::TempDir("kolvane-interactive-") {}
};

// An owner whose work offsets are known to the test (G55 5241, anything else 5221);
// it remembers the last offset code it was asked about. Attach takes the axes map
// of a record as a controller's attach does.
class OffsetTableOwner : public ChannelOwner {
 public:
  void Attach(machines::MachineDefinition& record) { axes = machines::BuildAxesMap(record); }

  int32_t FirstOffsetVariable(std::u16string_view gcode) override {
    lastOffset = std::u16string(gcode);
    return gcode == u"G55" ? 5241 : 5221;
  }
  int16_t AxisPosition(size_t axis) const override { return axis < axes.size() ? axes[axis] : 0; }
  int32_t NextRequestIndex() override { return requestIndex++; }
  ULONG RunningInterface() const override { return runningInterface; }
  const machines::ProgramTextForm& TextForm() const override { return *textForm; }

  machines::AxesMap axes{};
  const machines::ProgramTextForm* textForm = &machines::kFanucTextForm;
  ULONG runningInterface = 0;
  int32_t requestIndex = 0;
  std::u16string lastOffset;
};

inline std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Every file of a directory by name, with its contents (empty when the directory
// does not exist).
inline std::map<std::string, std::string> Files(const fs::path& directory) {
  std::map<std::string, std::string> files;
  std::error_code ec;
  if (!fs::is_directory(directory, ec)) return files;
  for (const auto& entry : fs::directory_iterator(directory))
    files[entry.path().filename().string()] = entry.is_regular_file() ? ReadFile(entry.path()) : "<dir>";
  return files;
}

// The local time stamp of request names for a moment offset from now.
inline std::string Stamp(std::time_t offsetSeconds = 0) {
  std::time_t t = std::time(nullptr) + offsetSeconds;
  char text[32] = {};
  std::strftime(text, sizeof text, "%Y%m%d%H%M%S", std::localtime(&t));
  return text;
}

}  // namespace kolvane::interactive::testing
