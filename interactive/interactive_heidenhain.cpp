#include "interactive/interactive_heidenhain.h"

#include <system_error>

#include "interactive/correction_program.h"
#include "interactive/heidenhain_table_edits.h"
#include "platform/file_io.h"
#include "platform/file_path.h"
#include "platform/format.h"
#include "platform/number_field.h"
#include "platform/text.h"
#include "platform/user_message.h"

namespace kolvane::interactive {

namespace fs = std::filesystem;

namespace {

constexpr int32_t kSendExchangeFlag = 1;
// Places after the point of the values the tables take ("%+7.4lf", " %-8.4lf").
constexpr int kTableDecimals = 4;
constexpr std::u16string_view kMessageCaption = u"Kolvane";

}  // namespace

CInteractiveHeidenhain::CInteractiveHeidenhain(machines::MachineDefinition* record, ChannelOwner* owner,
                                               fs::path workingDirectory)
    : CInteractive(record, owner),
      columns_(ReadHeidenhainOptions(workingDirectory).columns),
      directory_(std::move(workingDirectory)) {}

bool CInteractiveHeidenhain::ReadFetched(const fs::path& path, std::string& bytes) const {
  return platform::ReadWholeFile(platform::NarrowPath(path), bytes);
}

bool CInteractiveHeidenhain::WriteToSend(const fs::path& path, const std::string& bytes) const {
  return platform::WriteFileAtomically(platform::NarrowPath(path), bytes);
}

HRESULT CInteractiveHeidenhain::UpdateToolOffset(std::u16string_view toolNumber, std::u16string_view, std::u16string_view,
                                                 double dd, double dl) {
  const auto tool = ScanToolNumber(toolNumber, kHeidenhainLastTool);
  if (!tool || !transfer_ || !CorrectionsFit({dd * 0.5, dl}, kTableDecimals)) return E_FAIL;
  const fs::path fetched = Local(kHeidenhainToolsFile), update = Local(kHeidenhainUpdateToolsFile);
  std::error_code ec;
  fs::remove(fetched, ec);  // a fetch that stores nothing must not leave an old table to edit
  std::string table;
  if (!transfer_->FetchToolTable(fetched.u16string()) || !ReadFetched(fetched, table)) return E_FAIL;
  const auto edited = EditToolTable(table, ToolTableEdit{*tool, dd, dl, columns_});
  const auto original = OriginalToolTable(table, *tool);
  if (!edited || !original || !WriteToSend(update, *edited) || !transfer_->SendToolTable(update.u16string()))
    return E_FAIL;
  return AcknowledgeOrTakeBack(u"UpdateToolOffset", platform::Format("line of tool %d", *tool), [&] {
    return WriteToSend(update, *original) && transfer_->SendToolTable(update.u16string());
  });
}

HRESULT CInteractiveHeidenhain::UpdateWorkOffset(std::u16string_view, std::u16string_view, std::u16string_view file,
                                                 double, double, double, double dz, double dy, double dx) {
  const auto name = ParsePointTableName(file);
  if (!name || !transfer_ || !CorrectionsFit({dx, dy, dz}, kTableDecimals)) return E_FAIL;
  const fs::path fetched = Local(kHeidenhainPointsFile), update = Local(kHeidenhainUpdatePointsFile);
  std::error_code ec;
  fs::remove(fetched, ec);
  std::string table;
  if (!transfer_->FetchTable(name->table, fetched.u16string()) || !ReadFetched(fetched, table)) return E_FAIL;
  PointTableEdit edit{name->sourceRow, name->targetRow, dx, dy, dz, name->preset, 1.0};
  if (record_ != nullptr) edit.unitsExpected = record_->UnitsExpected;
  const auto edited = EditPointTable(table, edit);
  if (!edited || !WriteToSend(update, *edited) || !transfer_->SendTable(name->table, update.u16string()))
    return E_FAIL;
  const std::u16string changed = platform::Format("row %d of %s", name->targetRow, name->table);
  return AcknowledgeOrTakeBack(u"UpdateWorkOffset", changed, [&] {
    return WriteToSend(update, table) && transfer_->SendTable(name->table, update.u16string());
  });
}

HRESULT CInteractiveHeidenhain::AcknowledgeOrTakeBack(std::u16string_view operation, std::u16string_view changed,
                                                     const std::function<bool()>& takeBack) {
  if (AcknowledgeTable() == S_OK) return S_OK;
  // A host that retries the failed call must not find the correction applied.
  if (takeBack()) return E_FAIL;
  platform::ShowUserMessage(
      platform::Format("%s: the exchange table TAB1.TAB could not be acknowledged, and the table as it was "
                       "could not be sent back either: the control holds the corrected %s. Check it before "
                       "correcting again.",
                       operation, changed),
      kMessageCaption);
  return E_FAIL;
}

HRESULT CInteractiveHeidenhain::RunExchangePass(ExchangePass pass, int32_t index, double value, double* read) {
  if (pass != ExchangePass::kAcknowledge && (index < 0 || index >= kExchangeTableValues)) return E_FAIL;
  if (!transfer_) return E_FAIL;
  const fs::path exchange = Local(kHeidenhainExchangeFile);
  std::error_code ec;
  fs::remove(exchange, ec);
  std::string table;
  if (!transfer_->FetchExchangeTable(exchange.u16string()) || !ReadFetched(exchange, table)) return E_FAIL;
  const auto edited = EditExchangeTable(table, {pass, index, value});
  if (!edited || !WriteToSend(exchange, edited->table) ||
      !transfer_->SendExchangeTable(exchange.u16string(), kSendExchangeFlag))
    return E_FAIL;
  if (read != nullptr) *read = edited->value;
  return S_OK;
}

HRESULT CInteractiveHeidenhain::AcknowledgeTable() {
  return RunExchangePass(ExchangePass::kAcknowledge, 0, 0.0, nullptr);
}

HRESULT CInteractiveHeidenhain::ReadCncVar(int32_t index, double* value) {
  if (value == nullptr) return E_POINTER;
  return RunExchangePass(ExchangePass::kRead, index, 0.0, value);
}

HRESULT CInteractiveHeidenhain::WriteCncVar(int32_t index, double value) {
  if (!platform::FitsNumberField(value, kTableDecimals)) return E_FAIL;
  return RunExchangePass(ExchangePass::kWrite, index, value, nullptr);
}

}  // namespace kolvane::interactive
