// CInteractive: the base of the live-update channels that carry work-offset,
// tool-offset and variable updates to the machine. The base class writes a small
// correction program for the user to run; the channel classes derive from it.
//
// A channel is created by its controller's attach with (record, controller) and
// owns neither: the controller owns the channel and deletes it through the virtual
// destructor.
#pragma once

#include <string_view>

#include "machines/machine_definition.h"
#include "platform/com.h"

namespace kolvane::generation {
class CController;
}

namespace kolvane::interactive {

class CInteractive {
 public:
  CInteractive(machines::MachineDefinition* record, generation::CController* controller)
      : record_(record), controller_(controller) {}
  virtual ~CInteractive() = default;
  CInteractive(const CInteractive&) = delete;
  CInteractive& operator=(const CInteractive&) = delete;

  // Virtual operations, in their fixed order after the destructor.
  virtual HRESULT UpdateWorkOffset(std::u16string_view gcode, std::u16string_view progname, std::u16string_view file,
                                   double rz, double ry, double rx, double dz, double dy, double dx);
  virtual HRESULT UpdateToolOffset(std::u16string_view toolNumber, std::u16string_view progname,
                                   std::u16string_view file, double dd, double dl);
  // The base channel can neither read nor write variables: E_FAIL.
  virtual HRESULT ReadCncVar(int32_t index, double* value);
  virtual HRESULT WriteCncVar(int32_t index, double value);

  machines::MachineDefinition* record() const { return record_; }
  generation::CController* controller() const { return controller_; }

 protected:
  machines::MachineDefinition* record_;
  generation::CController* controller_;
};

}  // namespace kolvane::interactive
