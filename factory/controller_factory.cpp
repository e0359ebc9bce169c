#include "factory/controller_factory.h"

#include <algorithm>
#include <new>

#include "dialects/acramatic2100.h"
#include "dialects/acramatic2100_pi.h"
#include "dialects/acramatic950.h"
#include "dialects/ethernet_ctrlr.h"
#include "dialects/haas.h"
#include "dialects/heidenhain.h"
#include "dialects/mazak.h"
#include "dialects/mazak_integrex.h"
#include "dialects/okuma.h"
#include "dialects/scripted.h"
#include "dialects/siemens_enet.h"
#include "dialects/siemens_file.h"
#include "dialects/snk_ctrlr.h"
#include "dialects/tosnuc888.h"
#include "generation/controller.h"
#include "machines/machine_codes.h"

namespace kolvane::factory {

namespace {

using namespace machines;  // the ControllerType and InterfaceType names

template <class T>
std::unique_ptr<generation::CController> Make(MachineDefinition*) {
  return std::unique_ptr<generation::CController>(new (std::nothrow) T());
}

// The scripted controller takes the record in its constructor.
template <class T>
std::unique_ptr<generation::CController> MakeWithRecord(MachineDefinition* record) {
  return std::unique_ptr<generation::CController>(new (std::nothrow) T(record));
}

constexpr TypeRange Type(int32_t type) { return {type, type}; }
constexpr TypeRange kFanucTypes = {kControllerFanucFirst, kControllerFanucLast};
constexpr TypeRange kSiemensTypes = {kControllerSiemensFirst, kControllerSiemensLast};

constexpr int32_t kSerialOrFiles = kInterfaceSerial | kInterfaceJournalFiles;
constexpr int32_t kNetworkOrModelLink = kInterfaceNetwork | kInterfaceModelLink;

// Selection tries the rows in order; the two rows of kOtherTypes come last. A class
// with several rows (the base class, the Ethernet class, the Siemens network class)
// repeats its name, constructor, record form and script family in each.
constexpr ControllerRow kRows[] = {
    {Type(kControllerFanucMacro), When::kAlways, u"CController", &Make<generation::CController>,
     kSerialOrFiles | kInterfaceTest, "fanuc", u"Fanuc"},
    {kFanucTypes, When::kNotNetworkOrModelLink, u"CController", &Make<generation::CController>, kSerialOrFiles, "fanuc",
     u"Fanuc"},
    {kFanucTypes, When::kNetworkOrModelLinkMacro16, u"CSnkCtrlr", &Make<dialects::CSnkCtrlr>, kNetworkOrModelLink,
     "fanuc-ethernet", u"Fanuc"},
    {kFanucTypes, When::kNetworkOrModelLink, u"CEthernetCtrlr", &Make<dialects::CEthernetCtrlr>, kNetworkOrModelLink,
     "fanuc-ethernet", u"Fanuc"},
    {Type(kControllerHaas), When::kAlways, u"CHaas", &Make<dialects::CHaas>, kSerialOrFiles, "haas", u"Haas"},
    // The first Siemens type offers no network link, but a record that names one
    // still gets the network class.
    {Type(kControllerSiemensFirst), When::kNetwork, u"CSiemensEnet", &Make<dialects::CSiemensEnet>, 0, "siemens",
     u"Siemens"},
    {{kControllerSiemensFirst + 1, kControllerSiemensLast}, When::kNetwork, u"CSiemensEnet",
     &Make<dialects::CSiemensEnet>, kInterfaceNetwork, "siemens", u"Siemens"},
    {kSiemensTypes, When::kNotNetwork, u"CSiemensFile", &Make<dialects::CSiemensFile>, kInterfaceJournalFiles,
     "siemens", u"Siemens"},
    {Type(kControllerAcramatic950), When::kAlways, u"CAcramatic950", &Make<dialects::CAcramatic950>, kSerialOrFiles,
     "acramatic950", u"Fanuc"},
    // The network variant of the Acramatic 2100 is selected, not offered.
    {Type(kControllerAcramatic2100), When::kNetwork, u"CSiemensA2100PI", &Make<dialects::CSiemensA2100PI>, 0,
     "acramatic2100-network", u"Fanuc"},
    {Type(kControllerAcramatic2100), When::kNotNetwork, u"CSiemensA2100", &Make<dialects::CSiemensA2100>,
     kSerialOrFiles, "acramatic2100", u"Fanuc"},
    {Type(kControllerHeidenhain), When::kAlways, u"CHeidenhain", &Make<dialects::CHeidenhain>,
     kInterfaceJournalFiles | kInterfaceLocalNetwork, "heidenhain", u"Fanuc"},
    {Type(kControllerMazak), When::kAlways, u"CMazak", &Make<dialects::CMazak>, kSerialOrFiles, "mazak", u"Mazak"},
    {Type(kControllerMazakIntegrex), When::kAlways, u"CMazakIntegrex", &Make<dialects::CMazakIntegrex>, kSerialOrFiles,
     "mazak-integrex", u"MazakIntegrex"},
    {Type(kControllerTosnuc888), When::kAlways, u"CTosnuc888", &Make<dialects::CTosnuc888>, kSerialOrFiles, "tosnuc888",
     u"Fanuc"},
    {Type(kControllerOkuma), When::kAlways, u"COkuma", &Make<dialects::COkuma>, kSerialOrFiles, "okuma", u"Okuma"},
    {Type(kControllerScripted), When::kAlways, u"CScripted", &MakeWithRecord<dialects::CScripted>, kSerialOrFiles,
     "scripted", u""},
    {kOtherTypes, When::kNetwork, u"CEthernetCtrlr", &Make<dialects::CEthernetCtrlr>, 0, "fanuc-ethernet", u"Fanuc"},
    {kOtherTypes, When::kNotNetwork, u"CController", &Make<generation::CController>, 0, "fanuc", u"Fanuc"},
};

constexpr int32_t kSnkMacroFamily = 16;

bool Holds(When when, int32_t interfaceType, int32_t macroType) {
  const bool network = interfaceType == kInterfaceNetwork;
  const bool networkOrModelLink = network || interfaceType == kInterfaceModelLink;
  switch (when) {
    case When::kAlways: return true;
    case When::kNetwork: return network;
    case When::kNotNetwork: return !network;
    case When::kNetworkOrModelLink: return networkOrModelLink && macroType != kSnkMacroFamily;
    case When::kNetworkOrModelLinkMacro16: return networkOrModelLink && macroType == kSnkMacroFamily;
    case When::kNotNetworkOrModelLink: return !networkOrModelLink;
  }
  return false;
}

bool IsOther(const ControllerRow& row) { return row.types.first == kOtherTypes.first; }

// True when a row other than the kOtherTypes rows names type.
bool Named(int32_t type) {
  return std::any_of(std::begin(kRows), std::end(kRows),
                     [&](const ControllerRow& row) { return !IsOther(row) && row.types.Holds(type); });
}

}  // namespace

std::span<const ControllerRow> ControllerRows() { return kRows; }

const ControllerRow& SelectController(int32_t controllerType, int32_t interfaceType, int32_t macroType) {
  const bool named = Named(controllerType);
  for (const ControllerRow& row : kRows) {
    const bool typeMatches = IsOther(row) ? !named : row.types.Holds(controllerType);
    if (typeMatches && Holds(row.when, interfaceType, macroType)) return row;
  }
  return kRows[std::size(kRows) - 1];  // not reached: the last two rows take every other type
}

std::vector<const ControllerRow*> ControllerClasses() {
  std::vector<const ControllerRow*> classes;
  for (const ControllerRow& row : kRows) {
    const bool seen = std::any_of(classes.begin(), classes.end(),
                                  [&](const ControllerRow* c) { return c->className == row.className; });
    if (!seen) classes.push_back(&row);
  }
  return classes;
}

TypeRange KnownControllerTypes() {
  TypeRange known = {INT32_MAX, INT32_MIN};
  for (const ControllerRow& row : kRows) {
    if (IsOther(row)) continue;
    known.first = std::min(known.first, row.types.first);
    known.last = std::max(known.last, row.types.last);
  }
  return known;
}

int32_t ChannelTypesFor(int32_t controllerType) {
  int32_t mask = 0;
  for (const ControllerRow& row : kRows)
    if (!IsOther(row) && row.types.Holds(controllerType)) mask |= row.channelTypes;
  return mask;
}

}  // namespace kolvane::factory
