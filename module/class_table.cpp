/*
 * Holds the fixed table of creatable classes and finds an entry by class id or by program id. Both
 * lookups walk the table in order and return a pointer into static storage, or null when nothing
 * matches. The entries live as long as the module is loaded, which lets a class object keep a
 * plain reference to its entry instead of a copy.
 */
#include "module/class_table.h"

#include "focas/focas_classes.h"
#include "factory/generic.h"
#include "factory/make_ctrlr.h"
#include "contract/class_ids.h"
#include "siemens_tcp/siemens_tcp_client.h"
#include "sinks/prog_sink.h"

namespace kolvane::module {

namespace {

// Classes whose objects are not part of this build carry a null create function;
// asking for their class object fails as for an unregistered class.
const ClassEntry kClasses[] = {
    {u"Generic", &CLSID_Generic, 103, u"Generic Class", false, false, false, &factory::CreateGeneric},
    {u"MakeCtrlr", &CLSID_MakeCtrlr, 104, u"MakeCtrlr Class", false, false, false, &factory::CreateMakeCtrlr},
    {u"ProgSink", &CLSID_ProgSink, 106, u"ProgSink Class", false, false, false, &sinks::CreateProgSink},
    {u"Focas", &CLSID_Focas, 108, u"Focas Class", false, false, false, &focas::CreateFocas},
    {u"Focas15", &CLSID_Focas15, 109, u"Focas15 Class", true, true, false, &focas::CreateFocas15},
    {u"Focas16", &CLSID_Focas16, 110, u"Focas16 Class", true, true, false, &focas::CreateFocas16},
    {u"Focas15i", &CLSID_Focas15i, 111, u"Focas15i Class", true, false, false, &focas::CreateFocas15i},
    {u"Focas15ie", &CLSID_Focas15ie, 112, u"Focas15ie Class", false, false, false, &focas::CreateFocas15ie},
    {u"Focas30ie", &CLSID_Focas30ie, 113, u"Focas30ie Class", false, false, false, &focas::CreateFocas30ie},
    {u"Focas30i", &CLSID_Focas30i, 116, u"Focas30i Class", true, false, false, &focas::CreateFocas30i},
    {u"FocasTest", &CLSID_FocasTest, 114, u"FocasTest Class", false, false, true, &focas::CreateFocasTest},
    {u"SiemensTcpClient", &CLSID_SiemensTcpClient, 117, u"SiemensTcpClient Class", true, true, false, &siemens_tcp::CreateSiemensTcpClient},
};

}  // namespace

std::span<const ClassEntry> ClassTable() { return kClasses; }

const ClassEntry* FindClass(REFCLSID clsid) {
  for (const ClassEntry& entry : kClasses)
    if (IsEqualGUID(*entry.clsid, clsid)) return &entry;
  return nullptr;
}

// Matching is exact and case-sensitive, so a program id that differs only in letter case gives
// null.
const ClassEntry* FindClassByProgId(std::u16string_view progId) {
  constexpr std::u16string_view prefix = u"Kolvane.";
  if (!progId.starts_with(prefix)) return nullptr;
  std::u16string_view rest = progId.substr(prefix.size());
  // The version suffix is optional and is removed once: after the prefix, both "Generic" and
  // "Generic.1" find the entry Generic, while "Generic.2" keeps its suffix and finds nothing.
  if (rest.ends_with(u".1")) rest.remove_suffix(2);
  for (const ClassEntry& entry : kClasses)
    if (entry.name == rest) return &entry;
  return nullptr;
}

}  // namespace kolvane::module
