#include "interactive/host_table_exchange.h"

#include "platform/bstr.h"

namespace kolvane::interactive {

namespace {

using platform::Bstr;

// A failed allocation counts as a failed transfer.
bool Ok(const Bstr& a) { return a.get() != nullptr; }

}  // namespace

bool HostTableExchange::FetchToolTable(std::u16string_view localFile) {
  Bstr local(localFile);
  return Ok(local) && transfer_->FetchToolTable(local.get()) != 0;
}

bool HostTableExchange::SendToolTable(std::u16string_view localFile) {
  Bstr local(localFile);
  return Ok(local) && transfer_->SendToolTable(local.get()) != 0;
}

bool HostTableExchange::FetchTable(std::u16string_view table, std::u16string_view localFile) {
  Bstr name(table), local(localFile);
  return Ok(name) && Ok(local) && transfer_->FetchTable(name.get(), local.get()) != 0;
}

bool HostTableExchange::SendTable(std::u16string_view table, std::u16string_view localFile) {
  Bstr name(table), local(localFile);
  return Ok(name) && Ok(local) && transfer_->SendTable(name.get(), local.get()) != 0;
}

bool HostTableExchange::FetchExchangeTable(std::u16string_view file) {
  Bstr local(file);
  return Ok(local) && transfer_->FetchExchangeTable(local.get()) != 0;
}

bool HostTableExchange::SendExchangeTable(std::u16string_view file, int32_t flag) {
  Bstr local(file);
  return Ok(local) && transfer_->SendExchangeTable(local.get(), flag) != 0;
}

}  // namespace kolvane::interactive
