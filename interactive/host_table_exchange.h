// HostTableExchange: the one place that calls the host's TableTransfer object. Each
// name is passed as a new BSTR, freed after the call; the object is not owned and
// no reference is taken (the host keeps it alive while the controller uses it).
#pragma once

#include "interactive/table_exchange.h"
#include "interactive/table_transfer.h"

namespace kolvane::interactive {

class HostTableExchange : public TableExchange {
 public:
  explicit HostTableExchange(TableTransfer* transfer) : transfer_(transfer) {}

  bool FetchToolTable(std::u16string_view localFile) override;
  bool SendToolTable(std::u16string_view localFile) override;
  bool FetchTable(std::u16string_view table, std::u16string_view localFile) override;
  bool SendTable(std::u16string_view table, std::u16string_view localFile) override;
  bool FetchExchangeTable(std::u16string_view file) override;
  bool SendExchangeTable(std::u16string_view file, int32_t flag) override;

  TableTransfer* transfer() const { return transfer_; }

 private:
  TableTransfer* transfer_;
};

}  // namespace kolvane::interactive
