// FocasSession: the FOCAS connection of one operation of the FOCAS channel, and the
// one way that channel changes several variables at once (ApplyCorrection).
//
// A correction of the control is all or nothing: a host that sees a failed call
// retries it, so a failed call must leave every variable as it was. The values are
// read before anything is written; when a later write fails, what was written is
// written back; when even that fails, the user is shown what each variable of the
// correction now holds, read back from the control.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "contract/interfaces.h"
#include "platform/com.h"
#include "platform/com_object.h"

namespace kolvane::interactive {

// One variable of a correction: its number (checked focas::IsMacroVariable by the
// caller), the value it held and the value to write.
struct VariableChange {
  int64_t variable = 0;
  double before = 0.0;
  double after = 0.0;
};

class FocasSession {
 public:
  // Creates the series object that progId names and connects it with connection.
  // E_FAIL when progId names no series class, the object cannot be made, or its
  // Connect does not answer S_OK (the object is released at once). The object is
  // released (its connection closed) when the session ends, whichever way the
  // operation returns.
  HRESULT Open(std::u16string_view progId, std::u16string_view connection);

  HRESULT Read(int64_t number, double* value);
  HRESULT Write(int64_t number, double value);

  // Lowers the counter in variable synch by one, not below 0: the write's result,
  // or S_OK when the counter cannot be read (it is left alone then).
  HRESULT Synchronise(int64_t synch);

  // Writes every change in order, then lowers the counter in synch (Synchronise).
  // S_OK when all of it succeeded. When a write or the counter's write fails, every
  // change already written is written back to its value before (latest first) and
  // the result is E_FAIL: the control holds what it held before, the counter
  // included. When a write-back fails too, the user is shown, for operation, the
  // value each variable of the correction now holds and held before.
  HRESULT ApplyCorrection(std::span<const VariableChange> changes, int64_t synch, std::u16string_view operation);

 private:
  // Tells the user what the control holds after a correction that failed at
  // changes[failed] (the counter's write when failed is changes.size()) and could
  // not be taken back: each variable read back, or, where the link no longer
  // answers, held, what the writes tell it holds.
  void ReportHalfApplied(std::span<const VariableChange> changes, std::span<const double> held, size_t failed,
                         std::u16string_view operation);

  platform::ComPtr<IFocas> focas_;
};

}  // namespace kolvane::interactive
