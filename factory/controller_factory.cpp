#include "factory/controller_factory.h"

#include <new>

#include "generation/controller.h"
#include "dialects/acramatic950.h"
#include "dialects/ethernet_ctrlr.h"
#include "dialects/haas.h"
#include "dialects/heidenhain.h"
#include "dialects/mazak.h"
#include "dialects/mazak_integrex.h"
#include "dialects/okuma.h"
#include "dialects/scripted.h"
#include "dialects/siemens_a2100.h"
#include "dialects/siemens_a2100_pi.h"
#include "dialects/siemens_enet.h"
#include "dialects/siemens_file.h"
#include "dialects/snk_ctrlr.h"
#include "dialects/tosnuc888.h"
#include "machines/machine_codes.h"

namespace kolvane::factory {

namespace {

using namespace machines;  // the ControllerType and InterfaceType names

constexpr int32_t kAnyType = INT32_MIN;  // a row that matches every ControllerType

// Conditions on InterfaceType: the network link, or the network or model link.
enum class When { kAlways, kNetwork, kNotNetwork, kNetworkOr16i, kNotNetworkOr16i };

struct SelectionRow {
  int32_t firstType, lastType;
  When when;
  bool macro16Only;  // row applies only with MacroType 16 (and the next only without)
  ControllerClass cls;
};

// Selection by ControllerType (first match wins); the last two rows catch every
// other type.
constexpr SelectionRow kSelection[] = {
    {kControllerGeneric, kControllerGeneric, When::kAlways, false, ControllerClass::kGeneric},
    {kControllerFanucFirst, kControllerFanucLast, When::kNotNetworkOr16i, false, ControllerClass::kGeneric},
    {kControllerFanucFirst, kControllerFanucLast, When::kNetworkOr16i, true, ControllerClass::kSnk},
    {kControllerFanucFirst, kControllerFanucLast, When::kNetworkOr16i, false, ControllerClass::kEthernet},
    {kControllerHaas, kControllerHaas, When::kAlways, false, ControllerClass::kHaas},
    {kControllerSiemensFirst, kControllerSiemensLast, When::kNetwork, false, ControllerClass::kSiemensEnet},
    {kControllerSiemensFirst, kControllerSiemensLast, When::kNotNetwork, false, ControllerClass::kSiemensFile},
    {kControllerAcramatic950, kControllerAcramatic950, When::kAlways, false, ControllerClass::kAcramatic950},
    {kControllerAcramatic2100, kControllerAcramatic2100, When::kNetwork, false, ControllerClass::kSiemensA2100PI},
    {kControllerAcramatic2100, kControllerAcramatic2100, When::kNotNetwork, false, ControllerClass::kSiemensA2100},
    {kControllerHeidenhain, kControllerHeidenhain, When::kAlways, false, ControllerClass::kHeidenhain},
    {kControllerMazak, kControllerMazak, When::kAlways, false, ControllerClass::kMazak},
    {kControllerMazakIntegrex, kControllerMazakIntegrex, When::kAlways, false, ControllerClass::kMazakIntegrex},
    {kControllerTosnuc888, kControllerTosnuc888, When::kAlways, false, ControllerClass::kTosnuc888},
    {kControllerOkuma, kControllerOkuma, When::kAlways, false, ControllerClass::kOkuma},
    {kControllerScripted, kControllerScripted, When::kAlways, false, ControllerClass::kScripted},
    {kAnyType, kAnyType, When::kNetwork, false, ControllerClass::kEthernet},
    {kAnyType, kAnyType, When::kNotNetwork, false, ControllerClass::kGeneric},
};

bool Holds(When when, int32_t interfaceType) {
  bool network = interfaceType == kInterfaceNetwork;
  bool networkOr16i = interfaceType == kInterfaceNetwork || interfaceType == kInterfaceModelLink;
  switch (when) {
    case When::kAlways: return true;
    case When::kNetwork: return network;
    case When::kNotNetwork: return !network;
    case When::kNetworkOr16i: return networkOr16i;
    case When::kNotNetworkOr16i: return !networkOr16i;
  }
  return false;
}

using Constructor = std::unique_ptr<generation::CController> (*)(MachineDefinition* record);

template <class T>
std::unique_ptr<generation::CController> Make(MachineDefinition*) {
  return std::unique_ptr<generation::CController>(new (std::nothrow) T());
}

// The scripted controller takes the record in its constructor.
std::unique_ptr<generation::CController> MakeScripted(MachineDefinition* record) {
  return std::unique_ptr<generation::CController>(new (std::nothrow) dialects::CScripted(record));
}

struct ClassRow {
  ControllerClass cls;
  std::u16string_view name;
  Constructor construct;
};

// How each class is constructed. Classes whose dialect is not part of this build
// yet are constructed as the generic CController until their dialect replaces the row.
constexpr ClassRow kClasses[] = {
    {ControllerClass::kGeneric, u"CController", &Make<generation::CController>},
    {ControllerClass::kEthernet, u"CEthernetCtrlr", &Make<dialects::CEthernetCtrlr>},
    {ControllerClass::kSnk, u"CSnkCtrlr", &Make<dialects::CSnkCtrlr>},
    {ControllerClass::kHaas, u"CHaas", &Make<dialects::CHaas>},
    {ControllerClass::kSiemensEnet, u"CSiemensEnet", &Make<dialects::CSiemensEnet>},
    {ControllerClass::kSiemensFile, u"CSiemensFile", &Make<dialects::CSiemensFile>},
    {ControllerClass::kAcramatic950, u"CAcramatic950", &Make<dialects::CAcramatic950>},
    {ControllerClass::kSiemensA2100PI, u"CSiemensA2100PI", &Make<dialects::CSiemensA2100PI>},
    {ControllerClass::kSiemensA2100, u"CSiemensA2100", &Make<dialects::CSiemensA2100>},
    {ControllerClass::kHeidenhain, u"CHeidenhain", &Make<dialects::CHeidenhain>},
    {ControllerClass::kMazak, u"CMazak", &Make<dialects::CMazak>},
    {ControllerClass::kMazakIntegrex, u"CMazakIntegrex", &Make<dialects::CMazakIntegrex>},
    {ControllerClass::kTosnuc888, u"CTosnuc888", &Make<dialects::CTosnuc888>},
    {ControllerClass::kOkuma, u"COkuma", &Make<dialects::COkuma>},
    {ControllerClass::kScripted, u"CScripted", &MakeScripted},
};

const ClassRow* FindRow(ControllerClass cls) {
  for (const ClassRow& row : kClasses)
    if (row.cls == cls) return &row;
  return nullptr;
}

struct ChannelRow {
  int32_t firstType, lastType, mask;
};

constexpr int32_t kSerialOrFiles = kInterfaceSerial | kInterfaceJournalFiles;
constexpr ChannelRow kChannelTypes[] = {
    {kControllerGeneric, kControllerGeneric, kSerialOrFiles | kInterfaceTest},
    {kControllerFanucFirst, kControllerFanucLast, kSerialOrFiles | kInterfaceNetwork | kInterfaceModelLink},
    {kControllerHaas, kControllerHaas, kSerialOrFiles},
    {kControllerSiemensFirst, kControllerSiemensFirst, kInterfaceJournalFiles},
    {kControllerSiemensFirst + 1, kControllerSiemensLast, kInterfaceJournalFiles | kInterfaceNetwork},
    {kControllerAcramatic950, kControllerAcramatic2100, kSerialOrFiles},
    {kControllerHeidenhain, kControllerHeidenhain, kInterfaceJournalFiles | kInterfaceLocalNetwork},
    {kControllerMazak, kControllerScripted, kSerialOrFiles},
};

}  // namespace

ControllerClass SelectControllerClass(int32_t controllerType, int32_t interfaceType, int32_t macroType) {
  for (const SelectionRow& row : kSelection) {
    bool typeMatches = row.firstType == kAnyType || (controllerType >= row.firstType && controllerType <= row.lastType);
    if (!typeMatches) continue;
    // A row of the fallback pair matches only types that no explicit row covers.
    if (row.firstType == kAnyType && controllerType >= kControllerGeneric && controllerType <= kControllerLast)
      continue;
    if (!Holds(row.when, interfaceType)) continue;
    if (row.macro16Only && macroType != 16) continue;
    return row.cls;
  }
  return ControllerClass::kGeneric;
}

std::vector<ControllerClass> ControllerClasses() {
  std::vector<ControllerClass> classes;
  for (const ClassRow& row : kClasses) classes.push_back(row.cls);
  return classes;
}

std::u16string_view ControllerClassName(ControllerClass cls) {
  const ClassRow* row = FindRow(cls);
  return row ? row->name : u"CController";
}

std::unique_ptr<generation::CController> ConstructController(ControllerClass cls, MachineDefinition* record) {
  const ClassRow* row = FindRow(cls);
  return row ? row->construct(record) : nullptr;
}

int32_t ChannelTypesFor(int32_t controllerType) {
  for (const ChannelRow& row : kChannelTypes)
    if (controllerType >= row.firstType && controllerType <= row.lastType) return row.mask;
  return 0;
}

}  // namespace kolvane::factory
