// The control's side of a Heidenhain table transfer for the tests: tables served
// from a "control" directory, every table sent back kept with its bytes (and stored
// on the control, so that the next fetch sees it), and failures on demand.
#pragma once

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "interactive/table_exchange.h"
#include "platform/text.h"

namespace kolvane::interactive::testing {

class HeidenhainControl : public TableExchange {
 public:
  struct Sent {
    std::string table;
    std::string bytes;
    bool operator==(const Sent&) const = default;
  };

  explicit HeidenhainControl(std::filesystem::path control) : control_(std::move(control)) {
    std::filesystem::create_directories(control_);
  }

  // A table as the control holds it: "TOOL.T", "TAB1.TAB" or a named table.
  void Put(const std::string& table, const std::string& bytes) {
    std::ofstream(control_ / table, std::ios::binary | std::ios::trunc) << bytes;
  }

  bool FetchToolTable(std::u16string_view localFile) override {
    return Fetch("FetchToolTable", "TOOL.T", localFile);
  }
  bool SendToolTable(std::u16string_view localFile) override { return Send("SendToolTable", "TOOL.T", localFile); }
  bool FetchTable(std::u16string_view table, std::u16string_view localFile) override {
    return Fetch("FetchTable", platform::ToUtf8(table), localFile);
  }
  bool SendTable(std::u16string_view table, std::u16string_view localFile) override {
    return Send("SendTable", platform::ToUtf8(table), localFile);
  }
  bool FetchExchangeTable(std::u16string_view file) override { return Fetch("FetchExchangeTable", "TAB1.TAB", file); }
  bool SendExchangeTable(std::u16string_view file, int32_t flag) override {
    flags.push_back(flag);
    return Send("SendExchangeTable", "TAB1.TAB", file);
  }

  // "<operation> <table> <local file name>" per call, in call order.
  std::vector<std::string> calls;
  // Every local file path the channel named.
  std::vector<std::filesystem::path> localFiles;
  std::vector<Sent> sent;
  std::vector<int32_t> flags;
  std::set<std::string> failing;    // operations that report failure ...
  std::map<std::string, int> succeedFirst;  // ... after succeeding this many times
  bool fetchWritesNothing = false;  // fetches report success but store no file

 private:
  bool Fails(const std::string& op) {
    if (failing.count(op) == 0) return false;
    auto first = succeedFirst.find(op);
    if (first == succeedFirst.end() || first->second == 0) return true;
    --first->second;
    return false;
  }
  static std::string Read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "<missing>";
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  bool Fetch(const std::string& op, const std::string& table, std::u16string_view localFile) {
    const std::filesystem::path local(localFile);
    calls.push_back(op + " " + table + " " + local.filename().string());
    localFiles.push_back(local);
    if (Fails(op)) return false;
    if (fetchWritesNothing) return true;
    std::error_code ec;  // a table the control does not have: the fetch fails
    return std::filesystem::copy_file(control_ / table, local, std::filesystem::copy_options::overwrite_existing, ec);
  }
  bool Send(const std::string& op, const std::string& table, std::u16string_view localFile) {
    const std::filesystem::path local(localFile);
    calls.push_back(op + " " + table + " " + local.filename().string());
    localFiles.push_back(local);
    if (Fails(op)) return false;
    sent.push_back({table, Read(local)});
    Put(table, sent.back().bytes);
    return true;
  }

  std::filesystem::path control_;
};

}  // namespace kolvane::interactive::testing
