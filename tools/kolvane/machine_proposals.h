// A machine set up from its controller's own proposals, as a host's set-up dialog
// does it: a controller is built for the record (MakeCtrlr::GetController), and
// every IDefaults answer that is a setting of the record goes into that setting:
// the move, circular and measurement templates, the plane, work-offset, load,
// enable and disable texts, the connection text of the record's channel type, the
// variables the probing macros report in, the units macro, the probe size and tool
// compensation tables and the result precision. The controller's own attach step
// may also adjust the record (a macro family it does not support, an empty axes
// map). VariablesBase is kept while it lies in the controller's proposed range and
// set to the range's start otherwise. A proposal the controller does not make (an
// answer other than S_OK) or that does not fit its setting leaves the setting as it
// is and is reported.
#pragma once

#include <string>
#include <vector>

#include "machines/machine_definition.h"

namespace kolvane::tools {

struct SkippedProposal {
  std::string field;   // "MoveCWString"
  std::string reason;  // "DefaultCWCircularBCMoveXYZ gave E_NOTIMPL"
};

// Applies the proposals of the record's controller to record and returns those it
// did not apply. Throws Failure(kExitOperationFailed) when no controller can be built
// for the record.
std::vector<SkippedProposal> ApplyControllerProposals(machines::MachineDefinition& record);

// The channel types (InterfaceType bits) that controller type ct allows, as the
// library answers IController::GetChannelTypes; 0 for a type it does not know.
int32_t AllowedChannelTypes(int32_t controllerType);

// "8 (test channel)"; the bits of a mask joined with ", ".
std::string ChannelTypeText(int32_t interfaceType);
std::string ChannelTypesText(int32_t mask);

}  // namespace kolvane::tools
