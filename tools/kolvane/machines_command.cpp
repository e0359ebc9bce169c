// `kolvane machines list | show | add | defaults | set | remove`: the machine definitions of
// the settings file, changed through the library's machine store and saved once, at
// the end, only when every value was accepted.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>

#include "factory/controller_factory.h"
#include "machines/machine_codes.h"
#include "machines/machine_setting_keys.h"
#include "platform/text.h"
#include "tools/kolvane/commands.h"
#include "tools/kolvane/defaults_report.h"
#include "tools/kolvane/machine_fields.h"
#include "tools/kolvane/machine_list.h"
#include "tools/kolvane/machine_proposals.h"
#include "tools/kolvane/report.h"
#include "tools/kolvane/session.h"

namespace kolvane::tools {

namespace {

using machines::MachineDefinition;

// A text value from the command line: \r, \n, \t, \\ and \" stand for CR, LF, tab,
// backslash and double quote, as `machines show` prints them; any other backslash
// is kept as it is (so "C:\CNC\Journal" needs no doubling).
std::u16string DecodeEscapes(std::string_view text) {
  // Working on UTF-8 bytes is sound here, since no byte of a multi-byte character equals a
  // backslash.
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    // A backslash at the very end has no partner and is copied as it is.
    if (c == '\\' && i + 1 < text.size()) {
      char n = text[i + 1];
      const char* replacement = n == 'r' ? "\r" : n == 'n' ? "\n" : n == 't' ? "\t" : n == '\\' ? "\\" : n == '"' ? "\"" : nullptr;
      if (replacement != nullptr) {
        out += replacement;
        // Skips the second character of the pair, so that it cannot start another escape:
        // backslash, backslash, n becomes a backslash followed by the letter n, not by a line
        // feed.
        ++i;
        continue;
      }
    }
    out += c;
  }
  return platform::FromUtf8(out);
}

// The match is exact. The comparison without case serves only the hint in the message:
// "machinename" is still refused, but the message suggests MachineName.
const MachineField& RequireField(const std::string& name) {
  const MachineField* field = FindMachineField(name);
  if (field == nullptr) {
    std::string near;
    for (const MachineField& f : MachineFields()) {
      std::string a = f.name, b = name;
      std::transform(a.begin(), a.end(), a.begin(), ::tolower);
      std::transform(b.begin(), b.end(), b.begin(), ::tolower);
      if (a == b) near = f.name;
    }
    throw Failure(kExitBadValue, "\"" + name + "\" is not a machine field" +
                                     (near.empty() ? ";" : "; did you mean " + near + "?") +
                                     " 'kolvane machines show ID' lists the fields");
  }
  return *field;
}

// Applies FIELD=VALUE to record; throws Failure(kExitBadValue) naming the problem.
void Apply(MachineDefinition& record, const std::string& fieldName, const std::string& value) {
  // Escapes are decoded for text fields only; for a number a backslash stays in the text and makes
  // the value invalid.
  const MachineField& field = RequireField(fieldName);
  std::u16string text =
      field.key->kind == machines::SettingKind::kText ? DecodeEscapes(value) : platform::FromUtf8(value);
  std::string problem;
  // The exception leaves before the caller reaches Save and Commit, which is what makes "nothing
  // was changed" true for the file.
  if (!SetFieldFromText(record, field, text, problem)) throw Failure(kExitBadValue, problem + " (nothing was changed)");
}

// The result is a 0-based position for Load and Save. It holds only until machines are moved, as a
// removal does.
int32_t RequireSlot(MachineList& list, int id) {
  std::optional<int32_t> slot = list.SlotOf(id);
  if (!slot)
    throw Failure(kExitUnknownMachine, "no machine with id " + std::to_string(id) + " in " + list.settingsFile() +
                                           " (ids there: " + list.IdsText() + ")");
  return *slot;
}

// The width of UTF-8 text on the screen, one column per character.
size_t Columns(const std::string& text) {
  size_t n = 0;
  // Bytes of the form 10xxxxxx continue a character and are not counted, so a two-byte letter such
  // as "é" adds 1.
  for (char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

// The field width of printf counts bytes and would misalign names with non-ASCII letters, so the
// blanks are added here by columns. A text already wide enough is returned uncut.
std::string Pad(std::string text, size_t width) {
  const size_t columns = Columns(text);
  if (columns < width) text.append(width - columns, ' ');
  return text;
}

// A name as the list shows it: at most kNameColumns characters, a longer one cut
// with an ellipsis (machines show prints it whole).
constexpr size_t kNameColumns = 30;
// A name of 31 UTF-16 units keeps 29 and gets the ellipsis as its thirtieth. If the 29th unit is
// the first half of a surrogate pair, 28 are kept, because half a pair is not a valid character.
std::string ListedName(std::u16string name) {
  if (name.size() > kNameColumns) {
    size_t keep = kNameColumns - 1;
    if (name[keep - 1] >= 0xD800 && name[keep - 1] <= 0xDBFF) --keep;  // not between the halves of a pair
    name.resize(keep);
    name += u'\u2026';
  }
  return platform::ToUtf8(name);
}

// Texts are quoted and escaped, so that blanks at the ends and line breaks can be seen; numbers
// are printed bare.
std::string Display(const MachineDefinition& record, const MachineField& field) {
  std::u16string value = FieldValueText(record, field);
  return field.key->kind == machines::SettingKind::kText ? "\"" + CLiteral(value) + "\"" : platform::ToUtf8(value);
}

// Makes record a machine of controller type ct on channel type it (given, else the
// record's own when the controller allows it, else the controller's first); throws
// Failure(kExitBadValue) for a type the library does not know or a channel type the
// controller does not allow.
void UseController(MachineDefinition& record, int ct, std::optional<int> it) {
  const int32_t allowed = AllowedChannelTypes(ct);
  const factory::TypeRange known = factory::KnownControllerTypes();
  if (allowed == 0)
    throw Failure(kExitBadValue, "--controller " + std::to_string(ct) + ": the library knows no controller type " +
                                     std::to_string(ct) + " (it offers no channel type for it; the types are " +
                                     std::to_string(known.first) + " to " + std::to_string(known.last) +
                                     ", see docs/cli.md)");
  auto single = [](int32_t v) { return v > 0 && (v & (v - 1)) == 0; };
  if (it && !(single(*it) && (allowed & *it) != 0))
    throw Failure(kExitBadValue, "--interface " + std::to_string(*it) + ": controller type " + std::to_string(ct) +
                                     " takes the channel types " + ChannelTypesText(allowed));
  record.ControllerType = ct;
  if (it)
    record.InterfaceType = *it;
  else if (!(single(record.InterfaceType) && (allowed & record.InterfaceType) != 0))
    record.InterfaceType = allowed & -allowed;  // the lowest bit
}

// What show, and a change refused or made, say of a machine whose record was cut short.
std::string MissingSettingsText(int id) { return "some settings of machine " + std::to_string(id) + " are missing"; }

// A machine whose record lacks settings is changed only on request (--fill-missing):
// saving it would store the defaults that stand in for the missing settings as if
// they had been read, and the damage would no longer show. Throws
// Failure(kExitIncompleteMachine) otherwise.
void RequireCompleteOrAsked(const MachineList& list, const MachineList::Loaded& m, int id, bool fillMissing) {
  if (m.complete || fillMissing) return;
  throw Failure(kExitIncompleteMachine,
                MissingSettingsText(id) + " in " + list.settingsFile() + "; nothing was changed ('kolvane machines show " +
                    std::to_string(id) +
                    "' shows it; --fill-missing saves the change with the missing settings as their defaults)");
}

// After the save of a machine that RequireCompleteOrAsked let through.
void TellFilled(const MachineList::Loaded& m, int id) {
  if (!m.complete)
    std::fprintf(stderr, "kolvane: machine %d lacked some settings; they were saved with their defaults\n", id);
}

void PrintSkipped(int id, const std::vector<SkippedProposal>& skipped) {
  for (const SkippedProposal& s : skipped)
    std::printf("machine %d: %s kept, no proposal (%s)\n", id, s.field.c_str(), s.reason.c_str());
}

}  // namespace

int RunMachinesList(const CommonOptions& common) {
  Session session(common);
  MachineList list(session.home().directory);
  // The headings are a row like the others, so they count towards the column widths.
  std::vector<std::vector<std::string>> rows = {{"ID", "NAME", "CONTROLLER", "INTERFACE", "UNITS", "COMPLETE"}};
  for (int32_t slot : list.slots()) {
    MachineList::Loaded m = list.Load(slot);
    // The id is read separately from the record, because a slot without the setting still loads a
    // record with some MachineID; such a slot is listed as "-".
    const std::optional<int32_t> id = list.IdOf(slot);
    rows.push_back({id ? std::to_string(*id) : "-", ListedName(m.record.MachineName),
                    std::to_string(m.record.ControllerType), std::to_string(m.record.InterfaceType),
                    m.record.Units == 0 ? "inch" : "mm", m.complete ? "yes" : "no (settings missing)"});
  }
  // Committing before printing means that a failed save ends the command with an error and no
  // table.
  list.Commit();
  std::vector<size_t> widths(rows[0].size(), 0);
  for (const auto& row : rows)
    for (size_t c = 0; c < row.size(); ++c) widths[c] = std::max(widths[c], Columns(row[c]));
  for (const auto& row : rows) {
    std::string line;
    // Two blanks separate the columns; the last one is not padded, which avoids trailing blanks.
    for (size_t c = 0; c < row.size(); ++c) line += c + 1 < row.size() ? Pad(row[c], widths[c] + 2) : row[c];
    std::printf("%s\n", line.c_str());
  }
  std::printf("(%s)\n", list.settingsFile().c_str());
  return kExitOk;
}

int RunMachinesShow(const CommonOptions& common, int id, bool json) {
  Session session(common);
  MachineList list(session.home().directory);
  MachineList::Loaded m = list.Load(RequireSlot(list, id));
  list.Commit();
  if (json) {
    nlohmann::ordered_json object;
    for (const MachineField& f : MachineFields()) {
      switch (f.key->kind) {
        case machines::SettingKind::kText: object[f.name] = platform::ToUtf8(m.record.*(f.key->text)); break;
        case machines::SettingKind::kInteger: object[f.name] = m.record.*(f.key->integer); break;
        case machines::SettingKind::kReal: object[f.name] = m.record.*(f.key->real); break;
      }
    }
    std::printf("%s\n", object.dump(2).c_str());
    return kExitOk;
  }
  size_t width = 0;
  for (const MachineField& f : MachineFields()) width = std::max(width, f.name.size());
  for (const MachineField& f : MachineFields())
    std::printf("%s%s\n", Pad(f.name, width + 2).c_str(), Display(m.record, f).c_str());
  if (!m.complete) std::fprintf(stderr, "kolvane: %s; defaults shown\n", MissingSettingsText(id).c_str());
  return kExitOk;
}

int RunMachinesAdd(const CommonOptions& common, const MachineAddOptions& options) {
  if (options.interfaceType && !options.controllerType)
    throw Failure(kExitUsage, "--interface goes with --controller (kolvane machines add ID --controller CT --interface IT)");
  Session session(common);
  MachineList list(session.home().directory, MachineList::Access::kChange);
  if (list.Contains(options.id))
    throw Failure(kExitMachineExists, "a machine with id " + std::to_string(options.id) + " is already in " +
                                          list.settingsFile());
  MachineDefinition record;
  if (options.from) record = list.Load(RequireSlot(list, *options.from)).record;
  record.MachineID = options.id;
  std::string problem;
  if (!SetFieldFromText(record, *FindMachineField("MachineName"),
                        platform::FromUtf8(options.name.empty() ? "Machine " + std::to_string(options.id) : options.name),
                        problem))
    throw Failure(kExitBadValue, "--name: " + problem + " (nothing was changed)");
  auto applySettings = [&] {
    for (const std::string& setting : options.settings) {
      size_t eq = setting.find('=');
      if (eq == std::string::npos)
        throw Failure(kExitUsage, "--set takes FIELD=VALUE; \"" + setting + "\" has no =VALUE");
      if (eq == 0) throw Failure(kExitUsage, "--set takes FIELD=VALUE; \"" + setting + "\" has no field");
      const std::string field = setting.substr(0, eq);
      if (field == "MachineID")
        throw Failure(kExitBadValue, "the id of a new machine is its first argument, not --set MachineID");
      if (options.controllerType && (field == "ControllerType" || field == "InterfaceType"))
        throw Failure(kExitUsage, "with --controller the controller type is --controller CT and the channel type "
                                  "--interface IT, not --set " + field);
      Apply(record, field, setting.substr(eq + 1));
    }
  };
  applySettings();
  std::vector<SkippedProposal> skipped;
  if (options.controllerType) {
    UseController(record, *options.controllerType, options.interfaceType);
    // The settings given steer the proposals (units, macro family, scripts) and
    // then stand over them.
    skipped = ApplyControllerProposals(record);
    applySettings();
  }
  // After the last machine the file holds; a count beyond it held nothing.
  const int32_t slot = list.NextSlot();
  if (slot == std::numeric_limits<int32_t>::max())
    throw Failure(kExitBadValue, "the settings file " + list.settingsFile() + " has no slot left for a machine");
  list.Save(slot, record);
  list.SetCount(slot + 1);
  list.Commit();
  std::printf("added machine %d (%s) to %s\n", options.id, platform::ToUtf8(record.MachineName).c_str(),
              list.settingsFile().c_str());
  if (options.controllerType) {
    std::printf("machine %d: controller type %d on channel %s, set up from its controller's proposals\n", options.id,
                record.ControllerType, ChannelTypeText(record.InterfaceType).c_str());
    PrintSkipped(options.id, skipped);
  }
  return kExitOk;
}

int RunMachinesDefaults(const CommonOptions& common, int id, bool dryRun, bool fillMissing) {
  Session session(common);
  MachineList list(session.home().directory, dryRun ? MachineList::Access::kRead : MachineList::Access::kChange);
  const int32_t slot = RequireSlot(list, id);
  const MachineList::Loaded loaded = list.Load(slot);
  if (!dryRun) RequireCompleteOrAsked(list, loaded, id, fillMissing);
  const MachineDefinition before = loaded.record;
  MachineDefinition record = before;
  const std::vector<SkippedProposal> skipped = ApplyControllerProposals(record);
  int changed = 0;
  for (const MachineField& f : MachineFields()) {
    if (FieldValueText(before, f) == FieldValueText(record, f)) continue;
    std::printf("machine %d: %s %s -> %s\n", id, f.name.c_str(), Display(before, f).c_str(), Display(record, f).c_str());
    ++changed;
  }
  if (changed == 0) {
    list.Commit();
    std::printf("machine %d already holds its controller's proposals; nothing was changed\n", id);
  } else if (dryRun) {
    list.Commit();
    std::printf("machine %d: %d %s would change (--dry-run: nothing was saved)\n", id, changed,
                changed == 1 ? "setting" : "settings");
  } else {
    list.Save(slot, record);
    list.Commit();
    std::printf("machine %d: %d %s changed in %s\n", id, changed, changed == 1 ? "setting" : "settings",
                list.settingsFile().c_str());
    TellFilled(loaded, id);
  }
  PrintSkipped(id, skipped);
  return kExitOk;
}

int RunMachinesSet(const CommonOptions& common, const MachineSetOptions& options) {
  const int id = options.id;
  if (!options.field)
    throw Failure(kExitUsage, "machines set " + std::to_string(id) +
                                  ": the field and its value are missing (kolvane machines set ID FIELD VALUE)");
  if (!options.value)
    throw Failure(kExitUsage, "machines set " + std::to_string(id) + " " + *options.field +
                                  ": the value is missing (kolvane machines set ID FIELD VALUE; '' is an empty text)");
  const std::string& field = *options.field;
  Session session(common);
  MachineList list(session.home().directory, MachineList::Access::kChange);
  const int32_t slot = RequireSlot(list, id);
  MachineList::Loaded m = list.Load(slot);
  RequireCompleteOrAsked(list, m, id, options.fillMissing);
  Apply(m.record, field, *options.value);
  if (field == "MachineID" && m.record.MachineID != id && list.Contains(m.record.MachineID))
    throw Failure(kExitMachineExists, "a machine with id " + std::to_string(m.record.MachineID) + " is already in " +
                                          list.settingsFile() + " (nothing was changed)");
  list.Save(slot, m.record);
  list.Commit();
  // Shown as stored, which is not always as given (EnableInterface 5 is stored as 0).
  MachineList::Loaded stored = list.Load(slot);
  std::printf("machine %d: %s = %s\n", m.record.MachineID, field.c_str(),
              Display(stored.record, *FindMachineField(field)).c_str());
  TellFilled(m, id);
  return kExitOk;
}

int RunMachinesRemove(const CommonOptions& common, int id) {
  Session session(common);
  MachineList list(session.home().directory, MachineList::Access::kChange);
  const int32_t slot = RequireSlot(list, id);
  // The machines after the removed one move down, one slot after the other, so the
  // slots stay dense; the count ends after the last of them.
  int32_t next = slot;
  // The slots are collected once, before the first move, so the saves in the loop do not affect
  // which machines are visited.
  for (int32_t held : list.slots()) {
    if (held <= slot) continue;
    // With slots 0, 1, 2 and 4 held and slot 1 removed, 2 moves to 1 and 4 to 2, and next ends at
    // 3. The target is always below the slot being read, so no machine is overwritten before it
    // has been moved.
    list.Save(next++, list.Load(held).record);
  }
  // Lowering the count is what drops the final slot, since the walk over machines stops at it and
  // no call here erases settings. When the last machine is removed the loop moves nothing and the
  // count becomes its slot.
  list.SetCount(next);
  list.Commit();
  std::printf("removed machine %d from %s\n", id, list.settingsFile().c_str());
  return kExitOk;
}

}  // namespace kolvane::tools
