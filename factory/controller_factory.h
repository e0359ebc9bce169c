// The controller factory: which controller class a machine definition gets, how it
// is constructed, and which channel types each controller type allows.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "machines/machine_definition.h"

namespace kolvane::generation {
class CController;
}

namespace kolvane::factory {

using machines::MachineDefinition;

enum class ControllerClass {
  kGeneric,
  kEthernet,
  kSnk,
  kHaas,
  kSiemensEnet,
  kSiemensFile,
  kAcramatic950,
  kSiemensA2100PI,
  kSiemensA2100,
  kHeidenhain,
  kMazak,
  kMazakIntegrex,
  kTosnuc888,
  kOkuma,
  kScripted,
};

// The class for a record's ControllerType, InterfaceType and MacroType. Never fails:
// a type outside the table falls back to the Ethernet (InterfaceType 2) or the
// generic class.
ControllerClass SelectControllerClass(int32_t controllerType, int32_t interfaceType, int32_t macroType);

// Every class the factory constructs, in the order of its table.
std::vector<ControllerClass> ControllerClasses();

// The class's name as in the class tree ("CController", "CSnkCtrlr", ...).
std::u16string_view ControllerClassName(ControllerClass cls);

// Constructs the controller of class cls (the scripted one takes the record).
// Returns nullptr when it cannot be created.
std::unique_ptr<generation::CController> ConstructController(ControllerClass cls, MachineDefinition* record);

// The mask of InterfaceType values allowed for a ControllerType; 0 for unknown types.
int32_t ChannelTypesFor(int32_t controllerType);

}  // namespace kolvane::factory
