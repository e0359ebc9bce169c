#include "interactive/focas_session.h"

#include <algorithm>
#include <string>
#include <vector>

#include "focas/focas_classes.h"
#include "platform/bstr.h"
#include "platform/format.h"
#include "platform/user_message.h"

namespace kolvane::interactive {

namespace {

constexpr std::u16string_view kMessageCaption = u"Kolvane";

}  // namespace

HRESULT FocasSession::Open(std::u16string_view progId, std::u16string_view connection) {
  const focas::CreateFocasFn create = focas::FindSeriesClass(progId);
  if (create == nullptr || create(nullptr, IID_IFocas, focas_.out_void()) != S_OK || !focas_) return E_FAIL;
  platform::Bstr text(connection);
  if (focas_->Connect(text.get()) != S_OK) {
    focas_.Reset();
    return E_FAIL;
  }
  return S_OK;
}

HRESULT FocasSession::Read(int64_t number, double* value) {
  return focas_->ReadMacroVariableDbl(static_cast<SHORT>(number), value);
}

HRESULT FocasSession::Write(int64_t number, double value) {
  return focas_->WriteMacroVariableDbl(static_cast<SHORT>(number), value);
}

HRESULT FocasSession::Synchronise(int64_t synch) {
  INT count = 0;
  if (focas_->ReadMacroVariable(static_cast<INT>(synch), &count) != S_OK) return S_OK;
  return focas_->WriteMacroVariable(static_cast<SHORT>(synch), std::max(count - 1, 0));
}

HRESULT FocasSession::ApplyCorrection(std::span<const VariableChange> changes, int64_t synch,
                                      std::u16string_view operation) {
  size_t written = 0;
  while (written < changes.size() && Write(changes[written].variable, changes[written].after) == S_OK) ++written;
  if (written == changes.size() && Synchronise(synch) == S_OK) return S_OK;
  // What each variable holds as far as the writes tell: its value before, or the new
  // value where that was written and could not be written back.
  std::vector<double> held;
  for (const VariableChange& change : changes) held.push_back(change.before);
  const size_t failed = written;  // changes.size() when the counter's write failed
  bool restored = true;
  while (written > 0) {
    --written;
    if (Write(changes[written].variable, changes[written].before) != S_OK) {
      held[written] = changes[written].after;
      restored = false;
    }
  }
  if (!restored) ReportHalfApplied(changes, held, failed, operation);
  return E_FAIL;
}

void FocasSession::ReportHalfApplied(std::span<const VariableChange> changes, std::span<const double> held,
                                     size_t failed, std::u16string_view operation) {
  std::u16string what = failed < changes.size()
                            ? platform::Format("the write of #%d failed", changes[failed].variable)
                            : std::u16string(u"the synchronisation counter could not be written");
  std::u16string holds;
  for (size_t i = 0; i < changes.size(); ++i) {
    // Read back where the link still answers; otherwise what the writes tell.
    double now = held[i];
    if (Read(changes[i].variable, &now) != S_OK) now = held[i];
    if (!holds.empty()) holds += u", ";
    platform::AppendFormat(holds, "#%d = %.8g (before %.8g)", changes[i].variable, now, changes[i].before);
  }
  platform::ShowUserMessage(
      platform::Format("%s: %s, and the values already written could not all be written back. The control now "
                       "holds %s. Check these variables before correcting again.",
                       operation, what, holds),
      kMessageCaption);
}

}  // namespace kolvane::interactive
