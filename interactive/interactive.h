// CInteractive: the base of the live-update channels that carry work-offset,
// tool-offset and variable updates to the machine. The base class writes a small
// correction program for the user to run; the channel classes derive from it.
//
// A channel is created by its controller's attach with (record, controller) and
// owns neither: the controller owns the channel and deletes it through the virtual
// destructor. The channel reaches its controller only through ChannelOwner, and
// the controller points it at every record it attaches later (FollowRecord).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "interactive/channel_owner.h"
#include "machines/machine_definition.h"
#include "platform/com.h"

namespace kolvane::interactive {

// A rotation correction above kMarkedRotation carries the host's rotation marker:
// kRotationMarker added to the value.
inline constexpr double kMarkedRotation = 9000.0;
inline constexpr double kRotationMarker = 10000.0;

// Takes a marked rotation back to its value; true when it was marked.
inline bool UnmarkRotation(double& rotation) {
  if (rotation <= kMarkedRotation) return false;
  rotation -= kRotationMarker;
  return true;
}

// The tool numbers of the FANUC-style offset tables: 1 to kLastTool.
inline constexpr int32_t kLastTool = 200;

class CInteractive {
 public:
  CInteractive(machines::MachineDefinition* record, ChannelOwner* owner) : record_(record), owner_(owner) {}
  virtual ~CInteractive() = default;
  CInteractive(const CInteractive&) = delete;
  CInteractive& operator=(const CInteractive&) = delete;

  // Virtual operations, in their fixed order after the destructor.
  //
  // The two updates write a correction program into file (created or replaced;
  // narrow text, CR LF line ends): "O<progname>", one line per non-zero
  // correction, "M30". The program is built whole and written under a temporary
  // name renamed over file, so no truncated program is left to run and a failed
  // call leaves an earlier file as it was. A progname that IsTapeProgramName
  // refuses (a line break, a "%") is refused (E_FAIL, nothing written); so is a
  // correction that does not fit a number field (CorrectionsFit, 4 places),
  // whichever axis it is for.
  //
  // UpdateWorkOffset adds dx, dy, dz, rx, ry, rz to the variables of the offset
  // that the owner's FirstOffsetVariable(gcode) names, at the axes' positions in
  // the axes map; axes the machine lacks and rotations above 9000 (marked by the
  // host) are left out. E_FAIL without controller, when the file fails, or when a
  // line's variable lies beyond the 32-bit numbers (nothing is written then).
  virtual HRESULT UpdateWorkOffset(std::u16string_view gcode, std::u16string_view progname, std::u16string_view file,
                                   double rz, double ry, double rx, double dz, double dy, double dx);
  // UpdateToolOffset adds dd / 2 to the radius wear (WearDiameter + tool) and dl
  // to the length wear (WearLength + tool) of tool 1 to 200. E_POINTER without
  // record; E_FAIL for another tool number or a table that puts the tool's variable
  // beyond the 32-bit numbers (no file for either), or when the file fails.
  virtual HRESULT UpdateToolOffset(std::u16string_view toolNumber, std::u16string_view progname,
                                   std::u16string_view file, double dd, double dl);
  // The base channel can neither read nor write variables: E_FAIL.
  virtual HRESULT ReadCncVar(int32_t index, double* value);
  virtual HRESULT WriteCncVar(int32_t index, double value);

  machines::MachineDefinition* record() const { return record_; }
  ChannelOwner* owner() const { return owner_; }

  // Points the channel at record, the record its controller now works on. The
  // controller calls it on every attach, so that no channel goes on reading a record
  // that the host has replaced (and may have freed). Changes nothing else.
  void FollowRecord(machines::MachineDefinition* record) { record_ = record; }

 protected:
  machines::MachineDefinition* record_;
  ChannelOwner* owner_;
};

// The lines of the base correction program, for the channels that write it with a
// line of their own. Each line ends in "\n" (WriteCorrectionProgram makes it CR LF).
//
// The program's first line: progname as a program number in the owner's text form
// ("O<progname>"; the base form without an owner).
std::u16string CorrectionProgramLine(const ChannelOwner* owner, std::u16string_view progname);
// Appends the line that adds value to the variable at axis's position in the offset
// whose first variable is first. Nothing is written for a marked rotation, an axis
// the machine lacks, or a zero correction. False when the line's variable is no
// variable number.
bool AppendOffsetLine(std::u16string& text, const ChannelOwner& owner, size_t axis, int32_t first, double value);
// Appends the line that adds value to the wear variable of tool in the table whose
// variable for tool 0 is table; false when that is no variable number.
bool AppendWearLine(std::u16string& text, int32_t table, int32_t tool, double value);

}  // namespace kolvane::interactive
