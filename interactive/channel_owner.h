// ChannelOwner: what a live-update channel asks of the controller that owns it.
// The controller (generation/) implements it; the channels see nothing else of
// their controller, so this folder never includes the generation layer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "machines/program_text_form.h"
#include "platform/com.h"

namespace kolvane::interactive {

class ChannelOwner {
 public:
  // The number of the first controller variable (the X value) of the work offset
  // that gcode names ("G55", "G54.1 P12"), as the owner's dialect numbers its work
  // offsets; the dialect's answer for a designation it does not know (5221, G54, on
  // the FANUC-style controllers). Changes nothing.
  virtual int32_t FirstOffsetVariable(std::u16string_view gcode) = 0;

  // The 1-based position of axis (machines::Axis, 0 X ... 8 C) in the machine's
  // AxesMapString; 0 when the machine has no such axis or axis is out of range.
  virtual int16_t AxisPosition(size_t axis) const = 0;

  // The owner's request index (the file channel names its requests by it): returns
  // the current value, then increments it.
  virtual int32_t NextRequestIndex() = 0;

  // The value that the host last gave the owner's RunningInterfac property (0 until
  // it does).
  virtual ULONG RunningInterface() const = 0;

  // How the owner's dialect writes program numbers (and comments and prints), which
  // the correction program it writes follows.
  virtual const machines::ProgramTextForm& TextForm() const = 0;

 protected:
  // Channels never delete their owner.
  ~ChannelOwner() = default;
};

}  // namespace kolvane::interactive
