#include "tools/kolvane/commands.h"

#include <cstdio>

#include "platform/text.h"
#include "tools/kolvane/defaults_report.h"
#include "tools/kolvane/output_file.h"
#include "tools/kolvane/path_preview.h"
#include "tools/kolvane/plan.h"
#include "tools/kolvane/program_writer.h"
#include "tools/kolvane/report.h"
#include "tools/kolvane/session.h"

namespace kolvane::tools {

int RunProgram(const CommonOptions& common, const ProgramOptions& options) {
  Plan plan = ReadPlanFile(options.plan);
  Session session(common);
  int id = options.machine ? *options.machine : plan.machine.value_or(kDefaultMachine);
  platform::ComPtr<IDefaults> controller = session.Controller(id);
  ProgramWriter writer(controller.get());
  if (!options.preview.empty()) WriteOutput(options.preview, RenderPathPreview(plan), "preview");
  // Block by block into the output, never held whole in memory; standard output
  // shows only a whole program.
  OutputFile out(options.out, "program", OutputFile::Partial::kNever);
  writer.Write(plan, [&](std::u16string_view block) { out.Write(platform::ToUtf8(block)); });
  out.Commit();
  return kExitOk;
}

int RunDefaults(const CommonOptions& common, const DefaultsOptions& options) {
  Session session(common);
  platform::ComPtr<IDefaults> controller = session.Controller(options.machine.value_or(kDefaultMachine));
  std::vector<DefaultsRow> rows = CollectDefaults(controller.get());
  std::string text = options.json ? FormatDefaultsJson(rows) : FormatDefaultsTable(rows);
  WriteOutput("", text, "defaults");
  return kExitOk;
}

}  // namespace kolvane::tools
