// The controller factory: one registration row per controller class, which says
// everything the rest of the system must know of a dialect: which ControllerType
// values (and which InterfaceType and MacroType among them) select it, how it is
// constructed, which channel types those controller types accept, the form its
// printed records take and the family of its probing-macro scripts. The factory,
// the Generic facade, the command-line tool, the tests and the benchmarks iterate
// these rows; none of them names a last type or a class of its own.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "machines/machine_definition.h"

namespace kolvane::generation {
class CController;
}

namespace kolvane::factory {

using machines::MachineDefinition;

// A range of ControllerType values, both ends included.
struct TypeRange {
  int32_t first, last;
  constexpr bool Holds(int32_t type) const { return type >= first && type <= last; }
};

// The range of a row that takes every ControllerType that no other row names.
inline constexpr TypeRange kOtherTypes = {INT32_MIN, INT32_MIN};

// What a row asks of the record's InterfaceType (and MacroType) besides its types.
enum class When {
  kAlways,
  kNetwork,                    // InterfaceType 2
  kNotNetwork,                 // any other InterfaceType
  kNetworkOrModelLink,         // InterfaceType 2 or 4, MacroType not 16
  kNetworkOrModelLinkMacro16,  // InterfaceType 2 or 4, MacroType 16
  kNotNetworkOrModelLink,      // neither 2 nor 4
};

using Constructor = std::unique_ptr<generation::CController> (*)(MachineDefinition* record);

struct ControllerRow {
  TypeRange types;
  When when;
  std::u16string_view className;  // as in the class tree ("CController", "CSnkCtrlr", ...)
  Constructor construct;          // nullptr when the object cannot be created
  // The InterfaceType values (a mask) that these controller types accept through
  // this row; a type's channel types are those of all its rows together.
  int32_t channelTypes;
  // The name of the printed form of its records (results::FindDialect).
  std::string_view recordForm;
  // The family whose probing-macro scripts it runs (CController::MacroScriptFamily);
  // empty when the class takes it from the record on attach.
  std::u16string_view scriptFamily;
};

// Every row, in the order selection tries them.
std::span<const ControllerRow> ControllerRows();

// The row for a record's ControllerType, InterfaceType and MacroType (first match
// wins). Never fails: a type that no row names falls back to the Ethernet
// (InterfaceType 2) or the base class.
const ControllerRow& SelectController(int32_t controllerType, int32_t interfaceType, int32_t macroType);

// The first row of every class, in the order of the table (one entry per class).
std::vector<const ControllerRow*> ControllerClasses();

// The lowest and highest ControllerType that a row names.
TypeRange KnownControllerTypes();

// The mask of InterfaceType values allowed for a ControllerType; 0 for a type that
// no row names.
int32_t ChannelTypesFor(int32_t controllerType);

}  // namespace kolvane::factory
