#include "tools/kolvane/commands.h"

#include <cstdio>
#include <optional>

#include "platform/text.h"
#include "tools/kolvane/defaults_report.h"
#include "tools/kolvane/dialect_measures.h"
#include "tools/kolvane/output_file.h"
#include "tools/kolvane/path_preview.h"
#include "tools/kolvane/plan.h"
#include "tools/kolvane/program_writer.h"
#include "tools/kolvane/report.h"
#include "tools/kolvane/session.h"

namespace kolvane::tools {

int RunProgram(const CommonOptions& common, const ProgramOptions& options) {
  // Step by step from the plan into the output, block by block: neither the plan nor
  // the program is held whole, and standard output shows only a whole program. The
  // picture of the probe path needs the whole plan.
  OutputFile out(options.out, "program", OutputFile::Partial::kNever);
  const ProgramWriter::Output write = [&](std::u16string_view block) { out.Write(platform::ToUtf8(block)); };
  std::optional<Session> session;  // opened once the plan's head is read
  std::optional<ProgramWriter> writer;
  machines::MachineDefinition record;
  auto start = [&](const Plan& head) {
    session.emplace(common);
    const int id = options.machine ? *options.machine : head.machine.value_or(kDefaultMachine);
    platform::ComPtr<IDefaults> controller = session->Controller(id);
    record = session->Record(id);
    writer.emplace(controller.get());
    writer->WriteStart(head, write);
  };
  // A kind of measurement the machine's dialect cannot express fails the whole
  // program: nothing of it is kept.
  auto step = [&](const Step& s, size_t number) {
    RequireStepExpressible(s, number, record, options.plan);
    writer->WriteStep(s, number, write);
  };
  if (options.preview.empty()) {
    StreamPlanFile(options.plan, start, step);
  } else {
    const Plan plan = ReadPlanFile(options.plan);
    start(plan);
    for (size_t i = 0; i < plan.steps.size(); ++i) step(plan.steps[i], i + 1);
    WriteOutput(options.preview, RenderPathPreview(plan), "preview");
  }
  writer->WriteEnd(write);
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
