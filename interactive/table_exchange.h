// TableExchange: what the Heidenhain channel needs of the host's table transfer.
// Each operation moves one table between the control and a local file and reports
// success. The host's object is reached through HostTableExchange; tests serve the
// tables themselves.
#pragma once

#include <cstdint>
#include <string_view>

namespace kolvane::interactive {

class TableExchange {
 public:
  virtual ~TableExchange() = default;
  // The control's tool table into localFile; localFile into the tool table.
  virtual bool FetchToolTable(std::u16string_view localFile) = 0;
  virtual bool SendToolTable(std::u16string_view localFile) = 0;
  // The named table (such as "PRESET.PR") into localFile, and back.
  virtual bool FetchTable(std::u16string_view table, std::u16string_view localFile) = 0;
  virtual bool SendTable(std::u16string_view table, std::u16string_view localFile) = 0;
  // The exchange table into file, and back (flag is always 1).
  virtual bool FetchExchangeTable(std::u16string_view file) = 0;
  virtual bool SendExchangeTable(std::u16string_view file, int32_t flag) = 0;
};

}  // namespace kolvane::interactive
