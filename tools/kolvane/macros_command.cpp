// `kolvane macros`: MakeProbingMacros with the machine's own strings. The library
// hands the scripts the output file name and the scripts write it, so the tool
// finds out what was written by comparing the scripts directory before and after.
#include <cstdio>
#include <filesystem>
#include <map>
#include <system_error>

#include "machines/machine_definition.h"
#include "platform/bstr.h"
#include "platform/file_io.h"
#include "platform/file_path.h"
#include "platform/text.h"
#include "platform/user_message.h"
#include "tools/kolvane/commands.h"
#include "tools/kolvane/report.h"
#include "tools/kolvane/session.h"

namespace kolvane::tools {

namespace {

namespace fs = std::filesystem;

struct FileStamp {
  fs::file_time_type time;
  uintmax_t size;
  bool operator==(const FileStamp&) const = default;
};

std::map<fs::path, FileStamp> Snapshot(const fs::path& root) {
  std::map<fs::path, FileStamp> files;
  std::error_code error;
  for (fs::recursive_directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
    std::error_code e;
    if (!it->is_regular_file(e)) continue;
    FileStamp stamp{it->last_write_time(e), it->file_size(e)};
    if (!e) files[it->path()] = stamp;
  }
  return files;
}

}  // namespace

int RunMacros(const CommonOptions& common, const MacrosOptions& options) {
  std::error_code error;
  if (!fs::is_directory(platform::FsPath(options.scripts), error))
    throw Failure(kExitFile, "the scripts directory " + options.scripts + " does not exist");
  // The files are copied below --out DIR in the scripts' own layout; DIR itself is
  // not made, so that a mistyped one fails before anything runs.
  if (!options.out.empty() && !fs::is_directory(platform::FsPath(options.out), error))
    throw Failure(kExitFile, "the output directory " + options.out + " does not exist");

  Session session(common);
  platform::ComPtr<IDefaults> controller = session.Controller(options.machine);
  platform::ComPtr<IGenerate> generate;
  Check(controller->QueryInterface(IID_IGenerate, generate.out_void()), "QueryInterface(IGenerate)");
  platform::ComPtr<IController> control;
  Check(controller->QueryInterface(IID_IController, control.out_void()), "QueryInterface(IController)");
  LONG* address = nullptr;
  Check(control->GetMachineDef(&address), "GetMachineDef");
  if (address == nullptr) throw Failure(kExitOperationFailed, "GetMachineDef gave no machine definition");
  const machines::MachineDefinition& machine = *machines::RecordFrom(address);

  // The family name follows the root directly, so the root ends with a separator.
  std::string root = options.scripts;
  if (root.back() != '/') root += '/';
  auto before = Snapshot(platform::FsPath(root));

  platform::Bstr macroBase(machine.MacroBase), settingsBase(machine.SettingsBase), outPath(platform::FromNarrow(root));
  HRESULT hr;
  std::vector<platform::UserMessageCapture::Message> messages;
  {
    platform::UserMessageCapture capture;
    // Null probe strings: the scripts get the machine's own load, enable and
    // disable texts.
    hr = generate->MakeProbingMacros(macroBase.get(), settingsBase.get(), outPath.get(), nullptr, nullptr, nullptr);
    messages = capture.messages();
  }
  std::string shown;
  for (const auto& m : messages) shown += "\n  " + platform::ToUtf8(m.text);
  Check(hr, "MakeProbingMacros",
        "the header script did not run: Tcl may be missing, or the script failed or is not in " + root +
            "<family>/ (for a FANUC-style controller " + root + "Fanuc/KestrowFanucHeader.tcl)" + shown);

  std::vector<fs::path> written;
  for (const auto& [path, stamp] : Snapshot(platform::FsPath(root))) {
    auto it = before.find(path);
    if (it == before.end() || !(it->second == stamp)) written.push_back(path);
  }
  if (!messages.empty() && written.empty())
    throw Failure(kExitOperationFailed, "MakeProbingMacros answered S_OK, but the template script failed and wrote "
                                        "no file:" + shown);
  for (const auto& m : messages) std::fprintf(stderr, "kolvane: the scripts reported: %s\n", platform::ToUtf8(m.text).c_str());

  for (const fs::path& path : written) {
    if (options.out.empty()) {
      std::printf("wrote %s\n", platform::NarrowPath(path).c_str());
      continue;
    }
    const fs::path target = platform::FsPath(options.out) / fs::relative(path, platform::FsPath(root), error);
    const std::string from = platform::NarrowPath(path), to = platform::NarrowPath(target);
    std::string contents;
    if (!platform::ReadWholeFile(from, contents) || !platform::WriteFileAtomically(to, contents))
      throw Failure(kExitFile, "cannot copy " + from + " to " + to);
    std::printf("wrote %s\n", to.c_str());
  }
  if (written.empty()) std::fprintf(stderr, "kolvane: the scripts wrote no file below %s\n", root.c_str());
  return kExitOk;
}

}  // namespace kolvane::tools
